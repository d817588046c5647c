/*
 * Date-time editor that shows only hours, minutes and seconds, with no spin arrows and no calendar
 * pop-up.
 */
#include "brantel/CTimeEdit.h"

namespace Brantel {

CTimeEdit::CTimeEdit(QWidget *parent) : QDateTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("HH:mm:ss"));
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setCalendarPopup(false);
}

} // namespace Brantel
