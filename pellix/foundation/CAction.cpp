/*
 * Extends QAction with an optional linked tool button that mirrors the action's text, icon, tips,
 * check state, enabled and visible state, and triggers the action when clicked. The link is held
 * through a guarded pointer. Setting a new button first disconnects the old one, and each change
 * of the action copies its state onto the current button.
 */
#include "pellix/foundation/CAction.h"

#include <QMenu>
#include <QToolButton>

namespace Pellix {

CAction::CAction(QObject* parent) : QAction(parent) { InitAction(); }

CAction::CAction(const QString& text, QObject* parent) : QAction(text, parent) { InitAction(); }

CAction::CAction(const QIcon& icon, const QString& text, QObject* parent) : QAction(icon, text, parent)
{
    InitAction();
}

CAction::~CAction() { ClearLinkButton(); }

void CAction::InitAction()
{
    m_pLinkButton.clear();
    connect(this, &QAction::changed, this, &CAction::OnChanged);
}

void CAction::SetLinkButton(QToolButton* button)
{
    // Drops the old button's connections to this action so that clicking it no longer triggers the
    // action.
    ClearLinkButton();
    m_pLinkButton = button;
    if (button) {
        connect(button, &QToolButton::clicked, this, &QAction::trigger);
    }
    // Pushes the current state to the new button at once instead of waiting for the next change.
    OnChanged();
}

QToolButton* CAction::GetLinkButton() const { return m_pLinkButton.data(); }

void CAction::ClearLinkButton()
{
    if (m_pLinkButton) {
        disconnect(m_pLinkButton.data(), nullptr, this, nullptr);
    }
    m_pLinkButton.clear();
}

void CAction::OnChanged()
{
    if (QToolButton* button = m_pLinkButton.data()) {
        button->setText(text());
        button->setIcon(icon());
        button->setToolTip(toolTip());
        button->setStatusTip(statusTip());
        button->setWhatsThis(whatsThis());
        button->setCheckable(isCheckable());
        button->setChecked(isChecked());
        button->setEnabled(isEnabled());
        button->setVisible(isVisible());
    }
    // An open menu is closed as soon as the action becomes hidden or disabled.
    if (!(isVisible() && isEnabled()) && menu()) {
        menu()->hide();
    }
}

}  // namespace Pellix
