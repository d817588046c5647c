/*
 * Tests the month calendar widget through its view and model. It covers construction defaults, and
 * how a minimum date disables a month button and clamps the selection. It checks the order of
 * signals when the selected date moves to another month, and how day colours, backgrounds and
 * marks stack and clear. It also checks how presses, drags, double clicks, keys and the wheel on
 * the view become range, click and show-date signals. The fixture shows a Sunday-first calendar
 * and aims synthetic mouse events at the centre of a date's cell in the viewport.
 */
#include "../CCalendarModel.h"
#include "../CCalendarView.h"
#include "CalendarTestSupport.h"
#include "pellix/calendar/CCalendarWidget.h"
#include "pellix/foundation/CIconStatusButton.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

using namespace Pellix;
using PellixCalendarTest::SendMouse;
using PellixCalendarTest::SendWheel;

struct CalendarFixture : ::testing::Test {
    PellixCalendarTest::PinnedLocale locale;
    CCalendarWidget calendar;
    // Internal parts are found by object name, so renaming them in the widget would leave these
    // pointers null.
    CCalendarView* view = calendar.findChild<CCalendarView*>(QStringLiteral("m_pView"));
    CIconStatusButton* prev = calendar.findChild<CIconStatusButton*>(QStringLiteral("m_pPrevMonth"));
    CIconStatusButton* next = calendar.findChild<CIconStatusButton*>(QStringLiteral("m_pNextMonth"));

    CalendarFixture()
    {
        // Sunday first makes the September 2024 grid open its date rows with a full week of
        // August.
        calendar.SetFirstDayOfWeek(Qt::Sunday);
        calendar.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    }
    void TearDown() override { EXPECT_TRUE(calendar.CheckInvariants()); }

    // Maps the date to its row and column through the model, then asks the view where that cell is
    // painted, so events land on the cell whatever its size.
    QPoint CellCentre(const QDate& date)
    {
        int row = -1;
        int column = -1;
        calendar.GetModel()->CellForDate(date, &row, &column);
        return view->visualRect(calendar.GetModel()->index(row, column)).center();
    }
    void Press(const QDate& date)
    {
        SendMouse(view->viewport(), QEvent::MouseButtonPress, CellCentre(date), Qt::LeftButton, Qt::LeftButton);
    }
    // A move with the left button held and no button changing is a drag, not a hover.
    void Move(const QDate& date)
    {
        SendMouse(view->viewport(), QEvent::MouseMove, CellCentre(date), Qt::NoButton, Qt::LeftButton);
    }
    void Release(const QDate& date)
    {
        SendMouse(view->viewport(), QEvent::MouseButtonRelease, CellCentre(date), Qt::LeftButton, Qt::NoButton);
    }
    // Counts the cells highlighted in the view's selection model; the drag tests show this can
    // differ from the widget's selected date.
    int SelectedCells() const { return view->selectionModel()->selectedIndexes().size(); }
};

// September 2024 begins on a Sunday; the 5th is a Thursday.
const QDate kSep(2024, 9, 1);

TEST_F(CalendarFixture, ConstructionDefaults)
{
    CCalendarWidget fresh;
    const QDate today = QDate::currentDate();
    EXPECT_EQ(fresh.GetSelectedDate(), today);
    EXPECT_EQ(fresh.GetYearShown(), today.year());
    EXPECT_EQ(fresh.GetMonthShown(), today.month());
    // Compared with QLocale::system(), which the setDefault call in PinnedLocale leaves untouched.
    EXPECT_EQ(fresh.GetFirstDayOfWeek(), QLocale::system().firstDayOfWeek());
    EXPECT_EQ(fresh.GetHorizontalHeaderFormat(), struCalendarData::HeaderNarrowDayNames);
    EXPECT_EQ(fresh.GetSelectionMode(), CCalendarWidget::SingleSelection);
    EXPECT_TRUE(fresh.GetModel()->IsOtherDayShown());
    EXPECT_TRUE(fresh.findChild<CIconStatusButton*>(QStringLiteral("m_pPrevMonth"))->isEnabled());
    EXPECT_TRUE(fresh.findChild<CIconStatusButton*>(QStringLiteral("m_pNextMonth"))->isEnabled());
    // A fresh widget is 240 by 202 pixels, with a title bar of kTitleHeight.
    EXPECT_EQ(fresh.size(), QSize(240, 202));
    EXPECT_EQ(fresh.GetTittleFrameHeight(), CCalendarWidget::kTitleHeight);
    EXPECT_TRUE(fresh.CheckInvariants());
}

