// The download range dialog's content, with an injected clock.
#include "DownloadTimeCheck.h"
#include "ToolbarsTestEnv.h"

#include "brantel/CBaseDialogWithBottom.h"
#include "brantel/CCalendarWidget.h"
#include "brantel/CDateEdit.h"
#include "brantel/CLineEdit.h"
#include "brantel/CSingleTimeEdit.h"

#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DownloadRangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads `now` each time the range asks for the time, so a test that assigns
        // `now` later (as the midnight test does) moves the range's clock without setting it
        // again.
        range.SetClock([this] { return now; });
        // With the dialog set as parent, its visibility shows the outcome of a confirmation: an
        // accepted range hides it, and a rejected one leaves it shown.
        range.SetParentDialog(&dialog);
        range.show();
        dialog.show();
    }
    // The date is set before the time, and each editor change is checked on its own, so the pair
    // in between can leave a message in LastMessage that the final start would not.
    void SetStart(const QDateTime &start)
    {
        Date()->SetDate(start.date());
        Time()->SetTime(start.time());
    }
    void Choose(const char *button)
    {
        QTest::mouseClick(range.findChild<QRadioButton *>(QLatin1String(button)), Qt::LeftButton);
    }
    Brantel::CDateEdit *Date() { return range.findChild<Brantel::CDateEdit *>(QStringLiteral("dtc_DRecordDate")); }
    Brantel::CSingleTimeEdit *Time()
    {
        return range.findChild<Brantel::CSingleTimeEdit *>(QStringLiteral("dtc_DRecordTime"));
    }
    Brantel::CLineEdit *Custom() { return range.findChild<Brantel::CLineEdit *>(QStringLiteral("lEdt_custom")); }

    // Every expected message in the tests replaces %1 with "2024-05-15 10:07:00", which is this
    // fixed time.
    QDateTime now{QDate(2024, 5, 15), QTime(10, 7, 0)};
    QWidget dialog;
    DownloadTimeCheck range;
};

TEST_F(DownloadRangeTest, StartsAtConstructionWithThirtySecondsAndNeedsAdjusting)
{
    PickWatch picks;
    DownloadTimeCheck fresh;
    EXPECT_TRUE(fresh.findChild<QRadioButton *>(QStringLiteral("rBtn_thirty_sec"))->isChecked());
    EXPECT_EQ(fresh.GetDurationSecs(), 30);
    EXPECT_TRUE(fresh.LastMessage().isEmpty());
    // The real clock plus one second: the start taken at construction plus the 30 s default ends
    // after this, so the first confirmation is rejected with the end-time message.
    const QDateTime later = QDateTime::currentDateTime().addSecs(1);
    fresh.SetClock([later] { return later; });
    QSignalSpy ranges(&fresh, &DownloadTimeCheck::SignalDateTimeRangeEx);
    fresh.slot_onBtnOkClicked();
    EXPECT_EQ(ranges.count(), 0);
    EXPECT_EQ(fresh.LastMessage(),
              QStringLiteral("录像结束时间不能超过%1!").arg(later.toString("yyyy-MM-dd HH:mm:ss")));
    // AdjustStartTime moves the start back so the 30 s range ends at the clock; the checks below
    // allow the end to be up to 1000 ms from `later`.
    fresh.AdjustStartTime();
    fresh.slot_onBtnOkClicked();
    ASSERT_EQ(ranges.count(), 1);
    EXPECT_EQ(ranges.at(0).at(0).toDateTime().secsTo(ranges.at(0).at(1).toDateTime()), 30);
    EXPECT_LT(std::abs(ranges.at(0).at(1).toDateTime().msecsTo(later)), 1000);
    // Only the accepted confirmation records a pick, so the single id is 55.
    EXPECT_EQ(picks.Ids(1), QList<int>({55}));
}

