/*
 * Combines a calendar grid with a bottom bar that shows today's date and an OK button. It marks
 * the Sunday-to-Saturday week around the selected day with a translucent color. Callers feed a
 * date through SetDateTime, and the calendar's change signal re-marks the week. OK compares the
 * selected day with the stored one and emits SignalDateTimeChanged only when they differ. Hour,
 * minute and month grids are created on first use, and opening one hides the others; every opening
 * or closing is announced through SignalPopup, which the calendar receives in OnPopup.
 */
#include "pellix/calendar/CCalendarDateWidget.h"

#include "CMonthYearPopups.h"
#include "CTimeEditPopups.h"
#include "pellix/calendar/CCalendarWidget.h"
#include "pellix/calendar/CTimeEdit.h"
#include "pellix/foundation/CCommandButton.h"
#include "pellix/foundation/CFrame.h"
#include "pellix/foundation/CLabel.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>

namespace Pellix {

namespace {
constexpr int kMonthGridOffset = 26;  // the month grid opens this far below the calendar's corner
constexpr int kDaysPerWeek = 7;
}  // namespace

// Alpha 100 of 255 makes the week mark translucent.
const QColor CCalendarDateWidget::kWeekMarkColor(245, 62, 67, 100);

// The widget's form: the calendar over a bar with today's date and "OK".
class CCalendarDateWidgetUi {
public:
    // Builds the form top to bottom: the calendar in grid row 0, the frame in row 1, and inside
    // the frame, left to right, the two labels, the stretching date label, the date editor and the
    // OK button.
    void setupUi(QWidget* widget)
    {
        // A name the caller set before setup is kept.
        if (widget->objectName().isEmpty()) {
            widget->setObjectName(QStringLiteral("CCalendarDateWidgetClassUi"));
        }
        widget->resize(240, 307);
        auto* grid = new QGridLayout(widget);
        grid->setObjectName(QStringLiteral("gridLayout"));
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        m_pCalendarWidget = new CCalendarWidget(widget);
        m_pCalendarWidget->setObjectName(QStringLiteral("m_pCalendarWidget"));
        m_pCalendarWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // With the form 307 high, the calendar's 257-pixel floor leaves 50 for the bar, whose
        // 30-high controls sit between 8-pixel top and bottom margins.
        m_pCalendarWidget->setMinimumSize(0, 257);
        m_pCalendarWidget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        grid->addWidget(m_pCalendarWidget, 0, 0);
        m_pFrame = new CFrame(widget);
        m_pFrame->setObjectName(QStringLiteral("m_pFrame"));
        // The id selector matches only the frame itself, so its child widgets keep their own
        // borders.
        m_pFrame->setStyleSheet(QStringLiteral("#m_pFrame{border: none;}"));
        m_pFrame->setFrameShape(QFrame::StyledPanel);
        m_pFrame->setFrameShadow(QFrame::Raised);
        auto* bar = new QHBoxLayout(m_pFrame);
        bar->setObjectName(QStringLiteral("horizontalLayout"));
        bar->setSpacing(4);
        bar->setContentsMargins(6, 8, 6, 8);
        label = new CLabel(m_pFrame);
        label->setObjectName(QStringLiteral("label"));
        time_label = new CLabel(m_pFrame);
        time_label->setObjectName(QStringLiteral("time_label"));
        time_label->setStyleSheet(QStringLiteral("QLabel{color:#666666;}"));
        label_2 = new CLabel(m_pFrame);
        label_2->setObjectName(QStringLiteral("label_2"));
        // Expanding lets the date label take the spare width, pushing the editor and the OK button
        // to the right end of the bar.
        label_2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_pTimeEdit = new QDateEdit(m_pFrame);
        m_pTimeEdit->setObjectName(QStringLiteral("m_pTimeEdit"));
        m_pTimeEdit->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_pTimeEdit->setMinimumSize(107, 30);
        m_pTimeEdit->setMaximumHeight(30);
        m_pConfirmBtn = new CCommandButton(m_pFrame);
        m_pConfirmBtn->setObjectName(QStringLiteral("m_pConfirmBtn"));
        m_pConfirmBtn->setFixedSize(40, 30);
        for (QWidget* w :
             {static_cast<QWidget*>(label), static_cast<QWidget*>(time_label), static_cast<QWidget*>(label_2),
              static_cast<QWidget*>(m_pTimeEdit), static_cast<QWidget*>(m_pConfirmBtn)}) {
            bar->addWidget(w);
        }
        grid->addWidget(m_pFrame, 1, 0);
        label->setText(QCoreApplication::translate("CCalendarDateWidgetClassUi", "Now"));
        m_pConfirmBtn->setText(QCoreApplication::translate("CCalendarDateWidgetClassUi", "OK"));
    }

