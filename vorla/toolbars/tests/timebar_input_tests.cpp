// The pointer on the time line: clicks, drags, glides, the wheel, the zoom
// buttons, moving to a time and the mark pop-overs.
#include "TimeBarFixture.h"

#include "brantel/CPopoverDialog.h"
#include "brantel/CTableView.h"

#include "suite/testing/SpinUntil.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

QString At(const char *name, int64_t t)
{
    // Builds the "name:seconds" entries the fixture log holds. For example, At("Clicked", 100)
    // gives "Clicked:100".
    return QStringLiteral("%1:%2").arg(QLatin1String(name)).arg(t);
}

TEST_F(TimeBarFixture, APlainClickSeeksToThePointerOnlyInsideTheRange)
{
    Press(840);
    Release(840);
    // At level 0 the bar shows 86400 s over 1440 px, which is 60 s a pixel. So x 840, 120 px right
    // of the centre at 720, is 7200 s after kNoon.
    EXPECT_EQ(log, QStringList({At("Clicked", bar.XToTime(840))}));
    EXPECT_EQ(bar.XToTime(840), kNoon + 2 * 3600);
    Check();

    // Near the range start a click left of the centre lies before it.
    log.clear();
    // After this move the centre is 06:00 on the range's first day. Pixel 10 lies 710 px left of
    // the centre, 42600 s earlier, which is before the range start, so the click logs nothing.
    bar.SetCurrentTime(QDateTime(QDate(1970, 1, 1), QTime(6, 0)));
    // Setting the time logs on its own, so the log is cleared again before the click.
    log.clear();
    Press(10);
    Release(10);
    EXPECT_TRUE(log.isEmpty()) << log.join(' ').toStdString();
    Check();
}

TEST_F(TimeBarFixture, APressBecomesADragOnlyPastTheDragDistance)
{
    // These bounds ensure a 1 px motion stays under the drag distance and a 10 px motion passes
    // it.
    ASSERT_GT(QApplication::startDragDistance(), 1);
    ASSERT_LE(QApplication::startDragDistance(), 10);
    struct Case {
        int motion;
        bool drags;
    };
    const Case cases[] = {{0, false}, {1, false}, {10, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.motion);
        bar.SetCurrentTime(QDateTime::fromSecsSinceEpoch(kNoon));
        log.clear();
        m_nowMs += 1000;
        m_cursorX = 840;
        Press(840);
        m_nowMs += 300;
        m_cursorX = 840 + c.motion;
        Move(840 + c.motion);
        m_nowMs += 300;
        // The release follows the move by 300 ms, so a drag case ends slow enough not to glide.
        Release(840 + c.motion);
        ASSERT_FALSE(log.isEmpty());
        if (c.drags) {
            EXPECT_TRUE(log.front().startsWith(QLatin1String("Drag"))) << log.join(' ').toStdString();
            // A real drag moves the centre away from kNoon.
            EXPECT_NE(bar.CurrentMs() / 1000, kNoon);
        } else {
            // A click under the drag distance logs the pointer's time, but the bar's own centre
            // stays at kNoon.
            EXPECT_EQ(log, QStringList({At("Clicked", kNoon + 2 * 3600)})) << log.join(' ').toStdString();
            EXPECT_EQ(bar.CurrentMs() / 1000, kNoon);
        }
        Check();
    }
}

TEST_F(TimeBarFixture, ASlowDragStopsAndSeeksWithoutGlide)
{
    m_cursorX = 700;
    Press(700);
    m_nowMs += 20;
    m_cursorX = 760;
    Move(760);
    // Dragging 60 px to the right moves the content with the pointer. At 60 s a pixel the centre
    // goes back 3600 s.
    EXPECT_EQ(bar.CurrentMs() / 1000, kNoon - 60 * 60);
    Check();
    m_nowMs += 71;
    // The 71 ms rest before the release makes it a stop. The log ends with Drag, Stop and Clicked
    // at the same centre, and no glide starts.
    Release(760);
    const int64_t centre = kNoon - 3600;
    EXPECT_EQ(log, QStringList({At("Drag", centre), At("Stop", centre), At("Clicked", centre)}));
    EXPECT_FALSE(bar.IsGliding());
    Check();
}

