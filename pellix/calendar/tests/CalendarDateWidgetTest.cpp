/*
 * Tests the date-only picker. Seeding it with a date-time is expected to select that day in both
 * the calendar and the edit, and to tint the other days of its week. Confirming reports a change
 * only for another day, and then at midnight. The month caption opens the month grid just under
 * the calendar, and the pop-up wrapper hides itself on confirm.
 */
#include "../CCalendarPopups.h"
#include "../CMonthYearPopups.h"
#include "CalendarTestSupport.h"
#include "pellix/calendar/CCalendarDateWidget.h"
#include "pellix/calendar/CCalendarWidget.h"
#include "pellix/foundation/CCommandButton.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace Pellix;

TEST(CCalendarDateWidget, SeedingTintsTheOtherDaysOfTheSundayWeek)
{
    // Pins the locale so the week runs Sunday to Saturday. 2024-03-03 is itself a Sunday and
    // 2024-03-06 a Wednesday, and both fall in the week of 3 to 9 March.
    PellixCalendarTest::PinnedLocale locale;
    const struct {
        QDate day;
        QDate first;
        QDate last;
    } cases[] = {{QDate(2024, 3, 3), QDate(2024, 3, 3), QDate(2024, 3, 9)},
                 {QDate(2024, 3, 6), QDate(2024, 3, 3), QDate(2024, 3, 9)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        CCalendarDateWidget widget;
        widget.SetDateTime(QDateTime(c.day, QTime(15, 30)));
        CCalendarWidget* calendar = widget.GetCalendarWidget();
        // Runs from one day before the week to one day after, so 2 and 10 March must stay untinted
        // while every day of the week except the seeded one is tinted.
        for (QDate d = c.first.addDays(-1); d <= c.last.addDays(1); d = d.addDays(1)) {
            const bool tinted = d >= c.first && d <= c.last && d != c.day;
            EXPECT_EQ(calendar->GetDayColorByTickType(d).isValid(), tinted) << d.toString(Qt::ISODate).toStdString();
        }
        EXPECT_EQ(calendar->GetSelectedDate(), c.day);
        EXPECT_EQ(widget.GetTimeEdit()->date(), c.day);
    }
}

TEST(CCalendarDateWidget, ConfirmEmitsOnlyAnotherDayAtMidnight)
{
    CCalendarDateWidget widget;
    widget.SetDateTime(QDateTime(QDate(2024, 3, 6), QTime(15, 30)));
    QSignalSpy changed(&widget, &CCalendarDateWidget::SignalDateTimeChanged);
    QSignalSpy clicked(&widget, &CCalendarDateWidget::SignalClickedConfirmBtn);
    widget.GetConfirmBtn()->click();
    // The seeded day is still selected, so confirming emits no change but still counts as a click;
    // the 7th lies in the seeded week and is tinted.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(widget.GetCalendarWidget()->GetDayColorByTickType(QDate(2024, 3, 7)).isValid());
    widget.GetCalendarWidget()->SetSelectedDate(QDate(2024, 3, 14));
    widget.GetConfirmBtn()->click();
    ASSERT_EQ(changed.count(), 1);
    // The 15:30 given at seeding is dropped: the reported value is the newly selected day at
    // 00:00.
    EXPECT_EQ(changed.at(0).at(0).toDateTime(), QDateTime(QDate(2024, 3, 14), QTime(0, 0)));
    EXPECT_EQ(clicked.count(), 2);
}

TEST(CCalendarDateWidget, MonthCaptionOpensTheMonthGridBelowTheCorner)
{
    CCalendarDateWidget widget;
    widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QSignalSpy popup(&widget, &CCalendarDateWidget::SignalPopup);
    const QPoint caption = widget.GetCalendarWidget()->GetMonthLabelRect().center();
    PellixCalendarTest::SendMouse(&widget, QEvent::MouseButtonPress, caption, Qt::LeftButton, Qt::LeftButton);
    ASSERT_NE(widget.MonthPopup(), nullptr);
    EXPECT_TRUE(widget.MonthPopup()->isVisible());
    // The grid is expected 26 pixels below the calendar's top-left corner, and SignalPopup carries
    // true while it is open.
    EXPECT_EQ(widget.MonthPopup()->pos(), widget.GetCalendarWidget()->geometry().topLeft() + QPoint(0, 26));
    ASSERT_EQ(popup.count(), 1);
    EXPECT_TRUE(popup.at(0).at(0).toBool());
}

TEST(CalendarPopups, DatePopupHidesOnConfirm)
{
    CCalendarDatePopup popup(false, nullptr);
    EXPECT_TRUE(popup.windowFlags() & Qt::Popup);
    popup.SetDateTime(QDateTime(QDate(2024, 3, 6), QTime()));
    popup.show();
    popup.GetConfirmBtn()->click();
    EXPECT_FALSE(popup.isVisible());
}

}  // namespace
