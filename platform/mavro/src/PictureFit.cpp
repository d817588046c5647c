/*
 * Decides how a decoded picture reaches a cell and draws it. A picture within kNearPixels of the
 * cell in both directions is copied as it is. A cell no larger than kLargestCell is resampled by
 * the port, and anything larger is scaled by the painter. Draw performs either the centred copy or
 * the painter-scaled draw.
 */
#include "mavro/PictureFit.h"

#include <QPainter>

#include <cstdlib>

namespace mavro {

bool PictureFit::NearFit(const QSize &picture, const QSize &cell)
{
    return !picture.isEmpty() && !cell.isEmpty() && std::abs(picture.width() - cell.width()) <= kNearPixels &&
           std::abs(picture.height() - cell.height()) <= kNearPixels;
}

PictureFit::Path PictureFit::Choose(const QSize &picture, const QSize &cell)
{
    // An empty size on either side also counts as Copy, so no resampling is set up for it.
    if (picture.isEmpty() || cell.isEmpty() || NearFit(picture, cell))
        return Path::Copy;
    // Beyond the largest picture the port makes, the painter scales.
    if (cell.width() > kLargestCell || cell.height() > kLargestCell)
        return Path::PainterScale;
    return Path::Resample;
}

PictureFit::Path PictureFit::Draw(QPainter &painter, const QRect &target, const QImage &image)
{
    if (!NearFit(image.size(), target.size())) {
        painter.drawImage(target, image);
        return Path::PainterScale;
    }
    // Centred: a larger picture loses its edges, a smaller one gets black bars.
    const int dx = (target.width() - image.width()) / 2;
    const int dy = (target.height() - image.height()) / 2;
    const QRect source(std::max(0, -dx), std::max(0, -dy), std::min(image.width(), target.width()),
                       std::min(image.height(), target.height()));
    const QPoint at(target.left() + std::max(0, dx), target.top() + std::max(0, dy));
    if (image.width() < target.width() || image.height() < target.height()) {
        const QRegion bars = QRegion(target) - QRegion(QRect(at, source.size()));
        for (const QRect &r : bars)
            painter.fillRect(r, Qt::black);
    }
    painter.drawImage(at, image, source);
    return Path::Copy;
}

} // namespace mavro
