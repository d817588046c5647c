#include "brantel/RoundedRect.h"

#include <QtMath>

namespace Brantel {

namespace {

// How far row `row` (0 = the outermost) of a corner of `radius` stands in
// from the side: the pixel centres outside the quarter circle are cut.
int RowInset(int row, int radius)
{
    const double dy = radius - (row + 0.5);
    const double dx = std::sqrt(qMax(0.0, double(radius) * radius - dy * dy));
    return qMax(0, int(std::ceil(radius - dx - 0.5)));
}

} // namespace

QRegion RoundedRect(const QRect &rect, int radius)
{
    if (rect.isEmpty())
        return QRegion();
    radius = qMin(radius, qMin(rect.width(), rect.height()) / 2);
    if (radius <= 0)
        return QRegion(rect);
    QRegion region(rect.adjusted(0, radius, 0, -radius));
    for (int row = 0; row < radius; ++row) {
        const int inset = RowInset(row, radius);
        const int width = rect.width() - 2 * inset;
        region += QRect(rect.left() + inset, rect.top() + row, width, 1);
        region += QRect(rect.left() + inset, rect.bottom() - row, width, 1);
    }
    return region;
}

} // namespace Brantel
