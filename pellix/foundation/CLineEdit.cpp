/*
 * Line edit that re-emits cursor, focus and editing-finished events as signals carrying the cursor
 * position or the current text.
 */
#include "pellix/foundation/CLineEdit.h"

namespace Pellix {

CLineEdit::CLineEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::editingFinished, this, &CLineEdit::OnEditingFinished);
}

CLineEdit::~CLineEdit() = default;

void CLineEdit::SetMaxLineEditLength(int length) { setMaxLength(length); }

void CLineEdit::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first, so the position reported is where the click placed the cursor.
    QLineEdit::mousePressEvent(event);
    emit SignalCursorPosition(cursorPosition());
}

void CLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    emit SignalFocusIn();
}

void CLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The signal carries the text as it is when focus leaves.
    emit SignalFousOut(text());
}

void CLineEdit::OnEditingFinished() { emit SignalEditingFinished(text()); }

}  // namespace Pellix
