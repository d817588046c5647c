/*
 * Exercises three read-only range editors: CRangeDateEdit for a span of dates, CRangeDateLineEdit
 * for a Sunday-to-Saturday week, and CRangeDateTimeEdit for a span of date-times with limits. Each
 * test sets a range in code and checks the text it writes and which change signals fire. It also
 * checks that a custom label overrides the text until it is cleared with an empty string. The
 * pop-up tests toggle the right-button pop-up, check that it is seeded from the current range and
 * placed under the field, then confirm a new choice and read the text back. TipWatch captures the
 * notice shown when a range is refused.
 */
#include "../CCalendarPopups.h"
#include "CalendarTestSupport.h"
#include "pellix/calendar/CCalendarTimeWidget.h"
#include "pellix/calendar/CCalendarWidget.h"
#include "pellix/calendar/CRangeDateEdit.h"
#include "pellix/calendar/CRangeDateLineEdit.h"
#include "pellix/calendar/CRangeDateTimeEdit.h"
#include "pellix/calendar/CTimeEdit.h"
#include "pellix/foundation/CCommandButton.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace Pellix;
using PellixCalendarTest::TipWatch;

// Shared check for all three editors: typing must leave the text unchanged, and the right button
// must stay shown rather than hide itself automatically.
template <typename Field> void ExpectReadOnlyWithButton(Field& field)
{
    EXPECT_TRUE(field.isReadOnly());
    EXPECT_TRUE(field.IsButtonVisible(CFancyLineEdit::Right));
    EXPECT_FALSE(field.HasAutoHideButton(CFancyLineEdit::Right));
    const QString before = field.text();
    field.setFocus();
    QTest::keyClicks(&field, QStringLiteral("2024"));
    EXPECT_EQ(field.text(), before);
}

TEST(CRangeDateEdit, SetDateRangeWritesTheTextAndEmitsOnlyChanges)
{
    CRangeDateEdit edit;
    EXPECT_TRUE(edit.text().isEmpty());
    ExpectReadOnlyWithButton(edit);
    QSignalSpy changed(&edit, &CRangeDateEdit::SignalDateChanged);
    // On a fresh editor, a range from today to today is not treated as a change: no signal fires,
    // yet the text is still written.
    edit.SetDateRange(QDate::currentDate(), QDate::currentDate());
    EXPECT_EQ(changed.count(), 0);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"));
    EXPECT_EQ(edit.text(), today + QLatin1Char('-') + today);

    // Clearing the text between passes does not make the repeated range a change. The text is
    // rewritten each time, but only the first pass emits a signal.
    for (int i = 0; i < 2; ++i) {
        edit.clear();
        edit.SetDateRange(QDate(2024, 3, 1), QDate(2024, 3, 31));
        EXPECT_EQ(edit.text(), QStringLiteral("2024.03.01-2024.03.31"));
    }
    ASSERT_EQ(changed.count(), 1);
    QDate begin;
    QDate end;
    edit.GetDateRange(begin, end);
    EXPECT_EQ(begin, QDate(2024, 3, 1));
    EXPECT_EQ(end, QDate(2024, 3, 31));

    // A custom label replaces the text and stays while the range changes underneath it. That
    // change still signals, and clearing the label brings back the stored range's text.
    edit.SetCustom(QStringLiteral("本月"));
    EXPECT_EQ(edit.text(), QStringLiteral("本月"));
    edit.SetDateRange(QDate(2024, 4, 1), QDate(2024, 4, 30));
    EXPECT_EQ(edit.text(), QStringLiteral("本月"));
    EXPECT_EQ(changed.count(), 2);
    edit.SetCustom(QString());
    EXPECT_EQ(edit.text(), QStringLiteral("2024.04.01-2024.04.30"));
}

