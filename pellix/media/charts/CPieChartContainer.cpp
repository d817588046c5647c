/*
 * Stacks a CPieChartWidget above a 24 px high, centred label and passes elements, draw style and
 * label text straight through to them. The container keeps no chart state of its own.
 */
#include "pellix/media/charts/CPieChartContainer.h"

#include "pellix/media/charts/CPieChartWidget.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Pellix {

CPieChartContainer::CPieChartContainer(QWidget* parent)
    : QWidget(parent), m_pChart(new CPieChartWidget(this)), m_pLabel(new QLabel(this))
{
    m_pLabel->setAlignment(Qt::AlignHCenter);
    m_pLabel->setFixedHeight(24);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pChart);
    layout->addWidget(m_pLabel);
}

CPieChartContainer::~CPieChartContainer() = default;

void CPieChartContainer::PrepareElements(const QList<PieChartStruct>& elements) { m_pChart->PrepareElements(elements); }

void CPieChartContainer::SetDrawStyle(const DrawStyle& style) { m_pChart->SetDrawStyle(style); }

void CPieChartContainer::SetInformationLabelText(const QString& text) { m_pLabel->setText(text); }

}  // namespace Pellix
