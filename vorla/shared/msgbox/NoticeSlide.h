// Where the saved-file notice ends its slide-in: a pure function of the coarse
// DPI scale, the screen's HORZRES and its size in pixels, and the notice's
// height. The factors are those the notice has always used, single-precision
// ones widened to double where it used floats.
#pragma once

#include <QRect>

namespace notice {

// Width of the notice once slid in, and its distance from the screen's right
// and bottom edges.
constexpr int kWidth = 300;
constexpr int kRightGap = 310;
constexpr int kBottomGap = 45;

QRect SlideEndGeometry(double scale, int horzRes, int screenWidth, int screenHeight, int height);

} // namespace notice
