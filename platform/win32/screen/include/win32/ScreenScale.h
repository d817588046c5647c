// The coarse DPI scale of the primary screen that the video program uses at
// start-up and for its saved-file notice: 96-119 DPI give 1.0, 120-143 give
// 1.25, 144-167 give 1.5, and anything below 96 gives 1.0.
#pragma once

namespace win32 {

// ((int)((dpiX + dpiY) / 2) - 96) / 24 * 0.25 + 1.0, at least 1.0. The
// average is taken in floating point and truncated; the division truncates
// toward zero.
double ScreenScaleFromDpi(double dpiX, double dpiY);

// The rule above on LOGPIXELSX and LOGPIXELSY of a fresh screen context.
double GetScreenScaleFactor();

} // namespace win32
