/*
 * Drives the single-date editors with presses and checks the pop-up each one opens: its window
 * flags, the date and time it is seeded with, where it lands relative to the editor and the
 * screen, and how confirming, clicking a day, Escape or an outside press write back or close it.
 * PressDropDown sends its press to the editor widget itself, while PressWindow goes through the
 * top-level window handle so that an open pop-up can intercept the press. The last test builds
 * editors through CTableDelegate from model roles and checks that they open the same pop-ups.
 */
#include "../CCalendarPopups.h"
#include "CalendarTestSupport.h"
#include "pellix/calendar/CCalendarWidget.h"
#include "pellix/calendar/CDateEdit.h"
#include "pellix/calendar/CDateTimeEdit.h"
#include "pellix/calendar/CTimeEdit.h"
#include "pellix/calendar/CYearMonthDayEdit.h"
#include "pellix/foundation/CCommandButton.h"
#include "pellix/foundation/CPushButton.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QTest>

namespace {

using namespace Pellix;
using PellixCalendarTest::SendMouse;

// Window placement passes through the window system, which may shift a
// top-level window by its frame.
constexpr int kWindowSlack = 2;

// Each check allows a summed x-plus-y offset of twice kWindowSlack. With a slack of 2 the limit is
// 4, so an offset of (1,3) passes at 4 and (3,2) fails at 5.
void ExpectNear(const QPoint& actual, const QPoint& expected)
{
    EXPECT_LE((actual - expected).manhattanLength(), 2 * kWindowSlack) << actual.x() << "," << actual.y();
}

// A press on the editor itself (its drop-down area), as the window system delivers it.
void PressDropDown(QWidget* edit, Qt::MouseButton button = Qt::LeftButton)
{
    // The press lands 8 px inside the right edge at mid-height, which is (192, 15) for the
    // 200-by-30 editors below. The same button is passed both as the trigger and as the
    // held-buttons state.
    SendMouse(edit, QEvent::MouseButtonPress, QPoint(edit->width() - 8, edit->height() / 2), button, button);
}

TEST(CDateTimeEdit, PressOpensTheCalendarWithTimeUnderTheEdit)
{
    QWidget host;
    host.resize(300, 100);
    CDateTimeEdit edit(QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15)), &host);
    edit.setGeometry(10, 10, 200, 30);
    host.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(edit.dateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15)));
    // Moves the cursor away from the start so the check below can see the press put it back at
    // position 0.
    edit.findChild<QLineEdit*>()->setCursorPosition(5);
    // Both buttons are expected to open the pop-up; it is hidden after each pass so the next press
    // opens it again.
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        SCOPED_TRACE(button);
        PressDropDown(&edit, button);
        ASSERT_NE(edit.Popup(), nullptr);
        EXPECT_TRUE(edit.Popup()->isVisible());
        EXPECT_TRUE(edit.Popup()->windowFlags() & Qt::Popup);
        EXPECT_TRUE(edit.Popup()->testAttribute(Qt::WA_WindowPropagation));
        EXPECT_EQ(edit.findChild<QLineEdit*>()->cursorPosition(), 0);
        EXPECT_EQ(edit.Popup()->GetCalendarWidget()->GetSelectedDate(), QDate(2024, 2, 29));
        EXPECT_EQ(edit.Popup()->GetTimeEdit()->time(), QTime(13, 14, 15));
        // The pop-up's top-left should sit at the editor's bottom-left in global coordinates,
        // directly under the editor.
        ExpectNear(edit.Popup()->pos(), edit.mapToGlobal(QPoint(0, edit.height())));
        edit.Popup()->hide();
    }
    PressDropDown(&edit);
    EXPECT_TRUE(PellixCalendarTest::Shoot(edit.Popup(), "date-time-edit-popup"));
    // Confirming writes the pop-up's time into the editor, keeps the selected date and closes the
    // pop-up.
    edit.Popup()->GetTimeEdit()->setTime(QTime(8, 0, 0));
    edit.Popup()->GetConfirmBtn()->click();
    EXPECT_EQ(edit.dateTime(), QDateTime(QDate(2024, 2, 29), QTime(8, 0, 0)));
    EXPECT_FALSE(edit.Popup()->isVisible());
}

