/*
 * A picture label on which the user draws red freehand strokes with the left mouse button. A left
 * press starts a polyline, each move while drawing appends a point and repaints, and the release
 * stores the polyline in the stroke list. Painting scales the picture to the widget rect, then
 * draws every finished stroke and the stroke in progress.
 */
#include "pellix/media/pictures/CEditablePicLabel.h"

#include <QMouseEvent>
#include <QPainter>

namespace Pellix {

CEditablePicLabel::CEditablePicLabel(QWidget* parent) : CPicLabel(parent) {}

CEditablePicLabel::~CEditablePicLabel() = default;

// Shifts the point by the custom cursor's pixmap, left by a quarter of its width and down by three
// eighths of its height: a 32×32 cursor gives (-8, +12). Without a pixmap the point is unchanged.
QPoint CEditablePicLabel::StrokePoint(const QPoint& pos) const
{
    const QPixmap cursorPixmap = cursor().pixmap();
    if (cursorPixmap.isNull()) {
        return pos;
    }
    return pos + QPoint(-(cursorPixmap.width() / 4), cursorPixmap.height() * 3 / 8);
}

void CEditablePicLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint point = StrokePoint(event->pos());
        m_ptPrevious = point;
        m_ptLast = point;
        m_bDrawing = true;
        m_polyCurrent << point;
    }
    CPicLabel::mousePressEvent(event);
}

void CEditablePicLabel::mouseMoveEvent(QMouseEvent* event)
{
    // Points are recorded only between a left press and the next release.
    if (m_bDrawing) {
        m_ptPrevious = m_ptLast;
        m_ptLast = StrokePoint(event->pos());
        m_polyCurrent << m_ptLast;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void CEditablePicLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Any button's release ends drawing and stores the current polyline, which is empty when no
    // left press started one.
    m_bDrawing = false;
    m_listStrokes << m_polyCurrent;
    m_polyCurrent.clear();
    QWidget::mouseReleaseEvent(event);
}

void CEditablePicLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
    if (!m_pixPicture.isNull()) {
        painter.drawPixmap(rect(), m_pixPicture);
    }
    // A width of 0 gives a cosmetic one-pixel pen.
    painter.setPen(QPen(QColor(255, 0, 0), 0));
    for (const QPolygon& stroke : m_listStrokes) {
        painter.drawPolyline(stroke);
    }
    painter.drawPolyline(m_polyCurrent);
}

}  // namespace Pellix
