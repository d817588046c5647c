/*
 * Turns the two logical DPI values of a fresh screen context into a scale in quarter steps, never
 * below 1.0.
 */
#include "win32/ScreenScale.h"

#include "win32/Screen.h"

namespace win32 {

namespace {
constexpr int kBaseDpi = 96;
constexpr int kDpiPerStep = 24;
constexpr double kScalePerStep = 0.25;
} // namespace

double ScreenScaleFromDpi(double dpiX, double dpiY)
{
    const int average = static_cast<int>((dpiX + dpiY) / 2);
    // The integer division comes first: an average of 143 gives 47 / 24 = 1, so 1.25, and 72 gives
    // -1, so 0.75, which is raised to 1.0.
    const double scale = (average - kBaseDpi) / kDpiPerStep * kScalePerStep + 1.0;
    return scale < 1.0 ? 1.0 : scale;
}

double GetScreenScaleFactor()
{
    HDC dc = GetDC(nullptr);
    const double x = GetDeviceCaps(dc, LOGPIXELSX);
    const double y = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return ScreenScaleFromDpi(x, y);
}

} // namespace win32
