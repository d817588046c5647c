#include "pellix/calendar/CYearMonthDayEdit.h"

namespace Pellix {

CYearMonthDayEdit::CYearMonthDayEdit(QWidget* parent)
    : QDateEdit(parent)
{
    Init();
}

CYearMonthDayEdit::CYearMonthDayEdit(const QDate& date, QWidget* parent)
    : QDateEdit(date, parent)
{
    Init();
}

CYearMonthDayEdit::~CYearMonthDayEdit() = default;

void CYearMonthDayEdit::Init()
{
    setCalendarPopup(true);
}

}  // namespace Pellix
