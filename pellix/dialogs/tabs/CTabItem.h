/*
 * Declares the graphics item for one tab of a tab-bar scene, with the state the scene sets on it
 * and the signals it sends back. The scene hands it pixmaps, colours and the text direction before
 * layout, reads the selected, pinned and drop-side flags, and listens for selection, close and
 * drop signals. The drop-mark flags are changed by drag events and read back when painting; the
 * close rectangle is produced by paint and read by mouse and hover handlers.
 */
#pragma once

#include <QColor>
#include <QGraphicsObject>
#include <QIcon>
#include <QPixmap>

class QMimeData;

namespace Pellix {

// One tab of a CTabScene: paints itself, reports clicks on itself and on its
// close mark, and shows where a dragged tab would be dropped. Created only by
// the scene; GUI thread only.
class CTabItem : public QGraphicsObject {
    Q_OBJECT
public:
    // Item data key of the tab's data.
    static constexpr int kDataKey = 256;

    CTabItem(const QIcon& icon, const QString& text, QGraphicsItem* parent = nullptr);

    QString Text() const { return m_strText; }
    QIcon Icon() const { return m_icon; }
    QString ToolTip() const { return m_strToolTip; }
    // Only changes m_strToolTip; the tooltip set on the item at construction stays as it was.
    void SetToolTip(const QString& tip) { m_strToolTip = tip; }
    bool IsSelected() const { return m_bSelected; }
    void SetSelected(bool selected);
    void SetDropIndicator(bool show);
    bool IsDropIndicatorShown() const { return m_bShowDropMark; }
    // True means the dragged tab should go in front of this one.
    bool IsDropAtLeadingEdge() const { return m_bDropAtFront; }
    // Does not repaint; the change shows at the next paint.
    void SetCloseBtnVisible(bool visible) { m_bCloseVisible = visible; }
    bool IsCloseBtnVisible() const { return m_bCloseVisible; }
    bool IsFixed() const { return m_bFixed; }
    // Only the flag; CTabScene::SetTabFixed keeps the pinned tabs together at the list's front and
    // keeps their count.
    void SetFixed(bool fixed) { m_bFixed = fixed; }
    QRectF CloseRect() const { return m_rectClose; }

    void SetSelPixmap(const QPixmap& pm) { m_pmSel = pm; }
    void SetUnSelPixmap(const QPixmap& pm) { m_pmUnSel = pm; }
    void SetClosePixmap(const QPixmap& pm) { m_pmClose = pm; }
    void SetCloseHoverPixmap(const QPixmap& pm) { m_pmCloseHover = pm; }
    void SetTabLinePixmap(const QPixmap& pm) { m_pmTabLine = pm; }
    QPixmap SelPixmap() const { return m_pmSel; }
    void SetTabTextColor(const QColor& color) { m_colorText = color; }
    void SetTabSelTextColor(const QColor& color) { m_colorSelText = color; }
    // Takes a Qt::LayoutDirection value. It decides which edge gets the close mark, the separator
    // and the drop side.
    void SetLayoutDirection(int direction) { m_textDirection = direction; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void SignalItemSelected();
    void SignalCloseTabItem();
    // Carries the index of the dragged tab and whether it goes in front of this tab.
    void SignalDragDropItem(int iDragItemIndex, bool bPutFront);

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool IsVertical() const;
    bool IsRightToLeft() const { return m_textDirection == Qt::RightToLeft; }
    void PaintVertical(QPainter* painter, const QPixmap& background);
    void PaintHorizontal(QPainter* painter, const QPixmap& background);
    void PaintCloseMark(QPainter* painter);

    QString m_strText;
    QString m_strToolTip;
    QIcon m_icon;
    bool m_bSelected = false;
    bool m_bShowDropMark = false;
    // Which edge the drop mark stands on; kept up to date by dragMoveEvent and reset by
    // SetDropIndicator.
    bool m_bDropAtFront = false;
    bool m_bCloseHovered = false;
    bool m_bFixed = false;
    // Written by paint in item coordinates; empty until the first paint, so no close click can hit
    // before then.
    QRectF m_rectClose;
    QPixmap m_pmSel;
    QPixmap m_pmUnSel;
    QPixmap m_pmClose;
    QPixmap m_pmCloseHover;
    bool m_bCloseVisible = true;
    QPixmap m_pmTabLine;
    QColor m_colorText = QColor(QStringLiteral("#999999"));
    QColor m_colorSelText = QColor(QStringLiteral("#ffffff"));
    // Stored as int so it can be compared with Qt::RightToLeft directly.
    int m_textDirection = Qt::LeftToRight;
};

// True when the drag data describes a tab (its "TabItemData" holds a value).
bool IsTabDrag(const QMimeData* data);

}  // namespace Pellix
