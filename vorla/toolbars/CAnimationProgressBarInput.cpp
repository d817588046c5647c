// The pointer on the time line: press, drag and click, the glide after a
// flick, the wheel, enter and leave, the application-wide filter and the
// pop-overs that list the orders or events behind a mark.
#include "CAnimationProgressBar.h"

#include "brantel/CPopoverDialog.h"
#include "brantel/CTableView.h"
#include "screenplace/ScreenPlace.h"
#include "win32/Clock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QWheelEvent>

#include <cmath>

namespace {

// A release later than this after the last move ends the drag without glide.
constexpr int64_t kGlideMaxPauseMs = 70;
// Without a sampled velocity, a drag this short may still glide.
constexpr int64_t kFlickMaxMs = 200;
constexpr double kMinGlideVelocity = 0.012; // px per ms
// Above this speed a glide step removes a thirtieth of the velocity, so fast flicks slow
// geometrically; at or below it they lose kMinGlideVelocity per step. For example, 0.6 px/ms
// becomes 0.58 px/ms after one step.
constexpr double kFastGlideVelocity = 0.36; // above it the glide decays by 1/30
constexpr int kGlideStepFactor = 10;
// The divisor in SampleVelocity: the screen pixels moved between two samples, divided by this,
// give px/ms.
constexpr int kSampleMs = 150;
// Holds each row's order rowKey, which GetClickedtradeNo reads back to find the orders behind a
// clicked row.
constexpr int kRowKeyRole = Qt::UserRole + 1;
// Pop-over sizes: rows of 30 px under a 35 px header and frame, five at most.
constexpr int kRowHeight = 30;
constexpr int kPopoverChrome = 35;
// Longer lists keep the five-row height of 185 px (5 * 30 + 35).
constexpr int kMaxRows = 5;
// The square below the pop-over body where its arrow points at the mark.
constexpr int kArrowSquare = 20;

// Millisecond tick count for press and move times; the glide logic compares differences of its
// values.
int64_t Now()
{
    return int64_t(win32::GetTickCount64());
}

} // namespace

// Screen x, not widget x, from the replaceable source; the velocity sampling and the flick
// estimate compare these values.
int CAnimationProgressBar::CursorX() const
{
    return m_cursorSource().x();
}

void CAnimationProgressBar::mousePressEvent(QMouseEvent *event)
{
    setCursor(Qt::OpenHandCursor);
    // A press during a zoom or move animation is dropped, so m_bPressed stays false and the later
    // release only resets the flags.
    if (m_bScaling || m_bMoving)
        return;
    if (m_bGliding) {
        // The flag makes the release report only a stop at the current centre, not a click at the
        // pointer.
        m_bPressStoppedGlide = true;
        StopGlide();
    }
    m_bPressed = true;
    m_fLastX = float(event->pos().x());
    m_dVelocity = 0;
    // Baseline for velocity: the press's screen x and time feed StartGlide's flick estimate and
    // SampleVelocity.
    m_iCursorX = CursorX();
    m_llPressMs = Now();
    // Zero means no drag move yet; mouseReleaseEvent uses it to tell a drag from a click.
    m_llLastMoveMs = 0;
    // 2 is neither side value (0 or 1) that mouseMoveEvent computes, so the first drag move always
    // rebases the velocity and starts sampling.
    m_iDragSide = 2;
    m_ptPress = event->pos();
    m_bDragging = false;
    setCursor(Qt::ArrowCursor);
}

