/*
 * A QSpinBox whose stylesheet sizes its up and down buttons to width 18 and height 12, the same
 * when hovered.
 */
#include "pellix/foundation/CSpinBox.h"

namespace Pellix {

CSpinBox::CSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setStyleSheet(
        QStringLiteral("QSpinBox::up-button{width:%1; height:%2;}QSpinBox::up-button:hover{width:%1; height:%2;}"
                       "QSpinBox::down-button{width:%1; height:%2;}QSpinBox::down-button:hover{width:%1; "
                       "height:%2;}")
            .arg(18)
            .arg(12));
}

CSpinBox::~CSpinBox() = default;

}  // namespace Pellix
