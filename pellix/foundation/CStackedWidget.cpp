/*
 * A QStackedWidget subclass that adds only construction and destruction.
 */
#include "pellix/foundation/CStackedWidget.h"

namespace Pellix {

CStackedWidget::CStackedWidget(QWidget* parent) : QStackedWidget(parent) {}
CStackedWidget::~CStackedWidget() = default;

}  // namespace Pellix
