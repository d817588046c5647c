/*
 * Primary-styled push button; both constructors only forward to CPushButton, which sets the cursor
 * and text.
 */
#include "brantel/CPrimaryButton.h"

namespace Brantel {

CPrimaryButton::CPrimaryButton(QWidget *parent) : CPushButton(parent) {}

CPrimaryButton::CPrimaryButton(const QString &text, QWidget *parent) : CPushButton(text, parent) {}

} // namespace Brantel