TEST_F(TimeBarFixture, AFastFlickGlidesAndDecays)
{
    m_cursorX = 700;
    Press(700);
    m_nowMs += 10;
    m_cursorX = 710;
    Move(710);
    m_nowMs += 30;
    m_cursorX = 810;
    Move(810);
    // The velocity sample: 100 px since the drag began over 150 ms.
    bar.SampleVelocity();
    EXPECT_NEAR(bar.Velocity(), 100.0 / 150, 1e-9);
    m_nowMs += 10;
    Release(810);
    ASSERT_TRUE(bar.IsGliding());
    EXPECT_FALSE(bar.IsPressed());
    Check();
    log.clear();

    double velocity = bar.Velocity();
    int steps = 0;
    while (bar.IsGliding() && steps < 1000) {
        const int64_t before = bar.CurrentMs();
        // The step's pixel count is the velocity times 10, truncated to an int, which is why the
        // expected shift is taken before GlideStep runs.
        const int pixels = int(velocity * 10);
        bar.GlideStep();
        ++steps;
        Check();
        // Each step moves by ten times the velocity (60 s per pixel at level 0).
        EXPECT_EQ(before - bar.CurrentMs(), int64_t(pixels) * 60 * 1000);
        // This mirrors the decay in the test. Above 0.36 px/ms the velocity loses a thirtieth per
        // step, for example 0.6667 becomes 0.6444. From 0.012 up to 0.36 it loses a fixed 0.012,
        // and below 0.012 the glide ends.
        if (velocity > 0.36)
            velocity -= velocity / 30;
        else if (velocity >= 0.012)
            velocity -= 0.012;
        else
            break;
        EXPECT_NEAR(bar.Velocity(), velocity, 1e-9);
    }
    EXPECT_FALSE(bar.IsGliding());
    ASSERT_GE(log.size(), 3);
    const int64_t centre = bar.CurrentMs() / 1000;
    // Each glide step logs one Moving, and the end adds Stop and Clicked at the final centre. That
    // gives steps + 2 entries, as checked next.
    EXPECT_EQ(log.mid(log.size() - 3), QStringList({At("Moving", centre), At("Stop", centre), At("Clicked", centre)}));
    EXPECT_EQ(log.size(), steps + 2);
    EXPECT_GT(steps, 20);
}

TEST_F(TimeBarFixture, AFlickWithoutASampleTakesItsSpeedFromThePressTime)
{
    m_cursorX = 700;
    Press(700);
    m_nowMs += 10;
    m_cursorX = 710;
    Move(710); // the first move restarts the measurement here
    m_nowMs += 30;
    m_cursorX = 760;
    Move(760);
    m_nowMs += 10;
    Release(760);
    ASSERT_TRUE(bar.IsGliding());
    // The 50 px between the restarting move at 710 and the pointer at 760, over the 40 ms from
    // press to last move, gives 1.25 px/ms.
    EXPECT_NEAR(bar.Velocity(), 50.0 / 40, 1e-9);
}

TEST_F(TimeBarFixture, APressDuringAGlideStopsItAndTheReleaseOnlyStops)
{
    m_cursorX = 700;
    Press(700);
    m_nowMs += 10;
    Move(710);
    m_cursorX = 900;
    bar.SampleVelocity();
    m_nowMs += 10;
    Release(710);
    ASSERT_TRUE(bar.IsGliding());
    bar.GlideStep();
    log.clear();
    // A press during a glide ends the glide at once, before any release.
    Press(300);
    EXPECT_FALSE(bar.IsGliding());
    Check();
    m_nowMs += 500;
    // Even after a 500 ms hold, the release of a press that stopped a glide logs only Stop, not
    // Clicked.
    Release(300);
    EXPECT_EQ(log, QStringList({At("Stop", bar.CurrentMs() / 1000)}));
    // A later plain click is a click again.
    log.clear();
    Press(720);
    Release(720);
    EXPECT_EQ(log, QStringList({At("Clicked", bar.CurrentMs() / 1000)}));
}

