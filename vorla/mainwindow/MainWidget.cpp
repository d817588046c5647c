#include "MainWidget.h"

#include <QKeyEvent>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>

MainWidget::MainWidget(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    show();
}

void MainWidget::EnterFullScreen()
{
    setWindowFlags(Qt::Window);
    showFullScreen();
    TellFullScreenState();
}

void MainWidget::LeaveFullScreen()
{
    setWindowFlags(Qt::SubWindow);
    showNormal();
    TellFullScreenState();
}

void MainWidget::TellFullScreenState()
{
    const bool fullScreen = isFullScreen();
    if (fullScreen == m_toldFullScreen)
        return;
    m_toldFullScreen = fullScreen;
    emit SigFullScreenChanged(fullScreen);
}

void MainWidget::changeEvent(QEvent *event)
{
    // A window manager may end full screen on its own: the area goes back
    // into the main window, as Escape takes it (after this event: its flags
    // change there).
    if (event->type() == QEvent::WindowStateChange) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        if (isWindow() && (change->oldState() & Qt::WindowFullScreen) &&
            !(windowState() & (Qt::WindowFullScreen | Qt::WindowMinimized)))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (isWindow() && !isFullScreen())
                        LeaveFullScreen();
                },
                Qt::QueuedConnection);
        TellFullScreenState();
    }
    QWidget::changeEvent(event);
}

void MainWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && isFullScreen())
        LeaveFullScreen();
}

void MainWidget::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}

void MainWidget::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}
