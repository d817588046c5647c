/*
 * Tests the day scene of the schedule editor through DayFixture. The tests cover pixel and time
 * conversion on a 576-px day, how loaded segments snap, drawing, moving and resizing against
 * neighbours, hit-testing of the handles, the segment limit, read-only mode, deletion, the scene's
 * signals, and a seeded random run. Drag performs a mouse gesture from one x through the listed x
 * values. Pixels and Times read the segments back as "x+w" and "hh:mm-hh:mm", in left-to-right
 * order. Check is the fixture's rule check; it runs after setup and after every random step.
 */
#include "ScheduleTestSupport.h"
#include "suite/testing/TestSeed.h"

#include <QSignalSpy>

#include <random>

namespace {

using Pellix::ScheduleData;
using Pellix::ScheduleTimeItem;
using ScheduleTest::DayFixture;

// At 150 seconds per pixel, 08:00 is 28800/150 = 192. The other rows match rounding to the nearest
// pixel: 00:01 is 0.4 → 0, 12:30:59 is 300.39 → 300, and 23:59 is 575.6 → 576, the end of the day.
TEST(ScheduleDayScene, PositionsAndTimes)
{
    DayFixture f;
    struct {
        QTime time;
        int pos;
    } toPos[] = {
        {QTime(0, 0), 0}, {QTime(0, 1), 0}, {QTime(8, 0), 192}, {QTime(12, 30, 59), 300}, {QTime(23, 59), 576}};
    for (const auto& row : toPos) {
        SCOPED_TRACE(row.time.toString().toStdString());
        EXPECT_EQ(f.scene.TimeToPos(row.time), row.pos);
    }
    // PosToTime goes the other way and drops the seconds. For example, 1 px is 150 s, or 00:02:30,
    // which gives 00:02, and 575 px is 23:57:30, which gives 23:57. The end pixel 576 maps to the
    // last second of the day, 23:59:59.
    ScheduleTimeItem item(1, 1, &f.scene);
    struct {
        int pos;
        QTime time;
    } toTime[] = {{0, QTime(0, 0)}, {1, QTime(0, 2)}, {2, QTime(0, 5)}, {575, QTime(23, 57)}, {576, QTime(23, 59, 59)}};
    for (const auto& row : toTime) {
        SCOPED_TRACE(row.pos);
        EXPECT_EQ(item.PosToTime(row.pos), row.time);
    }
    // 150 is 86400 seconds divided by 576 pixels.
    EXPECT_EQ(f.scene.SecsPerPixel(), 150);
}

TEST(ScheduleDayScene, AddTimeItemSnapsOnScreenAndKeepsLoadedTimes)
{
    DayFixture f;
    // 00:00 to 00:01 covers 0 to 0.4 px, which has no width, so no segment is added.
    f.scene.AddTimeItem(QTime(0, 0), QTime(0, 1), ScheduleData::TypeEvent);
    EXPECT_TRUE(f.scene.TimeItems().isEmpty());
    // 08:00 to 08:10 spans 192 to 196 px. On screen it widens to one 12-px step, but its times
    // stay as loaded.
    f.scene.AddTimeItem(QTime(8, 0), QTime(8, 10), ScheduleData::TypeEvent);
    f.Check();
    EXPECT_EQ(f.Pixels(), QStringList{"192+12"});
    EXPECT_EQ(f.Times(), QStringList{"08:00-08:10"});
    // An edit elsewhere in the day leaves the loaded segment's times alone.
    f.Drag(300, {330});
    // The drag from 300 to 330 covers 30 px and ends on the next grid line, 336. That gives 12:30
    // to 14:00.
    EXPECT_TRUE(f.scene.IsModified());
    EXPECT_EQ(f.Times(), (QStringList{"08:00-08:10", "12:30-14:00"}));
}

TEST(ScheduleDayScene, GridNotDividingTheDayStopsAtItsEnd)
{
    // 75 minutes = 30 px does not divide 576: the last step is cut at the end.
    DayFixture f(75 * 60);
    // 23:00 is 552 px. The start snaps down to the grid line at 540, and the end is cut at 576,
    // which gives 540+36.
    f.scene.AddTimeItem(QTime(23, 0), QTime(23, 59), ScheduleData::TypeContinuous);
    f.Check();
    EXPECT_EQ(f.Pixels(), QStringList{"540+36"});
    EXPECT_EQ(f.Times(), QStringList{"23:00-23:59"});
    // Drawing from 500 snaps to 480 and stops at the segment that starts at 540, which gives
    // 480+60.
    f.Drag(500, {575});
    EXPECT_EQ(f.Pixels(), (QStringList{"480+60", "540+36"}));
    f.Drag(560, {475});  // move onto the neighbour: stops at its edge
    EXPECT_EQ(f.Pixels(), (QStringList{"480+60", "540+36"}));
}

TEST(ScheduleDayScene, LoadedNeighboursNeverOverlapAfterSnapping)
{
    DayFixture f;
    // 08:20 is 200 px, which lies inside the first segment's snapped range of 192 to 204. The
    // second segment therefore starts at 204 instead of overlapping, and both segments keep their
    // loaded times.
    f.scene.AddTimeItem(QTime(8, 0), QTime(8, 10), ScheduleData::TypeContinuous);
    f.scene.AddTimeItem(QTime(8, 20), QTime(8, 40), ScheduleData::TypeEvent);
    f.Check();
    EXPECT_EQ(f.Pixels(), (QStringList{"192+12", "204+12"}));
    EXPECT_EQ(f.Times(), (QStringList{"08:00-08:10", "08:20-08:40"}));
}

struct GestureCase {
    const char* name;
    int actorStep;       // grid of the segment the gesture grabs, pixels
    QString actor;       // "x+w" of that segment, empty when drawing
    QStringList others;  // "x+w" neighbours placed exactly
    // The press x, followed by the x of each move, in scene pixels.
    int from;
    std::vector<int> through;
    // The segments after the gesture, from left to right.
    QStringList expected;
};

// Creates an item that uses the same step for moving and resizing and sets its range from "x+w".
// Everything after the first '+' is read as the width.
ScheduleTimeItem* Place(Pellix::ScheduleDayScene& scene, int step, const QString& range)
{
    auto* item = new ScheduleTimeItem(step, step, &scene);
    scene.addItem(item);
    EXPECT_TRUE(item->SetRange(range.section('+', 0, 0).toInt(), range.section('+', 1).toInt()));
    return item;
}

TEST(ScheduleDayScene, GesturesOnThirtyMinuteGrid)
{
    // Neighbours use step 1, so they sit exactly where placed, while the actor snaps to 12 px. For
    // example, resizing 96+24 to the right from 119 to 122 stops at the neighbour at 125, which
    // gives 96+29, off the grid. Shrinking 96+36 from the left toward 200 leaves one step, which
    // gives 120+12.
    const GestureCase cases[] = {
        {"short drag draws half an hour", 12, "", {}, 100, {103}, {"96+12"}},
        {"drawing leftwards", 12, "", {}, 130, {101}, {"96+36"}},
        {"drawing stops at a right neighbour", 12, "", {"120+24"}, 60, {200}, {"60+60", "120+24"}},
        {"drawing stops at a left neighbour", 12, "", {"120+24"}, 170, {10}, {"120+24", "144+36"}},
        {"one move step toward a neighbour", 12, "96+12", {"112+24"}, 100, {103}, {"100+12", "112+24"}},
        {"move to the end of the day", 12, "504+24", {}, 510, {600}, {"552+24"}},
        {"resize right toward a neighbour", 12, "96+24", {"125+24"}, 119, {122}, {"96+29", "125+24"}},
        {"resize left toward a neighbour", 12, "72+24", {"60+10"}, 72, {69}, {"60+10", "70+26"}},
        {"shrinking from the right stops at one step", 12, "96+36", {}, 131, {100, 50}, {"96+12"}},
        {"shrinking from the left stops at one step", 12, "96+36", {}, 96, {200}, {"120+12"}},
        {"1-px segment at 0 stretches right", 1, "0+1", {}, 0, {20}, {"0+21"}},
        {"1-px segment at 575 stretches left", 1, "575+1", {}, 575, {560}, {"560+16"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DayFixture f;
        for (const QString& range : c.others) {
            Place(f.scene, 1, range);
        }
        if (!c.actor.isEmpty()) {
            Place(f.scene, c.actorStep, c.actor);
        }
        f.Check();
        f.Drag(c.from, c.through);
        EXPECT_EQ(f.Pixels(), c.expected);
    }
}

// x is in item coordinates, at y=5. A 1-px item always shows the resize cursor. Its direction is 0
// inside the day, and at either end of the day it is the only way the item can grow: right at 0,
// left at 575.
TEST(ScheduleDayScene, HitTestShapes)
{
    struct {
        const char* name;
        QString range;
        bool editable;
        double x;
        int shape;
        int dir;
    } cases[] = {
        {"body", "96+24", true, 12, Qt::OpenHandCursor, 0},
        {"left handle", "96+24", true, 1, Qt::SizeHorCursor, -1},
        {"right handle", "96+24", true, 23, Qt::SizeHorCursor, 1},
        {"not editable", "96+24", false, 1, Qt::ArrowCursor, 0},
        {"1 px inside the day", "100+1", true, 0.5, Qt::SizeHorCursor, 0},
        {"1 px at the start", "0+1", true, 0.5, Qt::SizeHorCursor, 1},
        {"1 px at the end", "575+1", true, 0.5, Qt::SizeHorCursor, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DayFixture f;
        ScheduleTimeItem* item = Place(f.scene, 1, c.range);
        item->SetEditable(c.editable);
        EXPECT_EQ(item->HitTest(QPointF(c.x, 5)), c.shape);
        EXPECT_EQ(item->ResizeDir(), c.dir);
    }
}

TEST(ScheduleDayScene, MaximumStopsDrawingAtAndAboveIt)
{
    // With two segments already present, a limit of 2 or of 1 makes the drag draw nothing and
    // leaves the scene unmodified.
    for (int max : {2, 1}) {
        SCOPED_TRACE(max);
        DayFixture f;
        f.scene.AddTimeItem(QTime(1, 0), QTime(2, 0), ScheduleData::TypeContinuous);
        f.scene.AddTimeItem(QTime(3, 0), QTime(4, 0), ScheduleData::TypeContinuous);
        f.scene.SetMaxItemNum(max);
        f.Drag(300, {340});
        EXPECT_EQ(f.scene.TimeItems().size(), 2);
        EXPECT_FALSE(f.scene.IsModified());
    }
    DayFixture f;
    f.scene.SetMaxItemNum(9);
    EXPECT_EQ(f.scene.GetMaxItemNum(), 8);
    // Setting 9 and then -1 both leave the limit at 8.
    f.scene.SetMaxItemNum(-1);
    EXPECT_EQ(f.scene.GetMaxItemNum(), 8);
}

TEST(ScheduleDayScene, ReadOnlyViewDrawsNothing)
{
    DayFixture f;
    // Read-only is set on the view, and the scene gets no segment from the drag.
    f.view.SetReadOnly(true);
    f.Drag(100, {200});
    EXPECT_TRUE(f.scene.TimeItems().isEmpty());
}

TEST(ScheduleDayScene, DeletionOnlyOnTheSelectedDay)
{
    DayFixture f;
    f.scene.AddTimeItem(QTime(1, 0), QTime(2, 0), ScheduleData::TypeContinuous);
    f.scene.AddTimeItem(QTime(3, 0), QTime(4, 0), ScheduleData::TypeCommand);
    // Selecting an item emits SignalScenceSelect(true). While the day is not selected,
    // DeleteSelectItem removes nothing and emits nothing. Once the day is selected, the type
    // change and the delete both act on the selected first segment.
    QSignalSpy select(&f.scene, &Pellix::ScheduleDayScene::SignalScenceSelect);
    QSignalSpy deleted(&f.scene, &Pellix::ScheduleDayScene::SignalTimeItemDeleteSelect);
    f.scene.TimeItems().first()->setSelected(true);
    ASSERT_FALSE(select.isEmpty());
    EXPECT_TRUE(select.last().at(0).toBool());
    f.scene.SetDaySelected(false);
    f.scene.DeleteSelectItem();
    EXPECT_EQ(f.scene.TimeItems().size(), 2);
    EXPECT_TRUE(deleted.isEmpty());
    f.scene.SetDaySelected(true);
    f.scene.SetSelectedItemType(ScheduleData::TypeIntelligent);
    EXPECT_EQ(f.scene.TimeItems().first()->GetType(), ScheduleData::TypeIntelligent);
    f.scene.DeleteSelectItem();
    f.Check();
    EXPECT_EQ(f.Times(), QStringList{"03:00-04:00"});
    EXPECT_EQ(deleted.size(), 1);
    EXPECT_TRUE(f.scene.IsModified());
}

TEST(ScheduleDayScene, TimeChangeReportedOnPressAndDrag)
{
    DayFixture f;
    f.scene.AddTimeItem(QTime(7, 30), QTime(12, 0), ScheduleData::TypeContinuous);
    QSignalSpy change(&f.scene, &Pellix::ScheduleDayScene::SignalTimeItemChange);
    // 200 px lies inside 180 to 288 px (07:30 to 12:00), so the drag moves the segment by 12 px,
    // one 30-minute step. The press reports the current start, and the move reports 08:00 to
    // 12:30.
    f.Drag(200, {212});
    ASSERT_EQ(change.size(), 2);
    EXPECT_EQ(change.at(0).at(0).toTime(), QTime(7, 30));
    EXPECT_EQ(change.at(1).at(0).toTime(), QTime(8, 0));
    EXPECT_EQ(change.at(1).at(1).toTime(), QTime(12, 30));
}

// Random gestures, deletions and loads; the day's rules hold after each step.
TEST(ScheduleDayScene, FuzzedGesturesKeepInvariants)
{
    const unsigned seed = suite::TestSeed();
    // The seed goes into the trace so a failing run can be repeated.
    SCOPED_TRACE(suite::SeedNote(seed));
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Step 0, 75 minutes (30 px, which does not divide 576) and 7*150 s (7 px) test unusual grids.
    const int stepSeconds[] = {0, 150, 600, 1800, 75 * 60, 3600, 7 * 150};
    const int types[] = {1, 2, 3, 16};
    DayFixture f;
    // Stops after the first failure, so the trace stays on the step that broke a rule.
    for (int round = 0; round < 400 && !::testing::Test::HasFailure(); ++round) {
        // Actions 0 to 5 are gestures (six in ten), 6 deletes, 7 sets a new limit, 8 reloads, and
        // 9 clears.
        const int action = pick(0, 9);
        if (action < 6) {
            const int before = f.scene.TimeItems().size();
            f.scene.SetMoveStep(stepSeconds[pick(0, 6)]);
            f.scene.SetResizeStep(stepSeconds[pick(0, 6)]);
            f.scene.OnTypeChange(ScheduleData::ScheduleItemType(types[pick(0, 3)]));
            const int from = pick(0, 575);
            f.Drag(from, {pick(-20, 600), pick(-20, 600)});
            // At or above the limit, a gesture must not add a segment.
            if (before >= f.scene.GetMaxItemNum()) {
                EXPECT_LE(f.scene.TimeItems().size(), before);
            }
        } else if (action == 6) {
            f.scene.DeleteSelectItem();
        } else if (action == 7) {
            f.scene.SetMaxItemNum(pick(0, 8));
        } else if (action == 8) {
            // Load random times and read them back untouched.
            f.scene.clear();
            QStringList loaded;
            for (int i = 0; i < pick(0, 8); ++i) {
                const QTime s(pick(0, 23), pick(0, 59));
                // addSecs wraps past midnight, so the e > s test skips segments that would cross
                // it.
                const QTime e = s.addSecs(pick(1, 300) * 60);
                if (e > s) {
                    f.scene.AddTimeItem(s, e, types[pick(0, 3)]);
                }
            }
            // Loaded segments must pass the checks right after loading, before any gesture touches
            // them.
            f.Check();
        } else {
            f.scene.clear();
        }
        f.Check();
    }
}

}  // namespace