    // Plain pointers with no ownership: each widget has the form widget or the frame as its Qt
    // parent and is deleted with it; all stay null until setupUi runs.
    CCalendarWidget* m_pCalendarWidget = nullptr;
    CFrame* m_pFrame = nullptr;
    CLabel* label = nullptr;
    CLabel* time_label = nullptr;
    CLabel* label_2 = nullptr;
    QDateEdit* m_pTimeEdit = nullptr;
    CCommandButton* m_pConfirmBtn = nullptr;
};

// setupUi must run first, since every later line reaches the children through m_ui.
CCalendarDateWidget::CCalendarDateWidget(QWidget* parent, Qt::WindowFlags f)
    : CWidget(parent, f), m_ui(std::make_unique<CCalendarDateWidgetUi>())
{
    m_ui->setupUi(this);
    m_ui->m_pTimeEdit->hide();
    // Written once at construction, so a widget kept alive across midnight keeps showing the
    // earlier day.
    m_ui->label_2->setText(QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")));
    // Matches the size setupUi gave the form and stops layouts from stretching it.
    setFixedSize(240, 307);
    CCalendarWidget* calendar = m_ui->m_pCalendarWidget;
    connect(calendar, &CCalendarWidget::SignalYearMonthChanged, this, &CCalendarDateWidget::OnHidePopupTimeWnd);
    connect(calendar, &CCalendarWidget::SignalClicked, this, &CCalendarDateWidget::OnHidePopupTimeWnd);
    connect(calendar, &CCalendarWidget::SignalChangeDate, this, &CCalendarDateWidget::OnChangeDate);
    // Both handlers hang on the same clicked signal; Qt calls them in connection order, so
    // OnClickedConfirmBtn runs before SignalClickedConfirmBtn is re-emitted.
    connect(m_ui->m_pConfirmBtn, &CCommandButton::clicked, this, &CCalendarDateWidget::OnClickedConfirmBtn);
    connect(m_ui->m_pConfirmBtn, &CCommandButton::clicked, this, &CCalendarDateWidget::SignalClickedConfirmBtn);
    // Every SignalPopup emitted here reaches the calendar, whether a popup opened or closed.
    connect(this, &CCalendarDateWidget::SignalPopup, calendar, &CCalendarWidget::OnPopup);
    // The "Now" label and the date editor stay hidden; the editor still holds the time that
    // GetDateTime reads and the popups write.
    m_ui->label->setVisible(false);
    m_ui->m_pTimeEdit->setVisible(false);
}

// Defaulted here, where CCalendarDateWidgetUi is a complete type, which std::unique_ptr needs in
// order to delete it.
CCalendarDateWidget::~CCalendarDateWidget() = default;

CCalendarWidget* CCalendarDateWidget::GetCalendarWidget() const { return m_ui->m_pCalendarWidget; }
QDateEdit* CCalendarDateWidget::GetTimeEdit() const { return m_ui->m_pTimeEdit; }
CCommandButton* CCalendarDateWidget::GetConfirmBtn() const { return m_ui->m_pConfirmBtn; }
CLabel* CCalendarDateWidget::GetTimeLabel() const { return m_ui->time_label; }

// dayOfWeek gives 1 for Monday up to 7 for Sunday. A Wednesday (3) therefore steps back 3 days to
// the Sunday before it, and a Sunday stays put. last is always six days after first.
void CCalendarDateWidget::WeekOf(const QDate& date, QDate* first, QDate* last)
{
    const int weekday = date.dayOfWeek();
    *first = weekday == Qt::Sunday ? date : date.addDays(-weekday);
    *last = first->addDays(kDaysPerWeek - 1);
}

// Colors the other six days of the week and leaves date itself to the calendar's selection look.
// Earlier marks stay unless ClearAllDayColor runs first, as it does in OnChangeDate.
void CCalendarDateWidget::MarkWeek(const QDate& date)
{
    QDate first;
    QDate last;
    WeekOf(date, &first, &last);
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        if (day != date) {
            m_ui->m_pCalendarWidget->SetDayColor(day, kWeekMarkColor);
        }
    }
}

// An invalid date is ignored. Only the date part is stored in m_dateTime, and the calendar selects
// the whole week range with dt's day as the current day.
void CCalendarDateWidget::SetDateTime(const QDateTime& dt)
{
    if (!dt.date().isValid()) {
        return;
    }
    m_dateTime.setDate(dt.date());
    MarkWeek(dt.date());
    QDate first;
    QDate last;
    WeekOf(dt.date(), &first, &last);
    m_ui->m_pCalendarWidget->SetSelectedDate(first, last, dt.date());
    m_ui->m_pTimeEdit->setDate(dt.date());
}

// Joins the calendar's selected day with the time held by the hidden editor, which
// OnClickedCurTimeBtn and the hour and minute grids set; m_dateTime is not read.
void CCalendarDateWidget::GetDateTime(QDateTime& dt) const
{
    dt.setDate(m_ui->m_pCalendarWidget->GetSelectedDate());
    dt.setTime(m_ui->m_pTimeEdit->time());
}

void CCalendarDateWidget::SetDateRange(const QDate& min, const QDate& max)
{
    m_ui->m_pCalendarWidget->SetDateRange(min, max);
}

// Both arguments are ignored. The week is recomputed from whatever the calendar now reports as
// selected, after clearing the day colors so the previous week's marks don't linger.
void CCalendarDateWidget::OnChangeDate(const QDate& /*date*/, bool /*bMultiSelectedDate*/)
{
    m_ui->m_pCalendarWidget->ClearAllDayColor();
    MarkWeek(m_ui->m_pCalendarWidget->GetSelectedDate());
}

// Only the day counts: the selection is taken at start of day and compared with the date last
// given to SetDateTime. The same day returns without clearing marks or emitting.
void CCalendarDateWidget::OnClickedConfirmBtn()
{
    const QDateTime picked = m_ui->m_pCalendarWidget->GetSelectedDate().startOfDay();
    if (picked.date() == m_dateTime.date()) {
        return;
    }
    m_ui->m_pCalendarWidget->ClearAllDayColor();
    emit SignalDateTimeChanged(picked);
}

// Today goes into the calendar and the current clock time into the hidden editor, so a following
// GetDateTime returns the present moment.
void CCalendarDateWidget::OnClickedCurTimeBtn()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_ui->m_pCalendarWidget->SetSelectedDate(now.date());
    m_ui->m_pTimeEdit->setTime(now.time());
}

