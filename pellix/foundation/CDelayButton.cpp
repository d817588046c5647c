/*
 * Push button that emits SignalDelayRelease a set time after the mouse is released, 2000 ms unless
 * changed. The wait keeps restarting while the button stays checked.
 */
#include "pellix/foundation/CDelayButton.h"

#include <QTimerEvent>

namespace Pellix {

CDelayButton::CDelayButton(QWidget* parent) : CPushButton(parent) { InitButton(); }
CDelayButton::CDelayButton(const QString& text, QWidget* parent) : CPushButton(text, parent) { InitButton(); }
CDelayButton::CDelayButton(const QIcon& icon, const QString& text, QWidget* parent) : CPushButton(icon, text, parent)
{
    InitButton();
}
CDelayButton::~CDelayButton() = default;

void CDelayButton::InitButton() { m_iResponseTime = 2000; }

void CDelayButton::SetResponseTime(int msec) { m_iResponseTime = msec; }

void CDelayButton::mouseReleaseEvent(QMouseEvent* event)
{
    CPushButton::mouseReleaseEvent(event);
    // Each release restarts the single timer, so several quick releases give one signal, counted
    // from the last release.
    m_responseTimer.start(m_iResponseTime, this);
}

void CDelayButton::timerEvent(QTimerEvent* event)
{
    // Timers other than the response timer go to the base class.
    if (event->timerId() != m_responseTimer.timerId()) {
        CPushButton::timerEvent(event);
        return;
    }
    // While the button is checked the wait repeats, so the signal comes only once it is unchecked
    // and a full period has passed.
    if (isChecked()) {
        m_responseTimer.start(m_iResponseTime, this);
        return;
    }
    m_responseTimer.stop();
    emit SignalDelayRelease();
}

}  // namespace Pellix
