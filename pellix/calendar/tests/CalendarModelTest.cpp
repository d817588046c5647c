/*
 * Tests the month grid model behind the calendar view. Row 0 carries the day names unless the
 * header format drops it. The rows below hold 42 dates, starting with the week that contains the
 * shown month's first day, or with the week before when that first day falls in the first column.
 * DateForCell and CellForDate are checked as inverses. The tests also cover how the selected date,
 * the selected range and the limits clamp and move one another, and which cells keep flags.
 */
#include "../../itemviews/tests/ModelCheck.h"
#include "../CCalendarModel.h"
#include "CalendarTestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTableView>

namespace {

using namespace Pellix;
using PellixItemViewsTest::ModelCheck;

struct ModelFixture : ::testing::Test {
    PellixCalendarTest::PinnedLocale locale;
    QTableView view;
    CCalendarModel model;
    ModelCheck check{&model};

    // The model is attached to the view both ways; the tests below compare its colours and day
    // names with the view's palette and locale.
    ModelFixture()
    {
        view.setModel(&model);
        model.SetView(&view);
    }
    void TearDown() override
    {
        // Prints every failure the model checker collected during the test, one per line, before
        // running the model's own invariant check.
        EXPECT_TRUE(ModelCheck::Failures().isEmpty()) << ModelCheck::Failures().join('\n').toStdString();
        EXPECT_TRUE(model.CheckInvariants());
    }
};

struct GridCase {
    const char* name;
    Qt::DayOfWeek firstDay;
    int year;
    int month;
    bool otherDays;
    int row;
    int column;
    QDate expected;  // invalid: the cell shows no date
};

TEST_F(ModelFixture, CellsMapToDatesBothWays)
{
    const GridCase cases[] = {
        // 2024-09-01 is a Sunday: a whole week of August opens the grid.
        {"first in first column, leading week", Qt::Sunday, 2024, 9, true, 1, 0, QDate(2024, 8, 25)},
        {"first in first column, own first", Qt::Sunday, 2024, 9, true, 2, 0, QDate(2024, 9, 1)},
        {"first in first column, last cell", Qt::Sunday, 2024, 9, true, 6, 6, QDate(2024, 10, 5)},
        // 2024-05-01 is a Wednesday.
        {"Monday first, Monday before", Qt::Monday, 2024, 5, true, 1, 0, QDate(2024, 4, 29)},
        {"Monday first, Tuesday before", Qt::Monday, 2024, 5, true, 1, 1, QDate(2024, 4, 30)},
        {"Monday first, the first", Qt::Monday, 2024, 5, true, 1, 2, QDate(2024, 5, 1)},
        {"hidden neighbour day", Qt::Monday, 2024, 5, false, 1, 0, QDate()},
        {"header row", Qt::Monday, 2024, 5, true, 0, 3, QDate()},
        {"outside the grid", Qt::Monday, 2024, 5, true, 7, 0, QDate()},
    };
    // All cases share one model, so each one sets the first day, the month and neighbour-day
    // visibility afresh.
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        model.SetFirstDayOfWeek(c.firstDay);
        model.SetShownYearMonth(c.year, c.month);
        model.SetOtherDayShown(c.otherDays);
        EXPECT_EQ(model.DateForCell(c.row, c.column), c.expected);
        const QString text = model.index(c.row, c.column).data().toString();
        // Row 0 holds a day name rather than a number, so its text is not checked here.
        if (c.row != 0) {
            EXPECT_EQ(text, c.expected.isValid() ? QString::number(c.expected.day()) : QString());
        }
        // Only valid dates can be mapped back; for example, 2024-09-01 must come back as row 2,
        // column 0.
        if (c.expected.isValid()) {
            int row = -1;
            int column = -1;
            model.CellForDate(c.expected, &row, &column);
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(column, c.column);
        }
        EXPECT_TRUE(model.CheckInvariants());
    }
}

TEST_F(ModelFixture, HiddenNeighbourDaysLookDisabledButKeepTheirCells)
{
    model.SetFirstDayOfWeek(Qt::Monday);
    model.SetShownYearMonth(2024, 5);
    model.SetOtherDayShown(false);
    const QModelIndex cell = model.index(1, 0);  // Monday 2024-04-29
    EXPECT_EQ(cell.data().toString(), QString());
    // The hidden day is painted like empty space, with the window background and the disabled text
    // colour, both taken from the view's palette.
    EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(), view.palette().color(QPalette::Active, QPalette::Window));
    EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), view.palette().color(QPalette::Disabled, QPalette::Text));
    int row = -1;
    int column = -1;
    // Hiding the text does not free the cell: 29 April still maps to row 1, column 0.
    model.CellForDate(QDate(2024, 4, 29), &row, &column);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
}

TEST_F(ModelFixture, HeaderNamesAreTheLocalesNarrowNames)
{
    model.SetFirstDayOfWeek(Qt::Monday);
    const QLocale locale = view.locale();
    for (int column = 0; column < 7; ++column) {
        // With Monday first, column 0 is QLocale day 1 (Monday) and column 6 is day 7 (Sunday).
        const int day = column + 1;
        QString name = locale.standaloneDayName(day, QLocale::NarrowFormat);
        // The expected name is the stand-alone narrow name, cut to its first character only when
        // it matches the in-sentence narrow name.
        if (name == locale.dayName(day, QLocale::NarrowFormat)) {
            name = name.left(1);
        }
        EXPECT_EQ(model.index(0, column).data().toString(), name) << column;
    }
}

