/*
 * Builds and drives a two-sided begin/end date picker. CBeginEndHalfUi creates the widgets of one
 * side, and CBeginEndCalendarWidgetUi puts a begin half and an end half next to each other above a
 * today bar with the confirm button. CBeginEndCalendarWidget wires these up, and its calendar
 * flags choose between month tables and calendar-with-time halves, a choice UpdateVisible applies
 * whenever the flags change. Confirming reads the selected dates, dates with times, or months,
 * checks their order and emits one change signal. Hour and minute popups for the time edits are
 * created on first use, one pair per side, and hidden on presses, hides and month mode.
 */
#include "pellix/calendar/CBeginEndCalendarWidget.h"

#include "CCalendarPopups.h"
#include "CTimeEditPopups.h"
#include "pellix/calendar/CCalendarMonthWidget.h"
#include "pellix/calendar/CCalendarTimeWidget.h"
#include "pellix/calendar/CCalendarWidget.h"
#include "pellix/calendar/CTimeEdit.h"
#include "pellix/foundation/CCommandButton.h"
#include "pellix/foundation/CLabel.h"
#include "pellix/foundation/CPushButton.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QToolButton>

namespace Pellix {

namespace {

// Form texts are translated under the form's context name, unlike tr() in the class methods, which
// uses the class context.
QString Tr(const char* text) { return QCoreApplication::translate("CBeginEndCalendarWidgetClassUi", text); }

}  // namespace

// One half of the form: header row, month table, time frame, calendar with
// time and the form's own time row.
struct CBeginEndHalfUi {
    QWidget* header = nullptr;
    QLabel* title = nullptr;
    QToolButton* prevMonth = nullptr;
    QLabel* monthLabel = nullptr;
    QToolButton* nextMonth = nullptr;
    CCalendarMonthWidget* monthTable = nullptr;
    QFrame* timeBgFrame = nullptr;
    CCalendarTimeWidget* calendar = nullptr;
    QWidget* timeWidget = nullptr;
    QLabel* timeLabel = nullptr;
    QTimeEdit* timeEdit = nullptr;

