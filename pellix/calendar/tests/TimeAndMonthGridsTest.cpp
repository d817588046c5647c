/*
 * Tests the grid pop-ups for hours, minutes, months and years, the CTimeEdit that drives them, and
 * the whole-month picker. Helpers flatten a table's cell texts row by row, build lists of expected
 * numbers, press a cell at its centre through the viewport, and list cells whose text is wider
 * than the room left after margins. The tests compare cell texts and sizes, selection by text, and
 * the signals a press sends and their order. They also cover paging years by decade and check that
 * texts fit their cells at several font sizes.
 */
#include "../CMonthYearPopups.h"
#include "../CTimeEditPopups.h"
#include "CalendarTestSupport.h"
#include "PaintedTexts.h"
#include "pellix/calendar/CCalendarMonthWidget.h"
#include "pellix/calendar/CTimeEdit.h"
#include "pellix/itemviews/CNewTableWidget.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

namespace {

using namespace Pellix;
using PellixCalendarTest::SendMouse;

QStringList CellTexts(const QTableWidget* table)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            // An empty cell reads as an empty string, so positions stay aligned with the expected
            // list.
            texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
        }
    }
    return texts;
}

QStringList Numbers(int from, int count, int step)
{
    QStringList out;
    for (int i = 0; i < count; ++i) {
        // Numbers(0, 12, 5) gives 0, 5, ..., 55 for the minute grid; Numbers(1990, 10, 1) gives
        // 1990 to 1999.
        out << QString::number(from + i * step);
    }
    return out;
}

void PressItem(QTableWidget* table, QTableWidgetItem* item)
{
    // Press and release both happen at the cell's centre in viewport coordinates, so the table
    // sees a complete click on that item.
    QTest::mousePress(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualItemRect(item).center());
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualItemRect(item).center());
}

using PellixCalendarTest::Shoot;

// Cells whose text is wider than the cell less the item delegate's text
// margins: such a text is elided ("M…") or, with eliding off, runs into its
// neighbours' texts.
QStringList TextsWiderThanTheirCells(const QTableWidget* table)
{
    // The margin on each side is the style's horizontal focus-frame margin plus one; the room is
    // the cell width less both margins.
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    QStringList wide;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            // An item's own font, when one is set, is resolved against the table's font so that
            // any unset properties come from the table.
            const QFont font = item->data(Qt::FontRole).isValid() ? item->font().resolve(table->font()) : table->font();
            const qreal text = QFontMetricsF(font).horizontalAdvance(item->text());
            const int room = table->visualItemRect(item).width() - 2 * margin;
            if (text > room) {
                // Each entry gives the text, its width, the room available and the point size, to
                // explain a failure.
                wide << QStringLiteral("%1 (%2 > %3 at %4 pt)")
                            .arg(item->text())
                            .arg(text)
                            .arg(room)
                            .arg(font.pointSizeF());
            }
        }
    }
    return wide;
}

TEST(CTimeEdit, ChangeTimeWritesTheSectionUnderTheCursor)
{
    const struct {
        QDateTimeEdit::Section section;
        int value;
        QTime expected;
    } cases[] = {
        {QDateTimeEdit::HourSection, 7, QTime(7, 25, 40, 250)},
        {QDateTimeEdit::MinuteSection, 45, QTime(10, 45, 40, 250)},
        {QDateTimeEdit::SecondSection, 45, QTime(10, 25, 45, 250)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        // Each case gets a fresh editor starting at 10:25:40.250. Only the section under the
        // cursor changes, and the milliseconds are kept.
        CTimeEdit edit(QTime(10, 25, 40, 250));
        EXPECT_EQ(edit.displayFormat(), QStringLiteral("hh:mm:ss"));
        edit.setCurrentSection(c.section);
        QSignalSpy popup(&edit, &CTimeEdit::SignalPopup);
        edit.OnChangeTime(c.value);
        EXPECT_EQ(edit.time(), c.expected);
        ASSERT_EQ(popup.count(), 1);
        // OnChangeTime emits SignalPopup exactly once, carrying false.
        EXPECT_FALSE(popup.at(0).at(0).toBool());
    }
}

TEST(CTimeEdit, OneClickedPerReleaseOnTheText)
{
    CTimeEdit edit;
    edit.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&edit));
    QLineEdit* line = edit.findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    QSignalSpy clicked(&edit, &CTimeEdit::SignalClicked);
    const QPoint at(5, line->height() / 2);
    // A press alone does not count as a click; the release does.
    SendMouse(line, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);
    SendMouse(line, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicked.count(), 1);
    // A double click and a key press between releases add nothing; only the next release brings
    // the count to 2.
    SendMouse(line, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    QTest::keyClick(line, Qt::Key_Up);
    EXPECT_EQ(clicked.count(), 1);
    SendMouse(line, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicked.count(), 2);
}

