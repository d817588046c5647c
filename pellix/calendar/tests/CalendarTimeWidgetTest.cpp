/*
 * Tests the date-and-time picker. Its time edit opens an hour or minute grid over the bar, and the
 * calendar's year and month labels open year and month grids. While a grid is open, a veil or
 * overlay covers the days, and a press on the veil or outside the labels closes the grid. Confirm
 * reports a change only while the date-time differs from the one last set. The day-only layout
 * hides the edit and shows a Today button.
 */
#include "../CMonthYearPopups.h"
#include "../CTimeEditPopups.h"
#include "CalendarTestSupport.h"
#include "pellix/calendar/CCalendarTimeWidget.h"
#include "pellix/calendar/CCalendarWidget.h"
#include "pellix/calendar/CTimeEdit.h"
#include "pellix/foundation/CCommandButton.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/itemviews/CNewTableWidget.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

using namespace Pellix;
using PellixCalendarTest::SendMouse;

struct TimeWidgetFixture : ::testing::Test {
    PellixCalendarTest::PinnedLocale locale;
    CCalendarTimeWidget widget;
    // Taken from the widget after it is constructed, which holds because members initialise in
    // declaration order.
    CCalendarWidget* calendar = widget.GetCalendarWidget();
    CTimeEdit* edit = widget.GetTimeEdit();

    TimeWidgetFixture()
    {
        widget.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
        // Every test starts from 29 February 2024, 13:05:09, with the widget shown and exposed.
        widget.SetDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)));
    }
    void TearDown() override { EXPECT_TRUE(widget.CheckInvariants()); }

    void OpenSection(QDateTimeEdit::Section section)
    {
        edit->setCurrentSection(section);
        // The section is set first, since the tests expect the grid that opens to match the
        // current section when the click signal arrives.
        emit edit->SignalClicked();
    }
    // The veil over the days is the calendar's child named m_pFrame.
    QWidget* CalendarVeil() const { return calendar->findChild<QWidget*>(QStringLiteral("m_pFrame")); }
    void PressOnWidget(const QPoint& pos)
    {
        SendMouse(&widget, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    }
};

TEST_F(TimeWidgetFixture, ConfirmReportsOnlyAChangedValue)
{
    QSignalSpy changed(&widget, &CCalendarTimeWidget::SignalDateChanged);
    QSignalSpy clicked(&widget, &CCalendarTimeWidget::SignalClickedConfirmBtn);
    EXPECT_EQ(calendar->GetSelectedDate(), QDate(2024, 2, 29));
    EXPECT_EQ(edit->time(), QTime(13, 5, 9));
    widget.GetConfirmBtn()->click();
    // Nothing has changed yet, so only the click is counted.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(clicked.count(), 1);
    edit->setTime(QTime(13, 20, 9));
    widget.GetConfirmBtn()->click();
    // Both confirms report 13:20:09, because confirming does not replace the value that later
    // confirms compare against.
    widget.GetConfirmBtn()->click();
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 20, 9)));
    EXPECT_EQ(clicked.count(), 3);

    widget.SetDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)));
    calendar->SetSelectedDate(QDate(1969, 12, 31));  // before the Unix epoch: not reported
    widget.GetConfirmBtn()->click();
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(TimeWidgetFixture, HourGridStandsOnTheBarAndVeilsTheDays)
{
    OpenSection(QDateTimeEdit::HourSection);
    CHourTimeEditPopup* hours = widget.HourPopup();
    ASSERT_NE(hours, nullptr);
    EXPECT_TRUE(hours->isVisible());
    ASSERT_EQ(hours->Table()->selectedItems().size(), 1);
    // The hour grid opens with the current hour, 13, as its only selected cell.
    EXPECT_EQ(hours->Table()->selectedItems().first()->text(), QStringLiteral("13"));
    const QWidget* bar = widget.findChild<QWidget*>(QStringLiteral("m_pFrame"));
    // The grid's bottom edge ends where the bar begins, so the grid stands directly on it.
    EXPECT_EQ(hours->geometry().bottom() + 1, bar->geometry().top());
    EXPECT_EQ(hours->x(), bar->geometry().topRight().x() - bar->width());  // the bar's left end
    ASSERT_NE(CalendarVeil(), nullptr);
    EXPECT_TRUE(CalendarVeil()->isVisible());
    EXPECT_TRUE(PellixCalendarTest::Shoot(&widget, "calendar-time-hour-grid"));

    // A press on the veil closes the grid and hides the veil together.
    QTest::mousePress(CalendarVeil(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_FALSE(hours->isVisible());
    EXPECT_FALSE(CalendarVeil()->isVisible());
}

TEST_F(TimeWidgetFixture, SecondSectionOpensTheMinuteGridOnTheSecond)
{
    widget.SetDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 10)));
    // The second section opens the minute grid, selected on the current second, 10, rather than on
    // the minute, 5.
    OpenSection(QDateTimeEdit::SecondSection);
    ASSERT_NE(widget.MinutePopup(), nullptr);
    EXPECT_TRUE(widget.MinutePopup()->isVisible());
    EXPECT_EQ(widget.MinutePopup()->Table()->selectedItems().first()->text(), QStringLiteral("10"));
    QSignalSpy timeChanged(&widget, &CCalendarTimeWidget::SignalTimeChanged);
    // A value picked in that grid goes into the seconds and leaves 13:05 as it was.
    emit widget.MinutePopup()->SignalTimeChanged(40);
    EXPECT_EQ(edit->time(), QTime(13, 5, 40));
    EXPECT_GE(timeChanged.count(), 1);
}

