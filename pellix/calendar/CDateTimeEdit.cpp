#include "pellix/calendar/CDateTimeEdit.h"

#include "CCalendarPopups.h"

#include <QLineEdit>

namespace Pellix {

CDateTimeEdit::CDateTimeEdit(QWidget* parent) : QDateTimeEdit(parent) { Init(true); }

CDateTimeEdit::CDateTimeEdit(const QDateTime& dateTime, QWidget* parent) : QDateTimeEdit(dateTime, parent)
{
    Init(false);
}

CDateTimeEdit::CDateTimeEdit(const QDate& date, QWidget* parent) : QDateTimeEdit(date, parent) { Init(false); }

CDateTimeEdit::CDateTimeEdit(const QTime& time, QWidget* parent) : QDateTimeEdit(time, parent) { Init(true); }

CDateTimeEdit::CDateTimeEdit(const QVariant& value, QVariant::Type type, QWidget* parent) : QDateTimeEdit(parent)
{
    // QDateTimeEdit's own (value, type) constructor is private; the value goes in by type.
    if (type == QVariant::Time) {
        setTime(value.toTime());
    } else if (type == QVariant::Date) {
        setDate(value.toDate());
    } else {
        setDateTime(value.toDateTime());
    }
    Init(type == QVariant::Time);
}

CDateTimeEdit::~CDateTimeEdit() = default;

// A date handed to the constructor stays; otherwise the edit starts today.
void CDateTimeEdit::Init(bool startToday) { InitDropDownEdit(this, QStringLiteral("yyyy-MM-dd hh:mm:ss"), startToday); }

// The base handling never runs: no stepping and no Qt calendar.
void CDateTimeEdit::mousePressEvent(QMouseEvent* /*event*/)
{
    m_pPopup = OpenComplexPopup(this, lineEdit(), m_pPopup, true);
}

}  // namespace Pellix
