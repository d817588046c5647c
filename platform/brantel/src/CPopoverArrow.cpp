/*
 * Draws CPopoverDialog's arrow as its own translucent, frameless tool window: a triangle filled
 * with the pop-over's background, whose slanted edges carry its border colour. The dialog gives
 * the direction and colours and places the window; every setter repaints at once.
 */
#include "CPopoverArrow.h"

#include <QPainter>
#include <QPainterPath>

namespace Brantel {

CPopoverArrow::CPopoverArrow(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("m_pPopoverArrow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void CPopoverArrow::SetPoints(Points points)
{
    m_points = points;
    update();
}

void CPopoverArrow::SetColors(const QColor &background, const QColor &border)
{
    m_background = background;
    m_border = border;
    update();
}

void CPopoverArrow::paintEvent(QPaintEvent *)
{
    // Base on the side that touches the body, tip on the opposite side.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPointF base1, base2, tip;
    switch (m_points) {
    case PointsDown:
        base1 = r.topLeft(), base2 = r.topRight(), tip = QPointF(r.center().x(), r.bottom());
        break;
    case PointsUp:
        base1 = r.bottomLeft(), base2 = r.bottomRight(), tip = QPointF(r.center().x(), r.top());
        break;
    case PointsLeft:
        base1 = r.topRight(), base2 = r.bottomRight(), tip = QPointF(r.left(), r.center().y());
        break;
    case PointsRight:
        base1 = r.topLeft(), base2 = r.bottomLeft(), tip = QPointF(r.right(), r.center().y());
        break;
    }
    QPainterPath triangle;
    triangle.moveTo(base1);
    triangle.lineTo(tip);
    triangle.lineTo(base2);
    triangle.closeSubpath();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the two slanted edges are stroked; the base stays open so the fill joins the body
    // without a seam.
    painter.fillPath(triangle, m_background);
    painter.setPen(QPen(m_border, 1));
    painter.drawLine(base1, tip);
    painter.drawLine(tip, base2);
}

} // namespace Brantel
