/*
 * Radio button with the pointing-hand cursor; the text constructor delegates to the parent-only
 * constructor, so both set the cursor before any text.
 */
#include "brantel/CRadioButton.h"

namespace Brantel {

CRadioButton::CRadioButton(QWidget *parent) : QRadioButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

CRadioButton::CRadioButton(const QString &text, QWidget *parent) : CRadioButton(parent)
{
    setText(text);
}

} // namespace Brantel
