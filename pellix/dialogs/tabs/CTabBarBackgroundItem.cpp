/*
 * Catches tab drags over the empty part of a tab-bar scene and passes them on as signals. A drag
 * over the free area asks the scene to show where the tab would land, and a drop there reports the
 * dragged tab's index.
 */
#include "CTabBarBackgroundItem.h"

#include "CTabItem.h"
#include "pellix/dialogs/tabs/CTabScene.h"

#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>

namespace Pellix {

CTabBarBackgroundItem::CTabBarBackgroundItem(qreal width, qreal height, QGraphicsItem* parent)
    : QGraphicsObject(parent), m_width(width), m_height(height)
{
    setAcceptDrops(true);
}

void CTabBarBackgroundItem::SetWidth(qreal width)
{
    // Must come before the width changes, so the scene lets go of geometry it cached for the old
    // rectangle.
    prepareGeometryChange();
    m_width = width;
}

QRectF CTabBarBackgroundItem::boundingRect() const { return QRectF(0, 0, m_width, m_height); }

void CTabBarBackgroundItem::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

void CTabBarBackgroundItem::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    // Outside a CTabScene the start check is skipped; the position is measured along the bar's own
    // direction.
    if (const auto* tabScene = qobject_cast<CTabScene*>(scene())) {
        const bool vertical = tabScene->GetLayoutDirect() == CTabScene::LayoutVertical;
        const qreal along = vertical ? event->pos().y() : event->pos().x();
        if (along < kRefusedStart) {
            event->ignore();
            return;
        }
    }
    if (!IsTabDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    emit SignalDragEnter();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CTabBarBackgroundItem::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    if (!IsTabDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The dragged tab's index travels as the "TabItemIndex" property on the drag data.
    emit SignalDrop(event->mimeData()->property("TabItemIndex").toInt());
}

}  // namespace Pellix
