/*
 * Lays out tabs horizontally or vertically in a graphics scene, keeps track of the current and
 * pinned tabs, and lets the user reorder them by dragging. m_listTabs is the logical order: pinned
 * tabs first, counted by m_iFixedCount. Each layout places as many tabs as fit, hides the rest
 * behind an arrow whose menu lists every tab, and records the shown positions in
 * m_listVisualOrder. During a drag only the positions and m_listVisualOrder change; on release
 * CommitReorder rewrites m_listTabs to match, emits SignalTabMoved for each move and lays out
 * again. Layout always ends by re-selecting the current tab, which emits SignalCurrentChanged.
 */
#include "pellix/dialogs/tabs/CTabScene.h"

#include "CArrowItem.h"
#include "CTabBarBackgroundItem.h"
#include "CTabItem.h"
#include "pellix/foundation/CMenu.h"

#include <QAction>
#include <QDrag>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>

#include <cmath>

namespace Pellix {

namespace {

constexpr qreal kBackgroundHeight = 39;
constexpr int kArrowRoom = 17;
constexpr int kEdgeSlack = 6;
constexpr qreal kDraggedZ = 65535;
constexpr qreal kArrowKeepOff = 15;

CTabScene::DragOutcome RunDrag(QDrag* drag)
{
    // Runs the drag modally as a move and reports how it ended and where it was dropped.
    const Qt::DropAction action = drag->exec(Qt::MoveAction);
    return {action, drag->target()};
}

}  // namespace

CTabScene::CTabScene(QObject* parent) : QGraphicsScene(parent), m_dragExec(&RunDrag) { InitScene(); }

CTabScene::~CTabScene()
{
    delete m_pMenu;
    delete m_pIncomingTab;
}

void CTabScene::InitScene()
{
    // Starts at the bar's current width; OnSceneRectChanged resizes it later.
    m_pBackgroundItem = new CTabBarBackgroundItem(m_rectBar.width(), kBackgroundHeight);
    addItem(m_pBackgroundItem);
    connect(m_pBackgroundItem, &CTabBarBackgroundItem::SignalDragEnter, this, &CTabScene::OnDragEnterHideItem);
    connect(m_pBackgroundItem, &CTabBarBackgroundItem::SignalDrop, this, &CTabScene::OnDropAtHideItem);
    m_pArrowItem = new CArrowItem;
    addItem(m_pArrowItem);
    m_pArrowItem->hide();
    connect(m_pArrowItem, &CArrowItem::SignalArrowClicked, this, &CTabScene::OnArrowClicked);
    m_pMenu = new CMenu;
    // Lets the arrow drop its open state when the menu closes.
    connect(m_pMenu, &QMenu::aboutToHide, m_pArrowItem, &CArrowItem::OnMenuHide);
    setSceneRect(0, 0, 1, 1);
    // Connected after the first scene rect is set, so that initial 1 by 1 rect does not go through
    // OnSceneRectChanged.
    connect(this, &QGraphicsScene::sceneRectChanged, this, &CTabScene::OnSceneRectChanged);
    // The tab font is captured from the scene's font at construction.
    m_fontTabItem = font();
}

void CTabScene::OnSceneRectChanged(const QRectF& rectScene)
{
    // The bar always matches the scene rect, and any resize triggers a full layout.
    m_rectBar = rectScene;
    m_pBackgroundItem->SetWidth(rectScene.width());
    LayoutItems();
}

// An empty function falls back to the default modal drag.
void CTabScene::SetDragExec(DragExec exec) { m_dragExec = exec ? std::move(exec) : DragExec(&RunDrag); }

CTabItem* CTabScene::TabItem(int index) const { return ValidIndex(index) ? m_listTabs.at(index) : nullptr; }

int CTabScene::AddTab(const QString& text) { return InsertTab(-1, text); }

int CTabScene::AddTab(const QIcon& icon, const QString& text) { return InsertTab(-1, icon, text); }

int CTabScene::InsertTab(int index, const QString& text) { return InsertTab(index, QIcon(), text); }

int CTabScene::InsertTab(int index, const QIcon& icon, const QString& text)
{
    // Inserts an unpinned tab with no data.
    return InsertTab(index, icon, text, QVariant(), false);
}

int CTabScene::InsertTab(int index, const QIcon& icon, const QString& text, const QVariant& data, bool fixed)
{
    CTabItem* tab = nullptr;
    // The style decides what the tab keeps: icon-only drops the text, text-only drops the icon; an
    // unknown style creates nothing and returns -1.
    switch (m_tabStyle) {
    case TabIconAndText:
        tab = new CTabItem(icon, text);
        break;
    case TabIconOnly:
        tab = new CTabItem(icon, QString());
        break;
    case TabTextOnly:
        tab = new CTabItem(QIcon(), text);
        break;
    default:
        return -1;
    }
    addItem(tab);
    connect(tab, &CTabItem::SignalItemSelected, this, &CTabScene::OnItemSelected);
    connect(tab, &CTabItem::SignalCloseTabItem, this, &CTabScene::OnTabItemClosed);
    connect(tab, &CTabItem::SignalDragDropItem, this, &CTabScene::OnDragDropItem);
    tab->setData(CTabItem::kDataKey, data);
    // An index that ValidIndex rejects, such as -1, appends the tab.
    if (ValidIndex(index)) {
        // An unpinned tab never lands inside the pinned block.
        index = fixed ? index : qMax(index, m_iFixedCount);
        m_listTabs.insert(index, tab);
    } else {
        index = m_listTabs.size();
        m_listTabs.append(tab);
    }
    // Pinning may move the new tab to the end of the pinned block. Example: 2 pinned of 5,
    // inserting pinned at 4 makes the count 3 and moves it to 2.
    SetTabFixed(index, fixed);
    LayoutItems();
    // Looked up again because SetTabFixed may have moved the tab.
    return m_listTabs.indexOf(tab);
}

void CTabScene::RemoveTab(int index)
{
    if (!ValidIndex(index)) {
        return;
    }
    CTabItem* tab = m_listTabs.takeAt(index);
    // The count shrinks only if a pinned tab was removed, which keeps the pinned block at the
    // front.
    if (index < m_iFixedCount) {
        --m_iFixedCount;
    }
    delete tab;
    // The current index moves back one when the removed tab was current or before it. Example:
    // current 2, removing 2 gives 1; current 0, removing 0 gives -1, raised to 0.
    const int newCurrent = qMax(m_iCurrentIndex >= index ? m_iCurrentIndex - 1 : m_iCurrentIndex, 0);
    // The current index never points past the list; with no tab left
    // nothing is current.
    m_iCurrentIndex = m_listTabs.isEmpty() ? -1 : qMin(newCurrent, Count() - 1);
    LayoutItems();
    ClickItem(m_iCurrentIndex);
}

QString CTabScene::TabText(int index) const { return ValidIndex(index) ? m_listTabs.at(index)->Text() : QString(); }

QIcon CTabScene::TabIcon(int index) const { return ValidIndex(index) ? m_listTabs.at(index)->Icon() : QIcon(); }

QString CTabScene::TabToolTip(int index) const
{
    return ValidIndex(index) ? m_listTabs.at(index)->ToolTip() : QString();
}

QVariant CTabScene::TabData(int index) const
{
    return ValidIndex(index) ? m_listTabs.at(index)->data(CTabItem::kDataKey) : QVariant();
}

void CTabScene::SetTabToolTip(int index, const QString& tip)
{
    if (ValidIndex(index)) {
        m_listTabs.at(index)->SetToolTip(tip);
    }
}

void CTabScene::SetTabData(int index, const QVariant& data)
{
    if (ValidIndex(index)) {
        m_listTabs.at(index)->setData(CTabItem::kDataKey, data);
    }
}

void CTabScene::SetCloseBtnVisiable(int index, bool visible)
{
    if (ValidIndex(index)) {
        m_listTabs.at(index)->SetCloseBtnVisible(visible);
    }
}

void CTabScene::SetTabFixed(int index, bool fixed)
{
    // Nothing happens when the flag already matches, so the count is never changed twice for one
    // tab.
    if (!ValidIndex(index) || m_listTabs.at(index)->IsFixed() == fixed) {
        return;
    }
    // The count changes before the move, so m_iFixedCount - 1 is the last pinned slot. Example: 2
    // pinned, pinning tab 4 makes the count 3 and moves it to 2.
    m_iFixedCount += fixed ? 1 : -1;
    m_listTabs.at(index)->SetFixed(fixed);
    if (fixed && index > m_iFixedCount - 1) {
        MoveTab(index, m_iFixedCount - 1);
        emit SignalTabMoved(index, m_iFixedCount - 1);
        LayoutItems();
    } else if (!fixed && index < m_iFixedCount) {
        // Keep the pinned block whole: the unpinned tab leaves it at its end.
        MoveTab(index, m_iFixedCount);
        emit SignalTabMoved(index, m_iFixedCount);
        LayoutItems();
    }
}

void CTabScene::MoveTab(int from, int to)
{
    const int current = m_iCurrentIndex;
    m_listTabs.move(from, to);
    // The current index follows its tab.
    if (current == from) {
        m_iCurrentIndex = to;
    } else if (from < current && current <= to) {
        --m_iCurrentIndex;
    } else if (to <= current && current < from) {
        ++m_iCurrentIndex;
    }
}

void CTabScene::ClickItem(int index)
{
    if (!ValidIndex(index)) {
        return;
    }
    // When some tabs are shown, a hidden index is clamped to the last shown tab. A count of 0
    // skips the clamp.
    if (m_iVisibleCount > 0 && index >= m_iVisibleCount) {
        index = m_iVisibleCount - 1;
    }
    m_iCurrentIndex = index;
    for (int i = 0; i < m_listTabs.size(); ++i) {
        // Hidden tabs keep their old selected state; only shown tabs and the target are updated.
        if (m_listTabs.at(i)->isVisible() || i == index) {
            m_listTabs.at(i)->SetSelected(i == index);
        }
    }
    // Emitted on every call, even when the index did not change, because LayoutItems calls this
    // each time.
    emit SignalCurrentChanged(m_iCurrentIndex);
}

void CTabScene::SetCurrentIndex(int index)
{
    if (!ValidIndex(index) || index == m_iCurrentIndex) {
        return;
    }
    // A hidden tab is brought forward so it can be shown, instead of being clamped to the last
    // shown tab.
    if (m_iVisibleCount > 0 && m_iVisibleCount < Count() && index >= m_iVisibleCount) {
        MoveHiddenTabToFront(index);
    } else {
        ClickItem(index);
    }
}

void CTabScene::MoveHiddenTabToFront(int index)
{
    // A hidden pinned tab (a bar too short for its pinned block) goes to the
    // front of the block, so it stays pinned.
    const int target = index < m_iFixedCount ? 0 : m_iFixedCount;
    // Only the list and the current index change here; LayoutItems then shows the tab and
    // re-selects it.
    m_listTabs.move(index, target);
    m_iCurrentIndex = target;
    emit SignalTabMoved(index, target);
    LayoutItems();
}

void CTabScene::LayoutItems()
{
    if (IsVertical()) {
        LayoutItemsVertical();
    } else {
        LayoutItemsHorizontal();
    }
    // Re-applies the current selection after the tabs were shown, hidden or moved.
    ClickItem(m_iCurrentIndex);
}

void CTabScene::HandTabPixmaps(CTabItem* tab, bool withLineAndColours, int textDirection)
{
    // The scene's pixmaps are pushed to each shown tab at every layout, so a changed pixmap
    // reaches the tabs at the next layout.
    tab->SetSelPixmap(m_pmSel);
    tab->SetUnSelPixmap(m_pmUnSel);
    tab->SetClosePixmap(m_pmClose);
    tab->SetCloseHoverPixmap(m_pmCloseHover);
    // Vertical layouts skip the separator line, the colours and the direction.
    if (withLineAndColours) {
        tab->SetTabLinePixmap(m_pmTabLine);
        tab->SetTabTextColor(m_colorTabText);
        tab->SetTabSelTextColor(m_colorSelTabText);
        tab->SetLayoutDirection(textDirection);
    }
}

void CTabScene::AddMenuEntry(int index)
{
    CTabItem* tab = m_listTabs.at(index);
    QAction* action = m_pMenu->addAction(tab->Icon(), tab->Text());
    // The action keeps the tab's list index; the menu is rebuilt at every layout, so the index
    // matches the current order.
    action->setData(index);
    connect(action, &QAction::triggered, this, &CTabScene::OnMenuItemClicked);
}

void CTabScene::ShowArrow(const QPointF& pos)
{
    m_pArrowItem->setPos(pos);
    m_pArrowItem->show();
    // The arrow pixmaps are handed over every time the arrow is shown.
    m_pArrowItem->SetArrowPixmap(m_pmArrow);
    m_pArrowItem->SetSelPixmap(m_pmArrowSel);
    m_pArrowItem->SetHoverPixmap(m_pmArrowHover);
    m_pArrowItem->SetUnSelPixmap(m_pmArrowUnSel);
}

void CTabScene::LayoutItemsHorizontal()
{
    // Room for tabs is the bar width minus the arrow plus some slack. Example: bar 400 gives 389;
    // tabs of 150, 150 and 120 leave 239, 89, then -31, so the third and later tabs are hidden.
    int freeWidth = int(m_rectBar.width() - kArrowRoom + kEdgeSlack);
    if (freeWidth < 0) {
        // A bar too small even for the arrow keeps its previous layout and menu.
        return;
    }
    m_pMenu->clear();
    m_listVisualOrder.clear();
    const QList<QGraphicsView*> allViews = views();
    const int direction = allViews.isEmpty() ? Qt::LeftToRight : allViews.first()->layoutDirection();
    const bool rightToLeft = direction == Qt::RightToLeft;
    // Left-to-right tabs start just left of 0 and go right; right-to-left tabs start just right of
    // the scene's width and go left.
    qreal x = rightToLeft ? int(width() + 2) : -2;
    for (int i = 0; i < m_listTabs.size(); ++i) {
        CTabItem* tab = m_listTabs.at(i);
        tab->SetLayoutDirection(direction);
        const qreal tabWidth = tab->boundingRect().width();
        freeWidth -= int(tabWidth);
        if (freeWidth < 0) {
            // Every tab from the first that does not fit is hidden and still gets a menu entry, so
            // the menu lists all tabs in list order.
            for (int hidden = i; hidden < m_listTabs.size(); ++hidden) {
                m_listTabs.at(hidden)->hide();
                AddMenuEntry(hidden);
            }
            break;
        }
        HandTabPixmaps(tab, true, direction);
        tab->setZValue(0);
        tab->show();
        if (rightToLeft) {
            x -= tabWidth;
            tab->setPos(x, 2);
        } else {
            tab->setPos(x, 2);
            x += tabWidth;
        }
        // After layout the visual order is simply 0 up to the number shown, in step with
        // m_listTabs.
        m_listVisualOrder.append(i);
        AddMenuEntry(i);
    }
    m_iVisibleCount = m_listVisualOrder.size();
    if (freeWidth < 0) {
        // The arrow takes the trailing end of the bar: the left edge for right-to-left, the right
        // edge otherwise.
        ShowArrow(rightToLeft ? QPointF(m_rectBar.left() - 2, 2) : QPointF(m_rectBar.right() - kArrowRoom + 2, 2));
    } else {
        m_pArrowItem->hide();
    }
}

void CTabScene::LayoutItemsVertical()
{
    // The same budget as the horizontal layout, counted in heights: bar height minus 17 plus 6.
    int freeHeight = int(m_rectBar.height() - kArrowRoom + kEdgeSlack);
    if (freeHeight < 0) {
        return;
    }
    m_pMenu->clear();
    m_listVisualOrder.clear();
    qreal y = -2;
    for (int i = 0; i < m_listTabs.size(); ++i) {
        CTabItem* tab = m_listTabs.at(i);
        const qreal tabHeight = tab->boundingRect().height();
        freeHeight -= int(tabHeight);
        if (freeHeight < 0) {
            for (int hidden = i; hidden < m_listTabs.size(); ++hidden) {
                m_listTabs.at(hidden)->hide();
                AddMenuEntry(hidden);
            }
            break;
        }
        HandTabPixmaps(tab, false, Qt::LeftToRight);
        tab->setZValue(0);
        tab->show();
        tab->setPos(2, y);
        y += tabHeight;
        m_listVisualOrder.append(i);
        AddMenuEntry(i);
    }
    m_iVisibleCount = m_listVisualOrder.size();
    if (freeHeight < 0) {
        // The arrow sits at the bottom of a vertical bar.
        ShowArrow(QPointF(2, m_rectBar.height() - kArrowRoom + 2));
    } else {
        m_pArrowItem->hide();
    }
}

void CTabScene::OnArrowClicked()
{
    const QList<QGraphicsView*> allViews = views();
    if (allViews.isEmpty()) {
        return;
    }
    // The menu opens to the right of a vertical bar, or just below the arrow on a horizontal one.
    const QPointF offset = IsVertical() ? QPointF(width(), 0) : QPointF(2, CArrowItem::kLongSide);
    QGraphicsView* view = allViews.first();
    // Maps scene to view to screen through the first view; with no view the menu is not shown.
    const QPoint inView = view->mapFromScene(m_pArrowItem->scenePos() + offset);
    m_pMenu->popup(view->viewport()->mapToGlobal(inView));
}

void CTabScene::OnMenuItemClicked()
{
    // Reset before any checks, so the arrow's open state is cleared even when the action turns out
    // invalid.
    m_pArrowItem->ResetMenuOpen();
    const auto* action = qobject_cast<QAction*>(sender());
    if (action == nullptr) {
        return;
    }
    const int index = action->data().toInt();
    if (!ValidIndex(index)) {
        return;
    }
    // A shown tab is just selected; a hidden one is moved forward so it can be shown.
    if (index < m_iVisibleCount) {
        ClickItem(index);
    } else {
        MoveHiddenTabToFront(index);
    }
}

void CTabScene::OnItemSelected()
{
    const int index = m_listTabs.indexOf(qobject_cast<CTabItem*>(sender()));
    // A click on the tab that is already current is ignored.
    if (index >= 0 && index != m_iCurrentIndex) {
        ClickItem(index);
    }
}

void CTabScene::OnTabItemClosed()
{
    const int index = m_listTabs.indexOf(qobject_cast<CTabItem*>(sender()));
    if (index >= 0) {
        // Only asks; removing the tab is left to whoever handles the signal.
        emit SignalTabAboutToClose(index);
    }
}

void CTabScene::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    // Wheel forward selects the previous tab, backward the next one, clamped to the last shown
    // tab. At tab 0 the target -1 is rejected by ClickItem.
    int target = event->delta() > 0 ? m_iCurrentIndex - 1 : m_iCurrentIndex + 1;
    if (target >= m_iVisibleCount) {
        target = m_iVisibleCount - 1;
    }
    ClickItem(target);
    QGraphicsScene::wheelEvent(event);
}

void CTabScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem* hit = itemAt(event->scenePos(), QTransform());
    // A drag is armed only by a press on a tab, not on the background, the arrow or empty space,
    // and only when dragging is enabled.
    if (hit != m_pBackgroundItem && hit != m_pArrowItem && hit != nullptr && m_bDragEnabled) {
        m_bPressedOnTab = event->button() == Qt::LeftButton;
        m_bDropped = false;
        m_bDraggingOut = false;
    }
    QGraphicsScene::mousePressEvent(event);
}

void CTabScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QGraphicsScene::mouseMoveEvent(event);
        return;
    }
    // Pinned tabs cannot be dragged; in these cases the move is not passed to the base scene.
    if (!m_bPressedOnTab || m_bDraggingOut || m_bDropped || m_listTabs.isEmpty() || !ValidIndex(m_iCurrentIndex) ||
        m_iCurrentIndex < m_iFixedCount) {
        return;
    }
    const QPointF step = event->scenePos() - event->lastScenePos();
    const int delta = int(IsVertical() ? step.y() : step.x());
    MoveCurItem(delta);
    // With no movable neighbour in that direction, the tab still follows the pointer but no swap
    // is tried.
    if (GetNextMoveItemIndex(delta < 0) < 0) {
        return;
    }
    SwapWithNeighbour(delta);
    QGraphicsScene::mouseMoveEvent(event);
}

