/*
 * Push button that shows the pointing-hand cursor; the text constructor delegates to the
 * parent-only constructor first, so the cursor is set in both cases.
 */
#include "brantel/CPushButton.h"

namespace Brantel {

// The cursor is set here only; the text constructor reaches it through delegation.
CPushButton::CPushButton(QWidget *parent) : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

CPushButton::CPushButton(const QString &text, QWidget *parent) : CPushButton(parent)
{
    setText(text);
}

} // namespace Brantel