// Worked rows: a start of 10:07:01 is after now, giving the start message; 10:06:50 + 30 s =
// 10:07:20 is past 10:07:00, giving the end message; 10:05 + 30 s = 10:05:30 fits; custom "60"
// from 9:00 ends at 10:00 and is accepted; custom "" fails the 30 s minimum.
TEST_F(DownloadRangeTest, ConfirmationCases)
{
    const struct {
        QTime start;
        const char *button;
        const char *custom;
        const char *message; // %1: now; empty: the range is emitted
        int pick;
    } cases[] = {
        {QTime(10, 0), "rBtn_five_min", "", "", 57},
        {QTime(10, 7, 1), "rBtn_thirty_sec", "", "开始时间不能超过%1!", 0},
        {QTime(10, 6, 50), "rBtn_thirty_sec", "", "录像结束时间不能超过%1!", 0},
        {QTime(9, 0), "rBtn_custom", "60", "", 61},
        {QTime(9, 0), "rBtn_custom", "", "录像下载时长不能小于30秒!", 0},
        {QTime(10, 6, 0), "rBtn_one_min", "", "", 56},
        {QTime(9, 30), "rBtn_thirty_min", "", "", 60},
        {QTime(9, 50), "rBtn_fifteen_min", "", "", 59},
        {QTime(9, 50), "rBtn_ten_min", "", "", 58},
        {QTime(10, 5), "rBtn_thirty_sec", "", "", 55},
    };
    PickWatch picks;
    QList<int> expectedPicks;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        // An earlier accepted row hides the dialog, so it is shown again for each row.
        dialog.show();
        Choose(c.button);
        Custom()->setText(QString::fromLatin1(c.custom));
        SetStart(QDateTime(now.date(), c.start));
        QSignalSpy ranges(&range, &DownloadTimeCheck::SignalDateTimeRangeEx);
        range.slot_onBtnOkClicked();
        const QDateTime begin(now.date(), c.start);
        // Only the first character is tested: an empty message marks a row whose range must be
        // emitted.
        if (*c.message) {
            EXPECT_EQ(range.LastMessage(), QString::fromUtf8(c.message).replace(QStringLiteral("%1"),
                                                                                QStringLiteral("2024-05-15 10:07:00")));
            EXPECT_EQ(ranges.count(), 0);
            EXPECT_TRUE(dialog.isVisible());
        } else {
            ASSERT_EQ(ranges.count(), 1);
            EXPECT_EQ(ranges.at(0).at(0).toDateTime(), begin);
            EXPECT_EQ(ranges.at(0).at(1).toDateTime(), begin.addSecs(range.GetDurationSecs()));
            EXPECT_FALSE(dialog.isVisible());
            expectedPicks << c.pick;
        }
    }
    // Picks are expected only from the accepted rows, in table order.
    EXPECT_EQ(picks.Ids(expectedPicks.size()), expectedPicks);
}

