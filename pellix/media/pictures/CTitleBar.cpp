/*
 * Builds one group's title bar as a row: a hidden extra-information button, the title, a
 * stretching spacer, the command buttons in the order added, and the expand/fold button at the
 * right end. Clicks, double clicks, hover over the bar and hover over the extra-information button
 * are passed on as signals; command clicks are tagged with role and group number. Command buttons
 * are looked up by role in m_mapButtons, both for enabling them and for naming the role of a
 * click.
 */
#include "CTitleBar.h"

#include "pellix/foundation/CPushButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>

namespace Pellix {

CTitleBar::CTitleBar(const QString& title, unsigned int group, QWidget* parent) : QFrame(parent), m_uGroupLsh(group)
{
    setObjectName(QStringLiteral("CTitleBar"));
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setSpacing(3);
    m_pLayout->setContentsMargins(6, 0, 6, 0);

    m_pExInfoButton = new CPushButton(this);
    m_pExInfoButton->setObjectName(QStringLiteral("m_pExInfoButton"));
    m_pExInfoButton->setMinimumSize(24, 24);
    m_pExInfoButton->setMaximumSize(24, 24);
    // Hidden until ShowExInfoButton; hovering over it asks for the extra information.
    m_pExInfoButton->hide();
    connect(m_pExInfoButton, &CPushButton::SignalMouseEnter, this, &CTitleBar::SignalShowExInfo);
    connect(m_pExInfoButton, &CPushButton::SignalMouseLeave, this, &CTitleBar::SignalHideExInfo);
    m_pLayout->addWidget(m_pExInfoButton);

    m_pLabel = new QLabel(title, this);
    // The label carries the title as its tool tip and the object name label; the gallery uses both
    // to find a bar by its title.
    m_pLabel->setObjectName(QStringLiteral("label"));
    m_pLabel->setToolTip(title);
    m_pLayout->addWidget(m_pLabel);
    m_pLayout->addItem(new QSpacerItem(6, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_pExpandButton = new CPushButton(this);
    m_pExpandButton->setFixedSize(22, 22);
    connect(m_pExpandButton, &QPushButton::clicked, this, &CTitleBar::SignalExpandBtnClicked);
    m_pLayout->addWidget(m_pExpandButton);
    // Starting expanded also sets the button's object name and tool tip.
    SetExpandState(true);
}

CTitleBar::~CTitleBar() = default;

void CTitleBar::AddButton(const int& role, const QString& text, const QString& tips, const QIcon& icon)
{
    auto* button = new CPushButton(this);
    button->setFixedSize(32, 24);
    if (!icon.isNull()) {
        button->setIcon(icon);
    }
    if (!text.isEmpty()) {
        button->setText(text);
    }
    if (!tips.isEmpty()) {
        button->setToolTip(tips);
    }
    // Inserting before the expand button keeps that button at the right end.
    m_pLayout->insertWidget(m_pLayout->indexOf(m_pExpandButton), button);
    // A second button with the same role replaces the first in the map. The first stays in the row
    // but then reports role 0 and no longer follows SetBtnEnabled.
    m_mapButtons.insert(role, button);
    connect(button, &QPushButton::clicked, this, &CTitleBar::OnBtnClicked);
}

void CTitleBar::SetBtnEnabled(int role, bool enabled)
{
    if (CPushButton* button = m_mapButtons.value(role)) {
        button->setEnabled(enabled);
    }
}

void CTitleBar::SetExpandState(bool expanded)
{
    m_pExpandButton->setObjectName(expanded ? QStringLiteral("m_pExpandButton") : QStringLiteral("m_pFoldButton"));
    m_pExpandButton->setToolTip(expanded ? tr("Shrink") : tr("Expand"));
    // The look follows the object name only once the style is applied again.
    m_pExpandButton->style()->unpolish(m_pExpandButton);
    m_pExpandButton->style()->polish(m_pExpandButton);
}

void CTitleBar::ShowExInfoButton(bool show) { m_pExInfoButton->setVisible(show); }

unsigned int CTitleBar::GetGroupLsh() const { return m_uGroupLsh; }

void CTitleBar::OnBtnClicked()
{
    auto* button = qobject_cast<CPushButton*>(sender());
    // The role is found by looking the sender up in the map; it is 0 when the sender is not there.
    Q_EMIT SignalBtnClicked(button ? m_mapButtons.key(button, 0) : 0, m_uGroupLsh);
}

// The base handler is not called.
void CTitleBar::mouseDoubleClickEvent(QMouseEvent*) { Q_EMIT SignalDbClicked(m_uGroupLsh); }

void CTitleBar::enterEvent(QEvent* event)
{
    Q_EMIT SignalEnter();
    QFrame::enterEvent(event);
}

void CTitleBar::leaveEvent(QEvent* event)
{
    Q_EMIT SignalLeave();
    QFrame::leaveEvent(event);
}

}  // namespace Pellix