void CAnimationProgressBar::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(Qt::OpenHandCursor);
    m_ptHover = event->pos();
    m_bHoverKnown = true;
    update();
    if (!m_bPressed)
        return;
    // X sends 0-1 px motions with an ordinary click: below the drag
    // distance the press stays a click on the time under the pointer.
    if (!m_bDragging) {
        // Example: a motion 3 px right and 2 px down has length 5; with a drag distance of 10 the
        // press stays a click and nothing moves.
        if ((event->pos() - m_ptPress).manhattanLength() < QApplication::startDragDistance())
            return;
        m_bDragging = true;
    }
    const float x = float(event->pos().x());
    // m_fLastX still holds the press x on the first drag move, so the bar catches up with the
    // whole distance moved since the press.
    const float dx = x - m_fLastX;
    m_fLastX = x;
    MoveByPixels(dx);
    m_llLastMoveMs = Now();
    const int side = event->pos().x() > 0 ? 1 : 0;
    // A change of side restarts the velocity measurement from this move's time and screen x.
    if (side != m_iDragSide) {
        m_iDragSide = side;
        m_dVelocity = 0;
        m_llPressMs = m_llLastMoveMs;
        m_iCursorX = CursorX();
        m_sampleTimer.start();
    } else if (!m_sampleTimer.isActive()) {
        m_sampleTimer.start();
    }
    emit SignalDragAtTime(uint(CentreSeconds()));
}

void CAnimationProgressBar::mouseReleaseEvent(QMouseEvent *)
{
    setCursor(Qt::OpenHandCursor);
    if (m_bPressed) {
        m_bPressed = false;
        m_sampleTimer.stop();
        // Only a press that dragged reaches StartGlide. If no glide starts, the stop and a click
        // at the new centre are reported at once; otherwise GlideStep reports them when the glide
        // ends.
        if (m_llLastMoveMs != 0) {
            StartGlide();
            if (!m_bGliding) {
                emit SignalStopAtTime(CurrentTime());
                emit SignalClickedAtTime(time_t(CentreSeconds()));
            }
        } else if (m_bPressStoppedGlide) {
            emit SignalStopAtTime(CurrentTime());
        } else if (!m_bReleaseTakenByMark) {
            // With no drag move, m_fLastX is still the press x, so the click goes to the time
            // under the press. Times outside the range send nothing.
            const int64_t t = XToTime(m_fLastX);
            if (IsInRange(t))
                emit SignalClickedAtTime(time_t(t));
        }
        m_fLastX = 0;
        m_iDragSide = 2;
        m_iCursorX = 0;
        m_llPressMs = 0;
        m_llLastMoveMs = 0;
        m_bPressStoppedGlide = false;
        m_bDragging = false;
    }
    // Reset on every release. The application filter runs TakeReleaseOnPosMark before this
    // handler, and it can set the flag even when no press was taken here.
    m_bReleaseTakenByMark = false;
    m_sampleTimer.stop();
    setCursor(Qt::ArrowCursor);
}

void CAnimationProgressBar::StartGlide()
{
    if (m_bGliding)
        return;
    const int64_t now = Now();
    bool glide = false;
    // A pause before release means the pointer came to rest, so no glide.
    if (now - m_llLastMoveMs > kGlideMaxPauseMs) {
        m_dVelocity = 0;
    } else if (std::fabs(m_dVelocity) >= kMinGlideVelocity) {
        glide = true;
    } else if (now - m_llPressMs <= kFlickMaxMs && now > m_llPressMs) {
        m_dVelocity = double(CursorX() - m_iCursorX) / double(now - m_llPressMs);
        glide = std::fabs(m_dVelocity) > kMinGlideVelocity;
        if (!glide)
            m_dVelocity = 0;
    } else {
        m_dVelocity = 0;
    }
    if (glide) {
        m_bGliding = true;
        m_glideTimer.start();
    }
}

void CAnimationProgressBar::StopGlide()
{
    m_bGliding = false;
    m_glideTimer.stop();
    m_dVelocity = 0;
}

void CAnimationProgressBar::GlideStep()
{
    if (!m_bGliding)
        return;
    // Pixels per step come from velocity in px/ms times the step factor, truncated toward zero.
    MoveByPixels(float(int(m_dVelocity * kGlideStepFactor)));
    emit SignalMovingAtAtTime(uint(CentreSeconds()));
    // Example: 0.3 px/ms loses 0.012 per step, so after about 25 steps (roughly 750 ms at 30 ms)
    // it falls below the minimum and the glide ends.
    if (m_dVelocity >= kMinGlideVelocity) {
        m_dVelocity -= m_dVelocity > kFastGlideVelocity ? m_dVelocity / 30 : kMinGlideVelocity;
    } else if (m_dVelocity <= -kMinGlideVelocity) {
        if (m_dVelocity < -kFastGlideVelocity)
            m_dVelocity -= m_dVelocity / 30;
        else
            m_dVelocity += kMinGlideVelocity;
    } else {
        StopGlide();
        emit SignalStopAtTime(CurrentTime());
        emit SignalClickedAtTime(time_t(CentreSeconds()));
    }
}