TEST_F(CalendarFixture, MinimumInTheShownMonthDisablesPreviousAndClamps)
{
    calendar.SetSelectedDate(QDate(2024, 3, 5));
    QSignalSpy selection(&calendar, &CCalendarWidget::SignalSelectionChanged);
    // 10 March lies in the shown month, so the previous-month button turns off and 5 March is
    // clamped up to the 10th, with one selection signal.
    calendar.SetMinimumDate(QDate(2024, 3, 10));
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(calendar.GetSelectedDate(), QDate(2024, 3, 10));
    EXPECT_EQ(selection.count(), 1);
    // The same minimum again changes nothing and emits nothing.
    calendar.SetMinimumDate(QDate(2024, 3, 10));
    EXPECT_EQ(selection.count(), 1);
}

TEST_F(CalendarFixture, SelectingAnotherMonthSignalsInOrder)
{
    calendar.SetSelectedDate(QDate(2024, 3, 5));
    PellixCalendarTest::SignalLog log;
    QList<QVariantList> dates;
    QObject::connect(&calendar, &CCalendarWidget::SignalDateChanged, [&](const QDate& b, const QDate& e) {
        log.Add("date");
        dates << QVariantList{b, e};
    });
    QObject::connect(&calendar, &CCalendarWidget::SignalYearMonthChanged, [&](int, int) { log.Add("yearMonth"); });
    QObject::connect(&calendar, &CCalendarWidget::SignalSelectionChanged, [&] { log.Add("selection"); });
    QObject::connect(&calendar, &CCalendarWidget::SignalClicked, [&](const QDate&) { log.Add("clicked"); });
    // A programmatic move to July emits date, then year-month, then selection, and no click; the
    // range collapses to 19 July at both ends.
    calendar.SetSelectedDate(QDate(2024, 7, 19));
    EXPECT_EQ(log.names, (QStringList{"date", "yearMonth", "selection"}));
    ASSERT_EQ(dates.size(), 1);
    EXPECT_EQ(dates[0][0].toDate(), QDate(2024, 7, 19));
    EXPECT_EQ(dates[0][1].toDate(), QDate(2024, 7, 19));
    EXPECT_EQ(calendar.GetMonthShown(), 7);
}

TEST_F(CalendarFixture, DayColourRules)
{
    const QDate d(2024, 9, 10);
    const QColor red(Qt::red);
    const QColor blue(Qt::blue);
    const QColor green(Qt::green);
    struct Step {
        const char* name;
        std::function<void()> act;
        QColor mark;
        QColor day;
        QColor background;
    };
    // The steps run in order on one calendar, so each starts from the marks the previous steps
    // left.
    const Step steps[] = {
        {"two day colours: first wins",
         [&] {
             // Both colours are kept and stacked: the first is shown while it lasts, and the
             // removal step later reveals the second.
             calendar.SetDayColor(d, red);
             calendar.SetDayColor(d, blue);
         },
         QColor(), red, QColor()},
        {"second background ignored",
         [&] {
             // A second background colour for the same day is not shown: green stays, even after
             // red is removed.
             calendar.SetDayBackgroundColor(d, green);
             calendar.SetDayBackgroundColor(d, blue);
         },
         QColor(), red, green},
        {"removing by colour reveals the second", [&] { calendar.RemoveAllDayMarkByColor(red); }, QColor(), blue,
         green},
        {"mark removes all three kinds", [&] { calendar.SetDayMarkColor(d, red); }, red, QColor(), QColor()},
        {"remove the date", [&] { calendar.RemoveDayMark(d); }, QColor(), QColor(), QColor()},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        // The mark, the day colour and the background are read separately; an invalid QColor means
        // none is set.
        EXPECT_EQ(calendar.GetColorByTickType(d), step.mark);
        EXPECT_EQ(calendar.GetDayColorByTickType(d), step.day);
        EXPECT_EQ(calendar.GetBackgroundColorByTickType(d), step.background);
    }
}

