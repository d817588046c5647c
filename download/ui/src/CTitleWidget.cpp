#include "download/ui/CTitleWidget.h"

#include <QMouseEvent>

CTitleWidget::CTitleWidget(QWidget *parent) : CQssWidget(parent) {}

void CTitleWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bPressed = true;
    // With the bar at the window's top-left corner this is the cursor's
    // offset from the window's origin.
    m_ptPressOffset = event->globalPos() - mapToGlobal(pos());
}

void CTitleWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_bPressed = false;
}

void CTitleWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit signalCaptionDoubleClicked();
}

void CTitleWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bPressed)
        emit signalCaptionDragging(event->globalPos() - m_ptPressOffset);
}