void CAnimationProgressBar::SampleVelocity()
{
    if (!m_bPressed)
        return;
    const int x = CursorX();
    // No motion gives zero, so a drag that rested for a sample does not glide. m_iCursorX is
    // rebased for the next 150 ms window.
    m_dVelocity = x != m_iCursorX ? double(x - m_iCursorX) / kSampleMs : 0;
    m_iCursorX = x;
}

void CAnimationProgressBar::wheelEvent(QWheelEvent *event)
{
    if (!m_bWheelEnabled || m_bGliding || m_bMoving)
        return;
    // angleDelta is in eighths of a degree and a notch is 15 degrees, so 120 gives one step.
    // Deltas of two notches at once (240) or the small deltas that round to 0 make no zoom.
    const int steps = event->angleDelta().y() / 8 / 15;
    if (std::abs(steps) == 1)
        WheelZoom(steps);
}

void CAnimationProgressBar::enterEvent(QEvent *)
{
    // Called before m_bMouseIn is set, so the first repaint already knows whether the hover time
    // can show.
    TakePointerPlace();
    setCursor(Qt::OpenHandCursor);
    m_bMouseIn = true;
    emit SignalEnter();
    update();
}

void CAnimationProgressBar::leaveEvent(QEvent *)
{
    m_bMouseIn = false;
    // (0, 0) with m_bHoverKnown false marks "no place"; ShowsHoverText then stays false.
    m_ptHover = QPoint(0, 0);
    m_bHoverKnown = false;
    emit SignalLeave();
    update();
}

void CAnimationProgressBar::ScaleMouseMove()
{
    // Over the zoom strip no time is hovered.
    m_ptHover = QPoint(0, 0);
    // This does not repaint; the next update removes the hover time.
    m_bHoverKnown = false;
}

void CAnimationProgressBar::TakePointerPlace()
{
    // A bar shown under a resting pointer is entered without a move. Qt's
    // place of the pointer in it rests on where Qt last heard the window
    // was, which is stale once the host moved the window: the X server's
    // pointer and the bar's place there are asked instead. Off the bar, or
    // on its zoom strip, no time shows until the pointer moves.
    const QPoint local = m_cursorSource() - screenplace::MapToScreen(*this, QPoint(0, 0));
    // The strip is a child, so its geometry is in the bar's coordinates, like local.
    m_bHoverKnown = rect().contains(local) && !m_pScaleBtnWidget->geometry().contains(local);
    m_ptHover = m_bHoverKnown ? local : QPoint(0, 0);
}

bool CAnimationProgressBar::eventFilter(QObject *watched, QEvent *event)
{
    // As an application-wide filter this sees moves over every widget, including the pop-over and
    // the strip.
    if (event->type() == QEvent::MouseMove) {
        if (m_pPopoverDialog)
            HidePopoverOutside(static_cast<QMouseEvent *>(event)->globalPos());
        if (watched == m_pScaleBtnWidget)
            ScaleMouseMove();
    } else if (event->type() == QEvent::MouseButtonRelease && watched == this && !m_vecPosGroups.empty()) {
        // pos() is in bar coordinates because the event is aimed at the bar. The filter sees it
        // before mouseReleaseEvent does.
        TakeReleaseOnPosMark(static_cast<QMouseEvent *>(event)->pos());
    }
    // Every event goes on to its receiver.
    return false;
}

