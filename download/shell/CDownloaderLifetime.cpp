/*
 * Runs the window's life between its making and the event loop's end, and holds main's two end
 * steps.
 */
#include "CDownloaderLifetime.h"

CDownloaderLifetime::CDownloaderLifetime(EndStep shutdownLogging, EndStep stopCrashReports)
    : m_loggingEnd(shutdownLogging), m_crashReportsEnd(stopCrashReports)
{}

int CDownloaderLifetime::Run(const std::function<std::unique_ptr<QObject>()> &makeWindow,
                             const std::function<int()> &runLoop)
{
    std::unique_ptr<QObject> window = makeWindow();
    const int rc = runLoop();
    // The window goes here, after the loop has returned and while logging and crash reports still
    // run.
    window.reset();
    return rc;
}
