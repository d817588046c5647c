// The program's end: the window first, then crash reports, then logging.
#include "CDownloaderLifetime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_steps;

void ShutdownLogging()
{
    g_steps.push_back("logging");
}

void StopCrashReports()
{
    g_steps.push_back("crash reports");
}

class Window : public QObject {
public:
    ~Window() override { g_steps.push_back("window"); }
};

TEST(DownloaderLifetime, TheWindowGoesFirstThenCrashReportsThenLogging)
{
    g_steps.clear();
    int rc = 0;
    {
        CDownloaderLifetime lifetime(&ShutdownLogging, &StopCrashReports);
        rc = lifetime.Run([] { return std::make_unique<Window>(); },
                          [] {
                              g_steps.push_back("loop");
                              return 7;
                          });
        EXPECT_EQ((std::vector<std::string>{"loop", "window"}), g_steps);
    }
    EXPECT_EQ(7, rc);
    EXPECT_EQ((std::vector<std::string>{"loop", "window", "crash reports", "logging"}), g_steps);
}

// A second start leaves before it makes a window: both end steps still run.
TEST(DownloaderLifetime, LeavingBeforeTheWindowStillEndsBothLibraries)
{
    g_steps.clear();
    {
        CDownloaderLifetime lifetime(&ShutdownLogging, &StopCrashReports);
    }
    EXPECT_EQ((std::vector<std::string>{"crash reports", "logging"}), g_steps);
}

} // namespace
