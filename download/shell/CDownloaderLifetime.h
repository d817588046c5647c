// The download program's life after its set-up, with its end in a fixed
// order: the window is destroyed as soon as the event loop returns, then
// crash reporting stops, then logging shuts down, so that the log stays open
// for whatever the window and the crash reporter do on their way out.
#pragma once

#include "smart_ptr_for_function.h"

#include <QObject>

#include <functional>
#include <memory>

class CDownloaderLifetime {
public:
    using EndStep = void (*)();

    // Arms both end steps: they run when the object goes, also when the
    // program leaves before it made its window.
    CDownloaderLifetime(EndStep shutdownLogging, EndStep stopCrashReports);

    // Makes the window, runs the event loop and destroys the window before
    // it returns the loop's exit code.
    int Run(const std::function<std::unique_ptr<QObject>()> &makeWindow, const std::function<int()> &runLoop);

private:
    // Declared first, so it runs last.
    smart_ptr_for_function<EndStep> m_loggingEnd;
    smart_ptr_for_function<EndStep> m_crashReportsEnd;
};
