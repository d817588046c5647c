// The arrow window of CPopoverDialog: a triangle in the pop-over's colours
// whose tip points in the given direction.
#pragma once

#include <QWidget>

namespace Brantel {

class CPopoverArrow : public QWidget {
    Q_OBJECT
public:
    enum Points { PointsUp, PointsDown, PointsLeft, PointsRight };

    explicit CPopoverArrow(QWidget *owner);

    void SetPoints(Points points);
    void SetColors(const QColor &background, const QColor &border);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Points m_points = PointsDown;
    QColor m_background;
    QColor m_border;
};

} // namespace Brantel
