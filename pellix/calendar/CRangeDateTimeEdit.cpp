/*
 * Keeps a begin and end date-time, both the current moment at first, and shows them with seconds
 * in a line edit. Its right button opens a begin–end popup with time, built on first use.
 * SetDateTimeRange and the popup's SignalDateTimeChanged both go through OnDateTimeChanged. Once
 * SetMinMaxTime has been called, a range starting before the minimum or ending after the maximum
 * is refused with a tip, and the text and stored range stay as they were.
 */
#include "pellix/calendar/CRangeDateTimeEdit.h"

#include "CCalendarPopups.h"

namespace Pellix {

CRangeDateTimeEdit::CRangeDateTimeEdit(QWidget* parent)
    : CFancyLineEdit(parent), m_begin(QDateTime::currentDateTime()), m_end(m_begin)
{
    InitRangeField(this, RangeDateButtonIcon());
    connect(this, &CFancyLineEdit::SignalRightButtonClicked, this, &CRangeDateTimeEdit::OnShowCalendar);
}

CRangeDateTimeEdit::~CRangeDateTimeEdit() = default;

void CRangeDateTimeEdit::SetDateTimeRange(const QDateTime& begin, const QDateTime& end)
{
    OnDateTimeChanged(begin, end);
}

void CRangeDateTimeEdit::GetDateTimeRange(QDateTime& begin, QDateTime& end) const
{
    begin = m_begin;
    end = m_end;
}

void CRangeDateTimeEdit::SetMinMaxTime(QDateTime& minimum, QDateTime& maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    // From here on, every change is checked against these bounds; nothing in this class turns the
    // check off.
    m_bLimited = true;
}

void CRangeDateTimeEdit::OnShowCalendar()
{
    if (!m_pPopup) {
        m_pPopup = new CBeginEndCalendarTimePopup(true, this);
        connect(m_pPopup, &CBeginEndCalendarWidget::SignalDateTimeChanged, this,
                &CRangeDateTimeEdit::OnDateTimeChanged);
        connect(m_pPopup, &CBeginEndCalendarWidget::SignalClickedConfirmBtn, this,
                &CRangeDateTimeEdit::SignalDateSelFinished);
    } else if (m_pPopup->isVisible()) {
        m_pPopup->hide();
        return;
    }
    m_pPopup->SetDateTime(m_begin, m_end);
    ShowPopupUnder(this, m_pPopup);
}

void CRangeDateTimeEdit::OnDateTimeChanged(const QDateTime& begin, const QDateTime& end)
{
    // The bounds are inclusive: a begin equal to m_minimum or an end equal to m_maximum passes.
    if (m_bLimited && (begin < m_minimum || end > m_maximum)) {
        ShowCalendarTip(this, tr("Selected Time Out of Range."));
        return;
    }
    setText(RangeText(begin, end, QStringLiteral("yyyy.MM.dd hh:mm:ss")));
    // An accepted range updates the text even when it equals the stored one, but the signal fires
    // only when it differs.
    if (begin == m_begin && end == m_end) {
        return;
    }
    m_begin = begin;
    m_end = end;
    emit SignalDateTimeChanged(begin, end);
}

}  // namespace Pellix