TEST_F(ModelFixture, SetDateKeepsOrCollapsesTheRange)
{
    const QDate selected = model.m_dtSelected;
    model.SetSelection(QDate(2024, 1, 3), QDate(2024, 1, 9));
    QSignalSpy changed(&model, &CCalendarModel::SignalDateChanged);
    // Setting the date already selected emits no signal, and the 3 to 9 January range survives.
    model.SetDate(selected);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.m_dtBegin, QDate(2024, 1, 3));
    EXPECT_EQ(model.m_dtEnd, QDate(2024, 1, 9));

    model.SetMaximumDate(QDate(2030, 6, 30));
    // Past the maximum, the date is clamped to 30 June 2030 and the range collapses to that single
    // day, which both signal arguments carry.
    model.SetDate(QDate(2031, 1, 1));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(model.m_dtSelected, QDate(2030, 6, 30));
    EXPECT_EQ(changed.at(0).at(0).toDate(), QDate(2030, 6, 30));
    EXPECT_EQ(changed.at(0).at(1).toDate(), QDate(2030, 6, 30));
}

TEST_F(ModelFixture, SetSelectionStoresUnswapped)
{
    QSignalSpy changed(&model, &CCalendarModel::SignalDateChanged);
    const QDate selected = model.m_dtSelected;
    // A begin after the end is reported in the order given, 20 then 10 February, and leaves the
    // selected date alone.
    model.SetSelection(QDate(2024, 2, 20), QDate(2024, 2, 10));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toDate(), QDate(2024, 2, 20));
    EXPECT_EQ(changed.at(0).at(1).toDate(), QDate(2024, 2, 10));
    EXPECT_EQ(model.m_dtSelected, selected);
    // The same pair again changes nothing, so nothing further is emitted.
    model.SetSelection(QDate(2024, 2, 20), QDate(2024, 2, 10));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ModelFixture, LimitsMoveTheOtherLimitAndTheSelectedDate)
{
    model.SetMaximumDate(QDate(2024, 12, 31));
    // A minimum above the maximum pushes the maximum up to 1 March 2025, and the selected date
    // follows it there.
    model.SetMinimumDate(QDate(2025, 3, 1));
    EXPECT_EQ(model.m_dtMaximum, QDate(2025, 3, 1));
    EXPECT_EQ(model.m_dtSelected, QDate(2025, 3, 1));
    EXPECT_TRUE(model.CheckInvariants());

    model.SetMinimumDate(QDate(2020, 1, 1));
    // In the same way, a maximum below the minimum pulls the minimum down to 1 June 2019, taking
    // the selected date along.
    model.SetMaximumDate(QDate(2019, 6, 1));
    EXPECT_EQ(model.m_dtMinimum, QDate(2019, 6, 1));
    EXPECT_EQ(model.m_dtSelected, QDate(2019, 6, 1));
    EXPECT_TRUE(model.CheckInvariants());

    // Given in reverse, the limits are sorted into a minimum of 2021-05-01 and a maximum of
    // 2022-05-01; the selected 2019-06-01 is clamped up to the new minimum.
    model.SetDateLimits(QDate(2022, 5, 1), QDate(2021, 5, 1));
    EXPECT_EQ(model.m_dtMinimum, QDate(2021, 5, 1));
    EXPECT_EQ(model.m_dtMaximum, QDate(2022, 5, 1));
    EXPECT_EQ(model.m_dtSelected, QDate(2021, 5, 1));
    model.SetMinimumDate(QDate());  // ignored
    EXPECT_EQ(model.m_dtMinimum, QDate(2021, 5, 1));
}

TEST_F(ModelFixture, HeaderFormatsAddOrDropTheHeaderRow)
{
    model.SetShownYearMonth(2024, 9);
    model.SetFirstDayOfWeek(Qt::Sunday);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Format 0 removes the header row in one step, leaving 6 rows whose first cell is 25 August,
    // the first date of the Sunday-first September grid.
    model.SetHorizontalHeaderFormat(0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.DateForCell(0, 0), QDate(2024, 8, 25));
    model.SetHorizontalHeaderFormat(1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 7);
    // Format 2 keeps the row, so no rows are inserted or removed, but its cells carry no text.
    model.SetHorizontalHeaderFormat(2);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    for (int column = 0; column < 7; ++column) {
        EXPECT_EQ(model.index(0, column).data().toString(), QString());
    }
}

TEST_F(ModelFixture, CellsOutsideTheLimitsHaveNoFlags)
{
    model.SetFirstDayOfWeek(Qt::Sunday);
    model.SetShownYearMonth(2024, 9);
    // The limits run from 31 August to 20 September; the checks below test the day on each side of
    // both limits.
    model.SetDateLimits(QDate(2024, 8, 31), QDate(2024, 9, 20));
    int row = -1;
    int column = -1;
    model.CellForDate(QDate(2024, 9, 21), &row, &column);
    // Cells beyond a limit get no flags at all, not even enabled.
    EXPECT_EQ(model.flags(model.index(row, column)), Qt::NoItemFlags);
    model.CellForDate(QDate(2024, 8, 30), &row, &column);
    EXPECT_EQ(model.flags(model.index(row, column)), Qt::NoItemFlags);
    model.CellForDate(QDate(2024, 8, 31), &row, &column);  // neighbouring month, inside
    EXPECT_TRUE(model.flags(model.index(row, column)) & Qt::ItemIsSelectable);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEnabled);
}

}  // namespace