bool CTabScene::MoveCurItem(int delta)
{
    // Marks the drag so that the release commits the new order.
    m_bReordered = true;
    CTabItem* tab = m_listTabs.at(m_iCurrentIndex);
    // Raised above the other tabs, which layout keeps at z 0, so it draws on top while moving.
    tab->setZValue(kDraggedZ);
    const QRectF size = tab->boundingRect();
    const qreal arrowOff = m_pArrowItem->isVisible() ? kArrowKeepOff : 0;
    QRectF allowed = m_rectBar;
    QPointF target = tab->scenePos();
    if (IsVertical()) {
        target.ry() += delta;
        allowed.setTop(allowed.top() - 2);
        // The allowed start moves back 2 and the end leaves room for the tab itself and for the
        // arrow if shown. Example: bar 400, tab 150, arrow shown gives x from -2 to 237.
        allowed.setBottom(allowed.bottom() + 2 - size.height() - arrowOff);
    } else {
        target.rx() += delta;
        allowed.setLeft(allowed.left() - 2);
        allowed.setRight(allowed.right() + 2 - size.width() - arrowOff);
    }
    const bool inside = target.x() >= allowed.left() && target.x() <= allowed.right() && target.y() >= allowed.top() &&
                        target.y() <= allowed.bottom();
    // A step that would leave the allowed range is dropped whole, not clamped.
    if (inside) {
        tab->setPos(target);
    }
    return inside;
}

