/*
 * A push button that switches among six stored icons as it is shown, enabled, disabled, hovered
 * and released: normal, hover and disabled, each in an unchecked and a checked form. Each setter
 * stores its icon and also shows it at once. event() then calls the setters with the stored icons
 * to pick the one for the current state, before passing the event on to CPushButton.
 */
#include "pellix/foundation/CToolIconButton.h"

#include <QEvent>

namespace Pellix {

CToolIconButton::CToolIconButton(QWidget* parent) : CPushButton(parent)
{
    setAttribute(Qt::WA_Hover);  // the hover icons need hover events
}

CToolIconButton::~CToolIconButton() = default;

void CToolIconButton::SetNormalIcon(const QIcon& icon)
{
    m_normalIcon = icon;
    setIcon(icon);
}
void CToolIconButton::SetHoverIcon(const QIcon& icon)
{
    m_hoverIcon = icon;
    setIcon(icon);
}
void CToolIconButton::SetDisabledIcon(const QIcon& icon)
{
    m_disabledIcon = icon;
    setIcon(icon);
}
void CToolIconButton::SetCheckedNormalIcon(const QIcon& icon)
{
    m_checkedNormalIcon = icon;
    setIcon(icon);
}
void CToolIconButton::SetCheckedHoverIcon(const QIcon& icon)
{
    m_checkedHoverIcon = icon;
    setIcon(icon);
}
void CToolIconButton::SetCheckedDisabledIcon(const QIcon& icon)
{
    m_checkedDisabledIcon = icon;
    setIcon(icon);
}

bool CToolIconButton::event(QEvent* event)
{
    const bool checked = isChecked();
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::EnabledChange:
        if (isEnabled()) {
            checked ? SetCheckedNormalIcon(m_checkedNormalIcon) : SetNormalIcon(m_normalIcon);
        } else {
            checked ? SetCheckedDisabledIcon(m_checkedDisabledIcon) : SetDisabledIcon(m_disabledIcon);
        }
        break;
    // isChecked() still holds the state from before this release, because the toggle happens in
    // the base handling below. A checkable button that is unchecked is about to become checked, so
    // it gets the checked hover icon ahead of time.
    case QEvent::MouseButtonRelease:
        if (checked || !isCheckable()) {
            SetHoverIcon(m_hoverIcon);
        } else {
            SetCheckedHoverIcon(m_checkedHoverIcon);
        }
        break;
    case QEvent::HoverEnter:
        checked ? SetCheckedHoverIcon(m_checkedHoverIcon) : SetHoverIcon(m_hoverIcon);
        break;
    case QEvent::HoverLeave:
        checked ? SetCheckedNormalIcon(m_checkedNormalIcon) : SetNormalIcon(m_normalIcon);
        break;
    default:
        break;
    }
    return CPushButton::event(event);
}

}  // namespace Pellix
