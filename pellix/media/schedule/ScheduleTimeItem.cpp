/*
 * Handles one segment of a day bar, a movable and selectable graphics item whose x position and
 * width are scene pixels, turned into times of day by scaling against the scene width. A press
 * hit-tests the two edge handles against the body and starts either a move or a one-sided resize,
 * saving the position and width at that moment. Each move measures the drag from the press point
 * and clamps it to the scene and to the free span the owning ScheduleDayScene reports around the
 * press position. It then rounds the drag to whole steps and clamps again. Any real change clears
 * the loaded times, so GetTimes reads from the pixels, and emits the new times with the pointer's
 * screen position plus a modify signal. Hover events set the cursor on the views under the mouse.
 */
#include "ScheduleTimeItem.h"

#include "ScheduleDayScene.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

// Gesture traces for debugging; off unless enabled by logging rules.
Q_LOGGING_CATEGORY(lcPellixSchedule, "pellix.schedule", QtWarningMsg)

namespace Pellix {

namespace {

constexpr int kSecsPerDay = 86400;

// Whole steps covering a: truncated, plus one step away from zero for a rest.
int StepsCovering(int a, int step)
{
    // Example with step 1800: a = 2500 gives 1 plus 1 = 2 steps, a = -2500 gives -2, a = 3600
    // gives exactly 2 and a = 0 gives 0, so any nonzero drag covers at least one step.
    int steps = a / step;
    if (a % step != 0) {
        steps += a > 0 ? 1 : -1;
    }
    return steps;
}

}  // namespace

// The scene rect is copied here, so later changes to it do not reach this item. m_pScene stays
// null when the scene is not a ScheduleDayScene, and mouse moves then do nothing. Steps below one
// become one, which keeps the divisions and modulos by step defined.
ScheduleTimeItem::ScheduleTimeItem(int iMoveStep, int iResizeStep, QGraphicsScene* scene)
    : QGraphicsObject(nullptr), m_rcScene(scene->sceneRect()), m_pScene(qobject_cast<ScheduleDayScene*>(scene)),
      m_iMoveStep(qMax(iMoveStep, 1)), m_iResizeStep(qMax(iResizeStep, 1))
{
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
}

bool ScheduleTimeItem::SetRange(int x, int width)
{
    const int step = m_iResizeStep;
    // Example with step 1800, x = 2000 and width 1000: start snaps down to 1800 and the end, 3000,
    // snaps up to 3600, giving width 1800 before the clamp.
    int start = x % step == 0 ? x : (x / step) * step;
    int end = (x + width) % step == 0 ? x + width : ((x + width) / step + 1) * step;
    // Snapping widens outwards; the clamp comes after it so the grid never
    // pushes a segment over a neighbour or past the end of the day.
    int left = int(m_rcScene.left());
    int right = int(m_rcScene.right());
    // Without a day scene, only the scene's own left and right bound the segment.
    if (m_pScene) {
        m_pScene->FreeSpan(this, x, &left, &right);
    }
    start = qMax(start, left);
    end = qMin(end, right);
    // An empty or inverted span returns before anything is changed.
    if (end - start < 1) {
        return false;
    }
    // Called before the width changes because boundingRect depends on m_iWidth.
    prepareGeometryChange();
    m_iWidth = end - start;
    // setPos does nothing when the position is unchanged; the one-pixel detour makes the item go
    // through a real position change even when start equals the current x.
    setPos(start - 1, m_rcScene.top());
    setPos(start, m_rcScene.top());
    return true;
}

void ScheduleTimeItem::SetLoadedTimes(const QTime& start, const QTime& end)
{
    m_loadedStart = start;
    m_loadedEnd = end;
}

void ScheduleTimeItem::GetTimes(QTime* start, QTime* end) const
{
    // Loaded times win only while both are valid; mouseMoveEvent clears them on the first real
    // change, and from then on the times come from the pixels.
    if (m_loadedStart.isValid() && m_loadedEnd.isValid()) {
        *start = m_loadedStart;
        *end = m_loadedEnd;
        return;
    }
    *start = PosToTime(Left());
    *end = PosToTime(Left() + m_iWidth);
}

QTime ScheduleTimeItem::PosToTime(int x) const
{
    // Example with a 1440-pixel scene: x = 1 gives 60 s, x = 725 gives 43500 s (12:05), and x =
    // 1440 reaches 86400 and is pinned to 23:59:59 because QTime cannot hold 24:00. Other values
    // are cut down to a whole minute.
    const int s = x * kSecsPerDay / int(m_rcScene.width());
    if (s >= kSecsPerDay) {
        return QTime(0, 0, 0, 0).addSecs(kSecsPerDay - 1);
    }
    return QTime(0, 0, 0, 0).addSecs(s - s % 60);
}

void ScheduleTimeItem::SetType(int type)
{
    m_eType = type;
    update();
}

QColor ScheduleTimeItem::ColorOfType(int type)
{
    // Any type not listed here, including values outside the enum, gets the last colour.
    switch (type) {
    case ScheduleData::TypeContinuous:
        return QColor(93, 128, 248);
    case ScheduleData::TypeCommand:
        return QColor(142, 212, 99);
    case ScheduleData::TypeIntelligent:
        return QColor("#a0aade");
    default:
        return QColor(197, 113, 45);
    }
}

// Returns a Qt cursor shape as an int and, as a side effect, sets m_iResizeDir for the press and
// move handlers: -1 for the left edge, 1 for the right and 0 when the point lies in both handles.
// An arrow means the item is not editable; an open hand means the body.
int ScheduleTimeItem::HitTest(const QPointF& pt)
{
    if (!m_bEditable) {
        return Qt::ArrowCursor;
    }
    const QRectF r(0, 0, m_iWidth, m_rcScene.height());
    const int sx = int(mapToScene(r.topLeft()).x());
    const int lastColumn = int(m_rcScene.right()) - 1;
    int leftHandle = 2;
    int rightHandle = 2;
    // A one-pixel segment gets overlapping one-pixel handles, so its side is left to the first
    // drag. At the first or last column the handle on the scene edge is dropped. Example: width 1
    // at x = 0 has only a right handle, so the direction becomes 1.
    if (m_iWidth == 1) {
        leftHandle = sx == 0 ? 0 : 1;
        rightHandle = sx == lastColumn ? 0 : 1;
    }
    const QRectF leftRect(r.left(), r.top(), leftHandle, r.height());
    const QRectF rightRect(r.right() - rightHandle, r.top(), rightHandle, r.height());
    auto inside = [&pt](const QRectF& rc, int w) {
        return w > 0 && pt.x() >= rc.left() && pt.x() <= rc.right() && pt.y() >= rc.top() && pt.y() <= rc.bottom();
    };
    const bool inLeft = inside(leftRect, leftHandle);
    const bool inRight = inside(rightRect, rightHandle);
    if (inLeft && inRight) {
        m_iResizeDir = 0;
    } else if (inLeft) {
        m_iResizeDir = -1;
    } else if (inRight) {
        m_iResizeDir = 1;
    } else {
        return Qt::OpenHandCursor;
    }
    return Qt::SizeHorCursor;
}

QRectF ScheduleTimeItem::boundingRect() const { return QRectF(0, 0, m_iWidth + 1, m_rcScene.height()); }

void ScheduleTimeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    QRectF r(0, 0, m_iWidth, m_rcScene.height());
    const QBrush brush(ColorOfType(m_eType));
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    // The dashed outline is drawn only when the item is selected and its day scene reports the day
    // selected, one pixel in from the right and bottom.
    if (m_pScene && m_pScene->IsDaySelected() && (option->state & QStyle::State_Selected)) {
        painter->drawRect(r);
        r.adjust(0, 0, -1, -1);
        painter->setPen(QPen(QColor(0, 0, 0), 1, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
    }
    painter->drawRect(r);
}

void ScheduleTimeItem::SetViewsCursor(int shape, bool bUnset)
{
    if (!scene()) {
        return;
    }
    // Only views under the mouse change, so other views of the same scene keep their cursors.
    for (QGraphicsView* view : scene()->views()) {
        if (!view->underMouse()) {
            continue;
        }
        if (bUnset) {
            view->viewport()->unsetCursor();
        } else {
            view->viewport()->setCursor(Qt::CursorShape(shape));
        }
    }
}

void ScheduleTimeItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event) { SetViewsCursor(HitTest(event->pos())); }

void ScheduleTimeItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event) { SetViewsCursor(HitTest(event->pos())); }

void ScheduleTimeItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*) { SetViewsCursor(0, true); }

void ScheduleTimeItem::ReportTimes(const QPoint& ptScreen)
{
    GetTimes(&m_timeStart, &m_timeEnd);
    emit SignalTimeItemChange(m_timeStart, m_timeEnd, ptScreen);
}

void ScheduleTimeItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    qCDebug(lcPellixSchedule) << "ScheduleTimeItem::mousePressEvent";
    // The snapshot is taken for both a move and a resize, since MoveClamp, ResizeClamp and
    // mouseMoveEvent all measure from the position and width at press.
    const int h = HitTest(event->pos());
    if (h == Qt::OpenHandCursor) {
        m_bMoving = true;
        SetViewsCursor(Qt::ClosedHandCursor);
        m_ptMovePress = event->scenePos();
    } else if (h == Qt::SizeHorCursor) {
        m_bResizing = true;
        m_ptResizePress = event->scenePos();
    }
    if (h == Qt::OpenHandCursor || h == Qt::SizeHorCursor) {
        m_ptPosAtPress = pos();
        m_iWidthAtPress = m_iWidth;
    }
    // Times are reported on every press, even when no drag starts, so listeners get the segment's
    // span.
    ReportTimes(event->screenPos());
    // The base handler keeps Qt's built-in selection handling for the item.
    QGraphicsItem::mousePressEvent(event);
}

