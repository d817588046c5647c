/*
 * Draws a tab scene's overflow arrow and turns a click on it into SignalArrowClicked. Hover, press
 * and menu state are kept in flags, and the pixmap drawn follows them. OnMenuHide marks the menu
 * as just hidden, so the release that comes after it only clears the state instead of reopening
 * the menu.
 */
#include "CArrowItem.h"

#include "pellix/dialogs/tabs/CTabScene.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace Pellix {

CArrowItem::CArrowItem(QGraphicsItem* parent) : QGraphicsObject(parent) { setAcceptHoverEvents(true); }

QRectF CArrowItem::boundingRect() const
{
    const auto* tabScene = qobject_cast<CTabScene*>(scene());
    // A vertical layout gives a 41 by 17 box. Any other layout, or a scene that is not a
    // CTabScene, gives 17 by 41.
    if (tabScene != nullptr && tabScene->GetLayoutDirect() == CTabScene::LayoutVertical) {
        return QRectF(0, 0, kLongSide, kShortSide);
    }
    return QRectF(0, 0, kShortSide, kLongSide);
}

void CArrowItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QPixmap& pm = m_bShowSelected ? m_pmSel : (m_bHovered ? m_pmHover : m_pmUnSel);
    const QRectF rect = boundingRect();
    painter->setPen(Qt::NoPen);
    if (!pm.isNull()) {
        // The chosen pixmap is stretched to the box and used as the brush. With a null pixmap, no
        // brush is set here.
        painter->setBrush(pm.scaled(rect.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    painter->drawRect(rect);
}

void CArrowItem::OnMenuHide()
{
    m_bMenuJustHidden = true;
    m_bShowSelected = false;
    update();
}

void CArrowItem::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    m_bHovered = true;
    update();
}

void CArrowItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    m_bHovered = false;
    update();
}

void CArrowItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    m_bPressed = true;
    // Accepting the press makes this item the mouse grabber, so the release is delivered to it.
    event->accept();
}

void CArrowItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    bool opened = false;
    if (m_bMenuJustHidden && m_bMenuOpen) {
        // This click only closed the menu.
        m_bMenuJustHidden = false;
        m_bMenuOpen = false;
    } else if (!m_bMenuOpen && m_bPressed) {
        // Set before the signal: the menu may hide again within it.
        m_bMenuOpen = true;
        m_bMenuJustHidden = false;
        opened = true;
        m_bShowSelected = true;
        emit SignalArrowClicked();
    }
    m_bPressed = false;
    // The selected picture stays while the menu is open.
    m_bShowSelected = opened && m_bMenuOpen && m_bShowSelected;
    update();
}

}  // namespace Pellix
