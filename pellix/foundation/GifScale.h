#pragma once

namespace Pellix {

// Scale of the toolkit's animations for a screen's logical DPI: 1 up to twice
// 96 DPI, 3 up to three times, 4 above (GetGifScale takes it for the screen).
int GifScaleForDpi(double logicalDpi);

}  // namespace Pellix