// Returns the neighbour's place in m_listVisualOrder, not a list index, or -1 when that place is
// pinned or not shown. Example: 1 pinned, current at place 1, moving toward the start gives place
// 0, which is refused.
int CTabScene::GetNextMoveItemIndex(bool towardsStart) const
{
    const int place = m_listVisualOrder.indexOf(m_iCurrentIndex);
    if (place < 0) {
        return -1;
    }
    const int k = towardsStart ? place - 1 : place + 1;
    return (k >= m_iFixedCount && k < m_iVisibleCount) ? k : -1;
}

void CTabScene::SwapWithNeighbour(int delta)
{
    const int place = m_listVisualOrder.indexOf(m_iCurrentIndex);
    const int neighbourPlace = GetNextMoveItemIndex(delta < 0);
    CTabItem* current = m_listTabs.at(m_iCurrentIndex);
    CTabItem* neighbour = m_listTabs.at(m_listVisualOrder.at(neighbourPlace));
    const bool vertical = IsVertical();
    const qreal neighbourExtent = vertical ? neighbour->boundingRect().height() : neighbour->boundingRect().width();
    const qreal currentExtent = vertical ? current->boundingRect().height() : current->boundingRect().width();
    const qreal distance = vertical ? current->scenePos().y() - neighbour->scenePos().y()
                                    : current->scenePos().x() - neighbour->scenePos().x();
    // Swaps only once the dragged tab is within half the neighbour's extent of it. Example:
    // neighbour 120 wide, distance 50 is under 60, so they swap.
    if (std::abs(distance) >= neighbourExtent / 2) {
        return;
    }
    // The neighbour jumps by the dragged tab's extent, away from the drag direction, into the slot
    // being left.
    const qreal jump = delta < 0 ? currentExtent : -currentExtent;
    neighbour->moveBy(vertical ? 0 : jump, vertical ? jump : 0);
    // Only the visual order changes here; m_listTabs is rewritten on release.
    m_listVisualOrder.move(place, neighbourPlace);
}

void CTabScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // A press without any movement leaves the list untouched.
    if (m_bReordered) {
        CommitReorder();
    }
    m_bPressedOnTab = false;
    m_bDraggingOut = false;
    m_bDropped = false;
    QGraphicsScene::mouseReleaseEvent(event);
}

void CTabScene::CommitReorder()
{
    CTabItem* current = ValidIndex(m_iCurrentIndex) ? m_listTabs.at(m_iCurrentIndex) : nullptr;
    QList<CTabItem*> byPlace;
    for (int tabIndex : m_listVisualOrder) {
        byPlace.append(m_listTabs.at(tabIndex));
    }
    // Moves each tab forward into its visual place. Example: visual order 0, 2, 1, 3 moves tab 2
    // to 1 and emits one SignalTabMoved(2, 1); the rest are already in place. Hidden tabs are not
    // in the visual order and stay at the end.
    for (int place = 0; place < byPlace.size(); ++place) {
        const int from = m_listTabs.indexOf(byPlace.at(place));
        if (place < from) {
            m_listTabs.move(from, place);
            emit SignalTabMoved(from, place);
        }
    }
    if (current != nullptr) {
        // Found again by pointer, since the current tab's index may have changed.
        m_iCurrentIndex = m_listTabs.indexOf(current);
    }
    m_bReordered = false;
    // Puts every tab back on its layout position and resets the visual order.
    LayoutItems();
}