TEST_F(CalendarFixture, DragHighlightsTheRangeOnlyInMultiSelection)
{
    for (const auto mode : {CCalendarWidget::MultiSelection, CCalendarWidget::SingleSelection}) {
        SCOPED_TRACE(mode);
        calendar.SetSelectionMode(mode);
        calendar.SetSelectedDate(QDate(2024, 9, 20 + mode));  // a new date collapses the last range
        QSignalSpy range(&calendar, &CCalendarWidget::SignalDateChanged);
        // Drags from the 3rd to the 12th of September, passing the 8th.
        Press(QDate(2024, 9, 3));
        Move(QDate(2024, 9, 8));
        Move(QDate(2024, 9, 12));
        Release(QDate(2024, 9, 12));
        // Both modes report the dragged range once, from 3 to 12 September.
        ASSERT_EQ(range.count(), 1);
        EXPECT_EQ(range.at(0).at(0).toDate(), QDate(2024, 9, 3));
        EXPECT_EQ(range.at(0).at(1).toDate(), QDate(2024, 9, 12));
        // Only multi-selection highlights the ten days from 3 to 12; single selection keeps one
        // cell, and neither mode moves the selected date.
        EXPECT_EQ(SelectedCells(), mode == CCalendarWidget::MultiSelection ? 10 : 1);
        EXPECT_EQ(calendar.GetSelectedDate(), QDate(2024, 9, 20 + mode));
        EXPECT_TRUE(calendar.CheckInvariants());
    }
}

TEST_F(CalendarFixture, HeaderFormatNoneDrawsNoHeaderFillOverDates)
{
    calendar.SetSelectedDate(QDate(2024, 9, 20));
    QPixmap week(8, 8);
    week.fill(Qt::red);
    calendar.SetLeftWeekPixmap(week);
    calendar.SetMidWeekPixmap(week);
    calendar.SetRightWeekPixmap(week);
    // The green background goes on 27 August, a Tuesday in the August week of the grid's first
    // date row.
    calendar.SetDayBackgroundColor(QDate(2024, 8, 27), QColor(0, 128, 0));  // row 0 without a header
    calendar.SetHorizontalHeaderFormat(struCalendarData::HeaderNone);
    // Probes 12 pixels left of and 8 above the cell centre; that pixel must show the day's green,
    // not a header fill.
    const QPoint probe = CellCentre(QDate(2024, 8, 27)) - QPoint(12, 8);
    const QImage image = view->viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(probe), QColor(0, 128, 0));

    // In format 2 the header row returns, and the red week pixmaps appear in its cells.
    calendar.SetHorizontalHeaderFormat(static_cast<struCalendarData::HorizontalHeaderFormat>(2));
    const QImage withHeader = view->viewport()->grab().toImage();
    EXPECT_EQ(withHeader.pixelColor(view->visualRect(calendar.GetModel()->index(0, 3)).center()), QColor(Qt::red));
}

TEST_F(CalendarFixture, PopupVeilCoversTheGridBelowTheBar)
{
    QFrame* veil = calendar.findChild<QFrame*>(QStringLiteral("m_pFrame"));
    ASSERT_NE(veil, nullptr);
    EXPECT_FALSE(veil->isVisible());
    // The veil appears only while a pop-up is open. It covers the grid from just below the title
    // bar in translucent grey, and closing the pop-up both hides it and turns its style
    // transparent.
    calendar.OnPopup(true);
    EXPECT_TRUE(veil->isVisible());
    EXPECT_EQ(veil->pos(), QPoint(0, calendar.GetTittleFrameHeight()));
    EXPECT_TRUE(veil->styleSheet().contains(QStringLiteral("rgba(229, 229, 229, 0.8)")));
    calendar.OnPopup(false);
    EXPECT_FALSE(veil->isVisible());
    EXPECT_TRUE(veil->styleSheet().contains(QStringLiteral("transparent")));
}

