// The QT_SCALE_FACTOR the video program sets for itself before the
// application object exists, on screens wider than 2500 pixels.
#pragma once

#include <QString>

namespace startup {

// The value text, or an empty text when nothing is to be set. The coarse
// scale comes from the average of both DPI values; the factor from the
// horizontal DPI alone, in single precision: x * 1.3f / 96 at scale 1.0,
// x * 1.1f / 96 at scale 1.25, nothing at any other scale.
QString ScaleFactorText(int dpiX, int dpiY, int screenWidth);

} // namespace startup
