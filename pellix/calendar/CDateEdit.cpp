#include "pellix/calendar/CDateEdit.h"

#include "CCalendarPopups.h"
#include "pellix/calendar/CTimeEdit.h"
#include "pellix/foundation/CPushButton.h"

#include <QLineEdit>

namespace Pellix {

CDateEdit::CDateEdit(QWidget* parent) : QDateEdit(parent) { Init(true); }

// A date given to the constructor stays; only the parent-only form starts today.
CDateEdit::CDateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent) { Init(false); }

CDateEdit::~CDateEdit() = default;

void CDateEdit::Init(bool startToday)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    if (startToday) {
        setDate(QDate::currentDate());
    }
    setStyleSheet(QStringLiteral("QDateTimeEdit::down-arrow{width: %1px; height: %1px}"
                                 "                    "
                                 "QDateTimeEdit::drop-down{margin-right: %2px}")
                      .arg(24)
                      .arg(10));
}

void CDateEdit::mousePressEvent(QMouseEvent* /*event*/)
{
    if (calendarPopup()) {
        lineEdit()->setCursorPosition(0);
    }
    if (!m_pPopup) {
        m_pPopup = new CComplexCalendarTimePopup(this);
        connect(m_pPopup, &CCalendarTimeWidget::SignalDateChanged, this, &QDateTimeEdit::setDateTime);
        if (!m_bTimeEditShow) {
            m_pPopup->GetTimeEdit()->hide();
            m_pPopup->GetCurrentBtn()->hide();
        }
    }
    m_pPopup->SetDateRange(minimumDate(), maximumDate());
    m_pPopup->SetDateTime(dateTime());
    ShowPopupUnder(this, m_pPopup);
}

}  // namespace Pellix
