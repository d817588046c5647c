/*
 * QProgressBar subclass that only forwards its constructor to QProgressBar.
 */
#include "pellix/foundation/CProgressBar.h"

namespace Pellix {

CProgressBar::CProgressBar(QWidget* parent) : QProgressBar(parent) {}

CProgressBar::~CProgressBar() = default;

}  // namespace Pellix
