#include "MainWidget.h"

#include <QKeyEvent>
#include <QWheelEvent>

MainWidget::MainWidget(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    show();
}

void MainWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && isFullScreen()) {
        setWindowFlags(Qt::SubWindow);
        showNormal();
    }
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
