/*
 * Time editor in HH:mm:ss that re-emits every timeChanged as SingleTimeChange.
 */
#include "brantel/CTimeLineEdit.h"

namespace Brantel {

CTimeLineEdit::CTimeLineEdit(QWidget *parent) : QTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("HH:mm:ss"));
    connect(this, &QTimeEdit::timeChanged, this, &CTimeLineEdit::SingleTimeChange);
}

} // namespace Brantel
