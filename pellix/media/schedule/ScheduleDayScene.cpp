/*
 * Turns one day's segments into ScheduleTimeItem objects on a scene whose width spans 24 hours.
 * TimeToPos maps minutes to pixels. FreeSpan and DrawingClamp keep segments from overlapping, and
 * SetRange on the item refuses overlapping ranges. Drawing is a press, move, release gesture: the
 * press records the point, the first move creates the item, and the release ends the gesture.
 * Items report edits through SignalTimeItemModify, which sets the modified flag; SetModified emits
 * SetSaveBtnEnable only when the flag changes.
 */
#include "ScheduleDayScene.h"

#include "ScheduleTimeItem.h"

#include <QGraphicsSceneMouseEvent>

#include <algorithm>

namespace Pellix {

namespace {

constexpr int kSecsPerDay = 86400;
constexpr int kMinutesPerDay = 1440;

}  // namespace

// For a 576 px day this gives 86400 / 576 = 150 seconds per pixel. A width below 1 falls back to a
// whole day per pixel, so the integer division always has a non-zero divisor.
ScheduleDayScene::ScheduleDayScene(double x, double y, double width, double height, QObject* parent)
    : QGraphicsScene(x, y, width, height, parent), m_rcScene(x, y, width, height),
      m_iSecsPerPixel(width >= 1 ? int(kSecsPerDay / int(width)) : kSecsPerDay)
{
    connect(this, &QGraphicsScene::selectionChanged, this, &ScheduleDayScene::OnTimeItemSelectChange);
}

ScheduleDayScene::~ScheduleDayScene()
{
    // The base destructor would report the removed selection to this
    // already destroyed part and on to the week frame: nobody listens now.
    blockSignals(true);
    clear();
}

ScheduleTimeItem* ScheduleDayScene::NewItem(int type)
{
    // Items take the move and resize steps current at creation, so later SetMoveStep or
    // SetResizeStep calls affect only items made afterwards.
    auto* item = new ScheduleTimeItem(m_iMoveStep, m_iResizeStep, this);
    item->SetEditable(m_bEditable);
    item->SetType(type);
    addItem(item);
    connect(item, &ScheduleTimeItem::SignalTimeItemChange, this, &ScheduleDayScene::SignalTimeItemChange);
    connect(item, &ScheduleTimeItem::SignalTimeItemModify, this, &ScheduleDayScene::OnTimeItemModify);
    return item;
}

void ScheduleDayScene::AddTimeItem(const QTime& start, const QTime& end, int type)
{
    const int x1 = TimeToPos(start);
    const int x2 = TimeToPos(end);
    // Times that round to the same pixel are dropped. For example, 08:00 maps to 192 and 08:01 to
    // qRound(192.4) = 192, giving a width of 0; 08:02 maps to 193, giving a width of 1.
    if (x2 - x1 <= 0) {
        return;
    }
    ScheduleTimeItem* item = NewItem(type);
    item->SetLoadedTimes(start, end);
    if (!item->SetRange(x1, x2 - x1)) {
        // Overlaps a segment already in the day: the day keeps its rule.
        delete item;
    }
}

void ScheduleDayScene::SetEditable(bool bEditable)
{
    m_bEditable = bEditable;
    for (ScheduleTimeItem* item : TimeItems()) {
        item->SetEditable(bEditable);
    }
}

void ScheduleDayScene::SetSelectedItemType(int type)
{
    const QList<QGraphicsItem*> selected = selectedItems();
    if (!selected.isEmpty()) {
        // Only the first selected item gets the new type.
        if (auto* item = dynamic_cast<ScheduleTimeItem*>(selected.first())) {
            item->SetType(type);
        }
    }
}

void ScheduleDayScene::SetDaySelected(bool bSelected)
{
    if (m_bDaySelected != bSelected) {
        m_bDaySelected = bSelected;
        // Forces a repaint so the selected-day look follows the flag.
        update();
    }
}

void ScheduleDayScene::SetModified(bool bModified)
{
    if (m_bModified != bModified) {
        emit SetSaveBtnEnable(bModified);
        m_bModified = bModified;
    }
}

void ScheduleDayScene::SetMaxItemNum(int iNum)
{
    // Values outside 0..kMaxItemLimit are ignored and leave the old maximum.
    if (iNum >= 0 && iNum <= kMaxItemLimit) {
        m_iMaxItemNum = iNum;
    }
}

int ScheduleDayScene::SetMoveStep(int iSeconds)
{
    // Seconds become whole pixels by truncating division: 300 s at 150 s/px gives 2, and anything
    // under 150 s gives 0.
    m_iMoveStep = iSeconds / m_iSecsPerPixel;
    return m_iMoveStep;
}

int ScheduleDayScene::SetResizeStep(int iSeconds)
{
    m_iResizeStep = iSeconds / m_iSecsPerPixel;
    return m_iResizeStep;
}

int ScheduleDayScene::TimeToPos(const QTime& time) const
{
    // Seconds are ignored. 23:59 gives qRound(1439 * 576 / 1440) = qRound(575.6) = 576, the day's
    // right edge.
    return qRound((time.hour() * 60 + time.minute()) * m_rcScene.width() / kMinutesPerDay);
}

std::vector<ScheduleData> ScheduleDayScene::Segments() const
{
    std::vector<ScheduleData> result;
    // Ascending stacking order, which for items with equal z is the order they were added.
    for (QGraphicsItem* item : items(Qt::AscendingOrder)) {
        if (auto* timeItem = dynamic_cast<ScheduleTimeItem*>(item)) {
            QTime start;
            QTime end;
            timeItem->GetTimes(&start, &end);
            result.emplace_back(start, end, ScheduleData::ScheduleItemType(timeItem->GetType()));
        }
    }
    return result;
}

QList<ScheduleTimeItem*> ScheduleDayScene::TimeItems() const
{
    QList<ScheduleTimeItem*> result;
    for (QGraphicsItem* item : items(Qt::AscendingOrder)) {
        if (auto* timeItem = dynamic_cast<ScheduleTimeItem*>(item)) {
            result.append(timeItem);
        }
    }
    // Sorting by left edge lets FreeSpan and CheckInvariants read neighbours in sequence.
    std::stable_sort(result.begin(), result.end(),
                     [](const ScheduleTimeItem* a, const ScheduleTimeItem* b) { return a->Left() < b->Left(); });
    return result;
}

void ScheduleDayScene::FreeSpan(const ScheduleTimeItem* item, int x, int* left, int* right) const
{
    *left = int(m_rcScene.left());
    *right = int(m_rcScene.right());
    for (const ScheduleTimeItem* other : TimeItems()) {
        if (other == item) {
            continue;
        }
        // Segments starting left of x push the left bound to their end; all others pull the right
        // bound to their start. With segments at [100, 150) and [300, 350) and x = 200, the result
        // is left 150, right 300.
        if (other->Left() < x) {
            *left = qMax(*left, other->Left() + other->Width());
        } else {
            *right = qMin(*right, other->Left());
        }
    }
}

QPointF ScheduleDayScene::DrawingClamp(const QPointF& p) const
{
    int left = 0;
    int right = 0;
    // The span is taken around the press point, not the current point, so a drag cannot jump over
    // a neighbour on either side of where it began.
    FreeSpan(m_pDrawingItem, int(m_ptPress.x()), &left, &right);
    return QPointF(qBound(double(left), p.x(), double(right)), p.y());
}

void ScheduleDayScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    qCDebug(lcPellixSchedule) << "ScheduleDayScene::mousePressEvent";
    // The base class runs first so a press on an item selects it; a non-empty selection then means
    // the press edits rather than draws.
    QGraphicsScene::mousePressEvent(event);
    // At or above the maximum (it may have been lowered after loading) the
    // user draws nothing more; loaded segments beyond it stay.
    if (!selectedItems().isEmpty() || m_bDrawing || TimeItems().size() >= m_iMaxItemNum) {
        return;
    }
    m_bDrawing = true;
    m_ptPress = event->scenePos();
}

void ScheduleDayScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseMoveEvent(event);
    if (!m_bDrawing) {
        return;
    }
    // The item is created on the first move, so a click without a drag adds nothing. A 1 px range
    // at the press point that SetRange refuses (the press fell inside another segment) cancels the
    // gesture.
    if (!m_pDrawingItem) {
        m_pDrawingItem = NewItem(m_eType);
        if (!m_pDrawingItem->SetRange(int(m_ptPress.x()), 1)) {
            delete m_pDrawingItem;
            m_pDrawingItem = nullptr;
            m_bDrawing = false;
            return;
        }
    }
    const QPointF p = DrawingClamp(event->scenePos());
    int dx = int(p.x() - m_ptPress.x());
    int start = int(m_ptPress.x());
    // Leftward drags are normalised: pressing at 200 and moving to 150 gives start 150 and width
    // 50. The width never drops below 1.
    if (dx < 0) {
        start += dx;
        dx = -dx;
    }
    m_pDrawingItem->SetRange(start, qMax(1, dx));
    SetModified(true);
}

void ScheduleDayScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // The drawn item stays in the scene; only the gesture state is cleared.
    m_bDrawing = false;
    m_pDrawingItem = nullptr;
    QGraphicsScene::mouseReleaseEvent(event);
}

void ScheduleDayScene::OnTimeItemSelectChange() { emit SignalScenceSelect(!selectedItems().isEmpty()); }

void ScheduleDayScene::OnTypeChange(ScheduleData::ScheduleItemType type) { m_eType = type; }

void ScheduleDayScene::OnTimeItemModify() { SetModified(true); }

void ScheduleDayScene::DeleteSelectItem()
{
    // The frame sends DeleteSelectItem to every day, so only the selected day acts on it.
    if (!m_bDaySelected) {
        return;
    }
    // The selection is copied before deleting, because each delete changes selectedItems().
    const QList<QGraphicsItem*> selected = selectedItems();
    for (QGraphicsItem* item : selected) {
        delete item;
    }
    // Marked modified and reported even if nothing was selected.
    SetModified(true);
    emit SignalTimeItemDeleteSelect();
}

// Returns an empty string when the day holds. Otherwise it returns the first broken rule: each
// segment is at least 1 px wide, segments in position order do not overlap, none ends past the
// right edge, each reads start < end, and no drawing item exists outside a gesture.
QString ScheduleDayScene::CheckInvariants() const
{
    const QList<ScheduleTimeItem*> list = TimeItems();
    int prevEnd = int(m_rcScene.left());
    for (const ScheduleTimeItem* item : list) {
        if (item->Width() < 1) {
            return QString("segment at %1 has width %2").arg(item->Left()).arg(item->Width());
        }
        if (item->Left() < prevEnd) {
            return QString("segment at %1 overlaps the previous one ending at %2").arg(item->Left()).arg(prevEnd);
        }
        prevEnd = item->Left() + item->Width();
        if (prevEnd > int(m_rcScene.right())) {
            return QString("segment at %1 ends past the day at %2").arg(item->Left()).arg(prevEnd);
        }
        QTime start;
        QTime end;
        item->GetTimes(&start, &end);
        if (!(start < end)) {
            return QString("segment at %1 reads %2-%3").arg(item->Left()).arg(start.toString(), end.toString());
        }
    }
    if (!m_bDrawing && m_pDrawingItem) {
        return "a drawing segment outside a drawing gesture";
    }
    return QString();
}

}  // namespace Pellix
