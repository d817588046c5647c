#pragma once

#include <QVector>

namespace Pellix {

// Where a one-finger fling carries the view after the finger leaves: an immediate
// jump on each axis, then a vertical glide of equal-length steps.
struct InertiaPlan {
    int iVerticalJump = 0;    // rows, added to the vertical scroll value
    int iHorizontalJump = 0;  // pixels, added to the horizontal scroll value
    int iGlideStepMs = 0;     // time between glide steps
    QVector<int> vecGlide;    // rows added at each glide step
};

// dx, dy: finger travel in pixels over msec milliseconds; rowHeight converts pixels
// to rows; deceleration in pixels per ms squared (negative). A gesture that lasted
// no time or a zero row height carries nothing on the affected axes.
InertiaPlan ComputeInertia(int dx, int dy, int msec, int rowHeight, double deceleration);

}  // namespace Pellix
