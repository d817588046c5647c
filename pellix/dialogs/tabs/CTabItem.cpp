/*
 * Draws one tab of a tab-bar scene and turns mouse, hover and drag events on it into signals for
 * the scene. Size and look follow the scene: in a vertical layout a tab fills the scene's width at
 * a fixed height, while horizontally it is as wide as its icon, text and close mark need. The
 * close rectangle is worked out while painting, so clicks and hovers are tested against the last
 * painted place. Tab drags are recognised by properties on the drag data, and on drop the dragged
 * tab's index and the chosen side go back to the scene.
 */
#include "CTabItem.h"

#include "pellix/dialogs/tabs/CTabScene.h"

#include <QFontMetrics>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QPainter>

#include <cmath>

namespace Pellix {

namespace {

constexpr qreal kVerticalTabHeight = 44;
constexpr qreal kCloseSide = 12;
constexpr qreal kCloseMargin = 5;
constexpr qreal kTextStart = 20;
constexpr qreal kTextStartWithIcon = 54;
constexpr qreal kTextBaseLine = 25;
constexpr qreal kHorizontalMargin = 8;
constexpr int kIconSide = 24;
const QColor kDropMarkColor(0, 0, 255);

CTabScene* TabSceneOf(const QGraphicsItem* item) { return qobject_cast<CTabScene*>(item->scene()); }

// Returns the text whole when it overshoots the width by less than one pixel. For example, with
// width 100 an advance of 100 is drawn whole, while 101 gets an ellipsis on the right.
QString ElideToWidth(const QFontMetrics& metrics, const QString& text, int width)
{
    // Less than a pixel too wide is still drawn whole.
    if (metrics.horizontalAdvance(text) - width < 1) {
        return text;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

}  // namespace

// Other parts of this code read the dragged tab's index from the "TabItemIndex" property; this
// check looks only at "TabItemData".
bool IsTabDrag(const QMimeData* data) { return data != nullptr && data->property("TabItemData").isValid(); }

CTabItem::CTabItem(const QIcon& icon, const QString& text, QGraphicsItem* parent)
    : QGraphicsObject(parent), m_strText(text), m_icon(icon)
{
    setAcceptDrops(true);
    setAcceptHoverEvents(true);
    // The item tooltip starts as the text; SetToolTip later changes only m_strToolTip, not this
    // tooltip.
    setToolTip(text);
}

void CTabItem::SetSelected(bool selected)
{
    // Repaints only when the state really changes.
    if (m_bSelected != selected) {
        m_bSelected = selected;
        update();
    }
}

void CTabItem::SetDropIndicator(bool show)
{
    m_bShowDropMark = show;
    // Each time the mark is set or cleared, the drop side resets to the front for right-to-left
    // text and to the back otherwise; dragMoveEvent moves it after that.
    m_bDropAtFront = IsRightToLeft();
    update();
}

bool CTabItem::IsVertical() const
{
    const CTabScene* tabScene = TabSceneOf(this);
    return tabScene != nullptr && tabScene->GetLayoutDirect() == CTabScene::LayoutVertical;
}

QRectF CTabItem::boundingRect() const
{
    CTabScene* tabScene = TabSceneOf(this);
    if (tabScene == nullptr) {
        return QRectF();
    }
    // Measuring a vertical tab also sets the scene's font to 9 points. Every vertical tab spans
    // the whole scene width at kVerticalTabHeight.
    if (IsVertical()) {
        QFont font = tabScene->font();
        font.setPointSize(9);
        tabScene->setFont(font);
        return QRectF(0, 0, tabScene->width(), kVerticalTabHeight);
    }
    // A horizontal tab is as wide as its painting needs: text start, text,
    // close mark and a margin; as high as the bar.
    const qreal textStart = m_icon.isNull() ? kTextStart : kTextStartWithIcon;
    const qreal textWidth = QFontMetricsF(tabScene->font()).horizontalAdvance(m_strText);
    const qreal closeRoom = kCloseSide + kCloseMargin;
    // Example: no icon, text 60 wide gives ceil(20 + 60 + 12 + 5 + 8) = 105. The height is the
    // scene's height, so all horizontal tabs are as tall as the bar.
    return QRectF(0, 0, std::ceil(textStart + textWidth + closeRoom + kHorizontalMargin), tabScene->height());
}

void CTabItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF rect = boundingRect();
    // The close mark sits at the top right by default; PaintHorizontal moves it to the left for
    // right-to-left text.
    m_rectClose = QRectF(rect.width() - kCloseSide - kCloseMargin, 2, kCloseSide, kCloseSide);
    // Chosen per state; an empty pixmap means no background is drawn.
    const QPixmap& background = m_bSelected ? m_pmSel : m_pmUnSel;
    painter->save();
    if (IsVertical()) {
        PaintVertical(painter, background);
    } else {
        PaintHorizontal(painter, background);
    }
    painter->restore();
}

void CTabItem::PaintVertical(QPainter* painter, const QPixmap& background)
{
    const QRectF rect = boundingRect();
    const qreal w = rect.width();
    const qreal h = rect.height();
    painter->setPen(Qt::NoPen);
    // In vertical mode the pixmap only decides whether the red edge stripe and dark fill are
    // drawn; the pixmap itself is not painted.
    if (!background.isNull()) {
        painter->fillRect(QRectF(0, 0, 2, h), QColor(250, 50, 57));
        painter->fillRect(QRectF(2, 0, w - 3, h), QColor(58, 62, 65));
    }
    const QColor textColor = m_bSelected ? m_colorSelText : m_colorText;
    const CTabScene* tabScene = TabSceneOf(this);
    const QFont font = tabScene != nullptr ? tabScene->TabItemFont() : painter->font();
    if (!m_icon.isNull()) {
        const QPixmap pm =
            m_icon.pixmap(kIconSide, kIconSide, m_bSelected ? QIcon::Selected : QIcon::Normal, QIcon::Off);
        // The icon is centred across the tab width, with the text row below it starting 54 down.
        painter->drawPixmap(QPointF((w - kIconSide) / 2, 20), pm);
        if (!m_strText.isEmpty()) {
            painter->setFont(font);
            painter->setPen(textColor);
            const QRectF textRect = rect.adjusted(0, 54, 0, 20);
            const QString shown = ElideToWidth(painter->fontMetrics(), m_strText, int(textRect.width()));
            painter->drawText(textRect, Qt::AlignHCenter | Qt::TextSingleLine, shown);
        }
    } else if (!m_strText.isEmpty()) {
        painter->setFont(font);
        painter->setPen(textColor);
        const QRectF textRect = rect.adjusted(20, 15, 0, 20);
        const QString shown = ElideToWidth(painter->fontMetrics(), m_strText, int(textRect.width()));
        painter->drawText(textRect, Qt::AlignLeft | Qt::TextSingleLine, shown);
    }
    if (m_bShowDropMark) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(kDropMarkColor);
        // A 3-pixel bar centred on the top edge for a drop in front, or on the bottom edge for a
        // drop behind.
        painter->drawRect(m_bDropAtFront ? QRectF(2, -1.5, w, 3) : QRectF(2, h - 1.5, w, 3));
    }
    PaintCloseMark(painter);
}

void CTabItem::PaintHorizontal(QPainter* painter, const QPixmap& background)
{
    const QRectF rect = boundingRect();
    const qreal w = rect.width();
    const qreal h = rect.height();
    painter->setPen(Qt::NoPen);
    if (!background.isNull()) {
        // Stretched, ignoring aspect ratio, to exactly the tab's size and used as a brush.
        painter->setBrush(background.scaled(rect.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        painter->drawRect(rect);
    }
    const CTabScene* tabScene = TabSceneOf(this);
    const qreal sceneHeight = tabScene != nullptr ? tabScene->height() : h;
    const QPixmap pm = m_icon.isNull() ? QPixmap() : m_icon.pixmap(kIconSide, kIconSide, QIcon::Normal, QIcon::Off);
    // A selected horizontal tab always uses white text, not m_colorSelText.
    const QColor textColor = m_bSelected ? QColor(255, 255, 255) : m_colorText;
    if (tabScene != nullptr) {
        painter->setFont(tabScene->font());
    }
    painter->setPen(textColor);
    if (!IsRightToLeft()) {
        qreal textStart = kTextStart;
        if (!pm.isNull()) {
            // The icon is centred vertically in the scene's height, so it lines up across tabs.
            painter->drawPixmap(QPointF(20, (sceneHeight - pm.height()) / 2), pm);
            textStart = kTextStartWithIcon;
        }
        if (!m_strText.isEmpty()) {
            painter->drawText(QPointF(textStart, kTextBaseLine), m_strText);
        }
    } else {
        if (!pm.isNull()) {
            // For right-to-left text the icon sits near the right edge, the text starts 18 from
            // the left, and the close mark moves to the left edge.
            painter->drawPixmap(QPointF(rect.right() - 18 - 32, (sceneHeight - pm.height()) / 2), pm);
        }
        if (!m_strText.isEmpty()) {
            painter->drawText(QPointF(18, kTextBaseLine), m_strText);
        }
        m_rectClose = QRectF(rect.left() + kCloseMargin, 2, kCloseSide, kCloseSide);
    }
    PaintCloseMark(painter);
    painter->setPen(Qt::NoPen);
    if (!m_pmTabLine.isNull()) {
        painter->setBrush(m_pmTabLine);
        // A 2-pixel separator at the tab's back edge, which is the left edge for right-to-left
        // text.
        painter->drawRect(IsRightToLeft() ? QRectF(rect.left() - 2, rect.top() + 6, 2, 30)
                                          : QRectF(rect.right() - 2, rect.top() + 6, 2, 30));
    }
    if (m_bShowDropMark) {
        painter->setBrush(kDropMarkColor);
        // The mark stands on the front or back edge and starts 6 above the tab, so it reaches past
        // the top.
        painter->drawRect(m_bDropAtFront ? QRectF(-1.5, -6, 3, h) : QRectF(w - 1.5, -6, 3, h));
    }
}

void CTabItem::PaintCloseMark(QPainter* painter)
{
    if (!m_bCloseVisible) {
        return;
    }
    const QSize side = QSize(int(kCloseSide), int(kCloseSide));
    // The normal close pixmap shows only on the selected tab. The hover pixmap is drawn over it
    // and also shows on unselected tabs under the mouse.
    if (m_bSelected && !m_pmClose.isNull()) {
        painter->drawPixmap(m_rectClose.topLeft(), m_pmClose.scaled(side));
    }
    if (m_bCloseHovered && !m_pmCloseHover.isNull()) {
        painter->drawPixmap(m_rectClose.topLeft(), m_pmCloseHover.scaled(side));
    }
}

void CTabItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The press is accepted in both branches, so it does not pass to items underneath.
    event->accept();
    // A click on a visible close mark only asks for closing and does not select the tab.
    if (m_bCloseVisible && m_rectClose.contains(event->pos())) {
        emit SignalCloseTabItem();
        return;
    }
    // The tab marks itself selected at once; the scene then makes it current through
    // SignalItemSelected.
    m_bSelected = true;
    update();
    emit SignalItemSelected();
}

void CTabItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    const bool inside = m_rectClose.contains(event->pos());
    if (inside != m_bCloseHovered) {
        m_bCloseHovered = inside;
        update();
    }
}

void CTabItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    if (m_bCloseHovered) {
        m_bCloseHovered = false;
        update();
    }
}

void CTabItem::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    if (!IsTabDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    m_bShowDropMark = true;
    update();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CTabItem::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    if (!IsTabDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    const qreal half = boundingRect().width() / 2;
    const qreal x = event->pos().x();
    // Picks the drop side from the pointer's position against the tab's middle. Example, width
    // 100: left-to-right at x 30 gives front, at x 60 gives back; a pinned tab takes drops only
    // behind it left-to-right and only in front of it right-to-left.
    const bool atFront = IsRightToLeft() ? (m_bFixed || !(x > half)) : (!m_bFixed && x < half);
    if (atFront != m_bDropAtFront) {
        m_bDropAtFront = atFront;
        update();
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CTabItem::dragLeaveEvent(QGraphicsSceneDragDropEvent* event)
{
    m_bShowDropMark = false;
    update();
    event->accept();
}

void CTabItem::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    // The mark is cleared whether or not the drop is accepted.
    m_bShowDropMark = false;
    if (IsTabDrag(event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        // Sends the dragged tab's index and the side shown at drop time.
        emit SignalDragDropItem(event->mimeData()->property("TabItemIndex").toInt(), m_bDropAtFront);
    } else {
        event->ignore();
    }
    update();
}

}  // namespace Pellix
