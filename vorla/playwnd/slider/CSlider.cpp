/*
 * Maps pointer positions straight to slider values. A press only marks the slider down. Moves set
 * the position from the pointer. A release without a drag jumps to the point and emits sliderMoved
 * itself. The static s_dragging flag, set on every move and cleared on every release, tells a
 * click apart from a drag.
 */
#include "CSlider.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

bool CSlider::s_dragging = false;

CSlider::CSlider(QWidget *parent, quint16 handleSize) : QSlider(parent), m_handleSize(handleSize) {}

// Takes the handle length h off the groove and centres the handle on the pointer. For a horizontal
// slider 160 wide with h 10, x 80 gives f 75 of 150 and value 50. The vertical axis runs from the
// maximum at the top down to the minimum.
int CSlider::PositionFromPoint(const QPoint &point) const
{
    const bool vertical = orientation() == Qt::Vertical;
    const int thickness = vertical ? width() : height();
    const int h = m_handleSize ? int(m_handleSize) : thickness / 2;
    const int length = (vertical ? height() : width()) - h;
    const int range = maximum() - minimum();
    if (length <= 0)
        return vertical ? maximum() : minimum();
    const int f = std::clamp((vertical ? point.y() : point.x()) - h / 2, 0, length);
    if (vertical)
        return int(double(maximum()) - double(range) * f / length);
    return int(double(minimum()) + double(range) * f / length);
}

void CSlider::mousePressEvent(QMouseEvent *event)
{
    // No QSlider handling: a click never pages.
    if (event->button() == Qt::LeftButton)
        setSliderDown(true);
}

void CSlider::mouseMoveEvent(QMouseEvent *event)
{
    s_dragging = true;
    const int v = PositionFromPoint(event->pos());
    if (v != sliderPosition()) {
        setSliderPosition(v);
        // While the slider is down, setSliderPosition already emits sliderMoved, so emitting here
        // too would send it twice.
        if (!isSliderDown())
            emit sliderMoved(v);
    }
}

void CSlider::mouseReleaseEvent(QMouseEvent *event)
{
    setSliderDown(false);
    if (isEnabled() && event->button() == Qt::LeftButton) {
        if (!s_dragging) {
            const int v = PositionFromPoint(event->pos());
            if (v != sliderPosition()) {
                setSliderPosition(v);
                emit sliderMoved(v);
            }
        } else {
            // After a drag, QSlider's own release ends the drag and sends sliderReleased.
            QSlider::mouseReleaseEvent(event);
        }
    }
    s_dragging = false;
}

void CSlider::wheelEvent(QWheelEvent *event)
{
    // Ignored so the wheel passes on to the parent and the value stays unchanged.
    event->ignore();
}
