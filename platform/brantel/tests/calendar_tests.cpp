// The calendar-time widget, day marks and the date and time editors.
#include "TestSupport.h"

#include "CTimeListPopup.h"
#include "brantel/CCalendarTimeWidget.h"
#include "brantel/CCalendarWidget.h"
#include "brantel/CDateEdit.h"
#include "brantel/CPrimaryButton.h"
#include "brantel/CSingleTimeEdit.h"
#include "brantel/CTimeEdit.h"
#include "brantel/testing/DayCellMarks.h"

#include <QMenu>
#include <QToolButton>
#include <QtTest>

namespace {

// Pure red, so that the colour test below can tell marks apart from the calendar's own colours.
const QColor kMark(255, 0, 0);

// The thresholds allow for antialiased or blended edges: any pixel that is strongly red with
// little green and blue counts as a mark.
bool IsMarkColour(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

// Grabs the calendar (painting every cell) and reads the pixel of `date`'s dot.
QRgb MarkPixel(Brantel::CCalendarWidget *calendar, const QDate &date)
{
    // The first grab lays out and paints every cell, so DayMarkPoint reads current geometry; the
    // second grab supplies the image the pixel is read from.
    calendar->grab();
    const QPoint dot = calendar->DayMarkPoint(date);
    return calendar->grab().toImage().pixel(dot);
}

} // namespace

// Covers CCalendarTimeWidget, the calendar's day marks and the standalone date and time editors.
// Each test builds its own widgets.
class CalendarTests : public QObject {
    Q_OBJECT
private slots:
    // The rows cover midnight, a leap day and the last second of a year, which are the edges of
    // the date and time split.
    void DateTimeRoundTrip_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::newRow("midnight") << QDateTime(QDate(2024, 5, 1), QTime(0, 0, 0));
        QTest::newRow("afternoon") << QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7));
        QTest::newRow("last second of the year") << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59));
    }
    // Checks that the widget gives back the same value it was set to, that the calendar page
    // follows the date's year and month, and that the time editor uses the HH:mm:ss format.
    void DateTimeRoundTrip()
    {
        QFETCH(QDateTime, when);
        Brantel::CCalendarTimeWidget widget;
        widget.SetDateTime(when);
        QDateTime back;
        widget.GetDateTime(back);
        QCOMPARE(back, when);
        QCOMPARE(widget.GetCalendarWidget()->yearShown(), when.date().year());
        QCOMPARE(widget.GetCalendarWidget()->monthShown(), when.date().month());
        QCOMPARE(widget.GetTimeEdit()->displayFormat(), QStringLiteral("HH:mm:ss"));
    }

    void MonthChangeAndConfirmSignals()
    {
        Brantel::CCalendarTimeWidget widget(nullptr, Qt::Popup);
        widget.SetDateTime(QDateTime(QDate(2024, 12, 10), QTime(8, 0)));
        QSignalSpy months(&widget, &Brantel::CCalendarTimeWidget::SignalYearMonthChanged);
        QSignalSpy confirms(&widget, &Brantel::CCalendarTimeWidget::SignalClickedConfirmBtn);
        // Moving past December rolls the year over, so the signal carries the next year and month
        // 1.
        widget.GetCalendarWidget()->showNextMonth();
        QCOMPARE(months.count(), 1);
        QCOMPARE(months.at(0).at(0).toInt(), 2025);
        QCOMPARE(months.at(0).at(1).toInt(), 1);
        widget.show();
        // qt_calendar_prevmonth is QCalendarWidget's own previous-month button. Clicking it must
        // raise the same signal as the programmatic page change.
        widget.findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth"))->click();
        QCOMPARE(months.count(), 2);
        QCOMPARE(months.at(1).at(1).toInt(), 12);
        // The confirm button only emits its signal here; this test does not check whether the
        // widget closes.
        widget.GetConfirmBtn()->click();
        QCOMPARE(confirms.count(), 1);
    }

    void CurrentButtonTakesNow()
    {
        Brantel::CCalendarTimeWidget widget;
        widget.SetDateTime(QDateTime(QDate(2001, 1, 1), QTime(1, 1, 1)));
        // The widget keeps whole seconds. The lower bound is moved back one second and its
        // milliseconds are dropped, so 10:00:05.700 becomes 10:00:04.000 and a "now" that was
        // truncated still passes.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        widget.GetCurrentBtn()->click();
        QDateTime now;
        widget.GetDateTime(now);
        QVERIFY(now >= before.addMSecs(-before.time().msec()));
        QVERIFY(now <= QDateTime::currentDateTime());
    }

    void TimeListPicksAndClosesWithTheInnerPopups()
    {
        Brantel::CCalendarTimeWidget widget;
        widget.SetDateTime(QDateTime(QDate(2024, 5, 1), QTime(9, 10, 11)));
        widget.show();
        QSignalSpy popups(&widget, &Brantel::CCalendarTimeWidget::SignalPopup);
        // The popup is a child of the widget, so findChild can reach the private list type.
        auto *list = widget.findChild<Brantel::CTimeListPopup *>();
        QVERIFY(list);

        widget.setSingleTimePopUp(false);
        widget.ShowTimeList();
        QVERIFY(widget.IsTimeListShown());
        QCOMPARE(popups.count(), 1);
        QCOMPARE(popups.at(0).at(0).toBool(), true);
        // In the three-column view only the hour row changes; minutes and seconds come from the
        // rows already selected for 09:10:11, which gives 17:10:11.
        list->Pick(0, 17); // hour 17, minutes and seconds kept
        QDateTime picked;
        widget.GetDateTime(picked);
        QCOMPARE(picked.time(), QTime(17, 10, 11));

        // The calendar's own month menu counts as an inner pop-up too.
        QMenu *monthMenu = nullptr;
        // The last QMenu child found is taken as the calendar's month menu.
        for (QMenu *menu : widget.GetCalendarWidget()->findChildren<QMenu *>())
            monthMenu = menu;
        QVERIFY(monthMenu);
        monthMenu->popup(widget.mapToGlobal(QPoint(10, 10)));
        QVERIFY(monthMenu->isVisible());

        // One call must close both the time list and the calendar's menu, and SignalPopup must
        // report false.
        widget.ClocePopWindow();
        QVERIFY(!widget.IsTimeListShown());
        QVERIFY(!monthMenu->isVisible());
        QCOMPARE(popups.last().at(0).toBool(), false);

        widget.setSingleTimePopUp(true);
        QVERIFY(widget.IsSingleTimePopUp());
        widget.ShowTimeList();
        // In the single list, row 29 is 29 half hours after midnight, which is 14:30.
        list->Pick(0, 29); // the 30th half hour: 14:30
        widget.GetDateTime(picked);
        QCOMPARE(picked.time(), QTime(14, 30));
        QVERIFY(!widget.IsTimeListShown()); // a pick in the single list closes it

        // After the button is hidden, isVisible is false even though the widget is shown.
        widget.SetTimeListViewBtnState(false);
        QVERIFY(!widget.GetTimeListBtn()->isVisible());
    }

    void DayMarksArePaintedOnTheirDates()
    {
        Brantel::CCalendarTimeWidget widget;
        widget.SetDateTime(QDateTime(QDate(2024, 5, 15), QTime(12, 0)));
        widget.resize(320, 360);
        widget.show();
        Brantel::CCalendarWidget *calendar = widget.GetCalendarWidget();
        const QDate marked(2024, 5, 8), other(2024, 5, 9), later(2024, 5, 22);
        // Clearing first makes sure no earlier marks are in the way.
        widget.ClearAllDayMark();
        widget.SetDayMarkColor(marked, kMark, false);
        widget.SetDayMarkColor(later, kMark, false);
        QVERIFY(IsMarkColour(MarkPixel(calendar, marked)));
        QVERIFY(IsMarkColour(MarkPixel(calendar, later)));
        // The neighbouring unmarked day must stay free of red, so a mark cannot spill into the
        // next cell.
        QVERIFY(!IsMarkColour(MarkPixel(calendar, other)));

        widget.RemoveDayMark(marked);
        QVERIFY(!IsMarkColour(MarkPixel(calendar, marked)));
        QVERIFY(IsMarkColour(MarkPixel(calendar, later)));
        widget.ClearAllDayMark();
        QVERIFY(!IsMarkColour(MarkPixel(calendar, later)));
        QCOMPARE(calendar->DayMarkCount(), 0);

        // A filled mark tints the cell rather than drawing a dot.
        widget.SetDayMarkColor(other, kMark, true);
        // The grab before DayCellRect plays the same role as in MarkPixel: the cell geometry is
        // read only after painting.
        calendar->grab();
        const QRect cell = calendar->DayCellRect(other);
        // A point 4 px in from the cell's corner is away from the day number, so it shows the fill
        // tint. Red must exceed green by more than 30 for the tint to count.
        const QRgb corner = calendar->grab().toImage().pixel(cell.topLeft() + QPoint(4, 4));
        QVERIFY(qRed(corner) > qGreen(corner) + 30);
    }

    // However low the cells, the dot stands below the number, inside its cell.
    void DotStandsBelowTheNumber_data()
    {
        // The sizes go from roomy to cramped. A size of 0x0 is raised to the minimum size hint
        // below, which tests the tightest layout.
        QTest::addColumn<QSize>("size");
        QTest::newRow("roomy") << QSize(300, 260);
        QTest::newRow("drop-down") << QSize(220, 150);
        QTest::newRow("smallest") << QSize(0, 0);
    }
    void DotStandsBelowTheNumber()
    {
        QFETCH(QSize, size);
        Brantel::CCalendarWidget calendar;
        calendar.setCurrentPage(2024, 5);
        calendar.setSelectedDate(QDate(2024, 5, 1));
        // expandedTo keeps the calendar at least at its minimum size hint, so no row is squeezed
        // to zero height.
        calendar.resize(size.expandedTo(calendar.minimumSizeHint()));
        const QDate marked(2024, 5, 16);
        // The images before and after marking are both passed to FindDayCellMarks, which returns
        // the boxes of the number and of the dot within the cell.
        const QImage plain = calendar.grab().toImage();
        calendar.SetDayMarkColor(marked, kMark, false);
        const QImage dotted = calendar.grab().toImage();
        const QRect cell = calendar.DayCellRect(marked);
        QVERIFY(!cell.isEmpty());
        const auto [number, dot] = Brantel::testing::FindDayCellMarks(plain, dotted, cell);
        QVERIFY(!number.isEmpty());
        QVERIFY(!dot.isEmpty());
        QVERIFY(cell.contains(dot));
        // The dot's top must lie strictly below the number's bottom row; the message prints both
        // values if it does not.
        QVERIFY2(dot.top() > number.bottom(),
                 qPrintable(QStringLiteral("dot from %1, number to %2").arg(dot.top()).arg(number.bottom())));
        QVERIFY(cell.contains(calendar.DayMarkPoint(marked)));
        QVERIFY(IsMarkColour(dotted.pixel(calendar.DayMarkPoint(marked))));
    }

    void CalendarScreenshot()
    {
        Brantel::CCalendarTimeWidget widget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        widget.SetDateTime(QDateTime(QDate(2024, 5, 15), QTime(10, 30, 0)));
        for (int day : {2, 3, 6, 8, 9, 13, 14, 15, 20})
            widget.SetDayMarkColor(QDate(2024, 5, day), QColor(255, 255, 255), false);
        widget.resize(340, 380);
        widget.show();
        QVERIFY(BrantelTest::SaveShot(&widget, QStringLiteral("calendar_time_marked")));
        // Also checks that the child named m_pFrame_show is Qt's internal QCalendarView, the frame
        // the style rule in the next test targets.
        QCOMPARE(
            widget.GetCalendarWidget()->findChild<QFrame *>(QStringLiteral("m_pFrame_show"))->metaObject()->className(),
            "QCalendarView");
    }

    void FrameShowTakesTheStyleRule()
    {
        Brantel::CCalendarWidget calendar;
        // In Qt style sheets "--" stands for "::" in class names, so this selector matches
        // Brantel::CCalendarWidget.
        calendar.setStyleSheet(
            QStringLiteral("Brantel--CCalendarWidget QFrame#m_pFrame_show {background-color: red;border: none;}"));
        calendar.setSelectedDate(QDate(2024, 5, 15));
        calendar.resize(300, 240);
        calendar.show();
        auto *frame = calendar.findChild<QFrame *>(QStringLiteral("m_pFrame_show"));
        QVERIFY(frame);
        const QImage image = frame->grab().toImage();
        int red = 0;
        // Pixels are sampled every 4 px in both directions; more than 50 red samples means the
        // background rule was applied to the frame.
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                red += IsMarkColour(image.pixel(x, y));
        QVERIFY2(red > 50, qPrintable(QString::number(red)));
    }

    void DateEditSignalsAndMarks()
    {
        Brantel::CDateEdit edit;
        edit.SetDate(QDate(2024, 5, 1));
        // The spy is created after the first SetDate, so it counts only later changes.
        QSignalSpy changes(&edit, &Brantel::SingleDateEdit::SingleDateChange);
        edit.SetDate(QDate(2024, 5, 20));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toDate(), QDate(2024, 5, 20));
        QCOMPARE(edit.GetDate(), QDate(2024, 5, 20));
        edit.SetDate(QDate(2024, 5, 20));
        QCOMPARE(changes.count(), 1); // no change, no signal
        QCOMPARE(edit.displayFormat(), QStringLiteral("yyyy-MM-dd"));
        QVERIFY(edit.calendarPopup());

        edit.ClearAllDayMark();
        edit.SetDayMark(QDate(2024, 5, 3), kMark, false);
        edit.SetDayMark(QDate(2024, 5, 4), kMark, false);
        edit.RemoveDayMark(QDate(2024, 5, 4));
        Brantel::CCalendarWidget *calendar = edit.Calendar();
        // The editor's drop-down is the same CCalendarWidget returned by Calendar, so marks set
        // through the editor appear there.
        QCOMPARE(edit.calendarWidget(), static_cast<QCalendarWidget *>(calendar));
        calendar->setCurrentPage(2024, 5);
        calendar->resize(300, 240);
        QVERIFY(IsMarkColour(MarkPixel(calendar, QDate(2024, 5, 3))));
        QVERIFY(!IsMarkColour(MarkPixel(calendar, QDate(2024, 5, 4))));

        edit.resize(268, 32);
        edit.move(100, 100);
        edit.show();
        QVERIFY(BrantelTest::SaveShot(&edit, QStringLiteral("date_edit")));
        // A click on the arrow drops the calendar down, with its marks.
        QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(edit.width() - 8, edit.height() / 2));
        QVERIFY(calendar->isVisible());
        // The calendar opens as its own window, which is why it is captured separately.
        QVERIFY(calendar->window() != edit.window());
        QVERIFY(BrantelTest::SaveShot(calendar->window(), QStringLiteral("date_edit_calendar")));
    }

    void TimeEditSignals()
    {
        Brantel::CSingleTimeEdit edit;
        edit.SetTime(QTime(8, 0, 0));
        QSignalSpy changes(&edit, &Brantel::CTimeLineEdit::SingleTimeChange);
        edit.SetTime(QTime(9, 30, 15));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toTime(), QTime(9, 30, 15));
        QCOMPARE(edit.GetTime(), QTime(9, 30, 15));
        QCOMPARE(edit.displayFormat(), QStringLiteral("HH:mm:ss"));

        // Keys step the selected section.
        edit.show();
        edit.setFocus();
        edit.setCurrentSection(QDateTimeEdit::HourSection);
        // With the hour section current, Up steps the hour from 9 to 10 and triggers a second
        // SingleTimeChange.
        QTest::keyClick(&edit, Qt::Key_Up);
        QCOMPARE(edit.GetTime(), QTime(10, 30, 15));
        QCOMPARE(changes.count(), 2);

        edit.resize(268, 32);
        QVERIFY(BrantelTest::SaveShot(&edit, QStringLiteral("single_time_edit")));
    }
};

// The static object registers a factory at start-up; the shared test main builds and runs one
// CalendarTests from it.
static BrantelTest::Register<CalendarTests> registerCalendarTests;
#include "calendar_tests.moc"
