/*
 * Line edit whose tooltip shows the placeholder text when it is empty and unfocused, and the text
 * from SetToolTips while it has focus.
 */
#include "pellix/foundation/CPlaceholdLineEdit.h"

namespace Pellix {

CPlaceholdLineEdit::CPlaceholdLineEdit(QWidget* parent) : CLineEdit(parent) {}

CPlaceholdLineEdit::~CPlaceholdLineEdit() = default;

void CPlaceholdLineEdit::SetToolTips(const QString& text) { m_strToolTips = text; }

void CPlaceholdLineEdit::setPlaceholderText(const QString& text)
{
    setToolTip(text);
    QLineEdit::setPlaceholderText(text);
}

void CPlaceholdLineEdit::focusInEvent(QFocusEvent* event)
{
    setToolTip(m_strToolTips);
    CLineEdit::focusInEvent(event);
}

void CPlaceholdLineEdit::focusOutEvent(QFocusEvent* event)
{
    // If text was typed, the focus tooltip stays after focus leaves.
    if (text().isEmpty() && !placeholderText().isEmpty()) {
        setToolTip(placeholderText());
    }
    CLineEdit::focusOutEvent(event);
}

}  // namespace Pellix
