/*
 * A QPoint with sign tests.
 */
#pragma once

#include "pellix/PellixExport.h"

#include <QPoint>

namespace Pellix {

class PELLIX_EXPORT CPoint : public QPoint {
public:
    CPoint() = default;
    CPoint(int x, int y);
    CPoint(const CPoint& other) = default;
    CPoint(CPoint&& other) = default;
    CPoint& operator=(const CPoint& other) = default;
    CPoint& operator=(CPoint&& other) = default;
    // Lets any QPoint result be stored in a CPoint.
    CPoint& operator=(const QPoint& point);

    // Both coordinates at least 1.
    bool IsPlusPoint() const;
    // Both coordinates below 0.
    bool IsMinusPoint() const;
};

}  // namespace Pellix
