/*
 * Keeps one port's overlay switches and the boxes of the last decoded access unit behind a single
 * mutex. Update replaces the boxes from the decode thread, and Set and IsOn change and read the
 * switches. Draw copies what it needs under the lock and paints only after releasing it, so the
 * painter never runs while the lock is held.
 */
#include "OverlayState.h"

#include <QPainter>

namespace mavro {
namespace {

const QColor kTargetColour(0, 255, 0);
const QColor kMotionColour(255, 0, 0);
constexpr int kLineWidth = 3;

// Box edges are multiplied by the painted width or height: a box from 0.25 to 0.75 across a
// 640-wide picture is drawn from x 160, 320 pixels wide.
void DrawBoxes(QPainter *painter, const QSize &size, const std::vector<streamfmt::OverlayBox> &boxes,
               const QColor &colour)
{
    painter->setPen(QPen(colour, kLineWidth));
    painter->setBrush(Qt::NoBrush);
    for (const auto &b : boxes)
        painter->drawRect(QRectF(b.left * size.width(), b.top * size.height(), (b.right - b.left) * size.width(),
                                 (b.bottom - b.top) * size.height()));
}

} // namespace

void OverlayState::Set(int kind, bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Kinds other than the two constants are ignored here, and IsOn reports them as off.
    if (kind == kIntelligent)
        m_intelligent = on;
    else if (kind == kMotion)
        m_motion = on;
}

bool OverlayState::IsOn(int kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return kind == kIntelligent ? m_intelligent : kind == kMotion ? m_motion : false;
}

void OverlayState::Update(const char *accessUnit, size_t length)
{
    // Parsing runs before the lock is taken, so Draw on the GUI thread waits only for the move.
    streamfmt::OverlayData data;
    streamfmt::OverlaySei::Find(accessUnit, length, &data);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_data = std::move(data);
}

void OverlayState::Draw(QPainter *painter, const QSize &size) const
{
    streamfmt::OverlayData data;
    bool intelligent, motion;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        intelligent = m_intelligent;
        motion = m_motion;
        // The boxes are copied only when some kind is on, so a port with overlays off copies
        // nothing per paint.
        if (intelligent || motion)
            data = m_data;
    }
    // Painter state is saved and restored only when at least one box will actually be drawn.
    if ((!intelligent || data.targets.empty()) && (!motion || data.motion.empty()))
        return;
    painter->save();
    if (intelligent)
        DrawBoxes(painter, size, data.targets, kTargetColour);
    if (motion)
        DrawBoxes(painter, size, data.motion, kMotionColour);
    painter->restore();
}

} // namespace mavro