TEST_F(TimeWidgetFixture, FirstYearGridShowsTheClocksDecadeLaterTheShownYears)
{
    calendar->SetSelectedDate(QDate(1995, 6, 1));
    PressOnWidget(calendar->GetYearLabelRect().center());
    CYearTimeEditPopup* years = widget.YearPopup();
    ASSERT_NE(years, nullptr);
    EXPECT_TRUE(years->isVisible());
    const int year = QDate::currentDate().year();
    // The first opening ignores the selected 1995 and starts at the current decade; in 2024, for
    // instance, 2024 - 4 gives 2020.
    EXPECT_EQ(years->FirstYear(), year - year % 10);
    EXPECT_TRUE(widget.OverlayFrame()->isVisible());
    EXPECT_TRUE(PellixCalendarTest::Shoot(&widget, "calendar-time-year-grid"));

    // Near the bottom-left corner, away from both labels, so the press closes the grid.
    PressOnWidget(QPoint(5, widget.height() - 5));  // outside the labels: closes
    EXPECT_FALSE(years->isVisible());
    PressOnWidget(calendar->GetYearLabelRect().center());
    // Reopened, the grid starts at the decade of the shown year: 1995 - 5 gives 1990.
    EXPECT_EQ(years->FirstYear(), 1990);
}

TEST_F(TimeWidgetFixture, ChoosingTheShownMonthKeepsTheGridWithoutTheVeil)
{
    PressOnWidget(calendar->GetMonthLabelRect().center());
    CMonthTimeEditPopup* months = widget.MonthPopup();
    ASSERT_NE(months, nullptr);
    EXPECT_TRUE(widget.OverlayFrame()->isVisible());
    // Row 0 holds the months in order, so column 1 is February, the month already shown.
    QTableWidgetItem* february = months->Table()->item(0, 1);
    QTest::mousePress(months->Table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      months->Table()->visualItemRect(february).center());
    // Picking the shown month keeps the grid open but lifts the overlay.
    EXPECT_TRUE(months->isVisible());
    EXPECT_FALSE(widget.OverlayFrame()->isVisible());

    QTableWidgetItem* may = months->Table()->item(0, 4);
    QTest::mousePress(months->Table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      months->Table()->visualItemRect(may).center());
    // Picking another month closes the grid and shows May.
    EXPECT_FALSE(months->isVisible());
    EXPECT_EQ(calendar->GetMonthShown(), 5);
}

TEST_F(TimeWidgetFixture, DayCalendarShowsTodayAndOk)
{
    // Switches to the day-only layout: the time edit is hidden, and the current button reads Today
    // and selects today's date.
    widget.InitDayCalendard();
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(widget.GetCurrentBtn()->text(), QStringLiteral("Today"));
    EXPECT_EQ(widget.GetCurrentBtn()->width(), 60);
    EXPECT_EQ(widget.GetConfirmBtn()->width(), 60);
    widget.GetCurrentBtn()->click();
    EXPECT_EQ(calendar->GetSelectedDate(), QDate::currentDate());
}

}  // namespace