void CAnimationProgressBar::HidePopoverOutside(const QPoint &globalPos)
{
    const QPoint local = m_pPopoverDialog->mapFromGlobal(globalPos);
    const QRect body = m_pPopoverDialog->rect();
    // The arrow square is centred under the body. Example: a body 160 wide has right - left = 159,
    // so the square spans x 69 to 89 and 20 px below the bottom.
    const int left = (body.right() - body.left() - kArrowSquare) / 2;
    const QRect arrow(QPoint(left, body.bottom()), QPoint(left + kArrowSquare, body.bottom() + kArrowSquare));
    if (!body.contains(local) && !arrow.contains(local))
        m_pPopoverDialog->hide();
}

void CAnimationProgressBar::TakeReleaseOnPosMark(const QPoint &pos)
{
    std::vector<stPosOrderInfo> clicked;
    bool hit = false;
    for (const stMarkGroup<stPosOrderInfo> &group : m_vecPosGroups) {
        if (!group.rect.contains(pos))
            continue;
        hit = true;
        // A group of several orders only hides the pop-over; its orders are reached through the
        // list.
        if (group.items.size() == 1)
            clicked.push_back(group.items.front());
    }
    // A single order's mark seeks to the order; the release is then no
    // plain click on the bar any more.
    for (const stPosOrderInfo &order : clicked) {
        m_bReleaseTakenByMark = true;
        emit SignalPosInfo(order.posResultId);
        // dateTime is in milliseconds, and the signal takes seconds.
        emit SignalClickedAtTime(time_t(order.dateTime.toLongLong() / 1000));
    }
    if (hit && m_pPopoverDialog)
        m_pPopoverDialog->hide();
}

// --- Pop-overs -------------------------------------------------------------

namespace {

// Example: a 15-character trade number gives 160 px.
int PopoverWidth(int longest, bool pos)
{
    if (longest <= 11)
        return 110;
    if (longest <= 20)
        return 160;
    return pos ? 230 : 236;
}

int PopoverHeight(size_t count)
{
    // Example: three rows give 3 * 30 + 35 = 125 px.
    return count <= size_t(kMaxRows) ? int(count) * kRowHeight + kPopoverChrome : 185;
}

int Measure(const stPosOrderInfo &order)
{
    return order.tradeNo.length();
}

int Measure(const stTimeEventInfo &event)
{
    // This is never below 26, so event pop-overs always take the widest size, 236 px.
    return 2 * event.name.length() + 26;
}

} // namespace

template <typename Item>
void CAnimationProgressBar::CheckPopover(const std::vector<stMarkGroup<Item>> &groups, bool pos)
{
    for (const stMarkGroup<Item> &group : groups) {
        // Every group under the hover point is handled in turn, and the last one handled becomes
        // the remembered group.
        if (!group.rect.contains(m_ptHover))
            continue;
        // The pop-over is placed in screen coordinates, sized like the mark's square.
        const QRectF target(screenplace::MapToScreen(*this, group.rect.topLeft()), QSizeF(group.rect.size()));
        // The same group as last time, with its pop-over still alive, is only re-aimed and shown
        // rather than rebuilt on every paint.
        if (group.rect == m_rcPopoverGroup && m_pPopoverDialog) {
            m_pPopoverDialog->setTargetRect(target);
            m_pPopoverDialog->setPopoverDirection(Brantel::CPopoverDialog::PopoverAbove);
            m_pPopoverDialog->show();
        } else {
            int longest = 0;
            for (const Item &item : group.items)
                longest = qMax(longest, Measure(item));
            BuildPopover(target, PopoverWidth(longest, pos), PopoverHeight(group.items.size()));
            if constexpr (std::is_same_v<Item, stPosOrderInfo>)
                FillPosList(group.items);
            else
                FillEventList(group.items);
            m_pPopoverDialog->show();
        }
        m_rcPopoverGroup = group.rect;
    }
}

// Explicit instantiations let the painting code call the template defined here.
template void CAnimationProgressBar::CheckPopover(const std::vector<stMarkGroup<stPosOrderInfo>> &, bool);
template void CAnimationProgressBar::CheckPopover(const std::vector<stMarkGroup<stTimeEventInfo>> &, bool);

