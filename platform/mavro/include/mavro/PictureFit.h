// How a decoded picture goes into the window (cell) that shows it. Shared by
// the player's presenter and any surface that paints the player's pictures.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;

namespace mavro {

class PictureFit {
public:
    // A picture this close to its cell in both directions is copied unscaled
    // (centred, or cropped at the centre): scaling by a pixel or two costs a
    // full resampling pass and shows nothing more.
    static constexpr int kNearPixels = 4;

    enum class Path {
        Copy,         // unscaled, centred or cropped
        Enlarge,      // the port enlarges by whole pixels before the hand-over
        Convert,      // the port's conversion scales straight to the cell's size
        PainterScale, // the painter scales (a picture made for an older size)
    };

    static bool NearFit(const QSize &picture, const QSize &cell);
    // How the port makes a picture of one size for a cell of another: never
    // leaving scaling to the painter, which runs on the GUI thread for every
    // repaint.
    static Path Choose(const QSize &picture, const QSize &cell);
    // Paints image into target; returns the path the painter took (Copy or
    // PainterScale). Borders left by a smaller picture are filled black.
    static Path Draw(QPainter &painter, const QRect &target, const QImage &image);
};

} // namespace mavro