TEST(CRangeDateEdit, ButtonTogglesTheSeededRangePopup)
{
    QWidget host;
    host.resize(400, 80);
    CRangeDateEdit edit(&host);
    edit.setGeometry(10, 10, 220, 30);
    host.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    edit.SetDateRange(QDate(2024, 3, 1), QDate(2024, 3, 10));
    // Emitting the right-button signal directly toggles the pop-up open, closed and open again,
    // reusing the same pop-up object.
    emit edit.SignalRightButtonClicked();
    CBeginEndCalendarTimePopup* popup = edit.Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    // The enum values are cast to int so they can be compared and printed.
    EXPECT_EQ(int(popup->CalendarFlagValue()), int(CBeginEndCalendarWidget::CalendarDate));
    EXPECT_EQ(popup->BeginHalf()->GetCalendarWidget()->GetSelectedDate(), QDate(2024, 3, 1));
    EXPECT_EQ(popup->EndHalf()->GetCalendarWidget()->GetSelectedDate(), QDate(2024, 3, 10));
    const QPoint under = edit.mapToGlobal(QPoint(0, edit.height()));
    // The pop-up must be within 4 px of the point under the editor's bottom-left corner, which
    // allows for shifts by the window frame.
    EXPECT_LE((popup->pos() - under).manhattanLength(), 4);
    EXPECT_TRUE(PellixCalendarTest::Shoot(popup, "range-date-edit-popup"));
    emit edit.SignalRightButtonClicked();
    EXPECT_FALSE(popup->isVisible());
    emit edit.SignalRightButtonClicked();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(edit.Popup(), popup);

    QSignalSpy finished(&edit, &CRangeDateEdit::SignalDateSelFinished);
    // Only the end half changes. Confirming keeps the 2024-03-01 begin, writes
    // 2024.03.01-2024.03.20 and emits SignalDateSelFinished once.
    popup->EndHalf()->GetCalendarWidget()->SetSelectedDate(QDate(2024, 3, 20));
    popup->GetConfirmBtn()->click();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(edit.text(), QStringLiteral("2024.03.01-2024.03.20"));

    // A flag set on the editor reaches the pop-up that already exists.
    edit.SetCalendarFlag(CBeginEndCalendarWidget::CalendarMonth);
    EXPECT_EQ(int(popup->CalendarFlagValue()), int(CBeginEndCalendarWidget::CalendarMonth));
}

