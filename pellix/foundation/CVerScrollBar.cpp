/*
 * A vertical scroll bar with two 14×14 CToolButton children for page up and page down. They are
 * created hidden and are moved back to the bottom edge on each resize. Their clicks trigger the
 * same page steps as clicking the track.
 */
#include "pellix/foundation/CVerScrollBar.h"
#include "pellix/foundation/CToolButton.h"

namespace Pellix {

CVerScrollBar::CVerScrollBar(QWidget* parent) : CScrollBar(Qt::Vertical, parent)
{
    m_pPreToolButton = new CToolButton(this);
    m_pNextToolButton = new CToolButton(this);
    m_pPreToolButton->setObjectName(QStringLiteral("m_pPreToolButton"));
    m_pNextToolButton->setObjectName(QStringLiteral("m_pNextToolButton"));
    for (CToolButton* button : {m_pPreToolButton, m_pNextToolButton}) {
        button->resize(14, 14);
        button->hide();
    }
    connect(m_pPreToolButton, &CToolButton::clicked, this, &CVerScrollBar::OnPrePageBtnClicked);
    connect(m_pNextToolButton, &CToolButton::clicked, this, &CVerScrollBar::OnNextPageBtnClicked);
}

CVerScrollBar::~CVerScrollBar() = default;

void CVerScrollBar::resizeEvent(QResizeEvent* event)
{
    CScrollBar::resizeEvent(event);
    const QRect r = rect();
    // Stacks the previous button above the next one at the bottom. For a height of 300,
    // rect().bottom() is 299, so the previous button sits at y 272 and the next one at 286, ending
    // at 299.
    m_pPreToolButton->move(r.left(), r.bottom() - m_pNextToolButton->height() - m_pPreToolButton->height() + 1);
    m_pNextToolButton->move(r.left(), m_pPreToolButton->geometry().bottom() + 1);
}

void CVerScrollBar::sliderChange(SliderChange change) { CScrollBar::sliderChange(change); }

void CVerScrollBar::OnPrePageBtnClicked() { triggerAction(QAbstractSlider::SliderPageStepSub); }

void CVerScrollBar::OnNextPageBtnClicked() { triggerAction(QAbstractSlider::SliderPageStepAdd); }

}  // namespace Pellix
