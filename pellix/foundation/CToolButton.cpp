/*
 * A QToolButton that can throttle clicks. When the check is on, each release that gets through
 * starts a timer of m_iClickInterval ms. Presses and releases that arrive before the timer expires
 * are ignored, so they never reach QToolButton and emit no click. timerEvent stops the timer on
 * its first expiry, which ends the lock-out.
 */
#include "pellix/foundation/CToolButton.h"

#include <QMouseEvent>
#include <QTimerEvent>

namespace Pellix {

CToolButton::CToolButton(QWidget* parent) : QToolButton(parent) {}

CToolButton::~CToolButton() = default;

void CToolButton::SetClickIntervalEnable(bool enable) { m_bClickIntervalCheck = enable; }

void CToolButton::SetClickInterval(int msec) { m_iClickInterval = msec; }

void CToolButton::setIconSize(const QSize& size) { QAbstractButton::setIconSize(QSize(size)); }

void CToolButton::mousePressEvent(QMouseEvent* event)
{
    if (m_bClickIntervalCheck && m_clickTimer.isActive()) {
        event->ignore();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void CToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bClickIntervalCheck) {
        if (m_clickTimer.isActive()) {
            event->ignore();
            return;
        }
        // The timer starts only for a release that gets through, so that release still reaches
        // QToolButton below and counts as the click.
        m_clickTimer.start(m_iClickInterval, this);
    }
    QToolButton::mouseReleaseEvent(event);
}

void CToolButton::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_clickTimer.timerId()) {
        m_clickTimer.stop();
    }
    QToolButton::timerEvent(event);
}

}  // namespace Pellix