TEST(CRangeDateLineEdit, ShowsAndStoresTheSundayWeek)
{
    // Each day maps to the Sunday on or before it and the Saturday six days after that Sunday.
    // 2024-12-30 is a Monday, so its week runs from 2024-12-29 to 2025-01-04, across the year end.
    const struct {
        QDate day;
        QDate first;
        QDate last;
    } weeks[] = {{QDate(2024, 3, 6), QDate(2024, 3, 3), QDate(2024, 3, 9)},
                 {QDate(2024, 3, 3), QDate(2024, 3, 3), QDate(2024, 3, 9)},
                 {QDate(2024, 3, 9), QDate(2024, 3, 3), QDate(2024, 3, 9)},
                 {QDate(2024, 12, 30), QDate(2024, 12, 29), QDate(2025, 1, 4)}};
    for (const auto& w : weeks) {
        const QPair<QDate, QDate> week = CRangeDateLineEdit::WeekOf(w.day);
        EXPECT_EQ(week.first, w.first) << w.day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(week.second, w.last) << w.day.toString(Qt::ISODate).toStdString();
    }

    CRangeDateLineEdit edit;
    ExpectReadOnlyWithButton(edit);
    // A new editor starts on the current week, and its text is both ends in yyyy.MM.dd form joined
    // by a hyphen.
    const QPair<QDate, QDate> thisWeek = CRangeDateLineEdit::WeekOf(QDate::currentDate());
    QDateTime begin;
    QDateTime end;
    edit.GetDateRange(begin, end);
    EXPECT_EQ(begin.date(), thisWeek.first);
    EXPECT_EQ(end.date(), thisWeek.second);
    EXPECT_EQ(edit.text(), begin.toString(QStringLiteral("yyyy.MM.dd-")) + end.toString(QStringLiteral("yyyy.MM.dd")));

    QSignalSpy changed(&edit, &CRangeDateLineEdit::SignalDateChanged);
    // Only one date-time is passed and the editor widens it to its week, so both 2024-03-06 and
    // 2024-03-07 give 03-03 to 03-09.
    edit.SetDateRange(QDateTime(QDate(2024, 3, 6), QTime(10, 0)));
    edit.SetDateRange(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    ASSERT_EQ(changed.count(), 2);  // every call, the same week or not
    EXPECT_EQ(changed.at(1).at(0).toDate(), QDate(2024, 3, 3));
    EXPECT_EQ(changed.at(1).at(1).toDate(), QDate(2024, 3, 9));
    EXPECT_EQ(edit.text(), QStringLiteral("2024.03.03-2024.03.09"));
    edit.SetCustom(QStringLiteral("本周"));
    // 2024-03-12 falls in the next week, 03-10 to 03-16, which shows only once the custom label is
    // cleared.
    edit.SetDateRange(QDateTime(QDate(2024, 3, 12), QTime(10, 0)));
    EXPECT_EQ(edit.text(), QStringLiteral("本周"));
    edit.SetCustom(QString());
    EXPECT_EQ(edit.text(), QStringLiteral("2024.03.10-2024.03.16"));
}

TEST(CRangeDateLineEdit, PopupPicksAWeek)
{
    QWidget host;
    host.resize(400, 80);
    CRangeDateLineEdit edit(&host);
    edit.setGeometry(10, 10, 220, 30);
    host.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    edit.SetDateRange(QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
    emit edit.SignalRightButtonClicked();
    ASSERT_NE(edit.Popup(), nullptr);
    EXPECT_TRUE(edit.Popup()->isVisible());
    EXPECT_EQ(edit.Popup()->GetCalendarWidget()->GetSelectedDate(), QDate(2024, 3, 6));
    EXPECT_TRUE(PellixCalendarTest::Shoot(edit.Popup(), "range-date-line-edit-popup"));
    QSignalSpy finished(&edit, &CRangeDateLineEdit::SignalDateSelFinished);
    // Selecting 2024-03-20, a Wednesday, and confirming stores its whole week, 03-17 to 03-23.
    edit.Popup()->GetCalendarWidget()->SetSelectedDate(QDate(2024, 3, 20));
    edit.Popup()->GetConfirmBtn()->click();
    EXPECT_FALSE(edit.Popup()->isVisible());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(edit.text(), QStringLiteral("2024.03.17-2024.03.23"));
}

TEST(CRangeDateTimeEdit, LimitsRefuseARangeOutsideWithANotice)
{
    // TipWatch records the notice text, so a refused range can be recognised by its message.
    TipWatch tips;
    CRangeDateTimeEdit edit;
    EXPECT_TRUE(edit.text().isEmpty());
    ExpectReadOnlyWithButton(edit);
    QSignalSpy changed(&edit, &CRangeDateTimeEdit::SignalDateTimeChanged);
    const QDateTime a(QDate(2024, 3, 1), QTime(8, 0, 5));
    const QDateTime b(QDate(2024, 3, 2), QTime(18, 30, 0));
    edit.SetDateTimeRange(a, b);
    EXPECT_EQ(edit.text(), QStringLiteral("2024.03.01 08:00:05-2024.03.02 18:30:00"));
    // Setting the identical range again emits no second change.
    edit.SetDateTimeRange(a, b);
    EXPECT_EQ(changed.count(), 1);

    QDateTime minimum(QDate(2024, 3, 1), QTime(0, 0));
    QDateTime maximum(QDate(2024, 3, 31), QTime(23, 59, 59));
    // The limits are inclusive: a range equal to them is accepted, and one second beyond either
    // end is refused.
    edit.SetMinMaxTime(minimum, maximum);
    const struct {
        const char* name;
        QDateTime begin;
        QDateTime end;
        bool taken;
    } cases[] = {
        {"starts before", minimum.addSecs(-1), b, false},
        {"ends after", a, maximum.addSecs(1), false},
        {"equal to the limits", minimum, maximum, true},
        {"inside", a.addDays(1), b.addDays(1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Any notice left by an earlier case is closed first so it is not read for this case.
        TipWatch::Close();
        const QString before = edit.text();
        const int emitted = changed.count();
        edit.SetDateTimeRange(c.begin, c.end);
        QDateTime begin;
        QDateTime end;
        edit.GetDateTimeRange(begin, end);
        if (c.taken) {
            EXPECT_TRUE(TipWatch::Shown().isEmpty());
            EXPECT_EQ(begin, c.begin);
            EXPECT_EQ(changed.count(), emitted + 1);
        } else {
            EXPECT_EQ(TipWatch::Shown(), QStringLiteral("Selected Time Out of Range."));
            EXPECT_EQ(edit.text(), before);
            EXPECT_EQ(changed.count(), emitted);
            // After a refusal, the stored range must differ from the requested pair.
            EXPECT_FALSE(begin == c.begin && end == c.end);
        }
    }
}

TEST(CRangeDateTimeEdit, PopupPicksADateTimeRange)
{
    QWidget host;
    host.resize(400, 80);
    CRangeDateTimeEdit edit(&host);
    edit.setGeometry(10, 10, 300, 30);
    host.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    edit.SetDateTimeRange(QDateTime(QDate(2024, 3, 1), QTime(8, 0)), QDateTime(QDate(2024, 3, 2), QTime(9, 0)));
    emit edit.SignalRightButtonClicked();
    CBeginEndCalendarTimePopup* popup = edit.Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(int(popup->CalendarFlagValue()), 3);
    EXPECT_EQ(popup->EndHalf()->GetTimeEdit()->time(), QTime(9, 0));
    EXPECT_TRUE(PellixCalendarTest::Shoot(popup, "range-date-time-edit-popup"));
    // Only the end half's time changes. Confirming rewrites the end to 10:15:30, the begin keeps
    // 08:00:00, and seconds are written out in the text.
    popup->EndHalf()->GetTimeEdit()->setTime(QTime(10, 15, 30));
    popup->GetConfirmBtn()->click();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(edit.text(), QStringLiteral("2024.03.01 08:00:00-2024.03.02 10:15:30"));
}

}  // namespace
