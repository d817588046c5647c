/*
 * Column of settings rows, added in order, 16 px apart with 16 px top and bottom margins,
 * expanding to fill its space.
 */
#include "download/ui/CDownloadConfigContentWidget.h"

CDownloadConfigContentWidget::CDownloadConfigContentWidget(QWidget *parent) : CLayoutWidget<QVBoxLayout>(parent)
{
    GetLayout()->setContentsMargins(0, 16, 0, 16);
    GetLayout()->setSpacing(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CDownloadConfigContentWidget::AddWidget(QWidget *widget)
{
    GetLayout()->addWidget(widget);
}