    // Builds one side into a new grid for the caller to add. Rows 0 to 4 hold the header, month
    // table, time frame, calendar and time row. Object names carry Begin or End, so Part can find
    // each widget by name.
    QGridLayout* Build(QWidget* owner, bool begin)
    {
        const QString side = begin ? QStringLiteral("Begin") : QStringLiteral("End");
        auto* grid = new QGridLayout();
        grid->setObjectName(begin ? QStringLiteral("gridLayout") : QStringLiteral("gridLayout_2"));
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(0);
        int top = 0;
        int bottom = 0;
        // Keeps the grid's default top and bottom margins and drops only the side margins to 0.
        grid->getContentsMargins(nullptr, &top, nullptr, &bottom);
        grid->setContentsMargins(0, top, 0, bottom);

        header = new QWidget(owner);
        header->setObjectName(QStringLiteral("m_p%1Header").arg(side));
        header->setMinimumSize(0, 30);
        header->setMaximumSize(QWIDGETSIZE_MAX, 30);
        auto* headerLayout = new QHBoxLayout(header);
        headerLayout->setObjectName(begin ? QStringLiteral("horizontalLayout") : QStringLiteral("horizontalLayout_3"));
        headerLayout->setSpacing(6);
        headerLayout->setContentsMargins(1, 1, begin ? 2 : 1, 1);
        title = new QLabel(header);
        title->setObjectName(begin ? QStringLiteral("label") : QStringLiteral("label_2"));
        title->setMinimumSize(50, 30);
        title->setMaximumWidth(50);
        title->setText(Tr(begin ? "Begin" : "End"));
        prevMonth = new QToolButton(header);
        prevMonth->setObjectName(QStringLiteral("m_pPrevMonth%1").arg(side));
        prevMonth->setFixedSize(24, 24);
        prevMonth->setArrowType(Qt::LeftArrow);
        monthLabel = new QLabel(header);
        monthLabel->setObjectName(QStringLiteral("m_pMonthLabel%1").arg(side));
        monthLabel->setMinimumSize(60, 0);
        monthLabel->setMaximumSize(50, QWIDGETSIZE_MAX);
        nextMonth = new QToolButton(header);
        nextMonth->setObjectName(QStringLiteral("m_pNextMonth%1").arg(side));
        nextMonth->setFixedSize(24, 24);
        nextMonth->setArrowType(Qt::RightArrow);
        headerLayout->addWidget(title);
        headerLayout->addWidget(prevMonth);
        headerLayout->addWidget(monthLabel);
        headerLayout->addWidget(nextMonth);

        monthTable = new CCalendarMonthWidget(owner);
        monthTable->setObjectName(QStringLiteral("m_p%1MonthTableWidget").arg(side));
        monthTable->setMinimumHeight(75);

        timeBgFrame = new QFrame(owner);
        timeBgFrame->setObjectName(QStringLiteral("m_p%1TimeBgFrame").arg(side));
        // Maximum height 0 keeps the frame from taking space; the time popups are still placed
        // against it.
        timeBgFrame->setMaximumHeight(0);
        timeBgFrame->setFrameShape(QFrame::StyledPanel);
        timeBgFrame->setFrameShadow(QFrame::Raised);

        calendar = new CCalendarTimeWidget(owner);
        calendar->setObjectName(QStringLiteral("m_p%1CalendarWidget").arg(side));

        timeWidget = new QWidget(owner);
        timeWidget->setObjectName(QStringLiteral("m_p%1TimeWidget").arg(side));
        timeWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* timeLayout = new QHBoxLayout(timeWidget);
        timeLayout->setObjectName(begin ? QStringLiteral("horizontalLayout_2") : QStringLiteral("horizontalLayout_4"));
        timeLayout->setSpacing(20);
        // The begin row keeps its default left margin; the end row uses 1 pixel on each side.
        if (begin) {
            int left = 0;
            timeLayout->getContentsMargins(&left, nullptr, nullptr, nullptr);
            timeLayout->setContentsMargins(left, 0, 2, 0);
        } else {
            timeLayout->setContentsMargins(1, 0, 1, 0);
        }
        timeLabel = new QLabel(timeWidget);
        timeLabel->setObjectName(QStringLiteral("m_p%1TimeLabel").arg(side));
        timeLabel->setMinimumHeight(30);
        timeLabel->setText(Tr(begin ? "Begin Time" : "End Time"));
        timeEdit = new QTimeEdit(timeWidget);
        timeEdit->setObjectName(QStringLiteral("m_p%1TimeEdit").arg(side));
        timeEdit->setMinimumSize(100, 30);
        timeLayout->addWidget(timeLabel);
        timeLayout->addWidget(timeEdit);

        grid->addWidget(header, 0, 0);
        grid->addWidget(monthTable, 1, 0);
        grid->addWidget(timeBgFrame, 2, 0);
        grid->addWidget(calendar, 3, 0);
        grid->addWidget(timeWidget, 4, 0);
        return grid;
    }
};

// The widget's form, built in code.
class CBeginEndCalendarWidgetUi {
public:
    CBeginEndHalfUi begin;
    CBeginEndHalfUi end;
    QWidget* todayWidget = nullptr;
    QLabel* labelToday = nullptr;
    CCommandButton* confirmBtn = nullptr;