TEST(TimeGrids, TextsSizesAndSelection)
{
    CHourTimeEditPopup hours;
    CMinuteTimeEditPopup minutes;
    EXPECT_EQ(CellTexts(hours.Table()), Numbers(0, 24, 1));
    EXPECT_EQ(CellTexts(minutes.Table()), Numbers(0, 12, 5));
    const int dpi = hours.Table()->logicalDpiX();
    // Pixel sizes depend on DPI, so they are checked only at 96.
    if (dpi == 96) {
        EXPECT_EQ(hours.size(), QSize(246, 150));  // the table and its 2 px side margins
        EXPECT_EQ(minutes.size(), QSize(242, 76));
        EXPECT_EQ(hours.Table()->columnWidth(0), 40);
        EXPECT_EQ(hours.Table()->rowHeight(0), 37);
        EXPECT_EQ(minutes.Table()->rowHeight(1), 37);
    }
    // Selection by text needs an exact cell match. 7 is not a minute cell, so the selection stays
    // empty.
    minutes.SelectItemByText(QStringLiteral("7"));
    EXPECT_TRUE(minutes.Table()->selectedItems().isEmpty());
    minutes.SelectItemByText(QStringLiteral("40"));
    ASSERT_EQ(minutes.Table()->selectedItems().size(), 1);
    EXPECT_EQ(minutes.Table()->selectedItems().first()->text(), QStringLiteral("40"));
    hours.SelectItemByText(QStringLiteral("13"));
    EXPECT_EQ(hours.Table()->currentItem()->text(), QStringLiteral("13"));

    hours.show();
    minutes.show();
    // Every column lies inside its pop-up.
    for (const CTimeGridPopup* grid : {static_cast<CTimeGridPopup*>(&hours), static_cast<CTimeGridPopup*>(&minutes)}) {
        EXPECT_TRUE(grid->rect().contains(grid->Table()->geometry())) << grid->objectName().toStdString();
    }
    QSignalSpy time(&minutes, &CTimeGridPopup::SignalTimeChanged);
    QSignalSpy popup(&minutes, &CTimeGridPopup::SignalPopup);
    // Cell (1, 3) is the tenth of the twelve minute cells, so 45 is expected: with six columns,
    // row 1 starts at 30.
    PressItem(minutes.Table(), minutes.Table()->item(1, 3));
    ASSERT_EQ(time.count(), 1);
    EXPECT_EQ(time.at(0).at(0).toInt(), 45);
    ASSERT_EQ(popup.count(), 1);
    // Unlike OnChangeTime, a press in the grid sends SignalPopup with true.
    EXPECT_TRUE(popup.at(0).at(0).toBool());
    EXPECT_TRUE(Shoot(&hours, "hour-grid"));
    EXPECT_TRUE(Shoot(&minutes, "minute-grid"));
}

