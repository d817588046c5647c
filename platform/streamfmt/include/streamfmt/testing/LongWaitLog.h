// For tests of the layers' callback rule: shortens the report period of a
// long wait to 50 ms and collects the warnings the layers log meanwhile.
#pragma once

#include "streamfmt/CallbackGate.h"
#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"

#include <chrono>
#include <string>

namespace streamfmt {
namespace testing {

class LongWaitLog {
public:
    LongWaitLog() { CallbackGate::SetReportPeriodForTest(std::chrono::milliseconds(50)); }
    ~LongWaitLog() { CallbackGate::SetReportPeriodForTest(std::chrono::milliseconds(0)); }
    LongWaitLog(const LongWaitLog &) = delete;
    LongWaitLog &operator=(const LongWaitLog &) = delete;

    // A warning that names both the call and the object has been logged.
    bool WaitFor(const std::string &call, const std::string &object) { return m_warnings.WaitFor(call, object); }

private:
    suite::LogCapture m_warnings{suite::LogCapture::AtLevel(TRESSIC_WARN)};
};

} // namespace testing
} // namespace streamfmt
