// Caption bar of the download window: a left-button drag reports where the
// window should go, a left double click reports itself. The close, maximise
// and minimise signals are for receivers to connect; the bar never emits
// them.
#pragma once

#include "download/ui/CQssWidget.h"

#include <QPoint>

class CTitleWidget : public CQssWidget {
    Q_OBJECT
public:
    explicit CTitleWidget(QWidget *parent = nullptr);

signals:
    void signalCaptionDragging(QPoint distance);
    void signalCaptionDoubleClicked();
    void signalCaptionCloseClicked();
    void signalCaptionMaximizeClicked();
    void signalCaptionMinimizeClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool m_bPressed = false;
    QPoint m_ptPressOffset;
};
