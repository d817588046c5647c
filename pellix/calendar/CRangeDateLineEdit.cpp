/*
 * Turns one picked day into the Sunday-to-Saturday week that holds it and shows that week as a
 * date range in a line edit. m_current keeps the exact date-time last picked, and the single-date
 * popup opens on it. m_begin and m_end hold the week's first and last day. Their time of day stays
 * the one read at construction, since later changes replace only the dates. Each pick, from the
 * popup or from SetDateRange, runs through OnDateChanged, which emits SignalDateChanged every
 * time, even for the same week.
 */
#include "pellix/calendar/CRangeDateLineEdit.h"

#include "CCalendarPopups.h"

namespace Pellix {

namespace {
const QString kDateFormat = QStringLiteral("yyyy.MM.dd");
}  // namespace

// The stored range is the shown week from the start, so GetDateRange always
// matches the text.
CRangeDateLineEdit::CRangeDateLineEdit(QWidget* parent) : CFancyLineEdit(parent)
{
    InitRangeField(this, RangeDateButtonIcon());
    m_current = QDateTime::currentDateTime();
    const QPair<QDate, QDate> week = WeekOf(m_current.date());
    m_begin = QDateTime(week.first, m_current.time());
    m_end = QDateTime(week.second, m_current.time());
    setText(RangeString());
    connect(this, &CFancyLineEdit::SignalRightButtonClicked, this, &CRangeDateLineEdit::OnShowCalendar);
}

CRangeDateLineEdit::~CRangeDateLineEdit() = default;

QPair<QDate, QDate> CRangeDateLineEdit::WeekOf(const QDate& day)
{
    // Qt numbers the days Monday = 1 through Sunday = 7.
    const int weekDay = day.dayOfWeek();
    // A Sunday starts its own week: that Sunday through the Saturday six days later.
    if (weekDay == Qt::Sunday) {
        return {day, day.addDays(6)};
    }
    // For a Wednesday (3), day − 3 is the Sunday before and day + 3 is the Saturday after.
    return {day.addDays(-weekDay), day.addDays(6 - weekDay)};
}

void CRangeDateLineEdit::SetDateRange(const QDateTime& value) { OnDateChanged(value); }

void CRangeDateLineEdit::GetDateRange(QDateTime& begin, QDateTime& end) const
{
    begin = m_begin;
    end = m_end;
}

QString CRangeDateLineEdit::RangeString() const
{
    // Only the dates are shown; the time kept in m_begin and m_end is left out of the text.
    return RangeText(QDateTime(m_begin.date().startOfDay()), QDateTime(m_end.date().startOfDay()), kDateFormat);
}

void CRangeDateLineEdit::SetCustom(const QString& caption)
{
    if (caption == m_caption) {
        return;
    }
    m_caption = caption;
    setText(m_caption.isEmpty() ? RangeString() : m_caption);
}

void CRangeDateLineEdit::OnShowCalendar()
{
    if (!m_pPopup) {
        m_pPopup = new CCalendarDatePopup(false, this);
        connect(m_pPopup, &CCalendarDateWidget::SignalClickedConfirmBtn, this,
                &CRangeDateLineEdit::SignalDateSelFinished);
        connect(m_pPopup, &CCalendarDateWidget::SignalDateTimeChanged, this, &CRangeDateLineEdit::OnDateChanged);
    } else if (m_pPopup->isVisible()) {
        m_pPopup->hide();
        return;
    }
    // The popup opens on the day last picked, not on the week's Sunday.
    m_pPopup->SetDateTime(m_current);
    ShowPopupUnder(this, m_pPopup);
}

void CRangeDateLineEdit::OnDateChanged(const QDateTime& value)
{
    const QPair<QDate, QDate> week = WeekOf(value.date());
    m_current = value;
    // setDate keeps each end's time of day and moves only its date.
    m_begin.setDate(week.first);
    m_end.setDate(week.second);
    setText(m_caption.isEmpty() ? RangeString() : m_caption);
    emit SignalDateChanged(m_begin.date(), m_end.date());
}

}  // namespace Pellix
