#include "pellix/calendar/CYearMonthDayEdit.h"

#include "CCalendarPopups.h"

#include <QSignalBlocker>

namespace Pellix {

CYearMonthDayEdit::CYearMonthDayEdit(QWidget* parent) : QDateEdit(parent) { Init(); }

CYearMonthDayEdit::CYearMonthDayEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent) { Init(); }

CYearMonthDayEdit::~CYearMonthDayEdit() = default;

void CYearMonthDayEdit::Init() { setCalendarPopup(true); }

void CYearMonthDayEdit::mousePressEvent(QMouseEvent* /*event*/)
{
    if (!m_pPopup) {
        m_pPopup = new CCalendarTimePopup(this, nullptr);
        connect(m_pPopup, &CCalendarTimePopup::newDateSelected, this, &QDateEdit::setDate);
        connect(m_pPopup, &CCalendarTimePopup::hidingCalendar, this, &QDateEdit::setDate);
        connect(m_pPopup, &CCalendarTimePopup::activated, this, &QDateEdit::setDate);
        connect(m_pPopup, &CCalendarTimePopup::activated, m_pPopup, &QWidget::close);
        // Qt's private slot redraws the drop-down arrow unpressed.
        const bool linked = connect(m_pPopup, SIGNAL(resetButton()), this, SLOT(_q_resetButton()));
        Q_ASSERT(linked);
        Q_UNUSED(linked);
    }
    // Clamping the pop-up's old date into the range must not reach the editor
    // (its newDateSelected would overwrite the value being opened).
    {
        const QSignalBlocker quiet(m_pPopup);
        m_pPopup->SetDateRange(minimumDate(), maximumDate());
    }
    m_pPopup->SetDate(date());
    ShowPopupUnder(this, m_pPopup);
}

}  // namespace Pellix
