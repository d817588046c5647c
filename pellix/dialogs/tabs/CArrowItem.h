#pragma once

#include <QGraphicsObject>
#include <QPixmap>

namespace Pellix {

// Overflow arrow of a CTabScene; a click asks the scene to open its tab menu.
// A click that only closed the menu does not open it again. Created only by
// the scene; GUI thread only.
class CArrowItem : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr qreal kShortSide = 17;
    static constexpr qreal kLongSide = 41;

    explicit CArrowItem(QGraphicsItem* parent = nullptr);

    void SetArrowPixmap(const QPixmap& pm) { m_pmArrow = pm; }
    void SetSelPixmap(const QPixmap& pm) { m_pmSel = pm; }
    void SetHoverPixmap(const QPixmap& pm) { m_pmHover = pm; }
    void SetUnSelPixmap(const QPixmap& pm) { m_pmUnSel = pm; }
    void ResetMenuOpen() { m_bMenuOpen = false; }
    bool IsMenuOpen() const { return m_bMenuOpen; }
    bool IsShownSelected() const { return m_bShowSelected; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void SignalArrowClicked();

public slots:
    void OnMenuHide();

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool m_bPressed = false;
    bool m_bShowSelected = false;
    bool m_bMenuOpen = false;
    bool m_bMenuJustHidden = false;
    bool m_bHovered = false;
    QPixmap m_pmArrow;
    QPixmap m_pmSel;
    QPixmap m_pmHover;
    QPixmap m_pmUnSel;
};

}  // namespace Pellix