// Returns an empty string when all rules hold, else a description of the first broken one.
QString CTabScene::CheckInvariants() const
{
    if (m_iFixedCount < 0 || m_iFixedCount > Count()) {
        return QStringLiteral("fixed count %1 outside 0..%2").arg(m_iFixedCount).arg(Count());
    }
    if (m_iVisibleCount > Count()) {
        return QStringLiteral("visible count %1 above count %2").arg(m_iVisibleCount).arg(Count());
    }
    if (m_listTabs.isEmpty() ? m_iCurrentIndex != -1 : !ValidIndex(m_iCurrentIndex) && m_iCurrentIndex != -1) {
        return QStringLiteral("current index %1 with %2 tabs").arg(m_iCurrentIndex).arg(Count());
    }
    for (int i = 0; i < m_listTabs.size(); ++i) {
        if (m_listTabs.at(i)->IsFixed() != (i < m_iFixedCount)) {
            return QStringLiteral("tab %1 pinned flag does not match fixed count").arg(i);
        }
    }
    // Layout checks are skipped during a drag, when the visual order differs on purpose, and
    // before the bar has a size.
    if (!m_bPressedOnTab && !m_rectBar.isEmpty()) {
        for (int place = 0; place < m_listVisualOrder.size(); ++place) {
            if (m_listVisualOrder.at(place) != place) {
                return QStringLiteral("visual order out of step at %1").arg(place);
            }
        }
        bool someHidden = false;
        for (const CTabItem* tab : m_listTabs) {
            someHidden = someHidden || !tab->isVisible();
        }
        if (someHidden != m_pArrowItem->isVisible()) {
            return QStringLiteral("arrow shown %1 but hidden tabs %2").arg(m_pArrowItem->isVisible()).arg(someHidden);
        }
        const QList<QAction*> entries = m_pMenu->actions();
        if (entries.size() != Count()) {
            return QStringLiteral("menu lists %1 of %2 tabs").arg(entries.size()).arg(Count());
        }
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i)->data().toInt() != i || entries.at(i)->text() != TabText(i)) {
                return QStringLiteral("menu entry %1 out of order").arg(i);
            }
        }
    }
    if (!m_bPressedOnTab && (m_bReordered || m_bDraggingOut || m_bDropped)) {
        return QStringLiteral("a drag flag stayed set after the release");
    }
    return QString();
}

}  // namespace Pellix
