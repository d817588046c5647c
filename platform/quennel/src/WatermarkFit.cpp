#include "WatermarkFit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace quennel {
namespace {

// A line's glyphs around its origin on the baseline.
struct Extent {
    int left = 0;  // <= 0
    int right = 0; // past the last glyph
    int above = 0;
    int below = 0;
    int Width() const { return right - left; }
    int Height() const { return above + below; }
};

Extent Measure(const QFontMetrics &fm, const QString &text)
{
    // The advance and the font's ascent and descent, widened by the glyphs'
    // own box: fallback fonts (Chinese) reach above the main font's ascent.
    const QRect ink = fm.boundingRect(text);
    Extent e;
    e.left = std::min(0, ink.left());
    e.right = std::max(fm.horizontalAdvance(text), ink.left() + ink.width());
    e.above = std::max(fm.ascent(), -ink.top());
    e.below = std::max(fm.descent(), ink.top() + ink.height());
    return e;
}

// The room of each item, inside the picture: its row's band, from its own x
// (the left edge for the first of a row) to the next item of the row (or the
// right edge).
std::vector<QRect> Boxes(const std::vector<WatermarkItem> &items, QSize picture)
{
    std::vector<int> rows;
    for (const WatermarkItem &item : items)
        rows.push_back(item.y);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const int w = picture.width(), h = picture.height();
    std::vector<QRect> boxes;
    for (const WatermarkItem &item : items) {
        const size_t r = size_t(std::lower_bound(rows.begin(), rows.end(), item.y) - rows.begin());
        // Half way between the rows, in 64 bits: the places come from the caller.
        const long long top = r == 0 ? 0 : (static_cast<long long>(rows[r - 1]) + rows[r]) / 2;
        const long long bottom = r + 1 == rows.size() ? h : (static_cast<long long>(rows[r]) + rows[r + 1]) / 2;
        // The space before the first item of a row is free, so that item
        // may move left into it; the others keep their own x as left edge.
        bool first = true;
        int right = w;
        for (const WatermarkItem &other : items) {
            if (other.y != item.y)
                continue;
            if (other.x > item.x)
                right = std::min(right, other.x);
            else if (other.x < item.x)
                first = false;
        }
        const int left = first ? 0 : std::clamp(item.x, 0, w);
        const int boxTop = int(std::clamp<long long>(top, 0, h));
        const int boxBottom = int(std::clamp<long long>(bottom, boxTop, h));
        right = std::clamp(right, left, w);
        boxes.emplace_back(left, boxTop, right - left, boxBottom - boxTop);
    }
    return boxes;
}

QString WithoutTrailingSpace(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

struct WrappedLine {
    int start = 0; // in the text
    QString text;
};

// The text broken into lines no wider than width (at spaces where it can,
// else between characters).
std::vector<WrappedLine> Wrap(const QFont &font, const QString &text, int width)
{
    const QFontMetrics fm(font);
    for (int layoutWidth = width; layoutWidth > 0; --layoutWidth) {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        std::vector<WrappedLine> lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(layoutWidth);
            lines.push_back({line.textStart(), WithoutTrailingSpace(text.mid(line.textStart(), line.textLength()))});
        }
        layout.endLayout();
        // The layout goes by advances; a glyph that overhangs its advance
        // asks for a narrower layout.
        const bool fits = std::all_of(lines.begin(), lines.end(),
                                      [&](const WrappedLine &l) { return Measure(fm, l.text).Width() <= width; });
        if (fits)
            return lines;
    }
    return {};
}

// The lines stacked, left-aligned, as close to the item's own place (anchor
// x, baseline y) as the box allows.
FittedText Stack(int pixels, const std::vector<QString> &lines, const QRect &box, QPoint anchor)
{
    const QFontMetrics fm(WatermarkFont(pixels));
    std::vector<Extent> extents;
    int left = 0, right = 0, above = 0, below = 0;
    for (const QString &line : lines) {
        extents.push_back(Measure(fm, line));
        left = std::min(left, extents.back().left);
        right = std::max(right, extents.back().right);
        above = std::max(above, extents.back().above);
        below = std::max(below, extents.back().below);
    }
    const int step = std::max(fm.lineSpacing(), above + below);
    const int belowFirst = step * (int(lines.size()) - 1) + below;
    const int boxRight = box.left() + box.width(), boxBottom = box.top() + box.height();
    const int x = std::clamp(anchor.x(), box.left() - left, std::max(box.left() - left, boxRight - right));
    const int first = std::clamp(anchor.y(), box.top() + above, std::max(box.top() + above, boxBottom - belowFirst));
    FittedText fitted;
    fitted.pixelSize = pixels;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Extent &e = extents[i];
        const QPoint origin(x, first + step * int(i));
        fitted.lines.push_back({lines[i], origin});
        fitted.bounds |= QRect(origin.x() + e.left, origin.y() - e.above, e.Width(), e.Height());
    }
    return fitted;
}

