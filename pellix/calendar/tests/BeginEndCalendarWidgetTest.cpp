/*
 * Exercises the range calendar widget and its popup form with GoogleTest and Qt signal spies. Each
 * case seeds a range with SetDate or SetDateTime, picks dates on the begin and end halves, and
 * clicks confirm. It then reads the tip that TipWatch recorded and the signals that were counted.
 * Case tables cover validation in date and date-time modes. Other tests drive month mode, the
 * month buttons, flag changes, the hour grid opened from a half's time editor, and how the popup
 * hides.
 */
#include "../CCalendarPopups.h"
#include "../CTimeEditPopups.h"
#include "CalendarTestSupport.h"
#include "pellix/calendar/CBeginEndCalendarWidget.h"
#include "pellix/calendar/CCalendarMonthWidget.h"
#include "pellix/calendar/CCalendarTimeWidget.h"
#include "pellix/calendar/CCalendarWidget.h"
#include "pellix/calendar/CTimeEdit.h"

#include "pellix/foundation/CCommandButton.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace Pellix;
using PellixCalendarTest::TipWatch;

// Tip texts the widget shows, compared verbatim with what TipWatch records.
const char* const kInvalid = "The time is invailed.";
const char* const kEqual = "The start time should not be equal with the end time.";
const char* const kEarlier = "The start time should be earlier than the end time.";

// Each test gets a fresh locale pin, tip watcher and widget. TearDown checks the widget's
// invariants after every test, including failed ones.
struct RangeFixture : ::testing::Test {
    PellixCalendarTest::PinnedLocale locale;
    TipWatch tips;
    CBeginEndCalendarWidget widget;

    void TearDown() override { EXPECT_TRUE(widget.CheckInvariants()); }

    void Pick(const QDate& begin, const QDate& end)
    {
        // Begin and end are set on separate halves, so a reversed pair is possible.
        widget.BeginHalf()->GetCalendarWidget()->SetSelectedDate(begin);
        widget.EndHalf()->GetCalendarWidget()->SetSelectedDate(end);
    }
    void Confirm() { widget.GetConfirmBtn()->click(); }
    CCalendarMonthWidget* MonthTable(const char* name) const
    {
        // The cast does not check the part's type, so the name must belong to a month table.
        return static_cast<CCalendarMonthWidget*>(widget.Part(name));
    }
};

