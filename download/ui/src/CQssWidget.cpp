/*
 * A frameless plain widget that lets style sheets paint its background. paintEvent draws
 * PE_Widget, which a bare QWidget subclass otherwise skips, and the constructor strips the system
 * menu and min/max buttons.
 */
#include "download/ui/CQssWidget.h"

#include <QPainter>
#include <QStyleOption>

CQssWidget::CQssWidget(QWidget *parent) : QWidget(parent, Qt::WindowFlags())
{
    setWindowFlags((windowFlags() & ~Qt::WindowSystemMenuHint & ~Qt::WindowMinMaxButtonsHint) |
                   Qt::FramelessWindowHint);
}

void CQssWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
