/*
 * QMenu subclass that only forwards both constructors to QMenu.
 */
#include "pellix/foundation/CMenu.h"

namespace Pellix {

CMenu::CMenu(QWidget* parent) : QMenu(parent) {}

CMenu::CMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {}

CMenu::~CMenu() = default;

}  // namespace Pellix
