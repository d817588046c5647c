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
    // The largest side of a picture the port makes for a cell.
    static constexpr int kLargestCell = 4096;

    enum class Path {
        Copy,         // unscaled, centred or cropped
        Resample,     // the port converts at the picture's size, then takes
                      // the nearest pixel into the cell's size
        PainterScale, // the painter scales (a picture made for an older size)
    };

    static bool NearFit(const QSize &picture, const QSize &cell);
    // How the port makes a picture of one size for a cell of another: once,
    // on the port's thread, so the GUI thread only copies whatever the
    // cell's size. Converting straight to the cell's size measured 3 to 20
    // times slower than a conversion at the picture's size followed by the
    // nearest-pixel pass (bench/player, PresentPaths).
    static Path Choose(const QSize &picture, const QSize &cell);
    // Paints image into target; returns the path the painter took (Copy or
    // PainterScale). Borders left by a smaller picture are filled black.
    static Path Draw(QPainter &painter, const QRect &target, const QImage &image);
};

} // namespace mavro
