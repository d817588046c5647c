/*
 * Check box that sets its own style sheet so the indicator is 24 by 24 pixels.
 */
#include "pellix/foundation/CCheckBox.h"

namespace Pellix {

CCheckBox::CCheckBox(QWidget* parent) : QCheckBox(parent) { Init(); }

CCheckBox::CCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) { Init(); }

CCheckBox::~CCheckBox() = default;

void CCheckBox::Init()
{
    // Field width 0 means the padding character is never used, so the text is simply 24.
    setStyleSheet(QStringLiteral("QCheckBox::indicator{width: %1px; height: %1px}").arg(24, 0, 10, QLatin1Char(' ')));
}

}  // namespace Pellix
