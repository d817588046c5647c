// Where the watermark texts are drawn. A text keeps its place and size where
// it fits; one that the picture's edge would cut, or that would run into
// another text, is fitted into its own box instead: the band of its row (a
// row is the items sharing a y; the bands meet half way between the rows)
// from its x (the left edge for the first of a row) to the next item of the
// row or the right edge. Fitting first moves it inside the box, then shrinks
// the font down to a floor, then wraps it over more lines, and only when the
// box has no room for all of it cuts the last line with an ellipsis: a
// watermark names who or where a recording comes from, so the whole name is
// worth smaller type.
#pragma once

#include "WatermarkItem.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QPainter;

namespace quennel {

// The smallest font a text is shrunk to before it is wrapped: Chinese
// characters below it do not come through the video's compression legibly.
constexpr int kMinFittedPixels = 12;
// Below this no text is drawn at all (a picture too small for one line).
constexpr int kMinDrawnPixels = 6;

struct FittedLine {
    QString text;
    QPoint origin; // the start of the line on its baseline
};

struct FittedText {
    int pixelSize = 0;
    std::vector<FittedLine> lines; // none when the picture has no room for it
    QRect bounds;                  // what the lines' glyphs cover
};

QFont WatermarkFont(int pixels);

// One entry per item, in order, for a picture of the given size. Needs the
// font system of a GUI application.
std::vector<FittedText> FitWatermark(const std::vector<WatermarkItem> &items, QSize picture);

// Draws one fitted item in its colour and transparency.
void PaintFitted(QPainter &painter, const WatermarkItem &item, const FittedText &fitted);

} // namespace quennel
