/*
 * Turns watermark items into blend tables for YUV420P pictures of one size and applies them. The
 * constructor paints the items once into a transparent premultiplied ARGB image through
 * PaintWatermark and finds the rectangles that hold any alpha with TextRects. It turns each
 * rectangle's pixels into 8.8 fixed-point luma and chroma to add, plus the share of the picture
 * beneath to keep. BlendOnto then does one multiply-add per sample inside those rectangles, out =
 * (add + keep*under + 128) >> 8, with chroma taken per 2x2 block. Frames of any other size are
 * left as they are.
 */
#include "WatermarkOverlay.h"

#include "WatermarkFit.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quennel {
namespace {

// Rows looked at together when finding the text rectangles, and the widest
// run of empty columns inside one rectangle.
constexpr int kBand = 16;
// A run of columns ends once 16 empty columns in a row follow its last used one. Letters of one
// text stay in one rectangle, while texts farther apart get rectangles of their own.
constexpr int kGap = 16;

// Limited-range BT.601, the colours of a YUV420P picture.
struct Yuv {
    double y, u, v;
};

// Of a premultiplied pixel: what it adds to the picture (alpha times its
// colour).
Yuv Premultiplied(QRgb p)
{
    // The channels are already multiplied by alpha, so the offsets 16 and 128 are scaled by alpha
    // too. Opaque white (a=1, r=g=b=255) gives y = 16+219 = 235 and u = v = 128; a transparent
    // pixel gives 0, 0, 0.
    const double a = qAlpha(p) / 255.0, r = qRed(p), g = qGreen(p), b = qBlue(p);
    return {16 * a + (65.481 * r + 128.553 * g + 24.966 * b) / 255,
            128 * a + (-37.797 * r - 74.203 * g + 112.0 * b) / 255,
            128 * a + (112.0 * r - 93.786 * g - 18.214 * b) / 255};
}

uint16_t Fixed(double value)
{
    // 8.8 fixed point: luma 235.0 becomes 60160 and a keep share of 1.0 becomes 256. The clamp
    // keeps the value inside uint16_t.
    return uint16_t(std::clamp(std::lround(value * 256), 0L, 65535L));
}

uint8_t Blend(uint16_t add, uint16_t keep, uint8_t under)
{
    // The +128 rounds before the shift. A transparent pixel (add 0, keep 256) gives
    // (256*under+128)>>8 = under exactly, so samples it covers stay bit-equal. An opaque one (keep
    // 0) gives its own value, 60160 → 235.
    return uint8_t(std::min(255u, (unsigned(add) + unsigned(keep) * under + 128) >> 8));
}

// Even-aligned rectangles that cover every pixel with some alpha.
std::vector<QRect> TextRects(const QImage &image)
{
    std::vector<QRect> rects;
    const int w = image.width(), h = image.height();
    std::vector<char> used(static_cast<size_t>(w));
    // Bands of 16 rows start on even rows, so rectangles rounded to even rows stay inside their
    // band. Two bands' rectangles never overlap, and no sample is blended twice.
    for (int top = 0; top < h; top += kBand) {
        const int bottom = std::min(h, top + kBand);
        std::fill(used.begin(), used.end(), 0);
        int first = h, last = -1;
        for (int y = top; y < bottom; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            bool any = false;
            for (int x = 0; x < w; ++x) {
                if (qAlpha(line[x])) {
                    used[size_t(x)] = 1;
                    any = true;
                }
            }
            if (any) {
                first = std::min(first, y);
                last = y;
            }
        }
        if (last < 0)
            continue;
        // Rows are rounded out to even. First 17 and last 20 give rows 16 to 21 (y1 = 22&~1 = 22).
        // y1 can't pass top+16, since top is even and last is at most top+15.
        const int y0 = first & ~1, y1 = std::min(h, (last + 2) & ~1);
        for (int x = 0; x < w;) {
            if (!used[size_t(x)]) {
                ++x;
                continue;
            }
            int end = x + 1, gap = 0;
            // gap counts empty columns since the last used one, and the scan stops once it reaches
            // kGap. The next run then starts at least 16 columns past end, so its rounded start
            // lies beyond this rectangle's rounded end and the rectangles stay disjoint.
            for (int i = end; i < w && gap < kGap; ++i) {
                if (used[size_t(i)]) {
                    end = i + 1;
                    gap = 0;
                } else {
                    ++gap;
                }
            }
            // Columns are rounded out to even: x 5 and end 10 give columns 4 to 9. At an odd
            // picture width the end is clipped to w, which leaves an odd width.
            const int x0 = x & ~1, x1 = std::min(w, (end + 1) & ~1);
            rects.emplace_back(x0, y0, x1 - x0, y1 - y0);
            x = end;
        }
    }
    return rects;
}

} // namespace