TEST_F(TimeBarFixture, OneWheelNotchZoomsAtOnceAndTwoAreIgnored)
{
    SendWheel(&bar, QPoint(700, 20), 120);
    // One notch logs the scaling start and end and the new level twice, and leaves the bar not
    // scaling.
    EXPECT_EQ(log, QStringList({QStringLiteral("ScalingStarted"), QStringLiteral("ScalingEnded"), At("Level", 1),
                                At("Level", 1)}));
    EXPECT_EQ(bar.GetScaleLevel(), 1);
    EXPECT_FALSE(bar.IsScaling());
    Check();
    log.clear();
    // Events of two notches in either direction change nothing and log nothing.
    SendWheel(&bar, QPoint(700, 20), 240);
    SendWheel(&bar, QPoint(700, 20), -240);
    EXPECT_TRUE(log.isEmpty());
    SendWheel(&bar, QPoint(700, 20), -120);
    EXPECT_EQ(bar.GetScaleLevel(), 0);
    // No wider view than level 0.
    log.clear();
    SendWheel(&bar, QPoint(700, 20), -120);
    EXPECT_TRUE(log.isEmpty());
    // Level 5 is the narrowest view, so zooming in from it is ignored just as zooming out from 0
    // is.
    bar.SetScaleLevel(5);
    log.clear();
    SendWheel(&bar, QPoint(700, 20), 120);
    EXPECT_TRUE(log.isEmpty());
    Check();
}

TEST_F(TimeBarFixture, ZoomButtonsRecordTheNewLevelAndNothingAtTheEnds)
{
    PickWatch picks;
    auto *smaller = bar.ScaleStrip()->findChild<QPushButton *>(QStringLiteral("btn_ScaleSmaller"));
    auto *bigger = bar.ScaleStrip()->findChild<QPushButton *>(QStringLiteral("btn_ScaleBigger"));
    // The zoom strip fills the right-most 96 px, from y 24 to 48.
    EXPECT_EQ(bar.ScaleStrip()->geometry(), QRect(kWidth - 96, 24, 96, 24));
    QTest::mouseClick(smaller, Qt::LeftButton); // already the widest: nothing
    for (int i = 0; i < 6; ++i)
        QTest::mouseClick(bigger, Qt::LeftButton); // the sixth is refused at level 5
    EXPECT_EQ(bar.GetScaleLevel(), 5);
    QTest::mouseClick(smaller, Qt::LeftButton);
    // Five accepted zoom-ins and one zoom-out record six ids. The refused clicks at either end
    // record none.
    EXPECT_EQ(picks.Ids(6), QList<int>({73, 74, 75, 76, 77, 76}));
    // After returning to level 4 the label shows that level's span text, " 1h".
    EXPECT_EQ(bar.findChild<QLabel *>(QStringLiteral("label_ScaleText"))->text(), QStringLiteral(" 1h"));
}