TEST(MonthGrid, PressSendsTextNumberAndCloses)
{
    PellixCalendarTest::PinnedLocale locale;
    CMonthTimeEditPopup months;
    months.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&months));
    PellixCalendarTest::SignalLog log;
    QString text;
    int month = 0;
    QObject::connect(&months, &CMonthTimeEditPopup::SignalMonthChanged, [&](const QString& t) {
        log.Add("text");
        text = t;
    });
    QObject::connect(&months, &CMonthTimeEditPopup::SignalSelectedMonth, [&](int m) {
        log.Add("month");
        month = m;
    });
    QObject::connect(&months, &CMonthTimeEditPopup::SignalPopup,
                     [&](bool shown) { log.Add(shown ? "popup(true)" : "popup(false)"); });
    // Cell (0, 2) is the third month. The press must emit the text, then the number, then
    // popup(false), in that order.
    PressItem(months.Table(), months.Table()->item(0, 2));
    EXPECT_EQ(log.names, (QStringList{"text", "month", "popup(false)"}));
    EXPECT_EQ(text, QStringLiteral("Mar"));
    EXPECT_EQ(month, 3);
    months.SelectItemByText(QStringLiteral("Mar"));
    EXPECT_EQ(months.Table()->selectedItems().size(), 1);
    // Only the exact cell text selects a cell; the full month name matches nothing.
    months.SelectItemByText(QStringLiteral("March"));
    EXPECT_TRUE(months.Table()->selectedItems().isEmpty());
    EXPECT_TRUE(Shoot(&months, "month-grid"));
}

// Month names and years fit their cells in the font the grids inherit: at
// 12 pt "May", "Aug" and "Nov" were elided and neighbouring years touched.
// A page of five-digit years fits as well.
TEST(MonthAndYearGrids, TextsFitTheirCells)
{
    PellixCalendarTest::PinnedLocale locale;
    // The same checks run at three font sizes set on the holder, which both grids inherit.
    for (const int points : {9, 12, 16}) {
        SCOPED_TRACE(points);
        QWidget holder;
        QFont font = holder.font();
        font.setPointSize(points);
        holder.setFont(font);
        auto* months = new CMonthTimeEditPopup(&holder);
        auto* years = new CYearTimeEditPopup(&holder);
        years->move(0, 100);
        holder.resize(260, 200);
        holder.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
        EXPECT_TRUE(TextsWiderThanTheirCells(months->Table()).isEmpty())
            << TextsWiderThanTheirCells(months->Table()).join(", ").toStdString();
        EXPECT_TRUE(TextsWiderThanTheirCells(years->Table()).isEmpty())
            << TextsWiderThanTheirCells(years->Table()).join(", ").toStdString();
        // An elided name would be painted shortened, so the full names must appear among the
        // painted texts.
        const QStringList painted = PellixTest::PaintedTexts(months->Table()->viewport()).Texts();
        for (const QString& name : {QStringLiteral("May"), QStringLiteral("Aug"), QStringLiteral("Nov")}) {
            EXPECT_TRUE(painted.contains(name)) << painted.join('|').toStdString();
        }
        // A five-digit year pages the grid to 10020 through 10029, and those cells must fit as
        // well.
        years->SetYear(QStringLiteral("10024"));
        EXPECT_TRUE(TextsWiderThanTheirCells(years->Table()).isEmpty())
            << TextsWiderThanTheirCells(years->Table()).join(", ").toStdString();
        if (points == 12) {
            EXPECT_TRUE(Shoot(months, "month-grid-12pt"));
            EXPECT_TRUE(Shoot(years, "year-grid-12pt"));
        }
    }
}

