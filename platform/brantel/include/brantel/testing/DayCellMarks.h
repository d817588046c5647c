// Where a calendar's day cell draws its number and its mark, read from two
// pictures of the same calendar: one without the mark, one with it.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QtGlobal>

namespace Brantel {
namespace testing {

struct DayCellMarks {
    QRect number; // pixels well off the cell's ground in the plain picture
    QRect dot;    // pixels the mark changed
};

inline DayCellMarks FindDayCellMarks(const QImage &plain, const QImage &marked, const QRect &cell)
{
    DayCellMarks found;
    const QColor ground(plain.pixel(cell.left() + 1, cell.top() + 1));
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            if (qAbs(QColor(plain.pixel(x, y)).lightness() - ground.lightness()) > 60)
                found.number |= QRect(x, y, 1, 1);
            if (marked.pixel(x, y) != plain.pixel(x, y))
                found.dot |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

} // namespace testing
} // namespace Brantel