// The hidden editor is a QDateEdit: the grids' values go into its section
// under the cursor, as CTimeEdit::OnChangeTime does for a time editor.
void CCalendarDateWidget::WriteTimeSection(int value)
{
    QDateEdit* edit = m_ui->m_pTimeEdit;
    const QDateTimeEdit::Section section = edit->sectionAt(edit->currentSectionIndex());
    edit->setTime(TimeWithSection(edit->time(), section, value));
}

// Opens the grid for the editor's section under the cursor; a second section shares the minute
// grid and shows the seconds value. Any other section closes all popups instead.
void CCalendarDateWidget::OnClickedTimeEdit()
{
    QDateEdit* edit = m_ui->m_pTimeEdit;
    const QDateTimeEdit::Section section = edit->sectionAt(edit->currentSectionIndex());
    const bool hour = section == QDateTimeEdit::HourSection;
    if (!hour && section != QDateTimeEdit::MinuteSection && section != QDateTimeEdit::SecondSection) {
        OnHidePopupTimeWnd();
        return;
    }
    // Hides the other time grid and the month grid before this one opens.
    for (QWidget* other : {hour ? static_cast<QWidget*>(m_pMinutePopup) : static_cast<QWidget*>(m_pHourPopup),
                           static_cast<QWidget*>(m_pMonthPopup)}) {
        if (other) {
            other->hide();
        }
    }
    CTimeGridPopup* grid = hour ? static_cast<CTimeGridPopup*>(m_pHourPopup) : m_pMinutePopup;
    // Created once and kept. Connections and position are set only here, so later changes to the
    // bar's geometry do not move the grid.
    if (!grid) {
        if (hour) {
            grid = m_pHourPopup = new CHourTimeEditPopup(this);
        } else {
            grid = m_pMinutePopup = new CMinuteTimeEditPopup(this);
        }
        connect(grid, &CTimeGridPopup::SignalTimeChanged, this, &CCalendarDateWidget::WriteTimeSection);
        connect(grid, &CTimeGridPopup::SignalPopup, m_ui->m_pCalendarWidget, &CCalendarWidget::OnPopup);
        const QRect bar = m_ui->m_pFrame->geometry();
        // The grid's bottom edge meets the bar's top edge, so it opens upward over the calendar.
        grid->move(bar.topRight().x() - bar.width(), bar.top() - grid->height());
    }
    const QTime time = edit->time();
    const int value = hour ? time.hour() : section == QDateTimeEdit::MinuteSection ? time.minute() : time.second();
    // The current value is matched by its plain number text, e.g. "9" for an hour of 09.
    grid->SelectItemByText(QString::number(value));
    grid->show();
    emit SignalPopup(true);
}

