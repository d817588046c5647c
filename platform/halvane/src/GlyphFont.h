// A small 5x7 bitmap font for the test pictures (digits, capitals, a few
// signs); other characters show as a box.
#pragma once

#include <cstdint>
#include <string>

namespace halvane {

class GlyphFont {
public:
    // Draws text into an 8-bit plane (e.g. the Y plane) at (x, y), each font
    // pixel scale x scale, with the given value; clipped to the plane.
    static void Draw(uint8_t *plane, int stride, int width, int height, int x, int y, int scale,
                     const std::string &text, uint8_t value);
    static int TextWidth(const std::string &text, int scale) { return int(text.size()) * 6 * scale; }
};

} // namespace halvane
