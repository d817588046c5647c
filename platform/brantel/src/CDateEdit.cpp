/*
 * Passes day marks through to the calendar that SingleDateEdit's Calendar() returns, so marked
 * days show in the drop-down.
 */
#include "brantel/CDateEdit.h"

#include "brantel/CCalendarWidget.h"

namespace Brantel {

CDateEdit::CDateEdit(QWidget *parent) : SingleDateEdit(parent) {}

void CDateEdit::SetDayMark(const QDate &date, const QColor &color, bool fill)
{
    Calendar()->SetDayMarkColor(date, color, fill);
}

void CDateEdit::RemoveDayMark(const QDate &date)
{
    Calendar()->RemoveDayMark(date);
}

void CDateEdit::ClearAllDayMark()
{
    Calendar()->ClearAllDayMark();
}

} // namespace Brantel
