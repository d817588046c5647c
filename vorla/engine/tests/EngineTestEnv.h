// Shared pieces of the engine tests.
#pragma once

#include "CPublicConfig.h"
#include "EngineWait.h"
#include "stInitParam.h"

#include "SpinUntil.h"

#include <QString>
#include <atomic>

// Folder the tests save their picture grabs in (under the test's working folder).
QString TestOutputDir();
// The temporary application folder (settings file "Vorla.ini").
QString AppDir();

// Sets the page's initialisation switches the engine reads.
inline void SetPageSwitches(bool waterMark, const QString &userName)
{
    stInitParam param;
    param.waterMark = waterMark;
    param.userName = userName;
    CPublicConfig::GetInstance()->SetInitParam(param);
}

// Makes the engine's fixed waits instant for the life of the object, counting them.
class InstantWaits {
public:
    InstantWaits()
    {
        engine::SetWaitForTest([this](int ms) {
            ++count;
            total += ms;
        });
    }
    ~InstantWaits() { engine::SetWaitForTest({}); }
    std::atomic<int> count{0};
    std::atomic<int> total{0};
};
