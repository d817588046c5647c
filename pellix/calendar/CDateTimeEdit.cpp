#include "pellix/calendar/CDateTimeEdit.h"

#include "CCalendarPopups.h"

#include <QLineEdit>

namespace Pellix {

CDateTimeEdit::CDateTimeEdit(QWidget* parent)
    : QDateTimeEdit(parent)
{
    Init(true);
}

CDateTimeEdit::CDateTimeEdit(const QDateTime& dateTime, QWidget* parent)
    : QDateTimeEdit(dateTime, parent)
{
    Init(false);
}

CDateTimeEdit::CDateTimeEdit(const QDate& date, QWidget* parent)
    : QDateTimeEdit(date, parent)
{
    Init(false);
}

CDateTimeEdit::CDateTimeEdit(const QTime& time, QWidget* parent)
    : QDateTimeEdit(time, parent)
{
    Init(true);
}

CDateTimeEdit::CDateTimeEdit(const QVariant& value, QVariant::Type type, QWidget* parent)
    : QDateTimeEdit(parent)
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

void CDateTimeEdit::Init(bool startToday)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // A date handed to the constructor stays; otherwise the edit starts today.
    if (startToday) {
        setDate(QDate::currentDate());
    }
    setStyleSheet(QStringLiteral("QDateTimeEdit::down-arrow{width: %1px; height: %1px}"
                                 "                    "
                                 "QDateTimeEdit::drop-down{margin-right: %2px}")
                      .arg(24)
                      .arg(10));
}

void CDateTimeEdit::mousePressEvent(QMouseEvent* /*event*/)
{
    // The base handling never runs: no stepping and no Qt calendar.
    if (calendarPopup()) {
        lineEdit()->setCursorPosition(0);
    }
    if (!m_pPopup) {
        m_pPopup = new CComplexCalendarTimePopup(this);
        connect(m_pPopup, &CCalendarTimeWidget::SignalDateChanged, this, &QDateTimeEdit::setDateTime);
    }
    m_pPopup->SetDateRange(minimumDate(), maximumDate());
    m_pPopup->SetDateTime(dateTime());
    ShowPopupUnder(this, m_pPopup);
}

}  // namespace Pellix
