/*
 * A framed panel that combines a pie chart widget, an information legend, a module label and an
 * icon, all built by PieChartGroupBoxUi. PrepareElements feeds the same elements to the chart and,
 * as name and colour title bars, to the legend. The draw style decides the layout. The legend and
 * gauge styles hide the icon and legend and centre the label, while the ring style takes label
 * text and gets a separator line. The constructor applies the legend style, so InitUi has run
 * before any caller changes it.
 */
#include "pellix/media/charts/CPieChartGroupBox.h"

#include "PieChartGroupBoxUi.h"

#include <QPainter>

namespace Pellix {

CPieChartGroupBox::CPieChartGroupBox(QWidget* parent) : QWidget(parent), m_ui(new PieChartGroupBoxUi)
{
    m_ui->setupUi(this);
    SetDrawStyle(DrawStyleLegend);
}

CPieChartGroupBox::~CPieChartGroupBox() = default;

void CPieChartGroupBox::PrepareElements(const QList<PieChartStruct>& elements)
{
    m_ui->pPieChartWidget->PrepareElements(elements);
    QList<TitleBar> titles;
    for (const PieChartStruct& element : elements)
        titles.append(TitleBar(element.strName, element.uiColor));
    m_ui->pInfomationWidget->LayoutElements(titles);
}

void CPieChartGroupBox::SetInformationLabelText(const QString& text)
{
    // Text is dropped unless the style is ring; switching to ring later does not bring back
    // earlier text.
    if (m_eDrawStyle == DrawStyleRing)
        m_ui->pPieChartWidget->SetInformationLabelText(text);
}

void CPieChartGroupBox::SetModuleText(const QString& text) { m_ui->pModuleLabel->setText(text); }

void CPieChartGroupBox::SetModulePixmap(const QPixmap& pixmap) { m_ui->pIconLabel->setPixmap(pixmap); }

void CPieChartGroupBox::SetDrawStyle(const DrawStyle& style)
{
    m_ui->pPieChartWidget->SetDrawStyle(style);
    m_eDrawStyle = style;
    InitUi();
    update();
    // SetStyle is called only for styles from DrawStyleRing to DrawStyleGauge.
    if (style >= DrawStyleRing && style <= DrawStyleGauge)
        SetStyle(style);
}

void CPieChartGroupBox::InitUi()
{
    const bool centred = m_eDrawStyle == DrawStyleLegend || m_eDrawStyle == DrawStyleGauge;
    m_ui->pIconLabel->setVisible(!centred);
    m_ui->pInfomationWidget->setVisible(!centred);
    m_ui->pModuleLabel->setAlignment(centred ? Qt::AlignHCenter | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

void CPieChartGroupBox::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(200, 200, 200));
    // The 1 px inset keeps the grey border inside the widget; the ring style adds a line under its
    // header at y 34.
    painter.drawRect(1, 1, width() - 3, height() - 3);
    if (m_eDrawStyle == DrawStyleRing)
        painter.drawLine(1, 34, width() - 3, 34);
}

}  // namespace Pellix