TEST(YearGrid, DecadesAndPaging)
{
    CYearTimeEditPopup years;
    const int year = QDate::currentDate().year();
    // The first page is the current decade, starting at the year rounded down to a multiple of
    // ten; for example, 1997 gives 1990 to 1999.
    EXPECT_EQ(CellTexts(years.Table()), Numbers(year - year % 10, 10, 1));

    // Setting a year pages the grid to that year's decade and selects that year's cell.
    years.SetYear(QStringLiteral("1999"));
    EXPECT_EQ(CellTexts(years.Table()), Numbers(1990, 10, 1));
    ASSERT_EQ(years.Table()->selectedItems().size(), 1);
    EXPECT_EQ(years.Table()->selectedItems().first()->text(), QStringLiteral("1999"));

    years.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&years));
    QSignalSpy chosen(&years, &CYearTimeEditPopup::SignalSelectedYear);
    QSignalSpy texts(&years, &CYearTimeEditPopup::SignalYearChanged);
    // Cell (0, 4) holds 1994; the press emits both the number and its text.
    PressItem(years.Table(), years.Table()->item(0, 4));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 1994);
    EXPECT_EQ(texts.at(0).at(0).toString(), QStringLiteral("1994"));
    EXPECT_TRUE(Shoot(&years, "year-grid"));

    // The paging buttons are found by object name. Each press moves one decade and clears the
    // selection, even on returning to the decade that held the chosen year.
    QTest::mouseClick(years.findChild<QWidget*>(QStringLiteral("m_pPrev")), Qt::LeftButton);
    EXPECT_EQ(CellTexts(years.Table()), Numbers(1980, 10, 1));
    EXPECT_TRUE(years.Table()->selectedItems().isEmpty());
    QTest::mouseClick(years.findChild<QWidget*>(QStringLiteral("m_pNext")), Qt::LeftButton);
    EXPECT_EQ(CellTexts(years.Table()), Numbers(1990, 10, 1));
    EXPECT_TRUE(years.Table()->selectedItems().isEmpty());
}

TEST(CCalendarMonthWidget, PicksWholeMonths)
{
    CCalendarMonthWidget picker;
    picker.resize(240, 60);
    picker.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&picker));
    // The picker is itself a table of the month numbers 1 to 12, with nothing selected at first.
    EXPECT_EQ(CellTexts(&picker), Numbers(1, 12, 1));
    EXPECT_TRUE(picker.selectedItems().isEmpty());

    QSignalSpy changed(&picker, &CCalendarMonthWidget::SignalSelectionChanged);
    // The full date is kept, day included, and its month cell is selected; setting the same date
    // again emits nothing.
    picker.SetSelectedDate(QDate(2023, 5, 17));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(picker.GetSelectedDate(), QDate(2023, 5, 17));
    ASSERT_EQ(picker.selectedItems().size(), 1);
    EXPECT_EQ(picker.selectedItems().first()->text(), QStringLiteral("5"));
    picker.SetSelectedDate(QDate(2023, 5, 17));
    EXPECT_EQ(changed.count(), 1);

    // Cell (1, 4) is the eleventh month, which means each row holds six months.
    const QPoint eleven = picker.visualItemRect(picker.item(1, 4)).center();
    // A click sets the date to the first of that month, 2023-11-01, without emitting the selection
    // signal; a double click on the same cell then changes nothing.
    QTest::mouseClick(picker.viewport(), Qt::LeftButton, Qt::NoModifier, eleven);
    EXPECT_EQ(picker.GetSelectedDate(), QDate(2023, 11, 1));
    EXPECT_EQ(picker.selectedItems().first()->text(), QStringLiteral("11"));
    SendMouse(picker.viewport(), QEvent::MouseButtonDblClick, eleven, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(picker.GetSelectedDate(), QDate(2023, 11, 1));
    EXPECT_EQ(changed.count(), 1);

    // A release to the right of the last column, where there is no cell, clears the date to
    // invalid, again without the signal.
    const QPoint rightOfCells(picker.viewport()->width() - 2, eleven.y());
    ASSERT_FALSE(picker.indexAt(rightOfCells).isValid());
    QTest::mouseRelease(picker.viewport(), Qt::LeftButton, Qt::NoModifier, rightOfCells);
    EXPECT_FALSE(picker.GetSelectedDate().isValid());
    EXPECT_EQ(changed.count(), 1);
}

}  // namespace
