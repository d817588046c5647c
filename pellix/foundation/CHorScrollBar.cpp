/*
 * Horizontal scroll bar with two 14 by 14 page buttons, created hidden, that step one page left or
 * right.
 */
#include "pellix/foundation/CHorScrollBar.h"
#include "pellix/foundation/CToolButton.h"

namespace Pellix {

CHorScrollBar::CHorScrollBar(QWidget* parent) : CScrollBar(Qt::Horizontal, parent)
{
    m_pLeftToolButton = new CToolButton(this);
    m_pRightToolButton = new CToolButton(this);
    m_pLeftToolButton->setObjectName(QStringLiteral("m_pLeftToolButton"));
    m_pRightToolButton->setObjectName(QStringLiteral("m_pRightToolButton"));
    for (CToolButton* button : {m_pLeftToolButton, m_pRightToolButton}) {
        button->resize(14, 14);
        button->hide();
    }
    connect(m_pLeftToolButton, &CToolButton::clicked, this, &CHorScrollBar::OnLeftPageBtnClicked);
    connect(m_pRightToolButton, &CToolButton::clicked, this, &CHorScrollBar::OnRightPageBtnClicked);
}

CHorScrollBar::~CHorScrollBar() = default;

void CHorScrollBar::resizeEvent(QResizeEvent* event)
{
    CScrollBar::resizeEvent(event);
    const QRect r = rect();
    // The two buttons sit side by side at the right end. For a width of 200, r.right() is 199, so
    // the left button spans 172 to 185 and the right button 186 to 199.
    m_pLeftToolButton->move(r.right() - m_pRightToolButton->width() - m_pLeftToolButton->width() + 1, r.top());
    m_pRightToolButton->move(m_pLeftToolButton->geometry().right() + 1, r.top());
}

void CHorScrollBar::sliderChange(SliderChange change) { CScrollBar::sliderChange(change); }

// Page steps go through triggerAction, so the slider moves and emits its action signals as for a
// keyboard page step.
void CHorScrollBar::OnLeftPageBtnClicked() { triggerAction(QAbstractSlider::SliderPageStepSub); }

void CHorScrollBar::OnRightPageBtnClicked() { triggerAction(QAbstractSlider::SliderPageStepAdd); }

}  // namespace Pellix
