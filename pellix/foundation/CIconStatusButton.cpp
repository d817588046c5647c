/*
 * Tool button that stores normal, hover, selected and disabled icons and switches among the first
 * three as hover and mouse events arrive.
 */
#include "pellix/foundation/CIconStatusButton.h"

#include <QEvent>

namespace Pellix {

CIconStatusButton::CIconStatusButton(QWidget* parent) : CToolButton(parent)
{
    setAttribute(Qt::WA_Hover);  // the hover icon needs hover events
}

CIconStatusButton::~CIconStatusButton() = default;

// Each setter stores its icon and also shows it at once, whatever state the button is in.
void CIconStatusButton::SetNormalIcon(const QIcon& icon)
{
    m_normalIcon = icon;
    setIcon(icon);
}
void CIconStatusButton::SetHoverIcon(const QIcon& icon)
{
    m_hoverIcon = icon;
    setIcon(icon);
}
void CIconStatusButton::SetSelectedIcon(const QIcon& icon)
{
    m_selectedIcon = icon;
    setIcon(icon);
}
void CIconStatusButton::SetDisabledIcon(const QIcon& icon)
{
    m_disabledIcon = icon;
    setIcon(icon);
}

bool CIconStatusButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
        SetHoverIcon(m_hoverIcon);
        break;
    case QEvent::MouseButtonPress:
        SetSelectedIcon(m_selectedIcon);
        break;
    // Release returns to the normal icon even while the cursor still hovers.
    case QEvent::MouseButtonRelease:
    case QEvent::HoverLeave:
        SetNormalIcon(m_normalIcon);
        break;
    default:
        break;
    }
    // Every event still reaches CToolButton after the icon swap.
    return CToolButton::event(event);
}

}  // namespace Pellix
