/*
 * A QLineEdit with the built-in clear button turned off.
 */
#include "brantel/CLineEdit.h"

namespace Brantel {

CLineEdit::CLineEdit(QWidget *parent) : QLineEdit(parent)
{
    setClearButtonEnabled(false);
}

} // namespace Brantel
