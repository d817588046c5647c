/*
 * Turns wheel steps and left-button drags into the part of the source picture to display, as
 * fractions of the source size. Zoom state is the factor (1.0 to 8.0 in steps of 0.1) and the
 * origin, the top-left source pixel of the visible region. A drag works from the origin fixed at
 * press time and builds a pending origin; only OnRelease commits it. SetSourceSize must get
 * positive sizes before OnWheelAt or OnDrag fill any region.
 */
#include "DigitalZoom.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr float kMaxFactor = 8.0f;
constexpr float kMinFactor = 1.0f;

stLocationPos RegionOf(int left, int top, int right, int bottom, int w, int h)
{
    stLocationPos region;
    region.fLeft = float(left) / float(w);
    region.fTop = float(top) / float(h);
    region.fRight = float(right) / float(w);
    region.fBottom = float(bottom) / float(h);
    return region;
}

} // namespace

// Fits the view's aspect inside the surface with a one-pixel border on each side, centred on the
// other axis; a 0 by 0 view size counts as 16:9. Example: surface 802 by 402 at 16:9 gives width
// 800 and height 450; 450 is more than 400, so height becomes 400, width 711, x 46 and y 1.
DigitalZoom::Box DigitalZoom::Letterbox(int a, int b) const
{
    int c = m_viewWidth;
    int d = m_viewHeight;
    if (c == 0 && d == 0) {
        c = 16;
        d = 9;
    }
    Box box;
    // A view with one side 0 has no aspect: no picture, rather than a trap.
    if (c <= 0 || d <= 0)
        return box;
    box.width = a - 2;
    box.height = d * (a - 2) / c;
    if (box.height > b - 2) {
        box.height = b - 2;
        box.width = c * (b - 2) / d;
        box.x = (a - box.width) / 2 + 1;
        box.y = 1;
    } else {
        box.x = 1;
        box.y = (b - box.height) / 2 + 1;
    }
    return box;
}

// The arithmetic runs in double, and the result is clamped to [1, 8].
void DigitalZoom::Step(bool in)
{
    if (in)
        m_factor = std::min(float(double(m_factor) + 0.1), kMaxFactor);
    else
        m_factor = std::max(float(double(m_factor) - 0.1), kMinFactor);
}

int DigitalZoom::OnWheel(const QWheelEvent *event, int width, int height, stLocationPos &region)
{
    return OnWheelAt(event->angleDelta().y(), event->position().toPoint(), width, height, region);
}

int DigitalZoom::OnWheelAt(int delta, const QPoint &pos, int a, int b, stLocationPos &region)
{
    const Box box = Letterbox(a, b);
    const int W = m_srcWidth;
    const int H = m_srcHeight;
    if (!box.IsValid() || W <= 0 || H <= 0)
        return kNoRegion;
    if (delta > 0)
        Step(true);
    else if (delta < 0)
        Step(false);
    // Reaching the cap reports kAtMax with `region` not filled and the origin unchanged.
    if (m_factor >= kMaxFactor) {
        m_factor = kMaxFactor;
        return kAtMax;
    }
    // An exact compare works here because Step clamps to kMinFactor itself.
    if (m_factor == kMinFactor) {
        // Back at the whole picture: say so to the player too, and start
        // the next zoom from the top left.
        m_origin = QPoint(0, 0);
        region = RegionOf(0, 0, W, H, W, H);
        return kAtMin;
    }
    // p is the factor before this step, found by undoing the step.
    float p;
    if (delta > 0)
        p = std::max(float(double(m_factor) - 0.1), kMinFactor);
    else
        p = std::min(float(double(m_factor) + 0.1), kMaxFactor);
    int left, top;
    if (delta > 0) {
        // Shifts the origin so the source point under the pointer stays put. Example: W 1920, 1.0
        // to 1.1 with the pointer mid-box gives k ≈ 0.0909 and left ≈ 0 + 1920·0.0909·0.5 ≈ 87,
        // right ≈ 87 + 1745 = 1832.
        const float k = float(1.0 / double(p) - 1.0 / double(m_factor));
        left = int(float(m_origin.x()) + float(W) * k * float(pos.x() - box.x) / float(box.width));
        top = int(float(m_origin.y()) + float(H) * k * float(pos.y() - box.y) / float(box.height));
    } else {
        const float k = float(1.0 / double(m_factor) - 1.0 / double(p));
        left = int(float(m_origin.x()) - float(W) * k * float(pos.x() - box.x) / float(box.width));
        top = int(float(m_origin.y()) - float(H) * k * float(pos.y() - box.y) / float(box.height));
    }
    int right = int(float(left) + float(W) / m_factor);
    int bottom = int(float(top) + float(H) / m_factor);
    // These clamps keep the region inside the source, whose width is W/factor. They shift the
    // region rather than shrink it.
    if (right > W) {
        right = W;
        left = int(float(W) - float(W) / m_factor);
    }
    if (left < 0) {
        left = 0;
        right = int(float(W) / m_factor);
    }
    if (bottom > H) {
        bottom = H;
        top = int(float(H) - float(H) / m_factor);
    }
    if (top < 0) {
        top = 0;
        bottom = int(float(H) / m_factor);
    }
    region = RegionOf(left, top, right, bottom, W, H);
    m_origin = QPoint(left, top);
    return kRegion;
}

void DigitalZoom::OnPress(const QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPoint = event->pos();
    m_dragOrigin = QPoint(0, 0);
    m_moved = false;
}

bool DigitalZoom::OnDrag(const QPoint &pos, int a, int b, stLocationPos &region)
{
    const Box box = Letterbox(a, b);
    const int W = m_srcWidth;
    const int H = m_srcHeight;
    if (!box.IsValid() || W <= 0 || H <= 0)
        return false;
    // Set before any size check passes, so a release after this commits m_dragOrigin.
    m_moved = true;
    int dragX = 0;
    int dragY = 0;
    // At factor 1 the whole picture shows, and the pan stays pinned at (0, 0). Otherwise the
    // pointer's travel in box pixels becomes source pixels ÷ factor, subtracted so the picture
    // follows the pointer. Example: factor 2, box width 800, W 1920, 100 px right moves x back
    // 120.
    if (m_factor != kMinFactor) {
        dragX = int(double(m_origin.x()) - (double(pos.x() - m_pressPoint.x()) / box.width) * W / m_factor);
        dragY = int(double(m_origin.y()) - (double(pos.y() - m_pressPoint.y()) / box.height) * H / m_factor);
    }
    dragX = std::max(dragX, 0);
    dragY = std::max(dragY, 0);
    int right = int(double(dragX) + double(W) / m_factor);
    if (right > W) {
        dragX = int(double(W) - double(W) / m_factor);
        right = W;
    }
    int bottom = int(double(dragY) + double(H) / m_factor);
    if (bottom > H) {
        dragY = int(double(H) - double(H) / m_factor);
        bottom = H;
    }
    m_dragOrigin = QPoint(dragX, dragY);
    region = RegionOf(dragX, dragY, right, bottom, W, H);
    return true;
}

void DigitalZoom::OnRelease(const QMouseEvent *event)
{
    // A click without a drag leaves the origin as it was.
    if (event->button() == Qt::LeftButton && m_moved) {
        m_origin = m_dragOrigin;
        m_moved = false;
    }
}

void DigitalZoom::SetSourceSize(int width, int height)
{
    m_srcWidth = width;
    m_srcHeight = height;
}

// Only the aspect ratio matters to Letterbox; 0 by 0 selects 16:9.
void DigitalZoom::SetViewSize(int width, int height)
{
    m_viewWidth = width;
    m_viewHeight = height;
}