TEST(CDateTimeEdit, NearTheScreensBottomTheCalendarOpensAbove)
{
    CDateTimeEdit edit;
    const QRect screen = edit.screen()->availableGeometry();
    // The editor sits 40 px above the available bottom and 120 px left of the right edge, so there
    // is no room below it and its 200 px width overhangs the right side by 80 px.
    edit.setGeometry(screen.right() - 120, screen.bottom() - 40, 200, 30);
    edit.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&edit));
    PressDropDown(&edit);
    ASSERT_NE(edit.Popup(), nullptr);
    const QPoint origin = edit.mapToGlobal(QPoint(0, 0));
    // Both sides share the same x, so only y is really compared: the pop-up's bottom must meet the
    // editor's top.
    ExpectNear(QPoint(origin.x() - 100, edit.Popup()->y()),
               QPoint(origin.x() - 100, origin.y() - edit.Popup()->height()));
    // QRect::right() is one less than the true right edge, hence the + 1 before the slack is
    // allowed.
    EXPECT_LE(edit.Popup()->x() + edit.Popup()->width(), screen.right() + 1 + kWindowSlack);
    EXPECT_LT(edit.Popup()->x(), origin.x());
    edit.Popup()->hide();
    EXPECT_EQ(edit.date(), QDate::currentDate());
}

TEST(CDateEdit, TimeRowFlagCountsOnlyBeforeTheFirstPress)
{
    CDateEdit withoutTime;
    EXPECT_EQ(withoutTime.displayFormat(), QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(withoutTime.date(), QDate::currentDate());
    // Turning the time row off before the first press hides both the time editor and the
    // current-time button in the pop-up that press creates.
    withoutTime.setTimeEditShow(false);
    withoutTime.show();
    PressDropDown(&withoutTime);
    ASSERT_NE(withoutTime.Popup(), nullptr);
    EXPECT_FALSE(withoutTime.Popup()->GetTimeEdit()->isVisible());
    EXPECT_FALSE(withoutTime.Popup()->GetCurrentBtn()->isVisible());
    EXPECT_TRUE(PellixCalendarTest::Shoot(withoutTime.Popup(), "date-edit-popup-no-time"));
    withoutTime.Popup()->hide();

    CDateEdit withTime(QDate(2023, 7, 1));
    EXPECT_EQ(withTime.date(), QDate(2023, 7, 1));
    withTime.show();
    PressDropDown(&withTime);
    // The pop-up already exists at this point, so turning the flag off now leaves its time row
    // visible on the next press.
    withTime.setTimeEditShow(false);
    withTime.Popup()->hide();
    PressDropDown(&withTime);
    EXPECT_TRUE(withTime.Popup()->GetTimeEdit()->isVisible());
    withTime.Popup()->hide();
}

TEST(CYearMonthDayEdit, PopupOffersTheEditsRangeAndSetsTheDate)
{
    CYearMonthDayEdit edit(QDate(2024, 3, 12));
    // The editor's range must reach the pop-up's calendar as its minimum and maximum dates.
    edit.setDateRange(QDate(2024, 3, 5), QDate(2024, 4, 20));
    edit.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&edit));
    PressDropDown(&edit);
    CCalendarTimePopup* popup = edit.Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->CalendarWidget()->GetMinimumDate(), QDate(2024, 3, 5));
    EXPECT_EQ(popup->CalendarWidget()->GetMaximumDate(), QDate(2024, 4, 20));
    EXPECT_EQ(popup->SelectedDate(), QDate(2024, 3, 12));

    QSignalSpy activated(popup, &CCalendarTimePopup::activated);
    // A day click emitted straight from the calendar should fire activated once, set the editor's
    // date and close the pop-up.
    emit popup->CalendarWidget()->SignalClicked(QDate(2024, 3, 20));
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(edit.date(), QDate(2024, 3, 20));
    EXPECT_FALSE(popup->isVisible());

    PressDropDown(&edit);
    // Escape closes without choosing: hidingCalendar carries the date already held, and the
    // editor's date is left unchanged.
    QSignalSpy hiding(popup, &CCalendarTimePopup::hidingCalendar);
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    ASSERT_EQ(hiding.count(), 1);
    EXPECT_EQ(hiding.at(0).at(0).toDate(), QDate(2024, 3, 20));
    EXPECT_EQ(edit.date(), QDate(2024, 3, 20));
}