// Clamps a drag of d.x pixels first to the scene and then to the free span around the press
// position. Example: P = 100, W = 50, d.x = -150 is cut to -100 at the scene's left edge, and a
// neighbour ending at 60 then cuts it to -40.
int ScheduleTimeItem::MoveClamp(const QPointF& d) const
{
    const double P = m_ptPosAtPress.x();
    const int W = m_iWidthAtPress;
    int b = int(d.x());
    if (m_rcScene.left() > P + d.x()) {
        b = int(m_rcScene.left() - P);
    }
    if (m_rcScene.right() < P + W + d.x()) {
        b = int(m_rcScene.right() - P - W);
    }
    int left = 0;
    int right = 0;
    m_pScene->FreeSpan(this, int(P), &left, &right);
    if (b < 0 && left > P + b) {
        b = int(left - P);
    } else if (b > 0 && right < P + W + b) {
        b = int(right - P - W);
    }
    return b;
}

// Returns how far the dragged edge moves while leaving at least one resize step of width. Left
// edge, W = 3600, S = 1800, p = 2000: the width would fall to 1600, so q = 1800. Right edge, p =
// -2500: q = 1800 - 3600 = -1800. With direction 0 the sign of the first drag picks the side, and
// q stays 0 unless the free span cuts it.
int ScheduleTimeItem::ResizeClamp(const QPointF& d)
{
    const double P = m_ptPosAtPress.x();
    const int W = m_iWidthAtPress;
    const int S = m_iResizeStep;
    int p = int(d.x());
    int q = 0;
    if (m_iResizeDir == -1) {
        if (m_rcScene.left() > P + d.x()) {
            p = int(m_rcScene.left() - P);
        }
        q = S >= W - p ? W - S : p;
    } else if (m_iResizeDir == 1) {
        if (m_rcScene.right() < P + W + d.x()) {
            p = int(m_rcScene.right() - P - W);
        }
        q = S >= W + p ? S - W : p;
    } else {
        m_iResizeDir = p < 0 ? -1 : 1;
    }
    int left = 0;
    int right = 0;
    m_pScene->FreeSpan(this, int(P), &left, &right);
    if (p < 0 && m_iResizeDir == -1 && left > P + p) {
        q = int(left - P);
    } else if (p > 0 && m_iResizeDir == 1 && right < P + W + p) {
        q = int(right - P - W);
    }
    return q;
}

void ScheduleTimeItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_bEditable || !m_pScene) {
        return;
    }
    // The state before this event, used to skip signals when snapping leaves the segment where it
    // was.
    const int x0 = Left();
    const int w0 = m_iWidth;
    const int P = int(m_ptPosAtPress.x());
    const int W = m_iWidthAtPress;
    int left = 0;
    int right = 0;
    // The free span is taken around the press position, the same one the clamps use.
    m_pScene->FreeSpan(this, P, &left, &right);
    // Whole steps may overshoot what the clamp allowed: clamp again, so the
    // segment may end off the grid on a neighbour's edge but never over it.
    if (m_bMoving) {
        const int steps = StepsCovering(MoveClamp(event->scenePos() - m_ptMovePress), m_iMoveStep);
        // Example with step 1800: a drag clamped to 2500 pixels becomes 2 steps, 3600, and qBound
        // pulls it back to right - W if that passes a neighbour's edge.
        setPos(qBound(left, P + steps * m_iMoveStep, right - W), pos().y());
    } else if (m_bResizing) {
        prepareGeometryChange();
        const int q = ResizeClamp(event->scenePos() - m_ptResizePress);
        const int delta = StepsCovering(q, m_iResizeStep) * m_iResizeStep;
        if (m_iResizeDir == -1) {
            // The left edge stays at least one pixel before the fixed right edge, so the width
            // never drops below 1.
            const int x = qBound(left, P + delta, P + W - 1);
            m_iWidth = P + W - x;
            setPos(x, pos().y());
        } else if (m_iResizeDir == 1) {
            m_iWidth = qBound(1, W + delta, right - P);
            // A right-edge resize keeps the position; stepping out and back makes the item go
            // through a real position change after its width changed.
            setPos(pos().x() + 1, pos().y());
            setPos(pos().x() - 1, pos().y());
        }
    }
    if (Left() == x0 && m_iWidth == w0) {
        return;
    }
    // Clearing the loaded times makes GetTimes read the new pixels from now on.
    SetLoadedTimes(QTime(), QTime());
    ReportTimes(event->screenPos());
    emit SignalTimeItemModify();
}

void ScheduleTimeItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_bMoving) {
        // The pointer is still over the body after a move, so the open hand returns.
        SetViewsCursor(Qt::OpenHandCursor);
        m_bMoving = false;
        m_ptMovePress = QPointF();
        m_ptPosAtPress = QPointF();
        m_iWidthAtPress = 0;
    }
    if (m_bResizing) {
        m_bResizing = false;
        m_ptResizePress = QPointF();
    }
    QGraphicsItem::mouseReleaseEvent(event);
}

}  // namespace Pellix
