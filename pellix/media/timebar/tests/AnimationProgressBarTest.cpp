/*
 * Tests the time bar through BarFixture, driving presses, moves, releases and wheel turns,
 * advancing a fake millisecond clock, and firing the animation, inertia and sample steps by hand
 * instead of waiting for timers. Signal order is checked with QSignalSpy or with a string log per
 * bar, and consistency with f.Check() after most steps. Zone-sensitive tests set a time zone with
 * TimeZoneScope before building local times. A seeded fuzz test mixes all operations and asserts
 * CheckInvariants after each.
 */
#include "TimeBarTestSupport.h"
#include "suite/testing/TestSeed.h"

#include <QSet>
#include <QSignalSpy>

#include <random>

namespace {

using Pellix::CAnimationProgressBar;
using TimeBarTest::BarFixture;
using TimeBarTest::RecordingDelegate;
using TimeBarTest::TimeZoneScope;

// Local wall-clock time in whichever zone is active when it is called.
QDateTime Local(int y, int mo, int d, int h, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

// Records every signal's name in the order the bar emits them.
QStringList* Record(CAnimationProgressBar& bar)
{
    // The log lives on the heap and is deleted when the bar is destroyed, so it must not be read
    // after the fixture ends.
    auto* log = new QStringList;
    QObject::connect(&bar, &QObject::destroyed, [log] { delete log; });
    QObject::connect(&bar, &CAnimationProgressBar::SignalScalingStarted, [log] { *log << "started"; });
    QObject::connect(&bar, &CAnimationProgressBar::SignalScaling, [log] { *log << "scaling"; });
    QObject::connect(&bar, &CAnimationProgressBar::SignalScalingEnded, [log] { *log << "ended"; });
    QObject::connect(&bar, &CAnimationProgressBar::SignalLevelChanged,
                     [log](CAnimationProgressBar::TotalValue l) { *log << QString("level%1").arg(l); });
    QObject::connect(&bar, &CAnimationProgressBar::SignalClickedAtTime,
                     [log](qint64 t) { *log << QString("click%1").arg(t); });
    QObject::connect(&bar, &CAnimationProgressBar::SignalStopAtTime,
                     [log](const QDateTime& t) { *log << QString("stop%1").arg(t.toSecsSinceEpoch()); });
    QObject::connect(&bar, &CAnimationProgressBar::SignalDragAtTime,
                     [log](unsigned int t) { *log << QString("drag%1").arg(t); });
    QObject::connect(&bar, &CAnimationProgressBar::SignalMovingAtAtTime,
                     [log](unsigned int t) { *log << QString("moving%1").arg(t); });
    return log;
}

TEST(CAnimationProgressBar, LevelZeroGeometry)
{
    BarFixture f;
    f.Check();
    // 100 px per tick means a 1200 px bar, so 700 px is one tick right of centre, 7200 s later.
    EXPECT_FLOAT_EQ(f.bar.UnitScaleLength(), 100.f);
    EXPECT_FLOAT_EQ(f.bar.UnitTimeLength(), 7200.f);
    EXPECT_EQ(f.bar.GetBarLeftDateTime().toSecsSinceEpoch(), f.bar.GetCurrentUTCTime() - 12 * 3600);
    EXPECT_EQ(f.bar.GetBarRightDateTime().toSecsSinceEpoch(), f.bar.GetCurrentUTCTime() + 12 * 3600);
    const unsigned s = unsigned(f.bar.GetCurrentUTCTime());
    EXPECT_FLOAT_EQ(f.bar.VisualXPosAtUTCSeconds(s + 7200), 700.f);
    // 43201 s is past the half-day limit.
    EXPECT_EQ(f.bar.XPosAtUTCSeconds(s + 43201), -1.f);
    EXPECT_EQ(f.bar.UTCSecondsAtXPos(700), s + 7200);
}

TEST(CAnimationProgressBar, SimplifyModeLabelsEverySixHoursInLocalTime)
{
    // UTC+8 with no daylight saving.
    TimeZoneScope zone("Asia/Shanghai");
    BarFixture f;
    f.bar.SetCurrentDateTime(Local(2026, 3, 10, 13, 17));
    EXPECT_EQ(f.bar.UtcOffset(), 8 * 3600);
    f.bar.SetSimplifyMode(true);
    QStringList labels;
    for (const auto& tick : f.bar.ScaleTicks())
        if (!tick.label.isEmpty() && tick.x >= 0 && tick.x <= 1200)
            labels << tick.label;
    labels.sort();
    labels.removeDuplicates();
    EXPECT_EQ(labels, QStringList({"00:00", "06:00", "12:00", "18:00"}));
    f.Check();
}

TEST(CAnimationProgressBar, WheelNotchZoomsInOverTwentySevenSteps)
{
    // Two notches, less than a notch, and less than a notch backwards all leave the level alone.
    for (int delta : {240, 60, -60}) {
        BarFixture f;
        f.Wheel(delta);
        EXPECT_FALSE(f.bar.isScaling()) << delta;
    }
    BarFixture f;
    QStringList* log = Record(f.bar);
    f.Wheel(120);
    f.Check();
    EXPECT_TRUE(f.bar.isScaling());
    int steps = 0;
    while (f.bar.isScaling() && steps < 100) {
        f.bar.FireAnimationStep();
        ++steps;
        f.Check();
    }
    // 27 animation intervals pass the zoom duration; the last step emits ended, the level and one
    // more scaling signal.
    EXPECT_EQ(steps, 27);
    QStringList expected{"started"};
    for (int i = 0; i < 26; ++i)
        expected << "scaling";
    expected << "ended"
             << "level1"
             << "scaling";
    EXPECT_EQ(*log, expected);
    EXPECT_EQ(f.bar.GetCurrentLevel(), 1);
    EXPECT_FLOAT_EQ(f.bar.UnitTimeLength(), 3600.f);
}

TEST(CAnimationProgressBar, NotchBackReversesZoomAndForwardIsIgnored)
{
    BarFixture f;
    f.Wheel(120);
    for (int i = 0; i < 10; ++i)
        f.bar.FireAnimationStep();
    const float stretched = f.bar.UnitScaleLength();
    f.Wheel(120);  // same direction mid-zoom: ignored
    EXPECT_FLOAT_EQ(f.bar.UnitScaleLength(), stretched);
    f.Wheel(-120);
    f.Check();
    f.bar.FireAnimationStep();
    // After the reversal the spacing shrinks from where it stood.
    EXPECT_LT(f.bar.UnitScaleLength(), stretched);
    int steps = 1;
    while (f.bar.isScaling() && steps < 100) {
        f.bar.FireAnimationStep();
        ++steps;
        f.Check();
    }
    // It ran back from where it was: 10 steps back and the closing one.
    EXPECT_EQ(steps, 11);
    EXPECT_EQ(f.bar.GetCurrentLevel(), 0);
}

TEST(CAnimationProgressBar, PlainClickReportsTimeUnderPressUnlessADelegateTakesIt)
{
    BarFixture f;
    QSignalSpy clicks(&f.bar, &CAnimationProgressBar::SignalClickedAtTime);
    QSignalSpy stops(&f.bar, &CAnimationProgressBar::SignalStopAtTime);
    const unsigned expected = f.bar.UTCSecondsAtXPos(700);
    f.Press(700);
    // No move between press and release, so this is a plain click at the press position 700.
    f.Release(702);
    f.Check();
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toLongLong(), qint64(expected));
    EXPECT_EQ(stops.count(), 0);

    // A delegate that takes clicks suppresses the bar's click signal.
    auto* taker = new RecordingDelegate(true);
    f.bar.InsertDelegate(taker, 0);
    f.Press(300);
    f.Release(300);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(taker->clicks, QList<QPoint>{QPoint(300, 10)});
}

TEST(CAnimationProgressBar, DragFollowsThePointer)
{
    BarFixture f;
    // 600 s per 100 px tick: 50 px of drag goes back 300 s.
    f.bar.SetCurrentLevel(CAnimationProgressBar::Level2Hours);
    f.bar.SetCurrentDateTime(Local(2026, 5, 5, 12));
    const qint64 before = f.bar.GetCurrentUTCTime();
    QSignalSpy drags(&f.bar, &CAnimationProgressBar::SignalDragAtTime);
    f.Press(500);
    for (int x : {510, 530, 550}) {
        f.clock += 10;
        f.Move(x);
        f.Check();
    }
    EXPECT_EQ(drags.count(), 3);
    EXPECT_EQ(f.bar.GetCurrentUTCTime(), before - 300);
    // Nothing moves the bar while the user holds it.
    QSignalSpy stops(&f.bar, &CAnimationProgressBar::SignalStopAtTime);
    f.bar.SetCurrentDateTime(Local(2030, 1, 1, 0), true);
    EXPECT_EQ(f.bar.GetCurrentUTCTime(), before - 300);
    EXPECT_EQ(stops.count(), 0);
    // A 100 ms rest before release rules out a coast, so the release reports one stop.
    f.clock += 100;
    f.Release(550);
    f.Check();
    EXPECT_FALSE(f.bar.IsCoasting());
    EXPECT_EQ(stops.count(), 1);
}

TEST(CAnimationProgressBar, FastReleaseCoastsAndAPressStopsIt)
{
    BarFixture f;
    f.bar.SetCurrentDateTime(Local(2026, 5, 5, 12));
    QStringList* log = Record(f.bar);
    f.Flick();
    f.clock += 10;
    f.Release(400);
    f.Check();
    ASSERT_TRUE(f.bar.IsCoasting());
    log->clear();
    int steps = 0;
    while (f.bar.IsCoasting() && steps < 1000) {
        f.bar.FireInertiaStep();
        ++steps;
        f.Check();
    }
    EXPECT_GT(steps, 5);
    // One moving signal per step, then the stop and the click of the run's end.
    ASSERT_EQ(log->size(), steps + 2);
    EXPECT_TRUE(log->at(0).startsWith("moving"));
    const QString end = QString::number(f.bar.GetCurrentUTCTime());
    EXPECT_EQ(log->mid(steps), QStringList({"stop" + end, "click" + end}));

    // A new flick, stopped by a press: the release reports the stop only.
    f.Flick();
    f.Release(400);
    ASSERT_TRUE(f.bar.IsCoasting());
    f.bar.FireInertiaStep();
    log->clear();
    // A press during a coast stops it; the release without a move reports only a stop.
    f.Press(600);
    f.Check();
    EXPECT_FALSE(f.bar.IsCoasting());
    f.Release(600);
    EXPECT_EQ(*log, QStringList{"stop" + QString::number(f.bar.GetCurrentUTCTime())});
}

TEST(CAnimationProgressBar, ReleaseAfterARestDoesNotCoast)
{
    BarFixture f;
    QStringList* log = Record(f.bar);
    f.Flick();
    // One millisecond past the 70 ms rest limit.
    f.clock += 71;
    log->clear();
    f.Release(400);
    EXPECT_FALSE(f.bar.IsCoasting());
    const QString t = QString::number(f.bar.GetCurrentUTCTime());
    EXPECT_EQ(*log, QStringList({"stop" + t, "click" + t}));
    // A release in the millisecond of the press gives no flick velocity.
    f.Press(100);
    f.Move(300);
    f.Release(300);
    EXPECT_FALSE(f.bar.IsCoasting());
    f.Check();
}

void RunSlide(BarFixture& f)
{
    int steps = 0;
    // Bounded so a slide that never ends fails instead of hanging.
    while (f.bar.IsSliding() && steps < 10000) {
        f.bar.FireAnimationStep();
        ++steps;
        f.Check();
    }
}

TEST(CAnimationProgressBar, SlidesCoverTheDistanceOrTheLastDay)
{
    BarFixture f;
    const QDateTime start = Local(2026, 5, 5, 12);
    f.bar.SetCurrentDateTime(start);
    QSignalSpy stops(&f.bar, &CAnimationProgressBar::SignalStopAtTime);
    // Three days and an hour are not whole days, so nothing is jumped and the slide starts from
    // the current time.
    const QDateTime far = start.addSecs(3 * 86400 + 3600);
    f.bar.SetCurrentDateTime(far, true, 1000);
    f.Check();
    EXPECT_TRUE(f.bar.IsSliding());
    EXPECT_EQ(f.bar.GetCurrentUTCTime(), start.toSecsSinceEpoch());
    f.bar.FireAnimationStep();
    // Each step covers a share of the whole distance, not of the hour below a day, so the first
    // step already passes 1000 s.
    EXPECT_GT(f.bar.GetCurrentUTCTime(), start.toSecsSinceEpoch() + 1000);
    RunSlide(f);
    EXPECT_EQ(f.bar.GetCurrentDateTime(), far);
    // One stop at the slide's start and one at its landing.
    EXPECT_EQ(stops.count(), 2);

    const QDateTime days = far.addSecs(3 * 86400);
    f.bar.SetCurrentDateTime(days, true, 1000);
    // Whole days: two are jumped at once and the last is slid.
    EXPECT_EQ(f.bar.GetCurrentUTCTime(), far.toSecsSinceEpoch() + 2 * 86400);
    RunSlide(f);
    EXPECT_EQ(f.bar.GetCurrentDateTime(), days);
}

TEST(CAnimationProgressBar, TimesPastTheRangeLandOnItsEnd)
{
    BarFixture f;
    QSignalSpy stops(&f.bar, &CAnimationProgressBar::SignalStopAtTime);
    QDateTime begin, end;
    f.bar.GetTimeRange(begin, end);
    EXPECT_EQ(end, Local(2105, 1, 1, 0));
    // A time beyond the range end lands on it, with one stop signal carrying the clamped time.
    f.bar.SetCurrentDateTime(Local(2200, 1, 1, 0));
    EXPECT_EQ(f.bar.GetCurrentDateTime(), end);
    ASSERT_EQ(stops.count(), 1);
    EXPECT_EQ(stops[0][0].toDateTime(), end);
    f.bar.SetCurrentDateTime(Local(2026, 1, 1, 0));
    f.bar.SetCurrentDateTime(Local(2300, 1, 1, 0), true, 1000);
    RunSlide(f);
    EXPECT_EQ(f.bar.GetCurrentDateTime(), end);
    // A drag past the end stops there.
    f.Press(100);
    f.clock += 10;
    // Dragging left moves time later; past the end the drag is held at it.
    f.Move(0);
    f.Move(-1000);
    f.Check();
    f.Release(-1000);
    EXPECT_EQ(f.bar.GetCurrentDateTime(), end);
}

TEST(CAnimationProgressBar, NewTimeDuringASlideLandsTheOldTargetFirst)
{
    BarFixture f;
    const QDateTime start = Local(2026, 5, 5, 12);
    f.bar.SetCurrentDateTime(start);
    QSignalSpy stops(&f.bar, &CAnimationProgressBar::SignalStopAtTime);
    f.bar.SetCurrentDateTime(start.addSecs(5000), true, 1000);
    f.bar.FireAnimationStep();
    f.bar.SetCurrentDateTime(start.addSecs(-7000), false);
    f.Check();
    // Stops: the first slide's start, its landing on the old target, then the instant jump.
    ASSERT_EQ(stops.count(), 3);
    EXPECT_EQ(stops[1][0].toDateTime(), start.addSecs(5000));
    EXPECT_EQ(stops[2][0].toDateTime(), start.addSecs(-7000));
    EXPECT_EQ(f.bar.GetCurrentDateTime(), start.addSecs(-7000));
    // A zoom during a slide lands the slide first.
    f.bar.SetCurrentDateTime(start, true, 1000);
    // ScaleByStep lands the slide on its target before zooming.
    f.bar.ScaleByStep(1);
    f.Check();
    EXPECT_FALSE(f.bar.IsSliding());
    EXPECT_EQ(f.bar.GetCurrentDateTime(), start);
}

TEST(CAnimationProgressBar, SetCurrentLevelAlwaysReports)
{
    BarFixture f;
    QSignalSpy levels(&f.bar, &CAnimationProgressBar::SignalLevelChanged);
    f.bar.SetCurrentLevel(CAnimationProgressBar::Level2Hours);
    f.bar.SetCurrentLevel(CAnimationProgressBar::Level2Hours);
    // 6 is out of range and ignored.
    f.bar.SetCurrentLevel(static_cast<CAnimationProgressBar::TotalValue>(6));
    EXPECT_EQ(levels.count(), 2);
    EXPECT_EQ(f.bar.GetCurrentLevel(), 3);
    f.Check();
}

// Every tick lies on a local two-hour boundary, in summer and in winter,
// whatever the offset of the present.
TEST(CAnimationProgressBar, TicksFollowLocalTimeAcrossDaylightSaving)
{
    TimeZoneScope zone("Europe/Berlin");
    // A summer and a winter date, so the offset differs between the two runs.
    for (const QDateTime& shown : {Local(2026, 7, 1, 9, 41), Local(2026, 12, 1, 9, 41)}) {
        BarFixture f;
        f.bar.SetCurrentDateTime(shown);
        f.bar.SetSimplifyMode(true);
        QStringList labels;
        for (const auto& tick : f.bar.ScaleTicks()) {
            const QDateTime local = QDateTime::fromSecsSinceEpoch(tick.utcSeconds, Qt::LocalTime);
            if (local.date() != shown.date())
                continue;
            EXPECT_EQ(local.time().minute(), 0) << qPrintable(shown.toString());
            EXPECT_EQ(local.time().hour() % 2, 0) << qPrintable(shown.toString());
            if (!tick.label.isEmpty())
                labels << tick.label;
        }
        labels.sort();
        EXPECT_EQ(labels, QStringList({"00:00", "06:00", "12:00", "18:00"})) << qPrintable(shown.toString());
    }
}

// On the day of each clock change, in two zones, every tick on either side of
// the change sits on a whole local hour of its level (two hours at level 0),
// both at rest and in the middle of a zoom.
TEST(CAnimationProgressBar, TicksKeepToLocalHoursAcrossAClockChange)
{
    const struct {
        const char* zone;
        QDateTime shown;  // a few hours after the change
    } rows[] = {
        {"Europe/Berlin", QDateTime(QDate(2026, 3, 29), QTime(6, 0), Qt::LocalTime)},
        {"Europe/Berlin", QDateTime(QDate(2026, 10, 25), QTime(6, 0), Qt::LocalTime)},
        {"America/New_York", QDateTime(QDate(2026, 3, 8), QTime(5, 0), Qt::LocalTime)},
        {"America/New_York", QDateTime(QDate(2026, 11, 1), QTime(5, 0), Qt::LocalTime)},
    };
    for (const auto& row : rows) {
        TimeZoneScope zone(row.zone);
        // Built after the zone is set: the local time means that zone's.
        const QDateTime shown(row.shown.date(), row.shown.time(), Qt::LocalTime);
        SCOPED_TRACE(std::string(row.zone) + " " + qPrintable(shown.toString(Qt::ISODate)));
        BarFixture f;
        f.bar.SetCurrentDateTime(shown);
        f.bar.SetSimplifyMode(true);
        // Checks that every tick is on a whole multiple of the given hours, that labels match
        // local time, and that ticks of both offsets are on screen.
        auto expectOnHours = [&](int hours) {
            QSet<int> offsets;
            for (const auto& tick : f.bar.ScaleTicks()) {
                const QDateTime local = QDateTime::fromSecsSinceEpoch(tick.utcSeconds, Qt::LocalTime);
                EXPECT_EQ(local.time().minute(), 0) << qPrintable(local.toString(Qt::ISODate));
                EXPECT_EQ(local.time().hour() % hours, 0) << qPrintable(local.toString(Qt::ISODate));
                if (!tick.label.isEmpty()) {
                    EXPECT_EQ(tick.label, local.time().toString(QStringLiteral("hh:mm")));
                }
                if (tick.x >= 0 && tick.x <= f.bar.width())
                    offsets.insert(local.offsetFromUtc());
            }
            // Both sides of the change are on the bar.
            EXPECT_EQ(offsets.size(), 2);
        };
        expectOnHours(2);
        f.Check();
        f.Wheel(120);  // towards one-hour ticks: the finer marks are hours too
        ASSERT_TRUE(f.bar.isScaling());
        f.clock += 300;
        // One step into the zoom, the ticks come from the scaling builder.
        f.bar.FireAnimationStep();
        expectOnHours(1);
        f.Check();
    }
}

TEST(CAnimationProgressBar, DelegatesAreHeldOnceAndDeletedOnce)
{
    int deaths = 0;
    {
        BarFixture f;
        auto* a = new RecordingDelegate(false, &deaths);
        auto* b = new RecordingDelegate(false, &deaths);
        // Index 5 is past the end and appends; -1 appends; re-inserting a at 1 moves it behind b.
        f.bar.InsertDelegate(a, 5);
        f.bar.InsertDelegate(b, -1);
        f.bar.InsertDelegate(a, 1);
        f.Check();
        EXPECT_EQ(f.bar.Delegate(), (QVector<Pellix::CAbstractDelegate*>{b, a}));
        EXPECT_EQ(a->AnimationProgressBar(), &f.bar);
        // A null delegate is ignored.
        f.bar.RemoveDelegate(nullptr);
        f.bar.RemoveAllDelegate();
        EXPECT_EQ(deaths, 2);
        f.bar.InsertDelegate(new RecordingDelegate(false, &deaths), 0);
        // grab paints once, so the new delegate draws once.
        f.bar.grab();
        EXPECT_EQ(static_cast<RecordingDelegate*>(f.bar.Delegate()[0])->draws, 1);
    }
    // The delegate still held is deleted with the bar.
    EXPECT_EQ(deaths, 3);
}

TEST(CAnimationProgressBar, PaintsScaleDelegatesAndMiddleLine)
{
    BarFixture f;
    const QImage image = f.bar.grab().toImage();
    // The background below the ticks is black; the red middle line is at x = 600.
    EXPECT_EQ(image.pixelColor(20, 40), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(600, 40), QColor(Qt::red));
    f.bar.SetMiddleLineVisible(false);
    EXPECT_EQ(f.bar.grab().toImage().pixelColor(600, 40), QColor(Qt::black));
}

// Random input must keep the bar consistent; the seed is printed on failure.
TEST(CAnimationProgressBar, FuzzedInputKeepsInvariants)
{
    const unsigned seed = suite::TestSeed();
    SCOPED_TRACE(suite::SeedNote(seed));
    std::mt19937 rng(seed);
    // Both ends are inclusive.
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    BarFixture f;
    int deaths = 0;
    for (int op = 0; op < 3000; ++op) {
        f.clock += pick(0, 120);
        const int kind = pick(0, 12);
        switch (kind) {
        case 0:
            f.Press(pick(-100, 1300));
            break;
        case 1:
            f.Move(pick(-2000, 3000));
            break;
        case 2:
            f.Release(pick(-100, 1300));
            break;
        case 3:
            f.Wheel(pick(-3, 3) * 60);
            break;
        case 4: {
            const qint64 days = pick(-60000, 60000);
            // Whole days exercise the day-jump slide; multiples of 3700 s are seldom whole days.
            const QDateTime t = f.bar.GetCurrentDateTime().addSecs(pick(0, 1) ? days * 86400 : days * 3700);
            f.bar.SetCurrentDateTime(t, pick(0, 1), pick(0, 2000));
            break;
        }
        case 5:
            f.bar.ScaleByStep(pick(-2, 2));
            break;
        case 6:
            f.bar.SetCurrentLevel(static_cast<CAnimationProgressBar::TotalValue>(pick(-1, 6)));
            break;
        case 7:
            f.bar.StopAllAnimation();
            break;
        case 8:
            for (int i = pick(0, 40); i > 0; --i)
                f.bar.FireAnimationStep();
            break;
        case 9:
            for (int i = pick(0, 40); i > 0; --i)
                f.bar.FireInertiaStep();
            break;
        case 10:
            f.bar.FireSampleStep();
            break;
        case 11:
            f.bar.InsertDelegate(new RecordingDelegate(pick(0, 1), &deaths), pick(-2, 5));
            break;
        case 12: {
            const auto all = f.bar.Delegate();
            if (!all.isEmpty())
                f.bar.RemoveDelegate(all[pick(0, all.size() - 1)]);
            break;
        }
        }
        // Asserts after every operation, so the first broken rule stops the run and reports the
        // operation and the bar's state.
        ASSERT_EQ(f.bar.CheckInvariants().toStdString(), "")
            << "operation " << op << " kind " << kind << " at "
            << f.bar.GetCurrentDateTime().toString(Qt::ISODate).toStdString() << " sliding " << f.bar.IsSliding()
            << " pressed " << f.bar.IsPressed() << " coasting " << f.bar.IsCoasting();
    }
}

}  // namespace
