#include "pellix/calendar/CDateEdit.h"

#include "CCalendarPopups.h"

namespace Pellix {

CDateEdit::CDateEdit(QWidget* parent) : QDateEdit(parent) { Init(true); }

// A date given to the constructor stays; only the parent-only form starts today.
CDateEdit::CDateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent) { Init(false); }

CDateEdit::~CDateEdit() = default;

void CDateEdit::Init(bool startToday) { InitDropDownEdit(this, QStringLiteral("yyyy-MM-dd"), startToday); }

void CDateEdit::mousePressEvent(QMouseEvent* /*event*/)
{
    m_pPopup = OpenComplexPopup(this, lineEdit(), m_pPopup, m_bTimeEditShow);
}

}  // namespace Pellix