// Closes the time grids, then shows the month grid, creating and placing it on first use.
void CCalendarDateWidget::OnMonthPopup()
{
    if (m_pHourPopup) {
        m_pHourPopup->hide();
    }
    if (m_pMinutePopup) {
        m_pMinutePopup->hide();
    }
    if (!m_pMonthPopup) {
        CCalendarWidget* calendar = m_ui->m_pCalendarWidget;
        m_pMonthPopup = new CMonthTimeEditPopup(this);
        connect(m_pMonthPopup, &CMonthTimeEditPopup::SignalPopup, calendar, &CCalendarWidget::OnPopup);
        // invokeMethod looks the calendar's handlers up by name at run time, so OnMonthChanged and
        // OnSelectedMonth must stay invocable with exactly these argument types; a mismatch shows
        // only when the signal fires, not at compile time.
        connect(m_pMonthPopup, &CMonthTimeEditPopup::SignalMonthChanged, calendar, [calendar](const QString& text) {
            QMetaObject::invokeMethod(calendar, "OnMonthChanged", Q_ARG(QString, text));
        });
        connect(m_pMonthPopup, &CMonthTimeEditPopup::SignalSelectedMonth, calendar,
                [calendar](int month) { QMetaObject::invokeMethod(calendar, "OnSelectedMonth", Q_ARG(int, month)); });
        m_pMonthPopup->move(calendar->geometry().topLeft() + QPoint(0, kMonthGridOffset));
    }
    m_pMonthPopup->show();
    // raise puts the popup above its sibling widgets, the calendar among them.
    m_pMonthPopup->raise();
    emit SignalPopup(true);
}

// Hides whichever popups exist and always emits SignalPopup(false), even when none was open.
void CCalendarDateWidget::OnHidePopupTimeWnd()
{
    for (QWidget* grid : {static_cast<QWidget*>(m_pMinutePopup), static_cast<QWidget*>(m_pHourPopup),
                          static_cast<QWidget*>(m_pMonthPopup)}) {
        if (grid) {
            grid->hide();
        }
    }
    emit SignalPopup(false);
}

void CCalendarDateWidget::mousePressEvent(QMouseEvent* event)
{
    // A press on the calendar's month label opens the month grid and is not passed to the base
    // class. Any other press closes the popups first.
    if (m_ui->m_pCalendarWidget->GetMonthLabelRect().contains(event->pos())) {
        OnMonthPopup();
        return;
    }
    OnHidePopupTimeWnd();
    CWidget::mousePressEvent(event);
}

// Hiding the widget closes its popups and drops the week marks; they return only through
// SetDateTime or the calendar's date-change signal.
void CCalendarDateWidget::hideEvent(QHideEvent* event)
{
    CWidget::hideEvent(event);
    OnHidePopupTimeWnd();
    m_ui->m_pCalendarWidget->ClearAllDayColor();
}

}  // namespace Pellix