void PaintWatermark(QPainter &painter, const std::vector<WatermarkItem> &items, QSize picture)
{
    // Text needs the font system of a GUI application; without one the
    // places of the texts are marked with blocks of their colour.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const std::vector<FittedText> fitted = FitWatermark(items, picture);
        for (size_t i = 0; i < items.size(); ++i)
            PaintFitted(painter, items[i], fitted[i]);
        return;
    }
    const QRect inside(QPoint(0, 0), picture);
    for (const WatermarkItem &item : items) {
        // A transparency of 0.4 paints at opacity 0.6; values outside 0 to 1 are clamped first.
        painter.setOpacity(std::clamp(1.0 - double(item.transparency), 0.0, 1.0));
        // The block is 0.6 of the font size wide per character and ends at the item's y. Size 20
        // and "REC" give a 36x20 block at (x, y-20), cut to the picture before it is filled.
        const QRect block(item.x, item.y - item.fontSize, item.fontSize * item.text.size() * 6 / 10, item.fontSize);
        painter.fillRect(block & inside, item.color);
    }
}

WatermarkOverlay::WatermarkOverlay(const std::vector<WatermarkItem> &items, int width, int height)
    : m_width(std::max(0, width)), m_height(std::max(0, height))
{
    // With nothing to draw, m_areas stays empty and BlendOnto changes no sample.
    if (items.empty() || m_width == 0 || m_height == 0)
        return;
    QImage image(m_width, m_height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own scope, so it is finished with the image before the pixels
        // are read below.
        QPainter painter(&image);
        PaintWatermark(painter, items, QSize(m_width, m_height));
    }
    for (const QRect &r : TextRects(image)) {
        Area area;
        area.x = r.x();
        area.y = r.y();
        area.width = r.width();
        area.height = r.height();
        area.luma.resize(size_t(area.width) * size_t(area.height));
        area.lumaKeep.resize(area.luma.size());
        // Chroma sizes round up. A 9-wide rectangle at an odd right edge has 5 chroma columns, and
        // the last one averages a single pixel column.
        const int cw = (area.width + 1) / 2, ch = (area.height + 1) / 2;
        area.cb.resize(size_t(cw) * size_t(ch));
        area.cr.resize(area.cb.size());
        area.chromaKeep.resize(area.cb.size());
        for (int cy = 0; cy < ch; ++cy) {
            for (int cx = 0; cx < cw; ++cx) {
                double u = 0, v = 0, keep = 0;
                int n = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    const int y = 2 * cy + dy;
                    if (y >= area.height)
                        break;
                    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(area.y + y)) + area.x;
                    for (int dx = 0; dx < 2; ++dx) {
                        const int x = 2 * cx + dx;
                        if (x >= area.width)
                            break;
                        const Yuv c = Premultiplied(line[x]);
                        const double k = (255 - qAlpha(line[x])) / 255.0;
                        const size_t i = size_t(y) * size_t(area.width) + size_t(x);
                        area.luma[i] = Fixed(c.y);
                        area.lumaKeep[i] = Fixed(k);
                        u += c.u;
                        v += c.v;
                        keep += k;
                        ++n;
                    }
                }
                const size_t i = size_t(cy) * size_t(cw) + size_t(cx);
                // n is 1 to 4 and never 0, because cx < cw keeps 2*cx inside the rectangle. Cb, Cr
                // and the keep share are means over the pixels the block really has.
                area.cb[i] = Fixed(u / n);
                area.cr[i] = Fixed(v / n);
                area.chromaKeep[i] = Fixed(keep / n);
            }
        }
        m_areas.push_back(std::move(area));
    }
}

void WatermarkOverlay::BlendOnto(AVFrame *frame) const
{
    // Only a frame of the overlay's own size is blended. Its planes are read as YUV420P, with the
    // two chroma planes at half width and height.
    if (!frame || frame->width != m_width || frame->height != m_height)
        return;
    for (const Area &a : m_areas) {
        for (int y = 0; y < a.height; ++y) {
            uint8_t *row = frame->data[0] + ptrdiff_t(a.y + y) * frame->linesize[0] + a.x;
            const uint16_t *add = a.luma.data() + size_t(y) * size_t(a.width);
            const uint16_t *keep = a.lumaKeep.data() + size_t(y) * size_t(a.width);
            for (int x = 0; x < a.width; ++x)
                row[x] = Blend(add[x], keep[x], row[x]);
        }
        const int cw = (a.width + 1) / 2, ch = (a.height + 1) / 2;
        for (int y = 0; y < ch; ++y) {
            // Area positions are even, so a.y/2 and a.x/2 land on the chroma block that holds the
            // rectangle's first row and column.
            const ptrdiff_t line = a.y / 2 + y;
            uint8_t *u = frame->data[1] + line * frame->linesize[1] + a.x / 2;
            uint8_t *v = frame->data[2] + line * frame->linesize[2] + a.x / 2;
            const size_t at = size_t(y) * size_t(cw);
            for (int x = 0; x < cw; ++x) {
                u[x] = Blend(a.cb[at + size_t(x)], a.chromaKeep[at + size_t(x)], u[x]);
                v[x] = Blend(a.cr[at + size_t(x)], a.chromaKeep[at + size_t(x)], v[x]);
            }
        }
    }
}

} // namespace quennel
