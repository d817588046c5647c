/*
 * Shows a begin and end date as text in a line edit whose right button opens a begin–end calendar
 * popup, built on first use. The range lives in m_begin and m_end, which both start as today.
 * Every change, from SetDateRange or from the popup's SignalDateChanged, passes through
 * OnDateChanged. It refreshes the text, then emits SignalDateChanged only when the range differs.
 * A non-empty caption set by SetCustom replaces the range text until it is cleared.
 */
#include "pellix/calendar/CRangeDateEdit.h"

#include "CCalendarPopups.h"

namespace Pellix {

namespace {
const QString kDateFormat = QStringLiteral("yyyy.MM.dd");
}  // namespace

CRangeDateEdit::CRangeDateEdit(QWidget* parent) : CFancyLineEdit(parent), m_begin(QDate::currentDate()), m_end(m_begin)
{
    InitRangeField(this, QPixmap(QStringLiteral(":/Tarvix/ComboBox/Images/Public/Control/ComboBox/DateBox.png")));
    connect(this, &CFancyLineEdit::SignalRightButtonClicked, this, &CRangeDateEdit::OnShowCalendar);
}

CRangeDateEdit::~CRangeDateEdit() = default;

void CRangeDateEdit::SetDateRange(const QDate& begin, const QDate& end) { OnDateChanged(begin, end); }

void CRangeDateEdit::GetDateRange(QDate& begin, QDate& end) const
{
    begin = m_begin;
    end = m_end;
}

QString CRangeDateEdit::RangeString() const
{
    // startOfDay drops any time, so the text shows dates only, as yyyy.MM.dd.
    return RangeText(QDateTime(m_begin.startOfDay()), QDateTime(m_end.startOfDay()), kDateFormat);
}

void CRangeDateEdit::SetCustom(const QString& caption)
{
    if (caption == m_caption) {
        return;
    }
    m_caption = caption;
    setText(m_caption.isEmpty() ? RangeString() : m_caption);
}

void CRangeDateEdit::SetCalendarFlag(QFlags<CBeginEndCalendarWidget::CalendarFlag> flags)
{
    // Building the popup here lets the flags be set before it is first shown.
    CreatePopup();
    m_pPopup->SetCalendarFlag(flags);
}

void CRangeDateEdit::CreatePopup()
{
    if (m_pPopup) {
        return;
    }
    m_pPopup = new CBeginEndCalendarTimePopup(false, this);
    connect(m_pPopup, &CBeginEndCalendarWidget::SignalDateChanged, this, &CRangeDateEdit::OnDateChanged);
    connect(m_pPopup, &CBeginEndCalendarWidget::SignalClickedConfirmBtn, this, &CRangeDateEdit::SignalDateSelFinished);
}

void CRangeDateEdit::OnShowCalendar()
{
    // A second press of the button while the popup is open just closes it.
    if (m_pPopup && m_pPopup->isVisible()) {
        m_pPopup->hide();
        return;
    }
    CreatePopup();
    // The popup is reloaded from the stored range each time it opens.
    m_pPopup->SetDate(m_begin, m_end);
    ShowPopupUnder(this, m_pPopup);
}

void CRangeDateEdit::OnDateChanged(const QDate& begin, const QDate& end)
{
    // The text is refreshed before the equality check, so an unchanged range still redraws it.
    setText(m_caption.isEmpty() ? RangeText(QDateTime(begin.startOfDay()), QDateTime(end.startOfDay()), kDateFormat)
                                : m_caption);
    if (begin == m_begin && end == m_end) {
        return;
    }
    m_begin = begin;
    m_end = end;
    emit SignalDateChanged(begin, end);
}

}  // namespace Pellix