TEST_F(DownloadRangeTest, CustomMinutesAcceptOnlyOneToSixty)
{
    const struct {
        const char *text;
        bool accepted;
    } cases[] = {{"1", true},  {"9", true},   {"59", true},  {"60", true},  {"61", false},
                 {"0", false}, {"05", false}, {"6a", false}, {"100", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromLatin1(c.text);
        int pos = 0;
        // Only 1 to 60 with no leading zero is Acceptable, so "05", "0", "61" and "6a" are
        // refused.
        EXPECT_EQ(Custom()->validator()->validate(text, pos) == QValidator::Acceptable, c.accepted);
    }
    Choose("rBtn_custom");
    Custom()->setText(QStringLiteral("60"));
    // The custom text counts minutes: 60 × 60 = 3600 s.
    EXPECT_EQ(range.GetDurationSecs(), 3600);
}

TEST_F(DownloadRangeTest, TheCustomEditorShowsOnlyWithItsButton)
{
    range.show();
    QLabel *unit = range.findChild<QLabel *>(QStringLiteral("lab_custom"));
    EXPECT_FALSE(Custom()->isVisible());
    Choose("rBtn_custom");
    EXPECT_TRUE(Custom()->isVisible());
    EXPECT_TRUE(unit->isVisible());
    QTest::keyClicks(Custom(), QStringLiteral("12"));
    Choose("rBtn_ten_min");
    EXPECT_FALSE(Custom()->isVisible());
    EXPECT_FALSE(unit->isVisible());
    Choose("rBtn_custom");
    EXPECT_EQ(Custom()->text(), QStringLiteral("12"));
    // The text typed before switching buttons is kept while the editor is hidden: 12 minutes gives
    // 720 s.
    EXPECT_EQ(range.GetDurationSecs(), 720);
}

TEST_F(DownloadRangeTest, AdjustingMovesALateStartBackAcrossMidnight)
{
    now = QDateTime(QDate(2024, 5, 15), QTime(0, 10));
    Choose("rBtn_thirty_min");
    SetStart(now);
    // A thirty-minute range starting at 00:10 would end after now, so the start moves back 30
    // minutes to 23:40 on the previous day, and the end lands at 00:10.
    range.AdjustStartTime();
    EXPECT_EQ(Date()->date(), QDate(2024, 5, 14));
    EXPECT_EQ(Time()->time(), QTime(23, 40));
    // An early enough start stays.
    SetStart(QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
    range.AdjustStartTime();
    EXPECT_EQ(Date()->date(), QDate(2024, 5, 1));
}

// Worked steps: the 16th is after now (start message); 10:06 + 5 min = 10:11 passes 10:07 (end
// message); 10:08 is itself after now. The editors give "录像起始时间" where confirming gives "开始时间".
TEST_F(DownloadRangeTest, EditorChangesReportWithoutEmitting)
{
    QSignalSpy ranges(&range, &DownloadTimeCheck::SignalDateTimeRangeEx);
    Choose("rBtn_five_min");
    SetStart(QDateTime(now.date(), QTime(9, 0)));
    Date()->SetDate(QDate(2024, 5, 16));
    EXPECT_EQ(range.LastMessage(), QStringLiteral("开始时间不能超过2024-05-15 10:07:00!"));
    Date()->SetDate(QDate(2024, 5, 15));
    Time()->SetTime(QTime(10, 6));
    EXPECT_EQ(range.LastMessage(), QStringLiteral("录像结束时间不能超过2024-05-15 10:07:00!"));
    Time()->SetTime(QTime(10, 8));
    EXPECT_EQ(range.LastMessage(), QStringLiteral("录像起始时间不能超过2024-05-15 10:07:00!"));
    EXPECT_EQ(ranges.count(), 0);
}

TEST_F(DownloadRangeTest, RecordDaysMarkTheCalendarInItsDialog)
{
    stMonthRecordInfo month;
    month.year = 2024;
    month.month = 5;
    for (int day : {2, 3, 6, 8, 9, 13, 14, 15})
        month.days.push_back({day, day, true});
    month.days.push_back({20, 20, false});
    range.SetRecordDays(month);
    Brantel::CCalendarWidget *calendar = Date()->Calendar();
    EXPECT_EQ(calendar->DayMarkCount(), 8);
    range.ClearDayMarks();
    EXPECT_EQ(calendar->DayMarkCount(), 0);
    range.SetRecordDays(month);
    // The calendar frame keeps the form's colour.
    EXPECT_TRUE(range.styleSheet().contains(QStringLiteral("rgba(77, 77, 77, 0.4)")));

    Brantel::CBaseDialogWithBottom shell;
    shell.SetTitle(QStringLiteral("下载"));
    shell.SetContentWnd(&range);
    shell.setFixedSize(680, 412);
    range.SetParentDialog(&shell);
    SetStart(QDateTime(QDate(2024, 5, 15), QTime(9, 30)));
    shell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
    // The date editor's calendar as it drops down below the editor.
    calendar->setSelectedDate(QDate(2024, 5, 15));
    // The calendar is not dropped down here, so it is sized to the editor's width and painted into
    // the shot 2 px below the editor.
    calendar->resize(Date()->width(), 240);
    QImage shot = shell.grab().toImage();
    QPainter painter(&shot);
    painter.drawImage(Date()->mapTo(&shell, QPoint(0, Date()->height() + 2)), calendar->grab().toImage());
    painter.end();
    SaveShot(shot, QStringLiteral("download_range.png"));
    // The fixture owns the range widget, not the shell.
    range.setParent(nullptr);
}

} // namespace
