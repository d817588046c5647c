/*
 * A thin widget that owns a CProgressFrame and passes gradient settings and clamped percentages
 * through to it.
 */
#include "pellix/foundation/CSelfDrawProgressBar.h"
#include "CProgressFrame.h"

namespace Pellix {

CSelfDrawProgressBar::CSelfDrawProgressBar(QWidget* parent) : QWidget(parent), m_pFrame(new CProgressFrame(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

CSelfDrawProgressBar::~CSelfDrawProgressBar() = default;

void CSelfDrawProgressBar::SetGradientParams(const QVector<GradientParam>& params)
{
    m_pFrame->SetGradientParams(params);
}

void CSelfDrawProgressBar::UpdateStateMonitor(unsigned int value)
{
    // Values above 100 are capped, so 250 arrives as 100; after the cap the cast to int cannot
    // overflow.
    m_pFrame->SetValue(static_cast<int>(qMin(value, 100u)));
}

}  // namespace Pellix
