/*
 * Date editor in yyyy-MM-dd format that opens a CCalendarWidget as its drop-down, starts on
 * today's date and re-emits dateChanged as SingleDateChange.
 */
#include "brantel/SingleDateEdit.h"

#include "brantel/CCalendarWidget.h"

namespace Brantel {

SingleDateEdit::SingleDateEdit(QWidget *parent) : QDateEdit(parent), m_pCalendar(new CCalendarWidget(this))
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setCalendarWidget(m_pCalendar);
    // This runs before the connect below, so setting the initial date emits no SingleDateChange.
    setDate(QDate::currentDate());
    connect(this, &QDateEdit::dateChanged, this, &SingleDateEdit::SingleDateChange);
}

} // namespace Brantel
