/*
 * QPoint with assignment from QPoint and tests for both coordinates being at least 1 or both being
 * below 0.
 */
#include "pellix/foundation/CPoint.h"

namespace Pellix {

CPoint::CPoint(int x, int y) : QPoint(x, y) {}

CPoint& CPoint::operator=(const QPoint& point)
{
    setX(point.x());
    setY(point.y());
    return *this;
}

bool CPoint::IsPlusPoint() const { return x() >= 1 && y() >= 1; }

bool CPoint::IsMinusPoint() const { return x() < 0 && y() < 0; }

}  // namespace Pellix
