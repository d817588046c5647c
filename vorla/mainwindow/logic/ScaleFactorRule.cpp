/*
 * Builds the QT_SCALE_FACTOR text from DPI and screen width. It returns empty text for screens
 * 2500 pixels or narrower, and for coarse scales other than 1.0 and 1.25.
 */
#include "ScaleFactorRule.h"

#include "win32/ScreenScale.h"

namespace startup {

namespace {
const int kWideScreen = 2500;
}

QString ScaleFactorText(int dpiX, int dpiY, int screenWidth)
{
    if (screenWidth <= kWideScreen)
        return QString();
    const double scale = win32::ScreenScaleFromDpi(dpiX, dpiY);
    float factor = 0.0f;
    if (scale == 1.0)
        factor = float(dpiX * 1.3f / 96.0);
    else if (scale == 1.25)
        factor = float(dpiX * 1.1f / 96.0);
    else
        return QString();
    // Six significant digits through 'g': 119 DPI at scale 1.0 gives 1.61146, and 120 DPI at scale
    // 1.25 gives 1.375.
    return QString::number(double(factor), 'g', 6);
}

} // namespace startup