TEST_F(RangeFixture, DateTimeModeChecksTheRangeAtEveryConfirm)
{
    // The fixture's widget is in date mode, so this test builds its own widget with true and
    // checks its flag value.
    CBeginEndCalendarWidget timed(nullptr, true);
    EXPECT_EQ(int(timed.CalendarFlagValue()), 3);
    const QDateTime base(QDate(2024, 3, 1), QTime(8, 0));
    const struct {
        const char* name;
        QDateTime begin;
        QDateTime end;
        const char* tip;  // null: emitted
    } cases[] = {
        {"before the epoch", QDateTime(QDate(1969, 12, 31), QTime(23, 0)), base, kInvalid},
        {"after 2106", base, QDateTime(QDate(2106, 2, 8), QTime(0, 0)), kInvalid},
        {"equal", base, base, kEqual},
        {"begin after end", base.addSecs(60), base, kEarlier},
        {"valid", base, base.addSecs(3600), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no tip, so Shown reports only this confirm's tip.
        TipWatch::Close();
        timed.SetDateTime(c.begin, c.end);
        // The spies are made after SetDateTime, so anything the seeding emits is not counted.
        QSignalSpy dateTimes(&timed, &CBeginEndCalendarWidget::SignalDateTimeChanged);
        QSignalSpy dates(&timed, &CBeginEndCalendarWidget::SignalDateChanged);
        QSignalSpy clicked(&timed, &CBeginEndCalendarWidget::SignalClickedConfirmBtn);
        timed.GetConfirmBtn()->click();
        // The click signal fires on every confirm, whether the range is valid or not, while
        // date-time mode never sends SignalDateChanged.
        EXPECT_EQ(clicked.count(), 1);
        EXPECT_EQ(dates.count(), 0);
        if (c.tip) {
            EXPECT_EQ(TipWatch::Shown(), QLatin1String(c.tip));
            EXPECT_EQ(dateTimes.count(), 0);
        } else {
            EXPECT_TRUE(TipWatch::Shown().isEmpty());
            ASSERT_EQ(dateTimes.count(), 1);  // emitted although unchanged since seeding
            EXPECT_EQ(dateTimes.at(0).at(0).toDateTime(), c.begin);
            EXPECT_EQ(dateTimes.at(0).at(1).toDateTime(), c.end);
        }
    }
}

TEST_F(RangeFixture, DateModePublishesOnlyAChangedOrderedRange)
{
    EXPECT_EQ(int(widget.CalendarFlagValue()), int(CBeginEndCalendarWidget::CalendarDate));
    const QDate begin(2024, 3, 1);
    const QDate end(2024, 3, 10);
    const struct {
        const char* name;
        QDate pickBegin;
        QDate pickEnd;
        const char* tip;
        bool emitted;
    } cases[] = {
        {"seeded pair unchanged", begin, end, nullptr, false},
        {"one day", end, end, nullptr, true},
        {"begin after end", end.addDays(1), end, kEarlier, false},
        {"wider", begin.addDays(-3), end, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TipWatch::Close();
        // Reseeding before each pick makes "unchanged" mean equal to 1 to 10 March.
        widget.SetDate(begin, end);
        Pick(c.pickBegin, c.pickEnd);
        QSignalSpy dates(&widget, &CBeginEndCalendarWidget::SignalDateChanged);
        QSignalSpy clicked(&widget, &CBeginEndCalendarWidget::SignalClickedConfirmBtn);
        Confirm();
        EXPECT_EQ(clicked.count(), 1);
        // Unlike date-time mode, a begin equal to the end is accepted here; only a begin after the
        // end gives a tip.
        EXPECT_EQ(TipWatch::Shown(), c.tip ? QString::fromLatin1(c.tip) : QString());
        // The seeded pair picked again is refused silently: no tip and no signal.
        ASSERT_EQ(dates.count(), c.emitted ? 1 : 0);
        if (c.emitted) {
            EXPECT_EQ(dates.at(0).at(0).toDate(), c.pickBegin);
            EXPECT_EQ(dates.at(0).at(1).toDate(), c.pickEnd);
        }
    }
}

TEST_F(RangeFixture, MonthModeShowsTheMonthTablesAndEndsOnTheMonthsLastDay)
{
    widget.SetCalendarFlag(CBeginEndCalendarWidget::CalendarMonth);
    widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    EXPECT_TRUE(MonthTable("m_pBeginMonthTableWidget")->isVisible());
    EXPECT_TRUE(widget.Part("m_pEndHeader")->isVisible());
    EXPECT_FALSE(widget.BeginHalf()->isVisible());
    EXPECT_TRUE(PellixCalendarTest::Shoot(&widget, "range-calendar-month"));

    // The end of 10 Feb 2024 is published as 29 Feb, the last day of that leap-year month, and the
    // end table follows.
    widget.SetDate(QDate(2024, 2, 10), QDate(2024, 2, 10));
    QSignalSpy dates(&widget, &CBeginEndCalendarWidget::SignalDateChanged);
    QSignalSpy clicked(&widget, &CBeginEndCalendarWidget::SignalClickedConfirmBtn);
    Confirm();
    ASSERT_EQ(dates.count(), 1);
    EXPECT_EQ(dates.at(0).at(0).toDate(), QDate(2024, 2, 10));
    EXPECT_EQ(dates.at(0).at(1).toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(MonthTable("m_pEndMonthTableWidget")->GetSelectedDate(), QDate(2024, 2, 29));
    EXPECT_TRUE(TipWatch::Shown().isEmpty());

    // A release outside the begin table's cells leaves it without a month.
    QWidget* viewport = MonthTable("m_pBeginMonthTableWidget")->viewport();
    PellixCalendarTest::SendMouse(viewport, QEvent::MouseButtonRelease, QPoint(-4, -4), Qt::LeftButton, Qt::NoButton);
    ASSERT_FALSE(MonthTable("m_pBeginMonthTableWidget")->GetSelectedDate().isValid());
    Confirm();
    // With no begin month, the confirm shows the invalid tip and publishes nothing, but the click
    // signal still reaches a count of two.
    EXPECT_EQ(dates.count(), 1);
    EXPECT_EQ(TipWatch::Shown(), QLatin1String(kInvalid));
    EXPECT_EQ(clicked.count(), 2);

    // Back in date mode, the halves return and the begin header hides.
    widget.SetCalendarFlag(CBeginEndCalendarWidget::CalendarDate);
    EXPECT_TRUE(widget.BeginHalf()->isVisible());
    EXPECT_FALSE(widget.Part("m_pBeginHeader")->isVisible());
}

TEST_F(RangeFixture, MonthButtonsMoveOnlyTheirHalf)
{
    widget.SetDate(QDate(2024, 1, 15), QDate(2024, 1, 31));
    // Next on the end half clamps 31 Jan to 29 Feb and relabels it 2024.02; the begin half stays
    // at 15 Jan.
    static_cast<QAbstractButton*>(widget.Part("m_pNextMonthEnd"))->click();
    EXPECT_EQ(widget.EndHalf()->GetCalendarWidget()->GetSelectedDate(), QDate(2024, 2, 29));
    EXPECT_EQ(static_cast<QLabel*>(widget.Part("m_pMonthLabelEnd"))->text(), QStringLiteral("2024.02"));
    EXPECT_EQ(MonthTable("m_pEndMonthTableWidget")->GetSelectedDate().month(), 2);
    EXPECT_EQ(widget.BeginHalf()->GetCalendarWidget()->GetSelectedDate(), QDate(2024, 1, 15));
    EXPECT_EQ(static_cast<QLabel*>(widget.Part("m_pMonthLabelBegin"))->text(), QStringLiteral("2024.01"));
    // Previous on the begin half crosses the year: 15 Jan 2024 becomes 15 Dec 2023.
    static_cast<QAbstractButton*>(widget.Part("m_pPrevMonthBegin"))->click();
    EXPECT_EQ(widget.BeginHalf()->GetCalendarWidget()->GetSelectedDate(), QDate(2023, 12, 15));
}

TEST_F(RangeFixture, EqualFlagsChangeNothingAndRangesDropTheTime)
{
    // Setting the flag already in force leaves VisibleUpdates as it was; a new flag raises it by
    // exactly one.
    const int updates = widget.VisibleUpdates();
    widget.SetCalendarFlag(CBeginEndCalendarWidget::CalendarDate);
    EXPECT_EQ(widget.VisibleUpdates(), updates);
    widget.SetCalendarFlag(CBeginEndCalendarWidget::CalendarDate | CBeginEndCalendarWidget::CalendarDateTime);
    EXPECT_EQ(widget.VisibleUpdates(), updates + 1);

    // Both bounds are at noon, yet both halves still accept 1 and 20 March, so the range limits
    // whole days.
    widget.SetDateTimeRange(QDateTime(QDate(2024, 3, 1), QTime(12, 0)), QDateTime(QDate(2024, 3, 20), QTime(12, 0)));
    for (CCalendarTimeWidget* half : {widget.BeginHalf(), widget.EndHalf()}) {
        half->GetCalendarWidget()->SetSelectedDate(QDate(2024, 3, 20));
        EXPECT_EQ(half->GetCalendarWidget()->GetSelectedDate(), QDate(2024, 3, 20));
        half->GetCalendarWidget()->SetSelectedDate(QDate(2024, 3, 1));
        EXPECT_EQ(half->GetCalendarWidget()->GetSelectedDate(), QDate(2024, 3, 1));
    }
}

TEST_F(RangeFixture, HidingHidesAnOpenHourGridForGood)
{
    // An owner links a half's time editor to the range widget's own grids.
    CTimeEdit* edit = widget.BeginHalf()->GetTimeEdit();
    // The string-based connect reaches OnClickedTimeEdit by name; ASSERT_TRUE stops the test if
    // the connection fails.
    ASSERT_TRUE(QObject::connect(edit, SIGNAL(SignalClicked()), &widget, SLOT(OnClickedTimeEdit())));
    widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    edit->setTime(QTime(13, 5, 9));
    // With the hour section current, the click must open the hour grid and select 13 from
    // 13:05:09.
    edit->setCurrentSection(QDateTimeEdit::HourSection);
    emit edit->SignalClicked();
    // Only direct children are searched, so the grid must be parented to the range widget itself.
    auto* hours = widget.findChild<CHourTimeEditPopup*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(hours, nullptr);
    EXPECT_TRUE(hours->isVisible());
    ASSERT_EQ(hours->Table()->selectedItems().size(), 1);
    EXPECT_EQ(hours->Table()->selectedItems().first()->text(), QStringLiteral("13"));
    // The grid's number goes into the current section: 13:05:09 becomes 07:05:09.
    emit hours->SignalTimeChanged(7);
    EXPECT_EQ(edit->time().hour(), 7);
    // The grid is shown again by hand, so the check below sees the widget's hide close it.
    hours->show();
    widget.hide();
    EXPECT_TRUE(hours->isHidden());
    widget.show();
    // Showing the widget again does not bring the grid back.
    EXPECT_FALSE(hours->isVisible());
}

TEST(CalendarPopups, RangePopupHidesOnConfirmAndOnAPressOutside)
{
    TipWatch tips;
    // The popup form is a Qt::Popup window, so a press outside it closes it.
    CBeginEndCalendarTimePopup popup(false, nullptr);
    EXPECT_TRUE(popup.windowFlags() & Qt::Popup);
    // The seeded pair is reversed, and the pick moves the begin past the end, so confirming gives
    // the "earlier" tip.
    popup.SetDate(QDate(2024, 3, 10), QDate(2024, 3, 1));
    popup.BeginHalf()->GetCalendarWidget()->SetSelectedDate(QDate(2024, 3, 11));
    popup.show();
    popup.GetConfirmBtn()->click();
    EXPECT_FALSE(popup.isVisible());  // hidden even though the range gave a tip
    EXPECT_EQ(TipWatch::Shown(), QLatin1String(kEarlier));

    popup.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&popup));
    const QPoint outside = popup.geometry().bottomRight() + QPoint(30, 30);
    QMouseEvent press(QEvent::MouseButtonPress, popup.mapFromGlobal(outside), outside, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The press goes straight to the popup, as Qt delivers presses outside a popup to the popup
    // itself.
    QApplication::sendEvent(&popup, &press);
    EXPECT_FALSE(popup.isVisible());
    // WA_NoMouseReplay keeps that press from being replayed to whatever lies under the popup.
    EXPECT_TRUE(popup.testAttribute(Qt::WA_NoMouseReplay));
}

}  // namespace
