#pragma once

#include <QGraphicsObject>

namespace Pellix {

// Invisible item behind the tabs of a CTabScene that takes a tab dropped on
// the free part of the bar. Created only by the scene; GUI thread only.
class CTabBarBackgroundItem : public QGraphicsObject {
    Q_OBJECT
public:
    // Drags this close to the bar's start are refused (the pinned area).
    static constexpr qreal kRefusedStart = 20;

    CTabBarBackgroundItem(qreal width, qreal height, QGraphicsItem* parent = nullptr);

    void SetWidth(qreal width);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void SignalDragEnter();
    void SignalDrop(int iDragItemIndex);

protected:
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    qreal m_width;
    qreal m_height;
};

}  // namespace Pellix