TEST_F(CalendarFixture, ViewReportsPressAndReleaseAsARange)
{
    calendar.SetSelectedDate(QDate(2024, 9, 20));
    QSignalSpy select(view, &CCalendarView::SignalSelectDate);
    QSignalSpy clicked(view, &CCalendarView::SignalClicked);
    // Pressing the 10th and releasing on the 3rd reports the range in date order, 3 to 10, while
    // the click names the release day.
    Press(QDate(2024, 9, 10));
    Release(QDate(2024, 9, 3));
    ASSERT_EQ(select.count(), 1);
    EXPECT_EQ(select.at(0).at(0).toDate(), QDate(2024, 9, 3));
    EXPECT_EQ(select.at(0).at(1).toDate(), QDate(2024, 9, 10));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toDate(), QDate(2024, 9, 3));
}

TEST_F(CalendarFixture, DragEndingOnTheNextMonthReportsTheLastDayReached)
{
    calendar.SetSelectedDate(QDate(2024, 9, 20));
    QSignalSpy select(view, &CCalendarView::SignalSelectDate);
    QSignalSpy clicked(view, &CCalendarView::SignalClicked);
    Press(QDate(2024, 9, 10));
    Move(QDate(2024, 9, 17));
    Move(QDate(2024, 10, 2));  // greyed: ignored
    Release(QDate(2024, 10, 2));
    // The range ends on the last accepted day, 17 September, and the click reports that day too.
    ASSERT_EQ(select.count(), 1);
    EXPECT_EQ(select.at(0).at(0).toDate(), QDate(2024, 9, 10));
    EXPECT_EQ(select.at(0).at(1).toDate(), QDate(2024, 9, 17));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toDate(), QDate(2024, 9, 17));
}

TEST_F(CalendarFixture, SameDayClickReportsWhetherARangeIsSelected)
{
    calendar.SetSelectionMode(CCalendarWidget::MultiSelection);
    calendar.SetSelectedDate(QDate(2024, 9, 20));
    QSignalSpy change(view, &CCalendarView::SignalChangeDate);
    Press(QDate(2024, 9, 12));
    // A click on one day reports that day with false, since no range of several days is selected.
    Release(QDate(2024, 9, 12));
    ASSERT_EQ(change.count(), 1);
    EXPECT_EQ(change.at(0).at(0).toDate(), QDate(2024, 9, 12));
    EXPECT_FALSE(change.at(0).at(1).toBool());

    Press(QDate(2024, 9, 3));
    Move(QDate(2024, 9, 6));
    Release(QDate(2024, 9, 6));  // a range of four days
    ASSERT_GE(SelectedCells(), 2);
    // A click inside a selected range of several days reports true.
    Press(QDate(2024, 9, 4));
    Release(QDate(2024, 9, 4));
    ASSERT_EQ(change.count(), 2);
    EXPECT_TRUE(change.at(1).at(1).toBool());
}

TEST_F(CalendarFixture, DoubleClickCancelsTheNextReport)
{
    calendar.SetSelectedDate(QDate(2024, 9, 20));
    QSignalSpy clicked(view, &CCalendarView::SignalClicked);
    Press(QDate(2024, 9, 12));
    Release(QDate(2024, 9, 12));
    // The release after a double click is swallowed, so only the first click is reported.
    SendMouse(view->viewport(), QEvent::MouseButtonDblClick, CellCentre(QDate(2024, 9, 12)), Qt::LeftButton,
              Qt::LeftButton);
    Release(QDate(2024, 9, 12));
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(CalendarFixture, DragSelectsRowByRowLikeText)
{
    calendar.SetSelectionMode(CCalendarWidget::MultiSelection);
    calendar.SetSelectedDate(QDate(2024, 9, 28));
    Press(QDate(2024, 9, 5));  // Thursday
    // The drag moves two rows down and two columns left. A rectangle would miss days, but the drag
    // takes every date from 5 to 17, like selecting text across lines.
    Move(QDate(2024, 9, 17));  // Tuesday two rows down
    QList<QDate> dates;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes()) {
        dates << calendar.GetModel()->DateForCell(index.row(), index.column());
    }
    // Sorted so the comparison does not depend on the order in which the selection model lists its
    // indexes.
    std::sort(dates.begin(), dates.end());
    QList<QDate> expected;
    for (QDate d(2024, 9, 5); d <= QDate(2024, 9, 17); d = d.addDays(1)) {
        expected << d;
    }
    EXPECT_EQ(dates, expected);
    // Ends the drag before the fixture's invariant check.
    Release(QDate(2024, 9, 17));
}

