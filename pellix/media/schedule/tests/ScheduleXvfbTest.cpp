// Cursor feedback and the copy pop-up's outside press need a window system:
// these run under Xvfb (ctest pellix_schedule_screen) and skip offscreen.
#include "ScheduleTestSupport.h"

#include "../ScheduleDaySelect.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>

namespace {

using Pellix::ScheduleData;

bool HasScreen() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

// Notes where the last mouse move that reached a widget was.
class MoveWatch : public QObject {
public:
    explicit MoveWatch(QWidget* widget) { widget->installEventFilter(this); }
    QPoint last{-1, -1};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove) {
            last = static_cast<QMouseEvent*>(event)->pos();
        }
        return QObject::eventFilter(watched, event);
    }
};

// Puts the pointer over scene pixel x of the day and lets the view react.
// The X server's motion for the moved pointer comes when it comes: it is
// waited for, so that it cannot arrive after the check (or during the next
// one) and set the cursor of where the pointer was before.
Qt::CursorShape HoverAt(ScheduleTest::DayFixture& f, int x)
{
    const QPoint local = f.At(x);
    const QPoint global = f.Port()->mapToGlobal(local);
    MoveWatch watch(f.Port());
    // A pointer already there makes no motion; one moved there always does.
    const bool moves = QCursor::pos() != global;
    QCursor::setPos(global);
    if (moves) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return watch.last == local; }, 10000)) << "no motion reached x " << x;
    }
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
