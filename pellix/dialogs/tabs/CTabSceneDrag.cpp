// Moving tabs between bars: the source side starts a QDrag when a pressed tab
// leaves the bar, the target side builds the incoming tab from the drag data
// and inserts it where it is dropped.
#include "pellix/dialogs/tabs/CTabScene.h"

#include "CTabBarBackgroundItem.h"
#include "CTabItem.h"

#include <QDrag>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QWidget>

namespace Pellix {

// Moves go to StartDragOut first; a tab dropped where no widget took it consumes the move.
// Drag-leave clears the drop mark.
bool CTabScene::event(QEvent* event)
{
    if (event->type() == QEvent::GraphicsSceneMouseMove) {
        if (StartDragOut(static_cast<QGraphicsSceneMouseEvent*>(event))) {
            return true;
        }
    } else if (event->type() == QEvent::GraphicsSceneDragLeave) {
        HideLastDropMark();
    }
    return QGraphicsScene::event(event);
}

// dragEnterEvent reads back these same property names, so both sides must change together; QDrag
// takes ownership of the returned object.
QMimeData* CTabScene::MakeDragData(const CTabItem* tab, int index) const
{
    auto* data = new QMimeData;
    data->setProperty("TabItemText", tab->Text());
    data->setProperty("TabItemData", tab->data(CTabItem::kDataKey));
    data->setProperty("TabItemIndex", index);
    data->setProperty("TabItemTips", tab->ToolTip());
    data->setImageData(QVariant::fromValue(tab->Icon()));
    return data;
}

bool CTabScene::StartDragOut(QGraphicsSceneMouseEvent* event)
{
    // Pinned tabs never leave: with fixed count 1 and tab 0 current, 0 < 1 returns false. The
    // pointer must also be outside m_rectBar.
    if (!m_bPressedOnTab || m_bDraggingOut || m_iCurrentIndex < m_iFixedCount || !ValidIndex(m_iCurrentIndex) ||
        m_rectBar.contains(event->scenePos())) {
        return false;
    }
    HideLastDropMark();
    // Set before the drag loop so that a drop back on this scene during it records m_bDropped.
    m_bDraggingOut = true;
    const int index = m_iCurrentIndex;
    // Both are taken while index still names the dragged tab; after RemoveTab it no longer does.
    m_dragOutData = TabData(index);
    QMimeData* data = MakeDragData(m_listTabs.at(index), index);
    RemoveTab(index);
    emit SignalDragLeaveTabBar();

    auto* drag = new QDrag(event->widget() != nullptr ? static_cast<QObject*>(event->widget()) : this);
    drag->setMimeData(data);
    if (!m_pmDragOut.isNull()) {
        drag->setPixmap(m_pmDragOut);
    }
    const DragOutcome outcome = m_dragExec(drag);
    drag->deleteLater();
    // The drag loop took the release: this press is over.
    m_bPressedOnTab = false;
    m_bDraggingOut = false;
    m_bDropped = false;
    // IgnoreAction, or no widget target, means dropped nowhere: SignalDragOutTabBar fires and the
    // move is consumed, while a taken drop lets the move go on to the base scene.
    const bool takenHere =
        outcome.action != Qt::IgnoreAction && outcome.target != nullptr && outcome.target->isWidgetType();
    if (!takenHere) {
        emit SignalDragOutTabBar();
        return true;
    }
    return false;
}

void CTabScene::HideLastDropMark()
{
    // The drop mark sits on tab m_iVisibleCount - 1; the bounds test skips it when none is visible
    // or the count has shrunk below it.
    if (m_iVisibleCount > 0 && m_iVisibleCount <= Count()) {
        m_listTabs.at(m_iVisibleCount - 1)->SetDropIndicator(false);
    }
}

// Only tab drags are accepted; the incoming tab stays out of m_listTabs as a template that
// DragDropItem copies in, replacing any earlier one.
void CTabScene::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    QGraphicsScene::dragEnterEvent(event);
    const QMimeData* data = event->mimeData();
    if (!IsTabDrag(data)) {
        event->ignore();
        return;
    }
    for (int i = 0; i < m_iVisibleCount && i < Count(); ++i) {
        m_listTabs.at(i)->update();
    }
    m_pBackgroundItem->update();
    DeleteIncoming();
    m_pIncomingTab = new CTabItem(qvariant_cast<QIcon>(data->imageData()), data->property("TabItemText").toString());
    m_pIncomingTab->SetToolTip(data->property("TabItemTips").toString());
    m_pIncomingTab->setData(CTabItem::kDataKey, data->property("TabItemData"));
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// Needs both the same text and equal data, so the same text with other data still drops.
bool CTabScene::HoldsIncomingDuplicate() const
{
    if (m_pIncomingTab == nullptr) {
        return false;
    }
    const QVariant data = m_pIncomingTab->data(CTabItem::kDataKey);
    for (const CTabItem* tab : m_listTabs) {
        if (tab->Text() == m_pIncomingTab->Text() && tab->data(CTabItem::kDataKey) == data) {
            return true;
        }
    }
    return false;
}

void CTabScene::OnDragDropItem(int, bool bPutFront)
{
    if (HoldsIncomingDuplicate()) {
        return;
    }
    const int target = m_listTabs.indexOf(qobject_cast<CTabItem*>(sender()));
    if (target < 0) {
        return;
    }
    // The front half inserts before the tab, otherwise after it, never inside the pinned block:
    // with one pinned tab, the front of tab 0 gives max(0, 1) = 1.
    m_iCurrentIndex = qMax(bPutFront ? target : target + 1, m_iFixedCount);
    DragDropItem();
}

void CTabScene::OnDragEnterHideItem()
{
    if (m_iVisibleCount > 0 && m_iVisibleCount <= Count()) {
        m_listTabs.at(m_iVisibleCount - 1)->SetDropIndicator(true);
    }
}

void CTabScene::OnDropAtHideItem()
{
    if (HoldsIncomingDuplicate()) {
        return;
    }
    HideLastDropMark();
    const int visible = qMax(m_iVisibleCount, 0);
    // With all tabs visible it appends (2 of 2 visible: index 2); otherwise it takes the last
    // visible slot (3 of 5 visible: index 2), never inside the pinned block.
    m_iCurrentIndex = qMax(visible >= Count() ? visible : visible - 1, m_iFixedCount);
    DragDropItem();
}

void CTabScene::DragDropItem()
{
    // True only when this scene is also the drag source, so the tab came back to the bar it left.
    m_bDropped = m_bDraggingOut;
    m_bPressedOnTab = false;
    if (m_pIncomingTab != nullptr) {
        const int index = InsertTab(m_iCurrentIndex, m_pIncomingTab->Icon(), m_pIncomingTab->Text(),
                                    m_pIncomingTab->data(CTabItem::kDataKey), false);
        if (index >= 0) {
            m_listTabs.at(index)->SetToolTip(m_pIncomingTab->ToolTip());
            emit SignalTabDragAdded(index);
            LayoutItems();
        }
    }
    DeleteIncoming();
}

void CTabScene::DeleteIncoming()
{
    // Clearing the pointer keeps later checks off the freed item; deleting null does nothing.
    delete m_pIncomingTab;
    m_pIncomingTab = nullptr;
}

}  // namespace Pellix
