/*
 * Lets the user pick a start date and time and a length for a recording download, checks that
 * range against a clock and reports it. The constructor fills both editors from the clock and
 * checks the 30-second length. The length comes from the radio buttons listed in kDurations; the
 * custom button shows an editor for 1 to 60 whole minutes. CheckRange computes m_begin and m_end
 * and returns the first message that applies, or an empty string. Date and time edits show that
 * message at once; the OK button emits SignalDateTimeRangeEx only when it is empty, then closes
 * the parent dialog.
 */
#include "DownloadTimeCheck.h"

#include "CPickMgr.h"
#include "ShowPopupTip.h"
#include "ui_DownloadTimeCheck.h"

#include "brantel/CCalendarWidget.h"

#include <QRegExpValidator>
#include <QSignalBlocker>
#include <QToolTip>

namespace {

// Whole minutes 1 to 60 without leading zeros.
const char kCustomMinutes[] = "^([1-9]|[1-5]\\d|60)$";
// Format of the current time that is put into the too-late messages.
const char kTimeFormat[] = "yyyy-MM-dd HH:mm:ss";

// The form's colour of the calendar frame; the dialog's style is this rule.
const char kCalendarFrameStyle[] =
    "Brantel--CCalendarWidget QFrame#m_pFrame_show {background-color: rgba(77, 77, 77, 0.4);border: none;}";
// The same on the calendar itself: it drops down in a window of its own made
// with the editor, which a sheet set on this form afterwards does not reach.
// The weekday row takes the view's alternate colour, else a light one from
// the system palette under the skin's white text.
const char kCalendarStyle[] = "QFrame#m_pFrame_show {background-color: rgba(77, 77, 77, 0.4);border: none;"
                              "color: #ffffff;alternate-background-color: #4d4d4d;}";

// One row per length button: its object name, its length and the pick id recorded on OK.
struct Duration {
    const char *button;
    // A 0 here makes GetDurationSecs read the custom editor's minutes instead.
    int64_t seconds; // 0: the custom editor's minutes
    int pick;
};
// In the order in which they are tested.
constexpr Duration kDurations[] = {
    {"rBtn_custom", 0, 61},    {"rBtn_thirty_sec", 30, 55},   {"rBtn_one_min", 60, 56},      {"rBtn_five_min", 300, 57},
    {"rBtn_ten_min", 600, 58}, {"rBtn_fifteen_min", 900, 59}, {"rBtn_thirty_min", 1800, 60},
};

// Messages by check: start too late, end too late, too long, too short.
struct Messages {
    // Chosen by the Check kind: late when the start is after now, endLate when the start is in
    // time but start plus length is not.
    const char *late;
    const char *endLate;
};
const Messages kConfirm{"开始时间不能超过%1!", "录像结束时间不能超过%1!"};
const Messages kDate{"开始时间不能超过%1!", "结束时间不能超过%1!"};
const Messages kTime{"录像起始时间不能超过%1!", "录像结束时间不能超过%1!"};
const char kTooLong[] = "录像下载时长不能大于60分钟!";
const char kTooShort[] = "录像下载时长不能小于30秒!";

void SetEditorColours(QWidget *editor)
{
    QPalette palette = editor->palette();
    // Text is white and the background transparent in the active and inactive groups; a disabled
    // editor gets grey text.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, Qt::white);
        palette.setColor(group, QPalette::Base, Qt::transparent);
    }
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(106, 104, 100));
    palette.setColor(QPalette::Disabled, QPalette::Base, Qt::transparent);
    editor->setPalette(palette);
}

} // namespace

// The default clock is the system's local time; SetClock can replace it.
DownloadTimeCheck::DownloadTimeCheck(QWidget *parent)
    : QWidget(parent), ui(new Ui::DownloadTimeCheck), m_clock([] { return QDateTime::currentDateTime(); })
{
    ui->setupUi(this);
    InitControls();
    activateWindow();
    ui->labelTips->setFocus();
}

DownloadTimeCheck::~DownloadTimeCheck() = default;