TEST_F(TimeBarFixture, SettingATimeBeforeTheRangeClampsToItsStart)
{
    const int64_t start = QDateTime(QDate(1970, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
    bar.SetCurrentTime(QDateTime(QDate(1960, 6, 1), QTime(8, 0)));
    // The range starts at local midnight on 1 January 1970. An earlier time is clamped there and
    // logs one Stop.
    EXPECT_EQ(bar.CurrentMs() / 1000, start);
    EXPECT_EQ(log, QStringList({At("Stop", start)}));
    Check();
    // The same time again does nothing.
    log.clear();
    bar.SetCurrentTime(QDateTime::fromSecsSinceEpoch(start));
    // A target equal to the current centre produces no log entry.
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(TimeBarFixture, AnAnimatedMoveReachesItsTargetStepByStep)
{
    const int64_t target = kNoon + 3 * 86400 + 1800; // beyond the year 2038 is fine too
    bar.SetCurrentTime(QDateTime::fromSecsSinceEpoch(target), true, 1000, 0);
    ASSERT_TRUE(bar.IsMoving());
    Check();
    int steps = 0;
    int64_t last = bar.CurrentMs();
    while (bar.IsMoving() && steps < 100) {
        bar.MoveAnimationStep();
        ++steps;
        Check();
        // The animation never steps backwards on its way forward.
        EXPECT_GE(bar.CurrentMs(), last);
        last = bar.CurrentMs();
    }
    EXPECT_FALSE(bar.IsMoving());
    EXPECT_EQ(bar.CurrentMs() / 1000, target);
    // A 1000 ms animation finishes in at most 1000 / 30 + 1 = 34 steps.
    EXPECT_LE(steps, 1000 / 30 + 1);

    // A target past 2038 keeps its seconds.
    const int64_t far = QDateTime(QDate(2100, 3, 1), QTime(9, 0)).toSecsSinceEpoch();
    bar.SetCurrentTime(QDateTime::fromSecsSinceEpoch(far), true, 1000, 0);
    while (bar.IsMoving())
        bar.MoveAnimationStep();
    EXPECT_EQ(bar.CurrentMs() / 1000, far);
}

// Found by the random run (seed 20261214): a second animated move to the
// range end, asked while the first still ran, jumped a day past the end.
TEST_F(TimeBarFixture, AnotherMoveToTheSameTargetStaysInsideTheRange)
{
    const QDateTime beyond(QDate(2110, 1, 1), QTime(0, 0));
    QDateTime start, end;
    bar.GetTimeRange(start, end);
    // The non-animated move starts the bar three days before the range end.
    bar.SetCurrentTime(end.addDays(-3), false);
    bar.SetCurrentTime(beyond, true, 1000, 0);
    ASSERT_TRUE(bar.IsMoving());
    bar.MoveAnimationStep();
    log.clear();
    // The second request arrives while the first is still moving. It must land exactly on the
    // range end, stop the animation and log a single Stop.
    bar.SetCurrentTime(beyond, true, 1000, 0);
    EXPECT_EQ(bar.CurrentMs() / 1000, end.toSecsSinceEpoch());
    EXPECT_FALSE(bar.IsMoving());
    EXPECT_EQ(log, QStringList({At("Stop", end.toSecsSinceEpoch())}));
    Check();
}

class TimeBarMarkTest : public TimeBarFixture {
protected:
    void SetUp() override
    {
        TimeBarFixture::SetUp();
        // Each mark test starts with the pointer entered on the bar, which the hover pop-overs
        // depend on.
        SendEnter(&bar, QPoint(10, 10));
    }
    // Hovers a point and paints, which opens or re-aims the pop-over.
    void Hover(const QPoint &pos)
    {
        SendMouse(&bar, QEvent::MouseMove, pos);
        bar.repaint();
    }
};

TEST_F(TimeBarMarkTest, SevenLongOrdersOpenATallPopoverThatReopensOnHover)
{
    std::vector<stPosOrderInfo> orders;
    // Seven orders one minute apart fall in one group at level 0, where a group spans 1200 s. Each
    // trade number is 15 characters long.
    for (int i = 0; i < 7; ++i)
        orders.push_back(
            Order(kNoon + 60 * i, QStringLiteral("NO202405150000%1").arg(i), QStringLiteral("P%1").arg(i)));
    ASSERT_EQ(orders[0].tradeNo.length(), 15);
    bar.SetPosOrders(orders);
    RecordFrameVector frames(1);
    // The recording runs from 08:00 to 14:00 local, behind the marks.
    frames[0].tStartTime = kNoon - 4 * 3600;
    frames[0].tEndTime = kNoon + 2 * 3600;
    bar.SetRecordFrames(frames);
    bar.SetAlarmEvents({Event(kNoon - 3 * 3600), Event(kNoon - 3 * 3600 + 60, QStringLiteral("遮挡"))});
    bar.repaint();
    // The hover time follows the pointer.
    Hover(QPoint(500, 30));
    // A hover away from every mark shows the hover time but opens no pop-over.
    EXPECT_EQ(bar.PopoverDialog(), nullptr);
    SaveShot(bar.grab().toImage(), QStringLiteral("timebar_hover.png"));
    const QRect mark = bar.PosGroups().at(0).rect;
    Hover(mark.center());
    Brantel::CPopoverDialog *popover = bar.PopoverDialog();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    // Seven rows of long trade numbers give a 160 x 185 pop-over.
    EXPECT_EQ(popover->size(), QSize(160, 185));
    EXPECT_EQ(popover->Direction(), Brantel::CPopoverDialog::PopoverAbove);
    // The pop-over aims at the mark's 16 x 16 square in global coordinates, opening above it.
    EXPECT_EQ(popover->TargetRect(), QRectF(bar.mapToGlobal(mark.topLeft()), QSizeF(16, 16)));
    EXPECT_EQ(bar.TableView()->model()->rowCount(), 7);
    EXPECT_EQ(bar.TableView()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("单号"));
    SaveShot(Compose({&bar, popover, popover->ArrowWidget()}, QColor(20, 20, 20)),
             QStringLiteral("timebar_popover.png"));

    // Off the pop-over and its arrow square: hidden, and kept.
    SendMouse(&bar, QEvent::MouseMove, QPoint(100, 10));
    EXPECT_FALSE(popover->isVisible());
    // Over its body: it stays.
    Hover(mark.center());
    ASSERT_TRUE(popover->isVisible());
    SendWindowMove(popover, QPoint(20, 20));
    EXPECT_TRUE(popover->isVisible());
    // Over the square where its arrow points at the mark: it stays too.
    SendWindowMove(popover, QPoint(popover->width() / 2 - 5, popover->height() + 5));
    EXPECT_TRUE(popover->isVisible());
    // 40 px right of the body is outside both areas, so the pop-over hides.
    SendWindowMove(popover, QPoint(popover->width() + 40, 20));
    EXPECT_FALSE(popover->isVisible());
    Hover(mark.center());
    // Hovering the same mark again re-shows the same pop-over.
    SendMouse(&bar, QEvent::MouseMove, QPoint(100, 10));
    Hover(mark.center());
    EXPECT_EQ(bar.PopoverDialog(), popover);
    EXPECT_TRUE(popover->isVisible());

    // Another mark replaces it with the event list.
    const QRect alarm = bar.AlarmGroups().at(0).rect;
    Hover(alarm.center());
    ASSERT_NE(bar.PopoverDialog(), popover);
    EXPECT_EQ(bar.PopoverDialog()->size(), QSize(236, 95));
    EXPECT_EQ(bar.TableView()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("报警信息"));
    // The second row joins the event's name and its local time, with an underscore between them.
    EXPECT_EQ(bar.TableView()->model()->index(1, 0).data().toString(), QStringLiteral("遮挡_2024/05/15 09:01:00"));
    // Pending deferred deletions run before the invariant check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Check();
}

TEST_F(TimeBarMarkTest, AClickInTheListSeeksToTheOrderOrEvent)
{
    bar.SetPosOrders({Order(kNoon - 600, "A", "PA"), Order(kNoon - 300, "B", "PB")});
    bar.SetAlarmEvents({Event(kNoon + 3 * 3600), Event(kNoon + 3 * 3600 + 30, QStringLiteral("越界"))});
    bar.repaint();
    Hover(bar.PosGroups().at(0).rect.center());
    Brantel::CTableView *list = bar.TableView();
    ASSERT_NE(list, nullptr);
    bar.PopoverDialog()->resize(bar.PopoverDialog()->size());
    // Clicking the second row of the order list logs that order's third field and then a seek to
    // its time.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    EXPECT_EQ(log, QStringList({QStringLiteral("Pos:PB"), At("Clicked", kNoon - 300)}));

    log.clear();
    Hover(bar.AlarmGroups().at(0).rect.center());
    list = bar.TableView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    // A click in the alarm list logs only the seek to the event's time, with no Pos entry.
    EXPECT_EQ(log, QStringList({At("Clicked", kNoon + 3 * 3600 + 30)}));
}

TEST_F(TimeBarMarkTest, AClickOnASingleOrderMarkSeeksOnceToTheOrder)
{
    const int64_t at = kNoon + 1234;
    bar.SetPosOrders({Order(at, "A", "PA"), Order(kNoon - 7200, "B", "PB"), Order(kNoon - 7100, "C", "PC")});
    bar.repaint();
    // A point inside the single order's mark whose pixel time differs from the order's, as the
    // next line asserts. The seek must therefore use the order's time, not the pointer's.
    const QPoint single = bar.PosGroups().at(0).rect.bottomRight() - QPoint(1, 1);
    ASSERT_NE(bar.XToTime(single.x()), at);
    Press(single.x());
    SendMouse(&bar, QEvent::MouseButtonRelease, single);
    EXPECT_EQ(log, QStringList({QStringLiteral("Pos:PA"), At("Clicked", at)}));

    // A mark of several orders is a plain click on the bar.
    log.clear();
    // The second group holds orders B and C, 100 s apart, so clicking it seeks to the pointer's
    // time.
    const QPoint group = bar.PosGroups().at(1).rect.center();
    SendMouse(&bar, QEvent::MouseButtonPress, group, Qt::LeftButton);
    SendMouse(&bar, QEvent::MouseButtonRelease, group);
    EXPECT_EQ(log, QStringList({At("Clicked", bar.XToTime(group.x()))}));
    Check();
}

TEST_F(TimeBarMarkTest, TheFilterSeesEveryEventAndLeavesWithTheBar)
{
    auto other = std::make_unique<QWidget>();
    other->setMouseTracking(true);
    other->resize(50, 50);
    QMouseEvent move(QEvent::MouseMove, QPoint(5, 5), QPoint(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Not consumed: the receiver's own handling runs.
    struct Counter : QObject {
        int moves = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            moves += e->type() == QEvent::MouseMove;
            return false;
        }
    } counter;
    other->installEventFilter(&counter);
    QApplication::sendEvent(other.get(), &move);
    EXPECT_EQ(counter.moves, 1);
    {
        // A second bar is built and destroyed between the two sends. The other widget's filter
        // still counts the next move.
        CAnimationProgressBar second;
    }
    QApplication::sendEvent(other.get(), &move);
    EXPECT_EQ(counter.moves, 2);
}

// Shown under a pointer that rests where it appears (as a change to
// playback shows it), the bar shows the time at the pointer, not its left
// end's; on its zoom strip and off the bar none. The pointer is put there
// through the platform, as a hand moves it.
TEST(TimeBarUnderARestingPointer, ShowsTheTimeAtThePointer)
{
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 800, 300);
    auto *bar = new CAnimationProgressBar(&window);
    // 720 px across the widest level: two minutes a pixel.
    bar->setGeometry(40, 200, 720, CAnimationProgressBar::kBarHeight);
    bar->SetCurrentTime(QDateTime(QDate(2024, 5, 15), QTime(12, 0)));
    // The bar is hidden while the pointer comes to rest, then shown under it with no move event.
    bar->hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // 120 px right of the bar's middle.
    const QPoint rest = window.mapToGlobal(QPoint(520, 224));
    QCursor::setPos(rest);
    ASSERT_TRUE(suite::SpinUntil([&] { return QCursor::pos() == rest && window.underMouse(); }));

    bar->show();
    ASSERT_TRUE(suite::SpinUntil([&] { return bar->ShowsHoverText(); })) << "no time shows";
    EXPECT_EQ("2024-05-15 16:00:00", bar->HoverText().toStdString());
    EXPECT_NEAR(bar->HoverTextRect().center().x(), 480, 1);
    // On the zoom strip between its buttons no time is hovered.
    QWidget *strip = bar->ScaleStrip();
    QPoint gap(-1, -1);
    // Scans along the strip's middle row for the first x that no child widget covers.
    for (int x = 0; x < strip->width() && gap.x() < 0; ++x)
        if (!strip->childAt(x, strip->height() / 2))
            gap = QPoint(x, strip->height() / 2);
    ASSERT_GE(gap.x(), 0) << "the strip's children cover it";
    QCursor::setPos(strip->mapToGlobal(gap));
    ASSERT_TRUE(suite::SpinUntil([&] { return strip->underMouse(); }));
    EXPECT_FALSE(bar->ShowsHoverText()) << bar->HoverText().toStdString();
    // Window point (20, 20) lies above the bar, which starts at y 200.
    QCursor::setPos(window.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(suite::SpinUntil([&] { return !bar->underMouse(); }));
    EXPECT_FALSE(bar->ShowsHoverText());
}

} // namespace
