/*
 * Holds the two side buttons of a CFancyLineEdit and can open a side's menu when its button gains
 * focus. The constructor creates both buttons hidden, with arrow cursors and no open animation,
 * and filters their events; the event filter maps the watched object back to its side index, 0 or
 * 1.
 */
#include "CFancyLineEditPrivate.h"

#include "pellix/foundation/CFancyLineEdit.h"
#include "pellix/foundation/CIconButton.h"

#include <QEvent>
#include <QMenu>

namespace Pellix {

CFancyLineEditPrivate::CFancyLineEditPrivate(CFancyLineEdit* parent) : QObject(parent), m_pLineEdit(parent)
{
    for (int i = 0; i < 2; ++i) {
        m_pIconButton[i] = new CIconButton(parent);
        m_pIconButton[i]->setCursor(Qt::ArrowCursor);
        m_pIconButton[i]->installEventFilter(this);
        m_pIconButton[i]->hide();
        m_pIconButton[i]->SetOpenAnimation(false);
    }
}

bool CFancyLineEditPrivate::eventFilter(QObject* watched, QEvent* event)
{
    int side = -1;
    for (int i = 0; i < 2; ++i) {
        if (watched == m_pIconButton[i]) {
            side = i;
        }
    }
    // Only a FocusIn on a button whose side has the tab-focus trigger set and a menu is handled
    // here; any other object or event goes to the base filter.
    if (side < 0 || event->type() != QEvent::FocusIn || !m_bMenuTabFocusTrigger[side] || !m_pMenu[side]) {
        return QObject::eventFilter(watched, event);
    }
    // Focus goes back to the edit before the menu runs modally at the button's centre, and the
    // focus event is consumed.
    m_pLineEdit->setFocus();
    m_pMenu[side]->exec(m_pIconButton[side]->mapToGlobal(m_pIconButton[side]->rect().center()));
    return true;
}

}  // namespace Pellix
