/*
 * A CBaseDialogWithBottom that adds nothing to it.
 */
#include "brantel/CDialogWithBottom.h"

namespace Brantel {

CDialogWithBottom::CDialogWithBottom(QWidget *parent) : CBaseDialogWithBottom(parent) {}

} // namespace Brantel
