/*
 * Computes the rectangle the notice slides to. The unscaled spot lies kRightGap from the right
 * edge and kBottomGap above the bottom. Find picks a factor from the exact DPI scale and from
 * whether HORZRES exceeds 2500, and SlideEndGeometry multiplies the position, and for some entries
 * the size too, by that factor.
 */
#include "NoticeSlide.h"

namespace notice {

namespace {

constexpr int kWideScreen = 2500;

struct Placement {
    double factor;
    bool scaledSize;
};

bool Is(double scale, double value)
{
    // The comparison is exact: a scale such as 1.3 matches none of the listed values and falls to
    // the last branch.
    return scale == value;
}

// The factor for (scale, wide); false when the unscaled position applies.
bool Find(double scale, bool wide, Placement &out)
{
    if (Is(scale, 1.0)) {
        if (!wide)
            return false;
        out = {0.73, true};
    } else if (Is(scale, 1.25)) {
        out = {wide ? double(0.678f) : double(0.99f), false};
    } else if (Is(scale, 1.5)) {
        out = wide ? Placement{double(0.406f), false} : Placement{double(0.41f), true};
    } else if (Is(scale, 1.75)) {
        out = wide ? Placement{double(0.406f), false} : Placement{double(0.4f), true};
    } else if (Is(scale, 2.0)) {
        out = {wide ? 0.4 : double(0.4f), true};
    } else {
        // Not settled for wide screens: the last heading (2.0) is kept there.
        if (!wide)
            return false;
        out = {0.4, true};
    }
    return true;
}

} // namespace

QRect SlideEndGeometry(double scale, int horzRes, int screenWidth, int screenHeight, int height)
{
    const int x = screenWidth - kRightGap;
    const int y = screenHeight - height - kBottomGap;
    Placement placement{1.0, false};
    if (!Find(scale, horzRes > kWideScreen, placement))
        return QRect(x, y, kWidth, height);
    const double r = placement.factor;
    // E.g. at scale 2.0 on a 3840 px screen: 300 × 0.4 = 120 wide and 95 × 0.4 = 38 high.
    const int w = placement.scaledSize ? int(kWidth * r) : kWidth;
    const int h = placement.scaledSize ? int(height * r) : height;
    return QRect(int(x * r), int(y * r), w, h);
}

} // namespace notice
