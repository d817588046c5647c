/*
 * A QListWidget subclass whose constructor only forwards the parent.
 */
#include "download/ui/CListWidget.h"

CListWidget::CListWidget(QWidget *parent) : QListWidget(parent) {}
