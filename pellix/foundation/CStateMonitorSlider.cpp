/*
 * A monitor widget that shows a title label, a CFancyFrame bar and a state label. SetInit builds
 * them once, either stacked vertically with two adjustable spacers or in a row. Every later setter
 * checks the members SetInit creates, so calls made before SetInit do nothing.
 * OnUpdateStateMonitor clamps a percentage, shows it with one decimal and passes its integer part
 * to the frame.
 */
#include "pellix/foundation/CStateMonitorSlider.h"
#include "pellix/foundation/CFancyFrame.h"
#include "pellix/foundation/CLabel.h"

#include <QBoxLayout>
#include <QSpacerItem>

#include <cmath>

namespace Pellix {

CStateMonitorSlider::CStateMonitorSlider(QWidget* parent) : CWidget(parent) {}

CStateMonitorSlider::~CStateMonitorSlider() = default;

void CStateMonitorSlider::SetInit(InitStyle style)
{
    // A second SetInit call is a no-op because the frame already exists; unknown styles are
    // rejected.
    if (m_pFrame || (style != Vertical && style != Horizontal)) {
        return;
    }
    if (style == Vertical) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_pTitleLabel = new CLabel(this);
        m_pTitleLabel->setObjectName(QStringLiteral("m_pTitleLabel"));
        m_pTitleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        m_pTitleLabel->setFixedHeight(16);
        // The spacers start 10 pixels high, and SetInterval later resizes them; once added, they
        // belong to the layout.
        m_pTopSpacer = new QSpacerItem(10, 10, QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_pFrame = new CFancyFrame(this);
        m_pFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_pBottomSpacer = new QSpacerItem(10, 10, QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_pStateLabel = new CLabel(this);
        m_pStateLabel->setObjectName(QStringLiteral("m_pStateLabel"));
        m_pStateLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        m_pStateLabel->setFixedHeight(16);
        layout->addWidget(m_pTitleLabel);
        layout->addItem(m_pTopSpacer);
        layout->addWidget(m_pFrame);
        layout->addItem(m_pBottomSpacer);
        layout->addWidget(m_pStateLabel);
    } else {
        // The row layout creates no spacers, so SetInterval returns early for it.
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 0, 0, 0);
        layout->setSpacing(20);
        m_pTitleLabel = new CLabel(this);
        m_pFrame = new CFancyFrame(this);
        m_pStateLabel = new CLabel(this);
        layout->addWidget(m_pTitleLabel);
        layout->addWidget(m_pFrame);
        layout->addWidget(m_pStateLabel);
    }
}

void CStateMonitorSlider::SetTitle(const QString& title)
{
    if (m_pTitleLabel) {
        m_pTitleLabel->setText(title);
    }
}

void CStateMonitorSlider::HideTitle()
{
    if (m_pTitleLabel) {
        m_pTitleLabel->hide();
    }
}

void CStateMonitorSlider::SetGradientParams(QVector<GradientParam>& params)
{
    if (m_pFrame) {
        m_pFrame->SetGradientParams(params);
    }
}

void CStateMonitorSlider::SetInterval(const int& top, const int& bottom)
{
    if (!m_pFrame || !m_pTopSpacer || !m_pBottomSpacer) {
        return;
    }
    // The spacer widths follow the frame's current width.
    m_pTopSpacer->changeSize(m_pFrame->width(), top, QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pBottomSpacer->changeSize(m_pFrame->width(), bottom, QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Invalidating makes the layout pick up the new spacer heights.
    if (layout()) {
        layout()->invalidate();
    }
}

void CStateMonitorSlider::OnUpdateStateMonitor(double iValue)
{
    if (!m_pFrame || !m_pStateLabel) {
        return;
    }
    // NaN becomes 0 and values are bounded to 0..100. For 42.67 the label reads "42.7 %" while the
    // frame gets 42; 123.4 shows "100.0 %".
    const double value = std::isnan(iValue) ? 0.0 : qBound(0.0, iValue, 100.0);
    m_pStateLabel->setText(QStringLiteral("%1 %").arg(value, 0, 'f', 1));
    m_pFrame->SetValue(static_cast<int>(value));
}

}  // namespace Pellix