TEST(CCalendarTimePopup, UsesTheCalendarItIsGiven)
{
    auto* calendar = new CCalendarWidget;
    // The supplied calendar is used as given and becomes a child of the pop-up.
    CCalendarTimePopup popup(nullptr, calendar);
    EXPECT_EQ(popup.CalendarWidget(), calendar);
    EXPECT_EQ(calendar->parentWidget(), &popup);
}

}  // namespace

namespace {

using namespace Pellix;

// Presses go through the window system, so an open pop-up sees them first.
void PressWindow(QWidget* target, const QPoint& pos)
{
    // The point is mapped into top-level window coordinates so the press lands where the target
    // appears on screen.
    QWidget* window = target->window();
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, target->mapTo(window, pos));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, target->mapTo(window, pos));
}

TEST(CalendarPopups, PressOnTheArrowClosesWithoutReopeningAndOutsideCloses)
{
    QWidget host;
    host.resize(400, 120);
    auto* edit = new CYearMonthDayEdit(QDate(2024, 3, 12), &host);
    edit->setGeometry(10, 10, 200, 30);
    auto* other = new QWidget(&host);
    other->setGeometry(250, 10, 100, 100);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    PressWindow(edit, QPoint(edit->width() - 8, edit->height() / 2));
    CCalendarTimePopup* popup = edit->Popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(popup));
    EXPECT_TRUE(PellixCalendarTest::Shoot(popup, "year-month-day-popup"));

    // With the pop-up open, a second press on the same arrow must close it and leave it closed,
    // not close it and reopen it.
    PressWindow(edit, QPoint(edit->width() - 8, edit->height() / 2));
    EXPECT_FALSE(popup->isVisible());

    PressWindow(edit, QPoint(edit->width() - 8, edit->height() / 2));
    ASSERT_TRUE(popup->isVisible());
    // A press on another widget of the host closes the pop-up and leaves the date unchanged.
    PressWindow(other, QPoint(50, 50));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(edit->date(), QDate(2024, 3, 12));
}

}  // namespace

#include "pellix/itemviews/CItemDataRole.h"
#include "pellix/itemviews/CTableDelegate.h"
#include "pellix/itemviews/CTableView.h"

#include <QStandardItemModel>

namespace {

using namespace Pellix;

TEST(CalendarPopups, TableDateCellsOpenTheToolkitsPopups)
{
    CTableView view;
    QStandardItemModel model(2, 1);
    // The role that holds the value decides the editor type: DateTimeRole must yield a
    // CDateTimeEdit and DateRole a CYearMonthDayEdit, as the casts below require.
    model.setData(model.index(0, 0), QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15)), DateTimeRole);
    model.setData(model.index(1, 0), QDate(2023, 7, 1), DateRole);
    view.setModel(&model);
    CTableDelegate delegate(&view);
    QStyleOptionViewItem option;
    QWidget parent;
    parent.show();

    auto* dateTime = qobject_cast<CDateTimeEdit*>(delegate.createEditor(&parent, option, model.index(0, 0)));
    ASSERT_NE(dateTime, nullptr);
    PressDropDown(dateTime);
    ASSERT_NE(dateTime->Popup(), nullptr);
    EXPECT_TRUE(dateTime->Popup()->isVisible());
    dateTime->Popup()->hide();

    auto* date = qobject_cast<CYearMonthDayEdit*>(delegate.createEditor(&parent, option, model.index(1, 0)));
    ASSERT_NE(date, nullptr);
    PressDropDown(date);
    ASSERT_NE(date->Popup(), nullptr);
    EXPECT_TRUE(date->Popup()->isVisible());
    EXPECT_EQ(date->Popup()->SelectedDate(), QDate(2023, 7, 1));
    date->Popup()->hide();
    // After writing back, the index's default display data is expected to read 2023-07-01.
    delegate.setModelData(date, &model, model.index(1, 0));
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("2023-07-01"));
}

}  // namespace