void DownloadTimeCheck::InitControls()
{
    setStyleSheet(QString::fromUtf8(kCalendarFrameStyle));
    ui->dtc_DRecordDate->Calendar()->setStyleSheet(QString::fromUtf8(kCalendarStyle));
    SetEditorColours(ui->dtc_DRecordDate);
    SetEditorColours(ui->dtc_DRecordTime);
    ui->dtc_DRecordDate->ClearAllDayMark();
    connect(ui->dtc_DRecordDate, &Brantel::SingleDateEdit::SingleDateChange, this,
            &DownloadTimeCheck::OnSignalDateChanged);
    connect(ui->dtc_DRecordTime, &Brantel::CTimeLineEdit::SingleTimeChange, this,
            &DownloadTimeCheck::OnSignalTimeChanged);
    ui->lEdt_custom->setPlaceholder(QStringLiteral("请输入..."));
    // The pattern allows 1 to 60 without leading zeros: "7" and "60" pass, while "07", "0" and
    // "61" do not. The validator is a child of the editor.
    ui->lEdt_custom->setValidator(
        new QRegExpValidator(QRegExp(QString::fromLatin1(kCustomMinutes), Qt::CaseSensitive), ui->lEdt_custom));
    // findChild looks buttons up by object name, so every name in kDurations must exist in the
    // form.
    for (const Duration &duration : kDurations)
        connect(findChild<QRadioButton *>(QLatin1String(duration.button)), &QRadioButton::clicked, this,
                &DownloadTimeCheck::slot_rBtnClicked);
    {
        // Filling in the start is no user change: nothing to report yet.
        const QSignalBlocker dateBlocker(ui->dtc_DRecordDate);
        const QSignalBlocker timeBlocker(ui->dtc_DRecordTime);
        // The start is read once, at construction, so a clock set later through SetClock does not
        // change the filled-in time.
        const QDateTime now = m_clock();
        ui->dtc_DRecordDate->SetDate(now.date());
        ui->dtc_DRecordTime->SetTime(now.time());
    }
    // The 30-second length starts checked, so the custom editor and its label start hidden.
    ui->rBtn_thirty_sec->setChecked(true);
    ui->lEdt_custom->hide();
    ui->lab_custom->hide();
}

void DownloadTimeCheck::SetParentDialog(QWidget *dialog)
{
    m_pParentDialog = dialog;
}

void DownloadTimeCheck::SetClock(Clock clock)
{
    // A null clock restores the default one.
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); });
}

int64_t DownloadTimeCheck::GetDurationSecs() const
{
    for (const Duration &duration : kDurations) {
        // The first checked button in kDurations order gives the length.
        if (!findChild<QRadioButton *>(QLatin1String(duration.button))->isChecked())
            continue;
        if (duration.seconds > 0)
            return duration.seconds;
        bool number = false;
        const int64_t minutes = ui->lEdt_custom->text().toLongLong(&number);
        // Custom minutes become seconds, so "15" gives 900. Empty or non-number text gives 0, and
        // so does having no button checked.
        return number ? minutes * 60 : 0;
    }
    return 0;
}

int DownloadTimeCheck::CheckedPickId() const
{
    // Returns the pick id of the first checked button, or 0 when none is checked;
    // slot_onBtnOkClicked then records no pick.
    for (const Duration &duration : kDurations)
        if (findChild<QRadioButton *>(QLatin1String(duration.button))->isChecked())
            return duration.pick;
    return 0;
}

QString DownloadTimeCheck::CheckRange(Check check)
{
    // The range is stored even when a check fails, so m_begin and m_end always hold the last range
    // checked.
    m_begin = QDateTime(ui->dtc_DRecordDate->date(), ui->dtc_DRecordTime->time());
    m_end = m_begin.addSecs(GetDurationSecs());
    const QDateTime now = m_clock();
    const Messages &messages = check == Check::Confirm ? kConfirm : check == Check::Date ? kDate : kTime;
    const QString nowText = now.toString(QString::fromLatin1(kTimeFormat));
    // The checks run in order and the first failure wins. For example, with now at 10:00:00, a
    // start of 09:59:45 and a 30 s length give an end of 10:00:15, so the end message shows,
    // filled with the current time.
    if (m_begin > now)
        return QString::fromUtf8(messages.late).arg(nowText);
    if (m_end > now)
        return QString::fromUtf8(messages.endLate).arg(nowText);
    // length is exactly the chosen duration, so these bounds also check the custom minutes,
    // including an empty custom editor.
    const int64_t length = m_begin.secsTo(m_end);
    if (length > kMaxSeconds)
        return QString::fromUtf8(kTooLong);
    if (length < kMinSeconds)
        return QString::fromUtf8(kTooShort);
    return QString();
}

