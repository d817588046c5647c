// For tests of the layers' callback rule: shortens the report period of a
// long wait to 50 ms and collects the warnings the layers log meanwhile.
#pragma once

#include "streamfmt/CallbackGate.h"
#include "tressic/Tressic.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace streamfmt {
namespace testing {

class LongWaitLog {
public:
    LongWaitLog()
    {
        CallbackGate::SetReportPeriodForTest(std::chrono::milliseconds(50));
        tressic::SetLogSinkForTest([this](int level, const std::string &, const std::string &text) {
            if (level != TRESSIC_WARN)
                return;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(text);
            m_cv.notify_all();
        });
    }
    ~LongWaitLog()
    {
        tressic::SetLogSinkForTest(nullptr);
        CallbackGate::SetReportPeriodForTest(std::chrono::milliseconds(0));
    }
    LongWaitLog(const LongWaitLog &) = delete;
    LongWaitLog &operator=(const LongWaitLog &) = delete;

    // A warning that names both the call and the object has been logged.
    bool WaitFor(const std::string &call, const std::string &object)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(10), [&] {
            for (const auto &line : m_lines)
                if (line.find(call) != std::string::npos && line.find(object) != std::string::npos)
                    return true;
            return false;
        });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_lines;
};

} // namespace testing
} // namespace streamfmt
