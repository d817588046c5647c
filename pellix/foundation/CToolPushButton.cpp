/*
 * Two QToolButton subclasses with nothing of their own: the constructors pass the parent on and
 * the destructors are defaulted.
 */
#include "pellix/foundation/CToolPushButton.h"

namespace Pellix {

CToolPushButton::CToolPushButton(QWidget* parent) : QToolButton(parent) {}
CToolPushButton::~CToolPushButton() = default;
CIconToolButton::CIconToolButton(QWidget* parent) : QToolButton(parent) {}
CIconToolButton::~CIconToolButton() = default;

}  // namespace Pellix
