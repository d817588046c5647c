/*
 * Turns a drag's travel and duration into a kinetic scroll plan: a vertical jump in rows with a
 * 20-step glide, and a horizontal jump in the drag's units.
 */
#include "InertiaPlan.h"

#include <cmath>

namespace Pellix {

InertiaPlan ComputeInertia(int dx, int dy, int msec, int rowHeight, double deceleration)
{
    InertiaPlan plan;
    const double a = deceleration;
    if (msec <= 0 || a >= 0.0) {
        return plan;
    }
    const double vx = std::fabs(double(dx) / msec);
    const double vy = std::fabs(double(dy) / msec);
    // A finger moving up (negative travel) carries on towards later rows.
    const int vSign = dy > 0 ? -1 : 1;
    const int hSign = dx > 0 ? -1 : 1;
    if (vy > 1.0 && rowHeight > 0) {
        // For example, vy 2, a -0.01 and rowHeight 20 give t = 200 and s = (400 - 200) / 20 = 10
        // rows, and step 10 yields 20 glide entries.
        const int t = int(vy / std::fabs(a));
        const int s = int((t * vy + t * a * t / 2.0) / rowHeight);
        plan.iVerticalJump = vSign * s;
        const int step = t / 20;
        if (step > 0) {
            plan.iGlideStepMs = step;
            for (int i = 0; i < 20; ++i) {
                // Each glide entry uses the speed at the start of its step.
                const double v = vy + a * i * step;
                const int d = int((step * v + step * a * step / 2.0) / rowHeight);
                plan.vecGlide.append(vSign * d);
            }
        }
    }
    if (vx > 1.0) {
        const int t = int(vx / std::fabs(a));
        const int s = int(t * vx + t * a * t / 2.0);
        plan.iHorizontalJump = hSign * s;
    }
    return plan;
}

}  // namespace Pellix
