/*
 * QDialog subclass that passes the parent and window flags straight through and adds nothing here.
 */
#include "pellix/foundation/CDialog.h"

namespace Pellix {

CDialog::CDialog(QWidget* parent, Qt::WindowFlags f) : QDialog(parent, f) {}
CDialog::~CDialog() = default;

}  // namespace Pellix
