/*
 * Combines a month calendar, a time editor with a pop-up list of times, a "now" button and a
 * confirm button into one date-and-time picker. The value lives in two places, the calendar's
 * selected date and the editor's time, and GetDateTime and SetDateTime join and split it. Confirm
 * only re-emits SignalClickedConfirmBtn, so a listener reads the value with GetDateTime. Page
 * changes and the pop-up's showing are passed on as signals, and the day-mark calls go straight to
 * the calendar.
 */
#include "brantel/CCalendarTimeWidget.h"

#include "BrantelImages.h"
#include "CTimeListPopup.h"
#include "brantel/CCalendarWidget.h"
#include "brantel/CPrimaryButton.h"
#include "brantel/CTimeEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Brantel {

CCalendarTimeWidget::CCalendarTimeWidget(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_pCalendar(new CCalendarWidget(this)),
      m_pTimeLabel(new QLabel(QStringLiteral("时间"), this)), m_pTimeEdit(new CTimeEdit(this)),
      m_pTimeListBtn(new CPushButton(this)), m_pCurrentBtn(new CPushButton(QStringLiteral("此刻"), this)),
      m_pConfirmBtn(new CPrimaryButton(QStringLiteral("确定"), this)), m_pTimeList(new CTimeListPopup(this))
{
    InitBrantelImages();
    // Without this attribute a plain QWidget does not paint a background set by a style sheet.
    setAttribute(Qt::WA_StyledBackground);
    m_pCalendar->setObjectName(QStringLiteral("m_pCalendarWidget"));
    m_pTimeLabel->setObjectName(QStringLiteral("m_pTimeLabel"));
    m_pTimeEdit->setObjectName(QStringLiteral("m_pTimeEdit"));
    m_pTimeListBtn->setObjectName(QStringLiteral("m_pTimeListBtn"));
    m_pTimeListBtn->setIcon(QIcon(QStringLiteral(":/brantel/image/clock.svg")));
    m_pTimeListBtn->setFixedSize(28, 28);
    m_pTimeListBtn->setFlat(true);
    m_pCurrentBtn->setObjectName(QStringLiteral("m_pCurrentBtn"));
    m_pConfirmBtn->setObjectName(QStringLiteral("m_pConfirmBtn"));
    m_pCurrentBtn->setMinimumSize(64, 30);
    m_pConfirmBtn->setMinimumSize(64, 30);
    m_pTimeEdit->setMinimumHeight(30);
    // The editor starts at midnight until SetDateTime or a pick changes it.
    m_pTimeEdit->setTime(QTime(0, 0));

    auto *timeRow = new QHBoxLayout;
    timeRow->setSpacing(8);
    timeRow->addWidget(m_pTimeLabel);
    // Stretch 1 gives the editor all the row's spare width, so the label and the clock button keep
    // their own sizes.
    timeRow->addWidget(m_pTimeEdit, 1);
    timeRow->addWidget(m_pTimeListBtn);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(8);
    buttonRow->addWidget(m_pCurrentBtn);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_pConfirmBtn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addWidget(m_pCalendar, 1);
    layout->addLayout(timeRow);
    layout->addLayout(buttonRow);

    // Confirm only forwards its click; it neither reads nor checks the value.
    connect(m_pConfirmBtn, &QPushButton::clicked, this, &CCalendarTimeWidget::SignalClickedConfirmBtn);
    connect(m_pCurrentBtn, &QPushButton::clicked, this, &CCalendarTimeWidget::OnCurrentClicked);
    connect(m_pTimeListBtn, &QPushButton::clicked, this, &CCalendarTimeWidget::ShowTimeList);
    // The calendar's year and month pass straight through as the signal's arguments.
    connect(m_pCalendar, &QCalendarWidget::currentPageChanged, this, &CCalendarTimeWidget::SignalYearMonthChanged);
    connect(m_pTimeList, &CTimeListPopup::TimePicked, this, &CCalendarTimeWidget::OnTimePicked);
    connect(m_pTimeList, &CTimeListPopup::Shown, this, &CCalendarTimeWidget::SignalPopup);
}

void CCalendarTimeWidget::GetDateTime(QDateTime &dateTime) const
{
    // The date is whatever the calendar has selected, so it is a date even when the user only
    // changed the time.
    dateTime = QDateTime(m_pCalendar->selectedDate(), m_pTimeEdit->time());
}

void CCalendarTimeWidget::SetDateTime(const QDateTime &dateTime)
{
    // An invalid value is ignored, so the date and time shown stay as they were.
    if (!dateTime.isValid())
        return;
    m_pCalendar->setSelectedDate(dateTime.date());
    // The shown page follows the new date as well, so the selection is on screen.
    m_pCalendar->setCurrentPage(dateTime.date().year(), dateTime.date().month());
    m_pTimeEdit->setTime(dateTime.time());
}

void CCalendarTimeWidget::SetTimeListViewBtnState(bool shown)
{
    m_pTimeListBtn->setVisible(shown);
    // Hiding the button also closes a list that is already open, since it could not be reopened.
    if (!shown)
        m_pTimeList->hide();
}

void CCalendarTimeWidget::setSingleTimePopUp(bool single)
{
    m_pTimeList->SetSingle(single);
}

bool CCalendarTimeWidget::IsSingleTimePopUp() const
{
    return m_pTimeList->IsSingle();
}

void CCalendarTimeWidget::ShowTimeList()
{
    // The list is seeded with the editor's current time before it is sized and shown.
    m_pTimeList->SetTime(m_pTimeEdit->time());
    m_pTimeList->adjustSize();
    // The list opens at the editor's bottom-left corner, mapped to global coordinates because the
    // list is placed in screen terms.
    m_pTimeList->move(m_pTimeEdit->mapToGlobal(QPoint(0, m_pTimeEdit->height())));
    m_pTimeList->show();
}

bool CCalendarTimeWidget::IsTimeListShown() const
{
    return m_pTimeList->isVisible();
}

void CCalendarTimeWidget::ClocePopWindow()
{
    // Both the time list and the calendar's own menus close, which leaves nothing of the picker
    // floating.
    m_pTimeList->hide();
    m_pCalendar->ClosePopups();
}

void CCalendarTimeWidget::SetDayMarkColor(const QDate &date, const QColor &color, bool fill)
{
    m_pCalendar->SetDayMarkColor(date, color, fill);
}

void CCalendarTimeWidget::RemoveDayMark(const QDate &date)
{
    m_pCalendar->RemoveDayMark(date);
}

void CCalendarTimeWidget::ClearAllDayMark()
{
    m_pCalendar->ClearAllDayMark();
}

void CCalendarTimeWidget::OnCurrentClicked()
{
    // "Now" sets both date and time; going through SetDateTime also turns the calendar page.
    SetDateTime(QDateTime::currentDateTime());
}

void CCalendarTimeWidget::OnTimePicked(const QTime &time)
{
    // A picked time only fills the editor; nothing is emitted until confirm.
    m_pTimeEdit->setTime(time);
}

} // namespace Brantel
