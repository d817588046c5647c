/*
 * A frameless tool window that acts as a small dialog. Escape calls onCancel, and so does losing
 * activation when bFilterSelf is set; Return calls onOK, and both only hide the window here.
 * Showing and hiding emit signalVisiblityChanged with the new state.
 */
#include "download/ui/CQssWidgetBox.h"

#include <QKeyEvent>

CQssWidgetBox::CQssWidgetBox(QWidget *parent, bool bFilterSelf) : CQssWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::Tool);
    if (bFilterSelf)
        installEventFilter(this);
}

bool CQssWidgetBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::WindowDeactivate)
        onCancel();
    // The event is never consumed, so deactivation still reaches the widget.
    return QObject::eventFilter(watched, event);
}

void CQssWidgetBox::keyPressEvent(QKeyEvent *event)
{
    // The keypad Enter key is neither: only the main Return key confirms.
    if (event->key() == Qt::Key_Escape)
        onCancel();
    else if (event->key() == Qt::Key_Return)
        onOK();
    QWidget::keyPressEvent(event);
}

void CQssWidgetBox::showEvent(QShowEvent *event)
{
    emit signalVisiblityChanged(true);
    QWidget::showEvent(event);
}

void CQssWidgetBox::hideEvent(QHideEvent *event)
{
    emit signalVisiblityChanged(false);
    QWidget::hideEvent(event);
}

void CQssWidgetBox::onOK()
{
    hide();
}

void CQssWidgetBox::onCancel()
{
    hide();
}