// How many lines of the font fit the box's height.
int LinesThatFit(const QFontMetrics &fm, const QString &sample, int height)
{
    const Extent e = Measure(fm, sample);
    const int step = std::max(fm.lineSpacing(), e.Height());
    if (e.Height() > height)
        return 0;
    return 1 + (height - e.Height()) / step;
}

FittedText Fit(const WatermarkItem &item, const QRect &box)
{
    const QString text = item.text;
    // At its own size, then smaller down to the floor, on one line.
    const int floor = std::min(item.fontSize, kMinFittedPixels);
    for (int pixels = item.fontSize; pixels >= floor; --pixels) {
        const Extent e = Measure(QFontMetrics(WatermarkFont(pixels)), text);
        if (e.Width() <= box.width() && e.Height() <= box.height())
            return Stack(pixels, {text}, box, QPoint(item.x, item.y));
    }
    // At the floor (or smaller when not even one line fits the band) over
    // more lines, the last one cut when they do not all fit.
    for (int pixels = floor; pixels >= kMinDrawnPixels; --pixels) {
        const QFont font = WatermarkFont(pixels);
        const QFontMetrics fm(font);
        const int room = LinesThatFit(fm, text, box.height());
        if (room == 0)
            continue;
        const std::vector<WrappedLine> wrapped = Wrap(font, text, box.width());
        if (wrapped.empty())
            continue;
        std::vector<QString> lines;
        for (const WrappedLine &line : wrapped)
            lines.push_back(line.text);
        if (int(lines.size()) > room) {
            // What the kept lines leave, as one cut line.
            const QString rest = text.mid(wrapped[size_t(room - 1)].start).trimmed();
            lines.resize(size_t(room - 1));
            for (int width = box.width(); width > 0; --width) {
                const QString cut = fm.elidedText(rest, Qt::ElideRight, width);
                if (!cut.isEmpty() && Measure(fm, cut).Width() <= box.width()) {
                    lines.push_back(cut);
                    break;
                }
            }
            if (int(lines.size()) < room)
                continue;
        }
        FittedText fitted = Stack(pixels, lines, box, QPoint(item.x, item.y));
        if (box.contains(fitted.bounds))
            return fitted;
    }
    return {};
}

} // namespace

QFont WatermarkFont(int pixels)
{
    QFont font;
    font.setPixelSize(std::max(kMinDrawnPixels, pixels));
    return font;
}

std::vector<FittedText> FitWatermark(const std::vector<WatermarkItem> &items, QSize picture)
{
    const std::vector<QRect> boxes = Boxes(items, picture);
    std::vector<FittedText> fitted;
    for (size_t i = 0; i < items.size(); ++i)
        fitted.push_back(boxes[i].isEmpty() ? FittedText{} : Fit(items[i], boxes[i]));
    return fitted;
}

void PaintFitted(QPainter &painter, const WatermarkItem &item, const FittedText &fitted)
{
    if (fitted.lines.empty())
        return;
    painter.setOpacity(std::clamp(1.0 - double(item.transparency), 0.0, 1.0));
    painter.setFont(WatermarkFont(fitted.pixelSize));
    painter.setPen(item.color);
    for (const FittedLine &line : fitted.lines)
        painter.drawText(line.origin, line.text);
}

} // namespace quennel
