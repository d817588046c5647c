// Cursor feedback and the copy pop-up's outside press need a window system:
// these run under Xvfb (ctest pellix_schedule_screen) and skip offscreen.
#include "ScheduleTestSupport.h"

#include "../ScheduleDaySelect.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

namespace {

using Pellix::ScheduleData;

bool HasScreen() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

// Puts the pointer over scene pixel x of the day and lets the view react.
Qt::CursorShape HoverAt(ScheduleTest::DayFixture& f, int x)
{
    const QPoint local = f.At(x);
    QCursor::setPos(f.Port()->mapToGlobal(local));
    QApplication::processEvents();
    ScheduleTest::SendMouse(f.Port(), QEvent::MouseMove, local, Qt::NoButton);
    QApplication::processEvents();
    return f.Port()->cursor().shape();
}

TEST(ScheduleXvfb, CursorFollowsWhatIsUnderTheMouse)
{
    if (!HasScreen()) {
        GTEST_SKIP() << "needs a window system";
    }
    ScheduleTest::DayFixture f;
    f.view.SetCursorShape(QCursor(Qt::IBeamCursor));
    f.scene.AddTimeItem(QTime(8, 0), QTime(12, 0), ScheduleData::TypeContinuous);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.view));
    EXPECT_EQ(HoverAt(f, 100), Qt::IBeamCursor);
    EXPECT_EQ(HoverAt(f, 250), Qt::OpenHandCursor);
    EXPECT_EQ(HoverAt(f, 287), Qt::SizeHorCursor);
}

TEST(ScheduleXvfb, ReadOnlyViewShowsNoCursors)
{
    if (!HasScreen()) {
        GTEST_SKIP() << "needs a window system";
    }
    ScheduleTest::DayFixture f;
    f.view.SetCursorShape(QCursor(Qt::IBeamCursor));
    f.view.SetReadOnly(true);
    f.scene.AddTimeItem(QTime(8, 0), QTime(12, 0), ScheduleData::TypeContinuous);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.view));
    for (int x : {100, 250, 287}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(HoverAt(f, x), Qt::ArrowCursor);
    }
}

TEST(ScheduleXvfb, PressOutsideClosesTheCopyPopup)
{
    if (!HasScreen()) {
        GTEST_SKIP() << "needs a window system";
    }
    Pellix::ScheduleDaySelect pop(nullptr, true);
    pop.move(100, 100);
    pop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pop));
    const QPoint outside(pop.width() + 50, pop.height() + 50);
    QMouseEvent press(QEvent::MouseButtonPress, outside, pop.mapToGlobal(outside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&pop, &press);
    EXPECT_FALSE(pop.isVisible());
    EXPECT_TRUE(pop.testAttribute(Qt::WA_NoMouseReplay));
}

}  // namespace
