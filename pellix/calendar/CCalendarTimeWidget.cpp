/*
 * Shows a month calendar above a bar that holds a "Now"/"Today" button, a time editor and an "OK"
 * button. OK combines the calendar's date and the editor's time into a local QDateTime and emits
 * it when it fits in unsigned 32-bit Unix seconds and differs from the value last given to
 * SetDateTime. Hour and minute grids open above the bar when a time section is clicked; month and
 * year grids open over the calendar when its labels are pressed. All four grids are child widgets
 * created on first use, and each opener hides the others so at most one is visible. A translucent
 * overlay frame dims the calendar while a month or year grid is open.
 */
#include "pellix/calendar/CCalendarTimeWidget.h"

#include "CMonthYearPopups.h"
#include "CTimeEditPopups.h"
#include "pellix/calendar/CCalendarWidget.h"
#include "pellix/calendar/CTimeEdit.h"
#include "pellix/foundation/CCommandButton.h"
#include "pellix/foundation/CFrame.h"
#include "pellix/foundation/CLabel.h"
#include "pellix/foundation/CPushButton.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSpacerItem>

namespace Pellix {

namespace {
constexpr qint64 kLastUnixTime32 = 4294967294LL;  // 4294967295 is the "invalid" answer
// The two style sheets that OnPopup switches between for the overlay frame.
const char* const kVeilShown = "background-color: rgba(229, 229, 229, 0.8); border: none;";
const char* const kVeilHidden = "background: transparent; border: none;";
}  // namespace

// The widget's form: the calendar over the bar ("Now", time, "OK").
class CCalendarTimeWidgetUi {
public:
    // Builds the form: an outer grid that holds an inner grid with the calendar in row 0 and the
    // 40 px bar in row 1. The bar holds a spacer, "Now", a hidden "Time" label, the time editor, a
    // second spacer and "OK".
    void setupUi(QWidget* widget)
    {
        if (widget->objectName().isEmpty()) {
            widget->setObjectName(QStringLiteral("CCalendarTimeWidgetClassUi"));
        }
        widget->resize(289, 222);
        gridLayout_2 = new QGridLayout(widget);
        gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
        gridLayout_2->setContentsMargins(0, 0, 0, 0);
        gridLayout_2->setVerticalSpacing(0);
        gridLayout = new QGridLayout;
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setVerticalSpacing(0);
        m_pCalendarWidget = new CCalendarWidget(widget);
        m_pCalendarWidget->setObjectName(QStringLiteral("m_pCalendarWidget"));
        m_pCalendarWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        m_pCalendarWidget->setMinimumSize(0, 0);
        m_pCalendarWidget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        gridLayout->addWidget(m_pCalendarWidget, 0, 0);
        m_pFrame = new CFrame(widget);
        m_pFrame->setObjectName(QStringLiteral("m_pFrame"));
        m_pFrame->setFixedHeight(40);
        m_pFrame->setStyleSheet(QStringLiteral("#m_pFrame{border: 1px solid #d2d2d2;\nborder-top:none;\n"
                                               "border-right:none;\nbackground-color: #f7f7f7;}"));
        m_pFrame->setFrameShape(QFrame::StyledPanel);
        m_pFrame->setFrameShadow(QFrame::Raised);
        horizontalLayout = new QHBoxLayout(m_pFrame);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(15);
        horizontalLayout->setContentsMargins(4, 2, 4, 2);
        horizontalLayout->addItem(new QSpacerItem(12, 19, QSizePolicy::Expanding, QSizePolicy::Minimum));
        m_pCurTimeBtn = new CPushButton(m_pFrame);
        m_pCurTimeBtn->setObjectName(QStringLiteral("m_pCurTimeBtn"));
        m_pCurTimeBtn->setFixedSize(71, 26);
        m_pCurTimeBtn->setStyleSheet(QStringLiteral("font:9.75pt;color:#666666;"));
        horizontalLayout->addWidget(m_pCurTimeBtn);
        time_label = new CLabel(m_pFrame);
        time_label->setObjectName(QStringLiteral("time_label"));
        time_label->setFixedHeight(24);
        time_label->setStyleSheet(QStringLiteral("QLabel{color:#666666;}"));
        horizontalLayout->addWidget(time_label);
        m_pTimeEdit = new CTimeEdit(m_pFrame);
        m_pTimeEdit->setObjectName(QStringLiteral("m_pTimeEdit"));
        m_pTimeEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_pTimeEdit->setFixedSize(100, 26);
        horizontalLayout->addWidget(m_pTimeEdit);
        // Kept as a member so InitDayCalendard can later remove it from the bar.
        m_pSecondSpacer = new QSpacerItem(12, 19, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout->addItem(m_pSecondSpacer);
        m_pConfirmBtn = new CCommandButton(m_pFrame);
        m_pConfirmBtn->setObjectName(QStringLiteral("m_pConfirmBtn"));
        m_pConfirmBtn->setFixedSize(40, 26);
        // White text needs the accent ground; hosts may restyle the button by its class.
        m_pConfirmBtn->setStyleSheet(
            QStringLiteral("font:9.75pt;color:#ffffff;background-color:#2F80ED;border:none;border-radius:2px;"));
        horizontalLayout->addWidget(m_pConfirmBtn);
        gridLayout->addWidget(m_pFrame, 1, 0);
        gridLayout_2->addLayout(gridLayout, 0, 0);
        // Both texts are translated under the form's own context name.
        m_pCurTimeBtn->setText(QCoreApplication::translate("CCalendarTimeWidgetClassUi", "Now"));
        m_pConfirmBtn->setText(QCoreApplication::translate("CCalendarTimeWidgetClassUi", "OK"));
    }

    QGridLayout* gridLayout_2 = nullptr;
    QGridLayout* gridLayout = nullptr;
    CCalendarWidget* m_pCalendarWidget = nullptr;
    CFrame* m_pFrame = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    CPushButton* m_pCurTimeBtn = nullptr;
    CLabel* time_label = nullptr;
    CTimeEdit* m_pTimeEdit = nullptr;
    QSpacerItem* m_pSecondSpacer = nullptr;
    CCommandButton* m_pConfirmBtn = nullptr;
};

CCalendarTimeWidget::CCalendarTimeWidget(QWidget* parent, Qt::WindowFlags f)
    : CWidget(parent, f), m_ui(std::make_unique<CCalendarTimeWidgetUi>())
{
    m_ui->setupUi(this);
    m_ui->time_label->setText(tr("Time"));
    m_ui->time_label->hide();
    // The fixed 240 × 307 size overrides the 289 × 222 resize done in setupUi.
    setFixedSize(240, 307);
    setContentsMargins(0, 0, 0, 0);
    // The overlay frame is a child of this widget, hidden until OnPopup(true) sizes and shows it.
    m_pOverlayFrame = new QFrame(this);
    m_pOverlayFrame->hide();
    m_pOverlayFrame->setAutoFillBackground(true);
    m_pOverlayFrame->setStyleSheet(QString::fromLatin1(kVeilHidden));

    CCalendarWidget* calendar = m_ui->m_pCalendarWidget;
    // Changing the shown year or month closes any open grid.
    connect(calendar, &CCalendarWidget::SignalYearMonthChanged, this, &CCalendarTimeWidget::OnHidePopupTimeWnd);
    connect(calendar, &CCalendarWidget::SignalClicked, this, &CCalendarTimeWidget::OnDateClicked);
    connect(m_ui->m_pTimeEdit, &CTimeEdit::SignalClicked, this, &CCalendarTimeWidget::OnClickedTimeEdit);
    connect(m_ui->m_pTimeEdit, &CTimeEdit::timeChanged, this, &CCalendarTimeWidget::SignalTimeChanged);
    // Connected before the re-emission below, so the range check and SignalDateChanged run before
    // SignalClickedConfirmBtn reaches listeners such as the pop-up's hide slot.
    connect(m_ui->m_pConfirmBtn, &CCommandButton::clicked, this, &CCalendarTimeWidget::OnClickedConfirmBtn);
    connect(m_ui->m_pConfirmBtn, &CCommandButton::clicked, this, &CCalendarTimeWidget::SignalClickedConfirmBtn);
    connect(m_ui->m_pCurTimeBtn, &CPushButton::clicked, this, &CCalendarTimeWidget::OnClickedCurTimeBtn);
    connect(calendar, &CCalendarWidget::SignalSelectionChanged, this, &CCalendarTimeWidget::SignalSelectionDateChanged);
    // Lets the calendar react whenever this widget opens or closes a grid.
    connect(this, &CCalendarTimeWidget::SignalPopup, calendar, &CCalendarWidget::OnPopup);
    connect(calendar, &CCalendarWidget::SignalDateChanged, this, &CCalendarTimeWidget::SignalSelDateChanged);
}

CCalendarTimeWidget::~CCalendarTimeWidget() = default;

CCalendarWidget* CCalendarTimeWidget::GetCalendarWidget() const { return m_ui->m_pCalendarWidget; }
CTimeEdit* CCalendarTimeWidget::GetTimeEdit() const { return m_ui->m_pTimeEdit; }
CCommandButton* CCalendarTimeWidget::GetConfirmBtn() const { return m_ui->m_pConfirmBtn; }
CPushButton* CCalendarTimeWidget::GetCurrentBtn() const { return m_ui->m_pCurTimeBtn; }
CLabel* CCalendarTimeWidget::GetTimeLabel() const { return m_ui->time_label; }

void CCalendarTimeWidget::SetDateTime(const QDateTime& dateTime)
{
    // Baseline for OnClickedConfirmBtn: OK emits nothing while the chosen value still equals it.
    m_dateTime = dateTime;
    m_ui->m_pCalendarWidget->SetSelectedDate(dateTime.date());
    m_ui->m_pTimeEdit->setTime(dateTime.time());
}

void CCalendarTimeWidget::GetDateTime(QDateTime& dateTime) const
{
    // Only the date and time parts are overwritten, so the caller's time spec stays as it was.
    dateTime.setDate(m_ui->m_pCalendarWidget->GetSelectedDate());
    dateTime.setTime(m_ui->m_pTimeEdit->time());
}

void CCalendarTimeWidget::SetDateRange(const QDate& min, const QDate& max)
{
    m_ui->m_pCalendarWidget->SetDateRange(min, max);
}

void CCalendarTimeWidget::SetContentsMargins(int left, int top, int right, int bottom)
{
    // Applies to the bar frame only, not to this widget; the widget's own margins stay at 0.
    m_ui->m_pFrame->setContentsMargins(left, top, right, bottom);
}

void CCalendarTimeWidget::InitDayCalendard()
{
    // Switches to date-only mode: the time parts are hidden and the buttons become "Today" and
    // "OK", 60 px each.
    m_ui->time_label->hide();
    m_ui->m_pTimeEdit->hide();
    if (QLayout* bar = m_ui->m_pFrame->layout()) {
        // The spacer is deleted and its pointer cleared, so a repeat call skips the removal.
        if (m_ui->m_pSecondSpacer) {
            bar->removeItem(m_ui->m_pSecondSpacer);
            delete m_ui->m_pSecondSpacer;
            m_ui->m_pSecondSpacer = nullptr;
        }
        bar->setSpacing(6);
    }
    m_ui->m_pCurTimeBtn->setText(tr("Today"));
    m_ui->m_pCurTimeBtn->setFixedWidth(60);
    m_ui->m_pConfirmBtn->setFixedWidth(60);
}

bool CCalendarTimeWidget::CheckInvariants() const
{
    int open = 0;
    for (const QWidget* grid :
         {static_cast<const QWidget*>(m_pHourPopup), static_cast<const QWidget*>(m_pMinutePopup),
          static_cast<const QWidget*>(m_pMonthPopup), static_cast<const QWidget*>(m_pYearPopup)}) {
        // A grid counts only when it has been created and is visible. Two visible grids make the
        // check fail.
        open += (grid && grid->isVisible()) ? 1 : 0;
    }
    return open <= 1 && m_ui->m_pCalendarWidget->CheckInvariants();
}

bool CCalendarTimeWidget::IsUnixTime32(const QDateTime& dateTime)
{
    if (!dateTime.isValid()) {
        return false;
    }
    // An invalid date-time returns false above. Otherwise the seconds must lie in [0,
    // kLastUnixTime32]; for example, 0 passes and -1 fails.
    const qint64 seconds = dateTime.toSecsSinceEpoch();
    return seconds >= 0 && seconds <= kLastUnixTime32;
}

void CCalendarTimeWidget::OnClickedConfirmBtn()
{
    // The value is assembled from the live controls, not from m_dateTime, and read as local time.
    const QDateTime dateTime(m_ui->m_pCalendarWidget->GetSelectedDate(), m_ui->m_pTimeEdit->time(), Qt::LocalTime);
    // Nothing is emitted when the value is out of range or unchanged since SetDateTime.
    if (IsUnixTime32(dateTime) && dateTime != m_dateTime) {
        emit SignalDateChanged(dateTime);
    }
}

void CCalendarTimeWidget::OnClickedCurTimeBtn()
{
    // Only the controls are set to the current time. The value reaches SignalDateChanged only
    // after a later OK.
    const QDateTime now = QDateTime::currentDateTime();
    m_ui->m_pCalendarWidget->SetSelectedDate(now.date());
    m_ui->m_pTimeEdit->setTime(now.time());
    emit SignalDatetimeChange();
}

void CCalendarTimeWidget::OnDateClicked(const QDate& /*date*/)
{
    // Picking a day closes any open grid before the change is announced.
    OnHidePopupTimeWnd();
    emit SignalDatetimeChange();
}

void CCalendarTimeWidget::ShowTimeGrid(bool hour, const QString& value)
{
    CTimeGridPopup* grid = nullptr;
    // The hour grid is built once. Its time signal reaches the editor through the "placed" wiring
    // below.
    if (hour) {
        if (!m_pHourPopup) {
            m_pHourPopup = new CHourTimeEditPopup(this);
            grid = m_pHourPopup;
        }
        grid = m_pHourPopup;
    } else {
        if (!m_pMinutePopup) {
            m_pMinutePopup = new CMinuteTimeEditPopup(this);
            // This forwarding is made only when the minute grid is created, so it is never
            // duplicated.
            connect(m_pMinutePopup, &CTimeGridPopup::SignalTimeChanged, this, &CCalendarTimeWidget::SignalTimeChanged);
        }
        grid = m_pMinutePopup;
    }
    // Hides the other time grid and both month/year grids, which keeps at most one grid open.
    for (QWidget* other : {static_cast<QWidget*>(hour ? static_cast<CTimeGridPopup*>(m_pMinutePopup) : m_pHourPopup),
                           static_cast<QWidget*>(m_pMonthPopup), static_cast<QWidget*>(m_pYearPopup)}) {
        if (other) {
            other->hide();
        }
    }
    // The dynamic "placed" property marks a grid as already wired to the editor and calendar, so
    // these connections are made once per grid.
    if (!grid->property("placed").toBool()) {
        connect(grid, &CTimeGridPopup::SignalTimeChanged, m_ui->m_pTimeEdit, &CTimeEdit::OnChangeTime);
        connect(grid, &CTimeGridPopup::SignalPopup, m_ui->m_pCalendarWidget, &CCalendarWidget::OnPopup);
        grid->setProperty("placed", true);
    }
    const QRect bar = m_ui->m_pFrame->geometry();
    // The grid's bottom edge sits on the bar's top edge. For example, a bar at top 267 and a 150
    // px grid give y = 117. The x value is topRight().x() - width, which is one pixel left of the
    // bar's left edge.
    grid->move(bar.topRight().x() - bar.width(), bar.top() - grid->height());
    // The value is an unpadded number, e.g. hour 9 gives "9".
    grid->SelectItemByText(value);
    grid->show();
    grid->raise();
    // Only the calendar is told about a time grid; the overlay frame is not shown for it.
    emit SignalPopup(true);
}

void CCalendarTimeWidget::OnClickedTimeEdit()
{
    CTimeEdit* edit = m_ui->m_pTimeEdit;
    // Acts on the editor's current section, i.e. the part that was clicked.
    switch (edit->sectionAt(edit->currentSectionIndex())) {
    case QDateTimeEdit::HourSection:
        ShowTimeGrid(true, QString::number(edit->time().hour()));
        break;
    case QDateTimeEdit::MinuteSection:
        ShowTimeGrid(false, QString::number(edit->time().minute()));
        break;
    case QDateTimeEdit::SecondSection:
        // Seconds reuse the minute grid, highlighted at the current second.
        ShowTimeGrid(false, QString::number(edit->time().second()));
        break;
    default:
        // Clicking any other section closes open grids instead of opening one.
        OnHidePopupTimeWnd();
        break;
    }
}

void CCalendarTimeWidget::OnMonthPopup()
{
    CCalendarWidget* calendar = m_ui->m_pCalendarWidget;
    for (QWidget* other : {static_cast<QWidget*>(m_pHourPopup), static_cast<QWidget*>(m_pYearPopup),
                           static_cast<QWidget*>(m_pMinutePopup)}) {
        if (other) {
            other->hide();
        }
    }
    if (!m_pMonthPopup) {
        m_pMonthPopup = new CMonthTimeEditPopup(this);
        connect(m_pMonthPopup, &CMonthTimeEditPopup::SignalPopup, this, &CCalendarTimeWidget::OnPopup);
        // The calendar's slots are looked up by name when the signal fires, so "OnMonthChanged"
        // and "OnSelectedMonth" must match its slot names exactly.
        connect(m_pMonthPopup, &CMonthTimeEditPopup::SignalMonthChanged, calendar, [calendar](const QString& text) {
            QMetaObject::invokeMethod(calendar, "OnMonthChanged", Q_ARG(QString, text));
        });
        connect(m_pMonthPopup, &CMonthTimeEditPopup::SignalSelectedMonth, calendar,
                [calendar](int month) { QMetaObject::invokeMethod(calendar, "OnSelectedMonth", Q_ARG(int, month)); });
        // Positioned only once, just under the calendar's title bar.
        m_pMonthPopup->move(calendar->geometry().topLeft() + QPoint(0, calendar->GetTittleFrameHeight()));
    }
    // Each opening highlights the month the calendar currently shows.
    m_pMonthPopup->SelectItemByText(calendar->GetCurrentSelMonthName());
    m_pMonthPopup->show();
    m_pMonthPopup->raise();
    // Shows the overlay frame here and tells the calendar the opposite state.
    OnPopup(true);
    calendar->OnPopup(false);
}

void CCalendarTimeWidget::OnYearPopup()
{
    CCalendarWidget* calendar = m_ui->m_pCalendarWidget;
    for (QWidget* other : {static_cast<QWidget*>(m_pHourPopup), static_cast<QWidget*>(m_pMonthPopup),
                           static_cast<QWidget*>(m_pMinutePopup)}) {
        if (other) {
            other->hide();
        }
    }
    if (m_pYearPopup) {
        // A grid that already exists follows the calendar's shown year.
        m_pYearPopup->SetYear(QString::number(calendar->GetYearShown()));
    } else {
        m_pYearPopup = new CYearTimeEditPopup(this);
        connect(m_pYearPopup, &CYearTimeEditPopup::SignalPopup, this, &CCalendarTimeWidget::OnPopup);
        connect(m_pYearPopup, &CYearTimeEditPopup::SignalYearChanged, calendar, [calendar](const QString& text) {
            QMetaObject::invokeMethod(calendar, "OnYearChanged", Q_ARG(QString, text));
        });
        connect(m_pYearPopup, &CYearTimeEditPopup::SignalSelectedYear, calendar,
                [calendar](int year) { QMetaObject::invokeMethod(calendar, "OnSelectedYear", Q_ARG(int, year)); });
        m_pYearPopup->move(calendar->geometry().topLeft() + QPoint(0, calendar->GetTittleFrameHeight()));
        // A newly created grid starts at the current year, not at the shown year.
        m_pYearPopup->SetYear(QString::number(QDate::currentDate().year()));
    }
    m_pYearPopup->show();
    m_pYearPopup->raise();
    OnPopup(true);
    calendar->OnPopup(false);
}

void CCalendarTimeWidget::OnHidePopupTimeWnd()
{
    // Hides every grid and the overlay frame. Null pointers are grids that were never opened.
    for (QWidget* grid : {static_cast<QWidget*>(m_pMinutePopup), static_cast<QWidget*>(m_pHourPopup),
                          static_cast<QWidget*>(m_pMonthPopup), static_cast<QWidget*>(m_pYearPopup),
                          static_cast<QWidget*>(m_pOverlayFrame)}) {
        if (grid) {
            grid->hide();
        }
    }
    // Notifies the calendar first, then resets the overlay frame's style.
    emit SignalPopup(false);
    OnPopup(false);
}

void CCalendarTimeWidget::OnPopup(bool isPopup)
{
    if (isPopup) {
        const int h = m_ui->m_pCalendarWidget->GetTittleFrameHeight();
        // The overlay frame covers everything below the calendar's title bar. For example, with a
        // title height h of 40 it is width × 267 at (0, 40).
        m_pOverlayFrame->setMinimumSize(width(), height() - h);
        m_pOverlayFrame->move(0, h);
        m_pOverlayFrame->setStyleSheet(QString::fromLatin1(kVeilShown));
        m_pOverlayFrame->show();
        // The open grid stays above its veil.
        for (QWidget* grid : {static_cast<QWidget*>(m_pMonthPopup), static_cast<QWidget*>(m_pYearPopup)}) {
            if (grid && grid->isVisible()) {
                grid->raise();
            }
        }
    } else {
        m_pOverlayFrame->hide();
        m_pOverlayFrame->setStyleSheet(QString::fromLatin1(kVeilHidden));
    }
}

void CCalendarTimeWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    CCalendarWidget* calendar = m_ui->m_pCalendarWidget;
    // A press on the month or year label opens that grid. A press anywhere else closes all grids.
    if (calendar->GetMonthLabelRect().contains(p)) {
        OnMonthPopup();
    } else if (calendar->GetYearLabelRect().contains(p)) {
        OnYearPopup();
    } else {
        OnHidePopupTimeWnd();
        QWidget::mousePressEvent(event);
    }
}

void CCalendarTimeWidget::hideEvent(QHideEvent* event)
{
    CWidget::hideEvent(event);
    // Closes grids while hiding so none is still open at the next show.
    OnHidePopupTimeWnd();
}

}  // namespace Pellix
