/*
 * A scroll area with custom scroll bars that scrolls its content by a one-finger touch drag and
 * adds an inertial slide when the finger lifts. TouchBegin records the scroll bar values and
 * restarts the clock. Each touch event then moves the bars by the finger's offset from its start
 * point. TouchEnd passes the final offset and the elapsed time to InertiaSliding. Every event is
 * also emitted through SignalEvent before the normal handling.
 */
#include "pellix/foundation/CScrollArea.h"
#include "pellix/foundation/CHorScrollBar.h"
#include "pellix/foundation/CVerScrollBar.h"

#include <QTouchEvent>

#include <cmath>

namespace Pellix {

CScrollArea::CScrollArea(QWidget* parent) : QScrollArea(parent)
{
    // Registering the type lets SignalEvent's const QEvent* argument pass through queued
    // connections.
    qRegisterMetaType<const QEvent*>("const QEvent*");
    setVerticalScrollBar(new CVerScrollBar(this));
    setHorizontalScrollBar(new CHorScrollBar(this));
    // The constructor sets up the first viewport, and setupViewport repeats this for any viewport
    // set later.
    SetupTouchViewport(viewport());
    m_touchClock.start();
}

void CScrollArea::setupViewport(QWidget* viewport)
{
    QScrollArea::setupViewport(viewport);
    SetupTouchViewport(viewport);
}

void CScrollArea::SetupTouchViewport(QWidget* viewport)
{
    viewport->setAttribute(Qt::WA_AcceptTouchEvents);
    // The base class grabs the pan gesture, whose recogniser pans on two
    // fingers: only the one-finger drag below may move the content.
    viewport->ungrabGesture(Qt::PanGesture);
}

CScrollArea::~CScrollArea() = default;

void CScrollArea::SetAcceleration(double acceleration) { m_dAcceleration = acceleration; }

bool CScrollArea::event(QEvent* e)
{
    emit SignalEvent(e);
    return QScrollArea::event(e);
}

bool CScrollArea::FollowSinglePoint(QEvent* e, int* dx, int* dy)
{
    const QList<QTouchEvent::TouchPoint> points = static_cast<QTouchEvent*>(e)->touchPoints();
    // A touch with several points moves nothing and returns false, so TouchEnd adds no slide.
    if (points.size() != 1) {
        return false;
    }
    const QTouchEvent::TouchPoint& point = points.first();
    *dx = static_cast<int>(point.pos().x() - point.startPos().x());
    *dy = static_cast<int>(point.pos().y() - point.startPos().y());
    // The offset is subtracted, so the content follows the finger: dragging down by 30 px lowers
    // the value by 30.
    verticalScrollBar()->setValue(m_iVerStartValue - *dy);
    horizontalScrollBar()->setValue(m_iHorStartValue - *dx);
    return true;
}

bool CScrollArea::viewportEvent(QEvent* e)
{
    int dx = 0;
    int dy = 0;
    switch (e->type()) {
    case QEvent::TouchBegin:
        m_touchClock.restart();
        m_iHorStartValue = horizontalScrollBar()->value();
        m_iVerStartValue = verticalScrollBar()->value();
        emit SignalStart(m_iVerStartValue);
        FollowSinglePoint(e, &dx, &dy);
        // Touch events are always consumed here, even when they carry more than one point.
        return true;
    case QEvent::TouchUpdate:
        FollowSinglePoint(e, &dx, &dy);
        return true;
    case QEvent::TouchEnd:
        if (FollowSinglePoint(e, &dx, &dy)) {
            InertiaSliding(dx, dy, static_cast<int>(m_touchClock.elapsed()));
        }
        return true;
    default:
        return QScrollArea::viewportEvent(e);
    }
}

void CScrollArea::InertiaSliding(int dx, int dy, int elapsedMs)
{
    // With zero elapsed time the speeds below would divide by zero.
    if (elapsedMs == 0) {
        return;
    }
    const double a = m_dAcceleration;
    const double t = elapsedMs;
    const double vx = std::fabs(dx / t);
    const double vy = std::fabs(dy / t);
    // Speeds are in pixels per millisecond, and a slide needs a speed above 1 and a non-zero
    // acceleration. n is the number of steps and distance = n*v + a*n²/2. For example, dy = 300
    // over 100 ms with a = -0.5 gives v = 3, n = 6 and distance = 18 - 9 = 9.
    if (vy > 1 && a != 0) {
        const int n = static_cast<int>(vy / std::fabs(a));
        const int distance = static_cast<int>(n * vy + n * a * n / 2);
        const int v = verticalScrollBar()->value();
        // The signal carries the distance, the speed times 10 and the step count; only the
        // vertical slide emits it.
        emit SignalDistance(distance, static_cast<int>(vy * 10), n);
        verticalScrollBar()->setValue(dy > 0 ? v - distance : v + distance);
    }
    if (vx > 1 && a != 0) {
        const int n = static_cast<int>(vx / std::fabs(a));
        const int distance = static_cast<int>(n * vx + n * a * n / 2);
        const int h = horizontalScrollBar()->value();
        horizontalScrollBar()->setValue(dx > 0 ? h - distance : h + distance);
    }
}

}  // namespace Pellix
