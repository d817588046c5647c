/*
 * Defines four button classes with empty constructors and defaulted destructors. Three derive from
 * CPushButton and CTabPushButton derives from QPushButton, and this file adds nothing to them
 * beyond their types.
 */
#include "pellix/foundation/CCommandButton.h"

namespace Pellix {

CCommandButton::CCommandButton(QWidget* parent) : CPushButton(parent) {}
CCommandButton::~CCommandButton() = default;
CSecondCommandButton::CSecondCommandButton(QWidget* parent) : CPushButton(parent) {}
CSecondCommandButton::~CSecondCommandButton() = default;
CFunctionButton::CFunctionButton(QWidget* parent) : CPushButton(parent) {}
CFunctionButton::~CFunctionButton() = default;
CTabPushButton::CTabPushButton(QWidget* parent) : QPushButton(parent) {}
CTabPushButton::~CTabPushButton() = default;

}  // namespace Pellix
