// The watermark texts drawn once into a transparent picture and turned into
// what a YUV 4:2:0 picture needs to blend them: per pixel the text's
// premultiplied luma and the share of the picture that shows through, and
// the same per 2x2 block for the chroma planes. Only the rectangles that
// hold text are kept, so a picture's blend touches nothing else.
#pragma once

#include "WatermarkItem.h"

#include <QSize>

#include <cstdint>
#include <vector>

class QPainter;
struct AVFrame;

namespace quennel {

// Draws the items as the transcoder shows them on a picture of the given
// size, each fitted inside it (WatermarkFit.h). Without a GUI application
// (no font system) the places of the texts are marked with blocks of their
// colour.
void PaintWatermark(QPainter &painter, const std::vector<WatermarkItem> &items, QSize picture);

class WatermarkOverlay {
public:
    // For pictures of width x height (the limited-range BT.601 colours of
    // a YUV420P picture).
    WatermarkOverlay(const std::vector<WatermarkItem> &items, int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Blends the texts onto a YUV420P picture of the overlay's size.
    void BlendOnto(AVFrame *frame) const;

    // A rectangle with text: even position, even size (clipped to the
    // picture at odd edges); values in 8.8 fixed point.
    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<uint16_t> luma, lumaKeep;     // width x height
        std::vector<uint16_t> cb, cr, chromaKeep; // (width+1)/2 x (height+1)/2
    };
    const std::vector<Area> &Areas() const { return m_areas; }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<Area> m_areas;
};

} // namespace quennel
