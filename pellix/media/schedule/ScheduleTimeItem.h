// One segment of a day bar: drawn, moved and stretched with the mouse on
// whole grid steps, never over its neighbours or past the ends of the day.
// GUI thread only; owned by its ScheduleDayScene.
#pragma once

#include <QGraphicsObject>
#include <QLoggingCategory>
#include <QTime>

Q_DECLARE_LOGGING_CATEGORY(lcPellixSchedule)

namespace Pellix {

class ScheduleDayScene;

class ScheduleTimeItem : public QGraphicsObject {
    Q_OBJECT
public:
    ScheduleTimeItem(int iMoveStep, int iResizeStep, QGraphicsScene* scene);

    // Snaps the range outwards to the resize grid, then keeps it inside the
    // free space around x. False (nothing changed) when no pixel is free.
    bool SetRange(int x, int width);
    // Times a loaded segment reads back until the user moves or resizes it:
    // the grid may widen it on screen, the stored schedule stays as it was.
    void SetLoadedTimes(const QTime& start, const QTime& end);
    void GetTimes(QTime* start, QTime* end) const;
    QTime PosToTime(int x) const;
    void SetEditable(bool bEditable) { m_bEditable = bEditable; }
    bool IsEditable() const { return m_bEditable; }
    void SetType(int type);
    int GetType() const { return m_eType; }
    int HitTest(const QPointF& pt);
    int Left() const { return int(pos().x()); }
    int Width() const { return m_iWidth; }
    int ResizeDir() const { return m_iResizeDir; }

    static QColor ColorOfType(int type);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void SignalTimeItemChange(QTime timeStart, QTime timeStop, QPoint ptMouse);
    void SignalTimeItemModify();

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    int MoveClamp(const QPointF& d) const;
    int ResizeClamp(const QPointF& d);
    void ReportTimes(const QPoint& ptScreen);
    void SetViewsCursor(int shape, bool bUnset = false);

    QRectF m_rcScene;
    int m_iWidth = 0;
    bool m_bMoving = false;
    QPointF m_ptMovePress;
    bool m_bResizing = false;
    QPointF m_ptResizePress;
    int m_iResizeDir = 0;
    QPointF m_ptPosAtPress;
    int m_iWidthAtPress = 0;
    ScheduleDayScene* m_pScene = nullptr;
    QTime m_timeStart;
    QTime m_timeEnd;
    bool m_bEditable = true;
    int m_eType = 1;
    int m_iMoveStep = 1;
    int m_iResizeStep = 1;
    QTime m_loadedStart;
    QTime m_loadedEnd;
};

}  // namespace Pellix