void DownloadTimeCheck::ShowToolTip(const QString &text)
{
    m_lastMessage = text;
    // Shown at the time editor's position mapped to the screen, for kToolTipMs.
    QToolTip::showText(mapToGlobal(ui->dtc_DRecordTime->pos()), text, this, QRect(), kToolTipMs);
}

void DownloadTimeCheck::slot_onBtnOkClicked()
{
    const QString problem = CheckRange(Check::Confirm);
    if (!problem.isEmpty()) {
        ShowToolTip(problem);
        return;
    }
    // A passing check clears the last message before the range is emitted.
    m_lastMessage.clear();
    emit SignalDateTimeRangeEx(m_begin, m_end);
    // The parent is closed only when SetParentDialog gave one, and the pick is recorded after
    // that.
    if (m_pParentDialog)
        m_pParentDialog->close();
    if (const int id = CheckedPickId())
        CPickMgr::GetInstance()->AddPick(id);
}

void DownloadTimeCheck::OnSignalDateChanged(QDate)
{
    const QString problem = CheckRange(Check::Date);
    if (problem.isEmpty())
        return;
    // A date problem shows as a pop-up tip rather than a tooltip; a valid date leaves
    // m_lastMessage unchanged.
    m_lastMessage = problem;
    ShowPopupTip(problem, kPopupTipMs);
}

void DownloadTimeCheck::OnSignalTimeChanged(QTime)
{
    const QString problem = CheckRange(Check::Time);
    // A time problem shows as a tooltip through ShowToolTip, which also stores the message.
    if (!problem.isEmpty())
        ShowToolTip(problem);
}

void DownloadTimeCheck::slot_rBtnClicked()
{
    const bool custom = ui->rBtn_custom->isChecked();
    // The custom editor and its label show only while the custom button is checked.
    ui->lEdt_custom->setVisible(custom);
    ui->lab_custom->setVisible(custom);
}

void DownloadTimeCheck::AdjustStartTime()
{
    const QDateTime now = m_clock();
    const QDateTime begin(ui->dtc_DRecordDate->date(), ui->dtc_DRecordTime->time());
    const int64_t length = GetDurationSecs();
    // Nothing moves while the end is not after now.
    if (begin.addSecs(length) <= now)
        return;
    // Both editors change together; the half-set start is no user change.
    const QSignalBlocker dateBlocker(ui->dtc_DRecordDate);
    const QSignalBlocker timeBlocker(ui->dtc_DRecordTime);
    // The start moves back so the range ends exactly now: with now at 12:00:00 and a 60 s length,
    // a start of 11:59:30 becomes 11:59:00. The blockers keep both change slots from checking a
    // half-changed value.
    const QDateTime start = now.addSecs(-length);
    ui->dtc_DRecordDate->SetDate(start.date());
    ui->dtc_DRecordTime->SetTime(start.time());
}

void DownloadTimeCheck::SetRecordDays(const stMonthRecordInfo &record)
{
    // Marks from the previous month are cleared first. Days with a record are then marked white,
    // and the other days lose their mark.
    ui->dtc_DRecordDate->ClearAllDayMark();
    for (const stDayRecordInfo &day : record.days) {
        const QDate date(record.year, record.month, day.dayOfMonth);
        if (day.record)
            ui->dtc_DRecordDate->SetDayMark(date, QColor(255, 255, 255, 255), false);
        else
            ui->dtc_DRecordDate->RemoveDayMark(date);
    }
}

void DownloadTimeCheck::ClearDayMarks()
{
    ui->dtc_DRecordDate->ClearAllDayMark();
}
