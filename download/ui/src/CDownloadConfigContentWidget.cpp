#include "download/ui/CDownloadConfigContentWidget.h"

#include <QVBoxLayout>

CDownloadConfigContentWidget::CDownloadConfigContentWidget(QWidget *parent)
    : QWidget(parent), m_pLayout(new QVBoxLayout(this))
{
    m_pLayout->setContentsMargins(0, 16, 0, 16);
    m_pLayout->setSpacing(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CDownloadConfigContentWidget::AddWidget(QWidget *widget)
{
    m_pLayout->addWidget(widget);
}
