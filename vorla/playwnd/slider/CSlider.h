// A slider whose handle jumps to the click and follows the pointer while
// dragged, instead of stepping by pages. Reports through QAbstractSlider's
// own signals; the wheel does nothing on it. GUI thread only.
#pragma once

#include <QSlider>

class CSlider : public QSlider {
    Q_OBJECT
public:
    // handleSize: the handle's length along the groove; 0 means half the
    // slider's thickness.
    explicit CSlider(QWidget *parent = nullptr, quint16 handleSize = 0);

    int PositionFromPoint(const QPoint &point) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    quint16 m_handleSize;
    // One flag for every slider of the process: only one has the mouse.
    static bool s_dragging;
};
