/*
 * Line edit that masks its text as a password and blocks copy, cut and paste, both by shortcut and
 * by removing the context menu.
 */
#include "pellix/foundation/CPasswordLineEdit.h"

#include <QKeyEvent>

namespace Pellix {

CPasswordLineEdit::CPasswordLineEdit(QWidget* parent) : CLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    setContextMenuPolicy(Qt::NoContextMenu);
}

CPasswordLineEdit::~CPasswordLineEdit() = default;

void CPasswordLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Copy) ||
        event->matches(QKeySequence::Cut)) {
        // Accepting the shortcut and returning keeps it from reaching CLineEdit, so the clipboard
        // is not used.
        event->accept();
        return;
    }
    CLineEdit::keyPressEvent(event);
}

}  // namespace Pellix
