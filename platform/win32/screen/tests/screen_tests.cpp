/*
 * Tests the DPI-to-scale rule over a table, then the screen calls from each source they read: no
 * display, a headless Qt platform, an X server before the application, and the application's
 * primary screen. An X server is checked only when SCREEN_TEST_X_SERVER gives its size; otherwise
 * those tests skip or expect the defaults. Order matters, because XServerBeforeTheApplication
 * requires that no application object exists yet.
 */
#include "win32/Screen.h"
#include "suite/testing/ScopedEnvironment.h"
#include "win32/ScreenScale.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace win32;

namespace {

struct Metrics {
    int dpiX, dpiY, width, height, cx, cy;
};

// The system metrics take their own fresh reading. ExpectMetrics therefore holds the context and
// the metrics to one expected size.
Metrics ReadMetrics()
{
    HDC dc = GetDC(nullptr);
    Metrics m{GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY), GetDeviceCaps(dc, HORZRES),
              GetDeviceCaps(dc, VERTRES),    GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    return m;
}

void ExpectMetrics(const Metrics &m, int dpi, int width, int height)
{
    EXPECT_EQ(m.dpiX, dpi);
    EXPECT_EQ(m.dpiY, dpi);
    EXPECT_EQ(m.width, width);
    EXPECT_EQ(m.height, height);
    EXPECT_EQ(m.cx, width);
    EXPECT_EQ(m.cy, height);
}

// "2560x1440@120" when this run has an X server of known size.
bool ExpectedXServer(int &width, int &height, int &dpi)
{
    // A text that does not yield all three numbers, or no text at all, counts as no known server.
    const char *spec = std::getenv("SCREEN_TEST_X_SERVER");
    return spec && std::sscanf(spec, "%dx%d@%d", &width, &height, &dpi) == 3;
}

} // namespace

TEST(ScreenScale, DpiTable)
{
    // The pairs straddle each 24-DPI boundary. {96, 145} averages 120.5, which truncates to 120
    // and gives 1.25, while {96, 120} averages 108 and gives 1.0.
    struct Case {
        double x, y, scale;
    } cases[] = {
        {96, 96, 1.0},   {119, 119, 1.0},  {120, 120, 1.25}, {143, 143, 1.25},  {144, 144, 1.5},
        {167, 167, 1.5}, {168, 168, 1.75}, {192, 192, 2.0},  {72, 72, 1.0},     {95, 95, 1.0},
        {0, 0, 1.0},     {96, 120, 1.0},   {96, 145, 1.25},  {119.9, 120, 1.0}, // average 119.95 truncates to 119
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(ScreenScaleFromDpi(c.x, c.y), c.scale) << c.x << " " << c.y;
}

TEST(Screen, NoDisplayGivesDefaults)
{
    // With DISPLAY unset and no application, ReadScreen opens no X connection, so every value is a
    // default.
    const suite::ScopedEnvironment noDisplay("DISPLAY", nullptr);
    ExpectMetrics(ReadMetrics(), kDefaultDpi, kDefaultScreenWidth, kDefaultScreenHeight);
    EXPECT_DOUBLE_EQ(GetScreenScaleFactor(), 1.0);
    EXPECT_TRUE(SetProcessDPIAware());
}

TEST(Screen, HeadlessPlatformIgnoresTheXServer)
{
    // An offscreen platform makes ReadScreen skip the X server even where DISPLAY is set.
    const suite::ScopedEnvironment headless("QT_QPA_PLATFORM", "offscreen");
    ExpectMetrics(ReadMetrics(), kDefaultDpi, kDefaultScreenWidth, kDefaultScreenHeight);
}

TEST(Screen, BadContextAndIndexes)
{
    // A null context reads 0 and releases as 0. Unknown indexes read 0 from a valid context and
    // from GetSystemMetrics.
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 0);
    EXPECT_EQ(ReleaseDC(nullptr, nullptr), 0);
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, 12345), 0);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(GetSystemMetrics(77), 0);
}

TEST(Screen, XServerBeforeTheApplication)
{
    int width = 0, height = 0, dpi = 0;
    if (!ExpectedXServer(width, height, dpi))
        GTEST_SKIP() << "no X server of known size in this run";
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    ExpectMetrics(ReadMetrics(), dpi, width, height);
    EXPECT_DOUBLE_EQ(GetScreenScaleFactor(), ScreenScaleFromDpi(dpi, dpi));
}

// Runs last: reads through the application's primary screen.
TEST(Screen, ApplicationScreen)
{
    int argc = 1;
    char name[] = "win32_screen_tests";
    char *argv[] = {name, nullptr};
    // From here on, ReadScreen asks the primary screen, scaled to physical pixels. A headless
    // platform gives the defaults.
    QGuiApplication app(argc, argv);
    int width = 0, height = 0, dpi = 0;
    if (ExpectedXServer(width, height, dpi))
        ExpectMetrics(ReadMetrics(), dpi, width, height);
    else
        ExpectMetrics(ReadMetrics(), kDefaultDpi, kDefaultScreenWidth, kDefaultScreenHeight);
}

TEST(Putenv, SetAndRemove)
{
    // A value after '=' sets the variable, and nothing after it removes the variable.
    ASSERT_EQ(_putenv("SCREEN_TEST_FACTOR=1.3"), 0);
    EXPECT_STREQ(std::getenv("SCREEN_TEST_FACTOR"), "1.3");
    ASSERT_EQ(_putenv("SCREEN_TEST_FACTOR="), 0);
    EXPECT_EQ(std::getenv("SCREEN_TEST_FACTOR"), nullptr);
    for (const char *bad : {"", "NOEQUALS", "=value"})
        EXPECT_EQ(_putenv(bad), -1) << bad;
    EXPECT_EQ(_putenv(nullptr), -1);
}
