/*
 * Tool button that emits SignalMouseEnter only if the cursor is still over it once the enter delay
 * has passed. It emits SignalMouseLeave at once on leaving.
 */
#include "pellix/foundation/CDelayMouseEnterToolButton.h"

#include <QCursor>
#include <QTimerEvent>

namespace Pellix {

CDelayMouseEnterToolButton::CDelayMouseEnterToolButton(QWidget* parent) : CToolButton(parent) {}

CDelayMouseEnterToolButton::~CDelayMouseEnterToolButton() = default;

bool CDelayMouseEnterToolButton::IsMouseIn()
{
    // The test uses global coordinates because QCursor::pos() is global.
    const QRect global(mapToGlobal(QPoint(0, 0)), size());
    return global.contains(QCursor::pos());
}

void CDelayMouseEnterToolButton::enterEvent(QEvent* event)
{
    m_enterTimer.start(m_iEnterDelay, this);
    CToolButton::enterEvent(event);
}

void CDelayMouseEnterToolButton::leaveEvent(QEvent* event)
{
    // Stopping the timer on leave cancels any enter signal still pending.
    m_enterTimer.stop();
    emit SignalMouseLeave();
    CToolButton::leaveEvent(event);
}

void CDelayMouseEnterToolButton::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_enterTimer.timerId()) {
        m_enterTimer.stop();
        // The cursor is tested again when the timer fires, so the enter signal needs the pointer
        // still over the button.
        if (IsMouseIn()) {
            emit SignalMouseEnter();
        }
    }
    CToolButton::timerEvent(event);
}

}  // namespace Pellix
