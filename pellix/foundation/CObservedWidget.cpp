/*
 * Fixed 170 × 170 control for a viewing sector. Dragging with the left button turns the sector's
 * direction and stretches its radius, and the wheel widens or narrows its angle. paintEvent draws
 * a pie around m_ptCenter, or a full circle at 360 degrees. The radius is stored in pixels and
 * reported in units by dividing by kPixelsPerUnit. Each change emits SignalParamChange with
 * direction, angle and radius in units.
 */
#include "pellix/foundation/CObservedWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace Pellix {

CObservedWidget::CObservedWidget(QWidget* parent) : CWidget(parent)
{
    setCursor(Qt::OpenHandCursor);
    setFixedSize(170, 170);
    setToolTip(tr("Use wheel to change the angle, use mouse to change the direction and radius."));
}

CObservedWidget::~CObservedWidget() = default;

void CObservedWidget::SetCenterIcon(bool show) { m_bShowCenterIcon = show; }

void CObservedWidget::SetColor(QColor color) { m_color = color; }

void CObservedWidget::SetShowFrame(bool show) { m_bShowFrame = show; }

void CObservedWidget::OnDrawObservedArea(int iDirection, int iAngle, double dRadius)
{
    // The radius is stored in pixels, so the incoming value is converted before comparing. Values
    // equal to the shown ones emit nothing and cause no repaint.
    const double pixels = dRadius * kPixelsPerUnit;
    if (iAngle != m_iAngle || iDirection != m_iDirection || pixels != m_dRadius) {
        m_iDirection = iDirection;
        m_iAngle = iAngle;
        m_dRadius = pixels;
        emit SignalParamChange(iDirection, iAngle, dRadius);
        update();
    }
}

void CObservedWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setCursor(Qt::ClosedHandCursor);
        m_bDragging = true;
        m_lastLine = QLineF(m_ptCenter, event->localPos());
        // The offset between the current direction and the angle where the pointer grabbed makes
        // the sector turn with the drag instead of jumping to the pointer's angle.
        m_iDirectionOffset = static_cast<int>(m_iDirection - m_referenceLine.angleTo(m_lastLine));
        update();
    }
    CWidget::mousePressEvent(event);
}

void CObservedWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragging) {
        CWidget::mouseMoveEvent(event);
        return;
    }
    const QLineF line(m_ptCenter, event->localPos());
    // Outside the widget the radius may still shrink, but not grow past the edge.
    if (rect().contains(event->pos()) || m_dRadius < kMaxPixelRadius) {
        // The radius grows or shrinks by the change in the pointer's distance from the centre,
        // clamped to 0..kMaxPixelRadius; moving from 40 to 55 px away adds 15 px.
        m_dRadius = qBound(0.0, m_dRadius + line.length() - m_lastLine.length(), kMaxPixelRadius);
    }
    // angleTo gives 0..360, so adding a negative offset can fall below zero, and that case is
    // brought back by adding 360.
    m_iDirection = static_cast<int>(m_referenceLine.angleTo(line) + m_iDirectionOffset);
    if (m_iDirection < 0) {
        m_iDirection += 360;
    }
    m_lastLine = line;
    emit SignalParamChange(m_iDirection, m_iAngle, m_dRadius / kPixelsPerUnit);
    update();
}

void CObservedWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setCursor(Qt::OpenHandCursor);
        m_bDragging = false;
    }
    CWidget::mouseReleaseEvent(event);
}

void CObservedWidget::wheelEvent(QWheelEvent* event)
{
    // A standard wheel notch is 120 units, so each notch changes the angle by 5 degrees, kept
    // within 0..360.
    m_iAngle = qBound(0, m_iAngle + event->angleDelta().y() / 24, 360);
    emit SignalParamChange(m_iDirection, m_iAngle, m_dRadius / kPixelsPerUnit);
    update();
}

void CObservedWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double margin = m_bShowCenterIcon ? 12 : 0;
    // A zero angle or a radius of almost zero draws no sector.
    if (m_iAngle != 0 && std::fabs(m_dRadius) > 1e-14) {
        painter.setPen(m_color);
        painter.setBrush(QBrush(m_color, Qt::SolidPattern));
        // The margin pushes the sector's edge out past the 24 px icon centred on m_ptCenter.
        const double r = m_dRadius + margin;
        const QRectF bounds(m_ptCenter.x() - r, m_ptCenter.y() - r, 2 * r, 2 * r);
        if (m_iAngle == 360) {
            painter.drawEllipse(bounds);
        } else {
            // QPainter takes angles in sixteenths of a degree, counted counter-clockwise from the
            // 3 o'clock position.
            painter.drawPie(bounds, m_iDirection * 16, m_iAngle * 16);
        }
    }
    if (m_bShowCenterIcon) {
        // Provided by the host program's resources.
        const QPixmap icon(QStringLiteral(":/Tarvix/eMap/Images/eMap/CameraDraw.png"));
        if (!icon.isNull()) {
            // The icon is scaled into a square 2 × margin wide, centred on m_ptCenter.
            painter.drawPixmap(QRectF(m_ptCenter.x() - margin, m_ptCenter.y() - margin, 2 * margin, 2 * margin), icon,
                               QRectF(icon.rect()));
        }
    }
    if (m_bShowFrame) {
        painter.setPen(Qt::gray);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(2, 2, width() - 4, height() - 4), 20, 20, Qt::AbsoluteSize);
    }
}

}  // namespace Pellix
