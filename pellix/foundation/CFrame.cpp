/*
 * QFrame subclass that adds nothing beyond the base constructor.
 */
#include "pellix/foundation/CFrame.h"

namespace Pellix {

CFrame::CFrame(QWidget* parent, Qt::WindowFlags f) : QFrame(parent, f) {}
CFrame::~CFrame() = default;

}  // namespace Pellix