TEST_F(CalendarFixture, NoSelectionSwallowsKeysAndClicksButNotTheWheel)
{
    calendar.SetSelectedDate(QDate(2024, 9, 20));
    calendar.SetSelectionMode(CCalendarWidget::NoSelection);
    QSignalSpy change(view, &CCalendarView::SignalChangeDate);
    QSignalSpy clicked(view, &CCalendarView::SignalClicked);
    QSignalSpy show(view, &CCalendarView::SignalShowDate);
    // With NoSelection, the key and the click produce nothing, while the wheel still reports a
    // shown date once.
    QTest::keyClick(view, Qt::Key_Right);
    Press(QDate(2024, 9, 12));
    Release(QDate(2024, 9, 12));
    SendWheel(view->viewport(), 120);
    EXPECT_EQ(change.count(), 0);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(show.count(), 1);
}

TEST_F(CalendarFixture, WheelMovesWholeNotches)
{
    const struct {
        int delta;
        QDate shown;
    } cases[] = {{120, QDate(2024, 8, 20)}, {-120, QDate(2024, 10, 20)}, {60, QDate(2024, 9, 20)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        // Reset before each case, so every wheel turn starts from 20 September.
        calendar.SetSelectedDate(QDate(2024, 9, 20));
        QSignalSpy show(view, &CCalendarView::SignalShowDate);
        SendWheel(view->viewport(), c.delta);
        ASSERT_EQ(show.count(), 1);
        EXPECT_EQ(show.at(0).at(0).toDate(), c.shown);
        EXPECT_EQ(calendar.GetMonthShown(), c.shown.month());
    }
}

TEST_F(CalendarFixture, RightArrowInRightToLeftMovesBack)
{
    calendar.SetSelectedDate(QDate(2024, 9, 20));
    view->setFocus();
    calendar.setLayoutDirection(Qt::RightToLeft);
    // Under right-to-left layout the right arrow moves back a day, to the 19th; back in
    // left-to-right, it moves forward again to the 20th.
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(calendar.GetSelectedDate(), QDate(2024, 9, 19));
    calendar.setLayoutDirection(Qt::LeftToRight);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(calendar.GetSelectedDate(), QDate(2024, 9, 20));
}

// Without a current cell (a range begun after its end clears it), keys, the
// wheel and the month buttons start from the selected date.
TEST_F(CalendarFixture, WithoutACurrentCellNavigationStartsFromTheSelectedDate)
{
    calendar.SetSelectedDate(QDate(2024, 9, 20));
    // Setting a range from 25 back to 22 September leaves the view without a current cell, as the
    // assert below confirms.
    calendar.GetModel()->SetSelection(QDate(2024, 9, 25), QDate(2024, 9, 22));
    calendar.SetSelectionMode(CCalendarWidget::MultiSelection);
    ASSERT_FALSE(view->currentIndex().isValid());
    QTest::keyClick(view, Qt::Key_Right);
    // The key moves one day on from the selected 20th, not from either end of the range.
    EXPECT_EQ(calendar.GetSelectedDate(), QDate(2024, 9, 21));

    calendar.GetModel()->SetSelection(QDate(2024, 9, 25), QDate(2024, 9, 22));
    calendar.SetSelectionMode(CCalendarWidget::MultiSelection);
    ASSERT_FALSE(view->currentIndex().isValid());
    // One wheel notch up shows August, the month before the selected date's month.
    SendWheel(view->viewport(), 120);
    EXPECT_EQ(calendar.GetYearShown(), 2024);
    EXPECT_EQ(calendar.GetMonthShown(), 8);

    calendar.GetModel()->SetSelection(QDate(2024, 9, 25), QDate(2024, 9, 22));
    calendar.SetSelectionMode(CCalendarWidget::MultiSelection);
    ASSERT_FALSE(view->currentIndex().isValid());
    // The next-month button likewise steps from September to October.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(calendar.GetYearShown(), 2024);
    EXPECT_EQ(calendar.GetMonthShown(), 10);
}

}  // namespace
