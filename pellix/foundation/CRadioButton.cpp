/*
 * QRadioButton subclass that only forwards both constructors to QRadioButton.
 */
#include "pellix/foundation/CRadioButton.h"

namespace Pellix {

CRadioButton::CRadioButton(QWidget* parent) : QRadioButton(parent) {}

CRadioButton::CRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}

CRadioButton::~CRadioButton() = default;

}  // namespace Pellix
