/*
 * Label that lets the user draw freehand red strokes over its content with the left button. A
 * press starts a polyline in m_curPolygon, moves add points to it, and a release files it into
 * m_listPolygon. paintEvent draws the label first and the strokes on top, and OnPreviewChanged
 * wipes the finished strokes.
 */
#include "pellix/foundation/CPaintableLabel.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

namespace Pellix {

CPaintableLabel::CPaintableLabel(QWidget* parent) : QLabel(parent) {}

CPaintableLabel::~CPaintableLabel() = default;

void CPaintableLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_ptCurrent = event->pos();
        m_bDrawing = true;
        m_curPolygon.append(m_ptCurrent);
    }
    QLabel::mousePressEvent(event);
}

void CPaintableLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDrawing) {
        m_ptCurrent = event->pos();
        m_curPolygon.append(m_ptCurrent);
        update();
    }
    QLabel::mouseMoveEvent(event);
}

void CPaintableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    m_bDrawing = false;
    // A release of any button ends the current stroke and files it.
    m_listPolygon.append(m_curPolygon);
    m_curPolygon.clear();
    QLabel::mouseReleaseEvent(event);
}

void CPaintableLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(QColor(255, 0, 0, 255), 1, Qt::SolidLine));
    for (const QPolygon& stroke : qAsConst(m_listPolygon)) {
        painter.drawPolyline(stroke);
    }
    // The stroke in progress is drawn last so that it shows while dragging.
    painter.drawPolyline(m_curPolygon);
}

void CPaintableLabel::enterEvent(QEvent* event)
{
    const QPixmap pen =
        QIcon(QStringLiteral(":/GuiPublic/Label/pen_cursor.svg")).pixmap(24, 24, QIcon::Normal, QIcon::Off);
    // Without the host's pen picture a cross still shows that drawing is possible.
    setCursor(pen.isNull() ? QCursor(Qt::CrossCursor) : QCursor(pen, 0, 0));
    QLabel::enterEvent(event);
}

void CPaintableLabel::leaveEvent(QEvent* event)
{
    setCursor(Qt::ArrowCursor);
    QLabel::leaveEvent(event);
}

// Only finished strokes are cleared; a stroke still being drawn is kept.
void CPaintableLabel::OnPreviewChanged()
{
    m_listPolygon.clear();
    update();
}

}  // namespace Pellix