    void SetupUi(QWidget* w)
    {
        // The white background's selector matches this object name, so it only applies when the
        // widget had no name of its own.
        if (w->objectName().isEmpty()) {
            w->setObjectName(QStringLiteral("CBeginEndCalendarWidgetClassUi"));
        }
        w->resize(410, 200);
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        w->setStyleSheet(QStringLiteral("#CBeginEndCalendarWidgetClassUi{background-color: rgb(255, 255, 255);}"));
        auto* outer = new QGridLayout(w);
        outer->setObjectName(QStringLiteral("gridLayout_4"));
        outer->setSpacing(6);
        outer->setVerticalSpacing(0);
        outer->setContentsMargins(1, 1, 1, 0);
        auto* inner = new QGridLayout();
        inner->setObjectName(QStringLiteral("gridLayout_3"));
        inner->setSpacing(6);
        inner->setVerticalSpacing(0);
        // Begin goes in column 0 and end in column 1; the today bar below spans both.
        inner->addLayout(begin.Build(w, true), 0, 0);
        inner->addLayout(end.Build(w, false), 0, 1);

        todayWidget = new QWidget(w);
        todayWidget->setObjectName(QStringLiteral("m_pTodayWidget"));
        todayWidget->setFixedHeight(40);
        todayWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // WA_StyledBackground lets a plain QWidget paint the border from its style sheet.
        todayWidget->setAttribute(Qt::WA_StyledBackground);
        todayWidget->setStyleSheet(QStringLiteral("#m_pTodayWidget{border: 1px solid #d2d2d2;\nborder-top:none;}"));
        auto* bar = new QHBoxLayout(todayWidget);
        bar->setObjectName(QStringLiteral("horizontalLayout_5"));
        bar->setSpacing(0);
        bar->setContentsMargins(1, 5, 1, 10);
        labelToday = new QLabel(todayWidget);
        labelToday->setObjectName(QStringLiteral("m_pLabelToday"));
        labelToday->setMinimumHeight(32);
        confirmBtn = new CCommandButton(todayWidget);
        confirmBtn->setObjectName(QStringLiteral("m_pConfirmBtn"));
        confirmBtn->setMinimumSize(80, 30);
        confirmBtn->setMaximumWidth(80);
        confirmBtn->setText(Tr("Confirm"));
        // White text needs the accent face, as on the other calendars' confirm.
        confirmBtn->setStyleSheet(QStringLiteral("QPushButton{background-color:#2F80ED;color:#FFFFFF;border:none;}"));
        bar->addWidget(labelToday);
        bar->addWidget(confirmBtn);
        inner->addWidget(todayWidget, 1, 0, 1, 2);
        outer->addLayout(inner, 0, 0);
    }
};

CBeginEndCalendarWidget::CBeginEndCalendarWidget(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f)
{
    Init();
    SetCalendarFlag(CalendarDate);
}

CBeginEndCalendarWidget::CBeginEndCalendarWidget(QWidget* parent, bool withTime, Qt::WindowFlags f) : QWidget(parent, f)
{
    Init();
    SetCalendarFlag(withTime ? (CalendarDate | CalendarDateTime) : CalendarFlags(CalendarDate));
}

CBeginEndCalendarWidget::~CBeginEndCalendarWidget() = default;

void CBeginEndCalendarWidget::Init()
{
    // The form is built before anything else, because every connection and the width below read
    // its widgets.
    m_ui.reset(new CBeginEndCalendarWidgetUi);
    m_ui->SetupUi(this);
    // Width is fixed at twice the begin calendar's width as it stands right after building, before
    // any show or layout pass.
    setFixedWidth(2 * m_ui->begin.calendar->width());

    // Connected in this order, the confirm checks run before SignalClickedConfirmBtn is passed on
    // to listeners.
    connect(m_ui->confirmBtn, &QPushButton::clicked, this, &CBeginEndCalendarWidget::OnClickedConfirmBtn);
    connect(m_ui->confirmBtn, &QPushButton::clicked, this, &CBeginEndCalendarWidget::SignalClickedConfirmBtn);
    // All four arrows share two slots; StepMonth tells the sides apart by sender.
    connect(m_ui->begin.prevMonth, &QToolButton::clicked, this, &CBeginEndCalendarWidget::OnPrevMonthClicked);
    connect(m_ui->begin.nextMonth, &QToolButton::clicked, this, &CBeginEndCalendarWidget::OnNextMonthClicked);
    connect(m_ui->end.prevMonth, &QToolButton::clicked, this, &CBeginEndCalendarWidget::OnPrevMonthClicked);
    connect(m_ui->end.nextMonth, &QToolButton::clicked, this, &CBeginEndCalendarWidget::OnNextMonthClicked);

    // Both halves start with the time frame, the time row and their calendar's own confirm and
    // current buttons hidden, since this widget has a single confirm.
    for (CBeginEndHalfUi* half : {&m_ui->begin, &m_ui->end}) {
        half->timeBgFrame->hide();
        half->timeWidget->hide();
        half->calendar->GetConfirmBtn()->hide();
        half->calendar->GetCurrentBtn()->hide();
        half->calendar->GetTimeLabel()->show();
    }
    // Runs with the flags the object starts with. The constructors' SetCalendarFlag calls run it
    // again only if they change those flags.
    UpdateVisible();
    ResetTodayDate();
}

CCalendarTimeWidget* CBeginEndCalendarWidget::BeginHalf() const { return m_ui->begin.calendar; }
CCalendarTimeWidget* CBeginEndCalendarWidget::EndHalf() const { return m_ui->end.calendar; }

CCommandButton* CBeginEndCalendarWidget::GetConfirmBtn() const { return m_ui->confirmBtn; }

// Searches all children by object name and returns null when none matches.
QWidget* CBeginEndCalendarWidget::Part(const char* objectName) const
{
    return findChild<QWidget*>(QLatin1String(objectName));
}

// Holds when no side shows its hour and minute popups at once, the begin calendar is hidden
// exactly in month mode while its month table is hidden exactly outside it, and both calendars
// pass their own checks.
bool CBeginEndCalendarWidget::CheckInvariants() const
{
    const auto open = [](const QWidget* w) { return w && w->isVisible(); };
    const bool beginBoth = open(m_pBeginHourPopup) && open(m_pBeginMinutePopup);
    const bool endBoth = open(m_pEndHourPopup) && open(m_pEndMinutePopup);
    const bool month =
        TestCalendarFlag(CalendarMonth) && !TestCalendarFlag(CalendarDate) && !TestCalendarFlag(CalendarDateTime);
    const bool layoutOk = m_ui->begin.calendar->isHidden() == month && m_ui->begin.monthTable->isHidden() == !month;
    return !beginBoth && !endBoth && layoutOk && m_ui->begin.calendar->CheckInvariants() &&
           m_ui->end.calendar->CheckInvariants();
}

bool CBeginEndCalendarWidget::TestCalendarFlag(CalendarFlag flag) const { return m_calendarFlags.testFlag(flag); }

void CBeginEndCalendarWidget::SetCalendarFlag(QFlags<CalendarFlag> flags)
{
    // Equal flags change nothing, so UpdateVisible and its counter are left alone.
    if (flags == m_calendarFlags) {
        return;
    }
    m_calendarFlags = flags;
    UpdateVisible();
}

// Month mode works on the month tables, so it shows them with their headers
// in place of the two calendar-with-time halves; the other modes show the halves.
void CBeginEndCalendarWidget::UpdateVisible()
{
    // Counts every layout update, the one Init makes included.
    ++m_visibleUpdates;
    // Month mode needs CalendarMonth set alone. With Date or DateTime also set, the halves are
    // shown, so CalendarMonth | CalendarDate shows the calendars.
    const bool month =
        !TestCalendarFlag(CalendarDateTime) && !TestCalendarFlag(CalendarDate) && TestCalendarFlag(CalendarMonth);
    for (CBeginEndHalfUi* half : {&m_ui->begin, &m_ui->end}) {
        half->header->setVisible(month);
        half->monthTable->setVisible(month);
        half->calendar->setVisible(!month);
    }
    // Month mode hides the calendars that own the time edits, so their popups are hidden too.
    if (month) {
        OnHidePopupTimeWnd();
    }
}

void CBeginEndCalendarWidget::ResetTodayDate()
{
    m_ui->labelToday->setText(tr("Today") + QStringLiteral(": ") +
                              QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")));
}

void CBeginEndCalendarWidget::SetDate(const QDate& begin, const QDate& end)
{
    // ConfirmDates compares against these stored dates, and only SetDate (also through
    // SetDateTime) sets them. Each side's calendar, month table and month label get the same date.
    m_beginDate = begin;
    m_ui->begin.calendar->GetCalendarWidget()->SetSelectedDate(begin);
    m_ui->begin.monthLabel->setText(begin.toString(QStringLiteral("yyyy.MM")));
    m_ui->begin.monthTable->SetSelectedDate(begin);
    m_endDate = end;
    m_ui->end.calendar->GetCalendarWidget()->SetSelectedDate(end);
    m_ui->end.monthTable->SetSelectedDate(end);
    m_ui->end.monthLabel->setText(end.toString(QStringLiteral("yyyy.MM")));
}

void CBeginEndCalendarWidget::SetDateTime(const QDateTime& begin, const QDateTime& end)
{
    // Dates go first. The times are then set on each calendar's own time edit, not on the form's
    // hidden time rows.
    SetDate(begin.date(), end.date());
    m_ui->begin.calendar->GetTimeEdit()->setTime(begin.time());
    m_ui->end.calendar->GetTimeEdit()->setTime(end.time());
}

void CBeginEndCalendarWidget::SetDateTimeRange(const QDateTime& min, const QDateTime& max)
{
    // Only the dates of the limits are passed on; their times are dropped.
    SetDateRange(min.date(), max.date());
}

void CBeginEndCalendarWidget::SetDateRange(const QDate& min, const QDate& max)
{
    // Both sides get the same limits, so the range alone does not stop an end earlier than the
    // begin; confirming checks that.
    m_ui->begin.calendar->SetDateRange(min, max);
    m_ui->end.calendar->SetDateRange(min, max);
}

void CBeginEndCalendarWidget::OnPrevMonthClicked() { StepMonth(-1); }
void CBeginEndCalendarWidget::OnNextMonthClicked() { StepMonth(1); }

void CBeginEndCalendarWidget::StepMonth(int step)
{
    // Only the four month arrows are accepted. A call with no matching sender returns without
    // change.
    const QObject* from = sender();
    CBeginEndHalfUi* half = nullptr;
    if (from == m_ui->begin.prevMonth || from == m_ui->begin.nextMonth) {
        half = &m_ui->begin;
    } else if (from == m_ui->end.prevMonth || from == m_ui->end.nextMonth) {
        half = &m_ui->end;
    } else {
        return;
    }
    CCalendarWidget* calendar = half->calendar->GetCalendarWidget();
    // The calendar and the month table each step from their own current date, so they can differ.
    // addMonths turns a selected day 31 stepped into a 30-day month into day 30.
    const QDate date = calendar->GetSelectedDate().addMonths(step);
    calendar->SetSelectedDate(date);
    half->monthLabel->setText(date.toString(QStringLiteral("yyyy.MM")));
    half->monthTable->SetSelectedDate(half->monthTable->GetSelectedDate().addMonths(step));
}

void CBeginEndCalendarWidget::ShowTip(const char* text) { ShowCalendarTip(this, tr(text)); }

void CBeginEndCalendarWidget::ConfirmDates(const QDate& begin, const QDate& end)
{
    // An unchanged pair emits nothing and shows no tip. Equal begin and end dates pass here,
    // unlike the date-time path.
    if (begin == m_beginDate && end == m_endDate) {
        return;
    }
    if (begin > end) {
        ShowTip(QT_TR_NOOP("The start time should be earlier than the end time."));
        return;
    }
    emit SignalDateChanged(begin, end);
}

void CBeginEndCalendarWidget::OnClickedConfirmBtn()
{
    // Checked in the order DateTime, Date, Month, so the first of these that is set decides when
    // several are set.
    if (TestCalendarFlag(CalendarDateTime)) {
        const QDateTime begin(m_ui->begin.calendar->GetCalendarWidget()->GetSelectedDate(),
                              m_ui->begin.calendar->GetTimeEdit()->time(), Qt::LocalTime);
        const QDateTime end(m_ui->end.calendar->GetCalendarWidget()->GetSelectedDate(),
                            m_ui->end.calendar->GetTimeEdit()->time(), Qt::LocalTime);
        // Times out of the 32-bit range are rejected before equality and order are checked. Each
        // failure shows one tip and emits nothing.
        if (!CCalendarTimeWidget::IsUnixTime32(begin) || !CCalendarTimeWidget::IsUnixTime32(end)) {
            ShowTip(QT_TR_NOOP("The time is invailed."));
        } else if (begin == end) {
            ShowTip(QT_TR_NOOP("The start time should not be equal with the end time."));
        } else if (begin > end) {
            ShowTip(QT_TR_NOOP("The start time should be earlier than the end time."));
        } else {
            emit SignalDateTimeChanged(begin, end);
        }
    } else if (TestCalendarFlag(CalendarDate)) {
        ConfirmDates(m_ui->begin.calendar->GetCalendarWidget()->GetSelectedDate(),
                     m_ui->end.calendar->GetCalendarWidget()->GetSelectedDate());
    } else if (TestCalendarFlag(CalendarMonth)) {
        const QDate begin = m_ui->begin.monthTable->GetSelectedDate();
        QDate end = m_ui->end.monthTable->GetSelectedDate();
        // A release outside the month picker's cells leaves it without a date:
        // an invalid month is bad input, not a range to publish.
        if (!begin.isValid() || !end.isValid()) {
            ShowTip(QT_TR_NOOP("The time is invailed."));
            return;
        }
        // The end month is widened to its last day and shown back in the end table before the
        // check. Day 10 of a 30-day month becomes day 30.
        end = QDate(end.year(), end.month(), end.daysInMonth());
        m_ui->end.monthTable->SetSelectedDate(end);
        ConfirmDates(begin, end);
    }
}

void CBeginEndCalendarWidget::OnClickedTimeEdit()
{
    const QObject* from = sender();
    // Only the two calendars' time edits open popups; any other sender is ignored.
    const bool isBegin = from == m_ui->begin.calendar->GetTimeEdit();
    if (!isBegin && from != m_ui->end.calendar->GetTimeEdit()) {
        return;
    }
    CBeginEndHalfUi& half = isBegin ? m_ui->begin : m_ui->end;
    CHourTimeEditPopup*& hour = isBegin ? m_pBeginHourPopup : m_pEndHourPopup;
    CMinuteTimeEditPopup*& minute = isBegin ? m_pBeginMinutePopup : m_pEndMinutePopup;
    // The other side's popups close first, so popups show on one side at most.
    for (QWidget* other : {static_cast<QWidget*>(isBegin ? m_pEndMinutePopup : m_pBeginMinutePopup),
                           static_cast<QWidget*>(isBegin ? m_pEndHourPopup : m_pBeginHourPopup)}) {
        if (other) {
            other->hide();
        }
    }
    CTimeEdit* edit = half.calendar->GetTimeEdit();
    // Moves a new popup so its bottom-right corner meets the edit's top-right, mapped through the
    // time frame, and feeds the value chosen in it into the edit. It runs only when a popup is
    // created, so each popup's signal is connected once.
    const auto place = [&](QWidget* popup) {
        const QPoint corner = edit->geometry().topRight();
        popup->move(half.timeBgFrame->mapToParent(QPoint(corner.x() - popup->width(), corner.y() - popup->height())));
        connect(static_cast<CTimeGridPopup*>(popup), &CTimeGridPopup::SignalTimeChanged, edit,
                &CTimeEdit::OnChangeTime);
    };
    // The section under the edit's cursor decides which popup opens. Seconds share the minute
    // popup, preselected with the seconds value.
    const QDateTimeEdit::Section section = edit->sectionAt(edit->currentSectionIndex());
    if (section == QDateTimeEdit::HourSection) {
        if (minute) {
            minute->hide();
        }
        if (!hour) {
            // Created on first use with this widget as parent, then kept and reused.
            hour = new CHourTimeEditPopup(this);
            place(hour);
        }
        hour->SelectItemByText(QString::number(edit->time().hour(), 10));
        hour->show();
    } else if (section == QDateTimeEdit::MinuteSection || section == QDateTimeEdit::SecondSection) {
        if (hour) {
            hour->hide();
        }
        if (!minute) {
            minute = new CMinuteTimeEditPopup(this);
            place(minute);
        }
        const QTime t = edit->time();
        minute->SelectItemByText(
            QString::number(section == QDateTimeEdit::MinuteSection ? t.minute() : t.second(), 10));
        minute->show();
    } else {
        // Any other section closes all popups.
        OnHidePopupTimeWnd();
    }
}

void CBeginEndCalendarWidget::OnHidePopupTimeWnd()
{
    for (QWidget* grid : {static_cast<QWidget*>(m_pBeginMinutePopup), static_cast<QWidget*>(m_pEndMinutePopup),
                          static_cast<QWidget*>(m_pBeginHourPopup), static_cast<QWidget*>(m_pEndHourPopup)}) {
        if (grid) {
            grid->hide();
        }
    }
}

void CBeginEndCalendarWidget::mousePressEvent(QMouseEvent* event)
{
    // Popups close before the press is handled, so a press anywhere on the widget dismisses them.
    OnHidePopupTimeWnd();
    QWidget::mousePressEvent(event);
}

void CBeginEndCalendarWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hiding the widget also hides its popups, so none is left open for the next show.
    OnHidePopupTimeWnd();
}

}  // namespace Pellix