void CAnimationProgressBar::BuildPopover(const QRectF &target, int width, int height)
{
    // The old pop-over may be the sender of what runs now: it goes later.
    if (m_pPopoverDialog) {
        m_pPopoverDialog->hide();
        m_pPopoverDialog->deleteLater();
    }
    if (m_pPopoverModel)
        m_pPopoverModel->deleteLater();
    m_pPopoverDialog = new Brantel::CPopoverDialog(this, Brantel::CPopoverDialog::PopoverBelow);
    m_pPopoverDialog->setObjectName(QStringLiteral("m_popoverDialog"));
    m_pPopoverDialog->setModal(false);
    m_pPopoverDialog->setTargetRect(target);
    m_pPopoverDialog->setPopoverDirection(Brantel::CPopoverDialog::PopoverAbove);
    m_pPopoverDialog->setFixedSize(width, height);
    m_pTableView = new Brantel::CTableView(m_pPopoverDialog);
    m_pTableView->setObjectName(QStringLiteral("m_TableView"));
    m_pTableView->setStyleSheet(
        QStringLiteral("Brantel--CTableView::item{height:30px;}Brantel--CHeaderView::section{height:30px;}"));
    // The table is 5 px shorter than the dialog, inside its frame.
    m_pTableView->setFixedSize(width, height - 5);
    m_pTableView->setAlternatingRowColors(false);
    m_pPopoverModel = new QStandardItemModel(this);
    m_pTableView->setModel(m_pPopoverModel);
}

void CAnimationProgressBar::FillPosList(const std::vector<stPosOrderInfo> &orders)
{
    m_pPopoverModel->setHorizontalHeaderLabels({QStringLiteral("单号")});
    for (const stPosOrderInfo &order : orders) {
        auto *item = new QStandardItem(QStringLiteral("%1").arg(order.tradeNo));
        item->setData(order.rowKey, kRowKeyRole);
        m_pPopoverModel->appendRow(item);
    }
    // A new table is built for each list, so each table gets exactly one connection.
    connect(m_pTableView, &QTableView::clicked, this, &CAnimationProgressBar::GetClickedtradeNo);
}

void CAnimationProgressBar::FillEventList(const std::vector<stTimeEventInfo> &events)
{
    m_pPopoverModel->setHorizontalHeaderLabels({m_strPopoverTitle});
    for (const stTimeEventInfo &event : events)
        m_pPopoverModel->appendRow(new QStandardItem(EventRowText(event)));
    connect(m_pTableView, &QTableView::clicked, this, &CAnimationProgressBar::GetClickedAlarmItem);
}

QString CAnimationProgressBar::EventRowText(const stTimeEventInfo &event) const
{
    // time is in milliseconds; the text uses local time and must match what GetClickedAlarmItem
    // compares against.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(event.time.toLongLong() / 1000);
    return event.name + QLatin1Char('_') + at.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}

void CAnimationProgressBar::GetClickedtradeNo(const QModelIndex &index)
{
    const QString key = index.data(kRowKeyRole).toString();
    std::vector<stPosOrderInfo> clicked;
    // Every order with the clicked key is emitted, across all groups, so duplicate keys emit
    // several times.
    for (const stMarkGroup<stPosOrderInfo> &group : m_vecPosGroups)
        for (const stPosOrderInfo &order : group.items)
            if (order.rowKey == key)
                clicked.push_back(order);
    for (const stPosOrderInfo &order : clicked) {
        emit SignalPosInfo(order.posResultId);
        emit SignalClickedAtTime(time_t(order.dateTime.toLongLong() / 1000));
    }
}

void CAnimationProgressBar::GetClickedAlarmItem(const QModelIndex &index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    std::vector<int64_t> times;
    for (const stMarkGroup<stTimeEventInfo> &group : m_vecAlarmGroups)
        for (const stTimeEventInfo &event : group.items)
            if (EventRowText(event) == text) {
                times.push_back(event.time.toLongLong() / 1000);
                break;
            }
    for (int64_t t : times)
        emit SignalClickedAtTime(time_t(t));
}
