/*
 * Exercises the week editor frame and its copy pop-up through their public setters, slots, day
 * buttons and mouse events sent to each day bar's viewport. After most steps a test calls
 * CheckInvariants, which reports a broken rule as a non-empty string. FrameFixture switches the
 * GUI locale to US English so day-button texts are fixed, and puts the old locale back afterwards.
 * The last test replays random gestures, copies, deletions and reloads from a reported seed, so a
 * failing run can be repeated.
 */
#include "ScheduleTestSupport.h"

#include "../ScheduleDaySelect.h"
#include "../ScheduleFrame.h"

#include "pellix/foundation/CCheckBox.h"
#include "pellix/foundation/CLineEdit.h"
#include "pellix/foundation/CPushButton.h"
#include "pellix/foundation/GuiText.h"
#include "suite/testing/TestSeed.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QSignalSpy>

#include <random>

namespace {

using Pellix::ScheduleData;
using Pellix::ScheduleDaySelect;
using Pellix::ScheduleFrame;
using Pellix::ScheduleWeek;

// Builds one segment from two hour/minute pairs; without a type it is continuous.
ScheduleData Seg(int h1, int m1, int h2, int m2, ScheduleData::ScheduleItemType type = ScheduleData::TypeContinuous)
{
    return ScheduleData(QTime(h1, m1), QTime(h2, m2), type);
}

// Members are built before the constructor body runs, so the frame exists before the locale
// switch. The destructor body restores the saved locale before the frame member is destroyed.
struct FrameFixture {
    FrameFixture()
    {
        savedLocale = Pellix::GetGuiLocale();
        Pellix::InitGuiLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        frame.SetEditable(true);
        frame.SetReadOnly(false);
        // Moves and resizes snap to 1800 seconds, that is 30 minutes.
        frame.SetMoveStep(1800);
        frame.SetResizeStep(1800);
        frame.show();
    }
    ~FrameFixture() { Pellix::InitGuiLocale(savedLocale); }
    // ASSERT_EQ inside this helper returns only from Check, not from the calling test, so the next
    // lines of a test still run after a reported failure.
    void Check() const { ASSERT_EQ(frame.CheckInvariants(), QString()); }
    QLocale savedLocale = Pellix::GetGuiLocale();
    ScheduleFrame frame{nullptr};
};

TEST(ScheduleFrame, LoadsAndReadsBackAWeek)
{
    FrameFixture f;
    EXPECT_EQ(f.frame.DayButton(0)->text(), "Mon");
    EXPECT_EQ(f.frame.DayButton(6)->text(), "Sun");
    ScheduleWeek week;
    // Tuesday is loaded out of time order; the read-back below expects that same order.
    week[1] = {Seg(10, 0, 11, 0), Seg(8, 0, 9, 0, ScheduleData::TypeEvent)};
    // Nine half-hour segments, one more than the eight the read-back keeps.
    for (int i = 0; i < 9; ++i) {
        week[2].push_back(Seg(i, 0, i, 30));
    }
    // A zero-length segment (05:00-05:00) is expected to be dropped on load.
    week[3] = {Seg(5, 0, 5, 0), Seg(6, 0, 6, 10)};
    f.frame.SetData(week);
    f.Check();
    EXPECT_FALSE(f.frame.IsModified());
    const ScheduleWeek back = f.frame.GetData();
    // Every row id 0 to 6 comes back, including days that were never loaded.
    EXPECT_EQ(back.keys(), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(back[1], week[1]);
    EXPECT_EQ(back[2], std::vector<ScheduleData>(week[2].begin(), week[2].begin() + 8));
    EXPECT_EQ(back[3], std::vector<ScheduleData>{Seg(6, 0, 6, 10)});
    EXPECT_TRUE(back[0].empty());
}

TEST(ScheduleFrame, CopiesADay)
{
    FrameFixture f;
    ScheduleWeek week;
    week[0] = {Seg(1, 0, 2, 0), Seg(8, 0, 8, 10)};
    week[1] = {Seg(12, 0, 13, 0)};
    f.frame.SetData(week);
    // The first argument is a row index and the second a day id counted from 1. Id 1 is row 0
    // itself, and ids -1 and 9 name no day, so none of these three calls changes anything.
    f.frame.OnCopy(0, 1);
    EXPECT_FALSE(f.frame.IsModified());
    f.frame.OnCopy(-1, 2);
    EXPECT_FALSE(f.frame.IsModified());
    f.frame.OnCopy(0, 9);
    EXPECT_FALSE(f.frame.IsModified());
    // Id 2 is row 1, so Monday's two segments replace Tuesday's, and only row 1 is marked
    // modified.
    f.frame.OnCopy(0, 2);
    f.Check();
    EXPECT_TRUE(f.frame.Day(1)->IsModified());
    EXPECT_FALSE(f.frame.Day(0)->IsModified());
    EXPECT_EQ(f.frame.GetData()[1], week[0]);
}

TEST(ScheduleFrame, DayButtonSelectsTheDayAndItsSegments)
{
    FrameFixture f;
    ScheduleWeek week;
    week[2] = {Seg(1, 0, 2, 0), Seg(3, 0, 4, 0)};
    f.frame.SetData(week);
    QSignalSpy selected(&f.frame, &ScheduleFrame::SignalScenceSelected);
    f.frame.DayButton(2)->click();
    f.Check();
    // Row 2 reports day id 3 because day ids count from 1.
    EXPECT_EQ(f.frame.GetCurrentDayId(), 3);
    // The clicked button takes this object name, which is presumably what the style sheet keys on.
    EXPECT_EQ(f.frame.DayButton(2)->objectName(), "SelectedDayBtn");
    EXPECT_EQ(f.frame.Day(2)->selectedItems().size(), 2);
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_TRUE(selected.last().at(0).toBool());
    // Emitting the delete signal removes the segments the click selected.
    emit f.frame.SignalDeleteSelectItem();
    f.Check();
    EXPECT_TRUE(f.frame.GetData()[2].empty());
    f.frame.DayButton(4)->click();
    f.Check();
    // Moving to another day reports "not selected", and the earlier button loses its name.
    EXPECT_FALSE(selected.last().at(0).toBool());
    EXPECT_EQ(f.frame.DayButton(2)->objectName(), "");
    f.frame.DeselectAllDays();
    f.Check();
    EXPECT_FALSE(f.frame.Day(4)->IsDaySelected());
}

TEST(ScheduleFrame, TimeTipShowsOnTheEditedRow)
{
    FrameFixture f;
    ScheduleWeek week;
    week[4] = {Seg(7, 30, 12, 0)};
    f.frame.SetData(week);
    Pellix::CGraphicsView* bar = f.frame.Bar(4);
    // This press falls inside the 07:30-12:00 segment, which makes row 4 (day id 5) current and
    // shows the tip.
    const QPoint at = bar->mapFromScene(QPointF(200.5, 7));
    ScheduleTest::SendMouse(bar->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    f.Check();
    EXPECT_EQ(f.frame.GetCurrentDayId(), 5);
    EXPECT_TRUE(f.frame.TimeTip()->isVisible());
    EXPECT_EQ(f.frame.TimeTip()->text(), "07:30-12:00");
    // The tip sits 45 pixels below the top of the bar's parent widget.
    EXPECT_EQ(f.frame.TimeTip()->y(), bar->parentWidget()->y() + 45);
    // The release closes the gesture before the fixture is destroyed.
    ScheduleTest::SendMouse(bar->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
}

TEST(ScheduleFrame, HolidayRowAndLimits)
{
    FrameFixture f;
    f.frame.AddHolidayRow();
    // A second call adds nothing: the frame still has seven days plus one holiday row.
    f.frame.AddHolidayRow();
    f.Check();
    EXPECT_EQ(f.frame.RowCount(), 8);
    EXPECT_EQ(f.frame.DayButton(7)->text(), "Holiday");
    ScheduleWeek week;
    week[7] = {Seg(1, 0, 2, 0), Seg(3, 0, 4, 0), Seg(5, 0, 6, 0)};
    // The cap is set before loading, so only the first two of the holiday's three segments are
    // kept.
    f.frame.SetMaxItemNum(2);
    f.frame.SetData(week);
    EXPECT_EQ(f.frame.GetData()[7].size(), 2u);
    f.frame.ClearAll();
    f.Check();
    // Clearing counts as a change even though nothing was edited beforehand.
    EXPECT_TRUE(f.frame.IsModified());
    EXPECT_TRUE(f.frame.GetData()[7].empty());
}

TEST(ScheduleDaySelect, BoxesFollowTheCurrentDayAndAll)
{
    for (bool holiday : {false, true}) {
        SCOPED_TRACE(holiday);
        ScheduleDaySelect pop(nullptr, holiday);
        QButtonGroup* group = pop.Group();
        // Box ids count from 1, so the holiday box exists only as id 8.
        EXPECT_EQ(group->buttons().size(), holiday ? 8 : 7);
        EXPECT_EQ(group->button(8) != nullptr, holiday);
        pop.SetCurrentDay(3);
        EXPECT_TRUE(group->button(3)->isChecked());
        // The current day is checked and disabled, so it cannot be both source and target.
        EXPECT_FALSE(group->button(3)->isEnabled());
        pop.AllBox()->setChecked(true);
        for (QAbstractButton* box : group->buttons()) {
            EXPECT_TRUE(box->isChecked());
        }
        group->button(5)->setChecked(false);
        // Unchecking any single box also unchecks the All box, but the other boxes stay checked.
        EXPECT_FALSE(pop.AllBox()->isChecked());
        EXPECT_TRUE(group->button(1)->isChecked());
        QSignalSpy checked(&pop, &ScheduleDaySelect::SignalCheckedDay);
        pop.OkButton()->click();
        QList<int> ids;
        for (const auto& args : checked) {
            ids << args.at(0).toInt();
        }
        // OK reports every checked box except the current day, in the order the pop-up emits them
        // rather than in ascending order. Box 5 is unchecked and so is not reported.
        EXPECT_EQ(ids, holiday ? (QList<int>{1, 2, 6, 7, 4, 8}) : (QList<int>{1, 2, 6, 7, 4}));
        // The same day again leaves the boxes as the user left them.
        pop.SetCurrentDay(3);
        EXPECT_FALSE(group->button(5)->isChecked());
    }
}

}  // namespace

namespace {

TEST(ScheduleFrame, DestroyedWithASelectedDayReportsNothing)
{
    auto* frame = new Pellix::ScheduleFrame(nullptr);
    Pellix::ScheduleWeek week;
    week[2] = {Pellix::ScheduleData(QTime(1, 0), QTime(2, 0), Pellix::ScheduleData::TypeEvent)};
    frame->SetData(week);
    frame->DayButton(2)->click();
    int reports = 0;
    // The connection is made after the click, so only a report sent during destruction would be
    // counted.
    QObject::connect(frame, &Pellix::ScheduleFrame::SignalScenceSelected, [&reports](bool) { ++reports; });
    delete frame;
    EXPECT_EQ(reports, 0);
}

}  // namespace

namespace {

// Random gestures on random days, deletions, copies and reloads; after each
// step the week keeps its rules and untouched loaded days read back as loaded.
TEST(ScheduleFrame, FuzzedWeekKeepsInvariants)
{
    // The seed note goes into every failure message, so a failing sequence can be run again.
    const unsigned seed = suite::TestSeed();
    SCOPED_TRACE(suite::SeedNote(seed));
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Zero is included, and 4500 and 1050 do not divide an hour evenly.
    const int stepSeconds[] = {0, 150, 1800, 75 * 60, 7 * 150};
    Pellix::ScheduleFrame frame(nullptr);
    frame.AddHolidayRow();
    frame.SetEditable(true);
    frame.SetReadOnly(false);
    frame.show();
    Pellix::ScheduleWeek loaded;
    // The loop stops at the first failure so one broken step does not flood the log.
    for (int round = 0; round < 200 && !::testing::Test::HasFailure(); ++round) {
        const int action = pick(0, 6);
        // The row range includes the holiday row added above.
        const int row = pick(0, frame.RowCount() - 1);
        if (action < 3) {
            frame.SetMoveStep(stepSeconds[pick(0, 4)]);
            frame.SetResizeStep(stepSeconds[pick(0, 4)]);
            QWidget* port = frame.Bar(row)->viewport();
            const QPoint from(pick(0, 575), 7);
            ScheduleTest::SendMouse(port, QEvent::MouseButtonPress, from, Qt::LeftButton);
            // The target runs past both ends of the bar, from -20 to 600.
            const QPoint to(pick(-20, 600), 7);
            ScheduleTest::SendMouse(port, QEvent::MouseMove, to, Qt::LeftButton);
            ScheduleTest::SendMouse(port, QEvent::MouseButtonRelease, to, Qt::NoButton);
        } else if (action == 3) {
            frame.DayButton(row)->click();
            emit frame.SignalDeleteSelectItem();
        } else if (action == 4) {
            // The source is the current row; targets 0 and 9 name no day and must change nothing.
            frame.OnCopy(frame.GetCurrentDayId() - 1, pick(0, 9));
        } else {
            loaded.clear();
            for (int day = 0; day < frame.RowCount(); ++day) {
                QTime at(0, 0);
                for (int i = pick(0, 8); i > 0; --i) {
                    // Each start is at or after the cursor `at`. QTime::addSecs wraps past
                    // midnight, so a wrapped start or end fails the check below and stops the day.
                    const QTime start = at.addSecs(pick(0, 90) * 60);
                    const QTime end = start.addSecs(pick(3, 120) * 60);
                    if (end <= start || start < at) {
                        break;
                    }
                    // At most eight segments a day, which matches the frame's per-day limit seen
                    // in the first test.
                    loaded[day].emplace_back(start, end, Pellix::ScheduleData::TypeEvent);
                    at = end.addSecs(30 * 60);  // room for the grid to widen
                }
            }
            frame.SetMoveStep(1800);
            frame.SetResizeStep(1800);
            frame.SetData(loaded);
            EXPECT_FALSE(frame.IsModified());
            const Pellix::ScheduleWeek back = frame.GetData();
            for (int day = 0; day < frame.RowCount(); ++day) {
                // value() gives an empty vector for days with no loaded segments.
                EXPECT_EQ(back[day], loaded.value(day)) << "day " << day;
            }
        }
        // Unlike the fixture's Check, this ASSERT ends the test at the first broken invariant.
        ASSERT_EQ(frame.CheckInvariants(), QString());
    }
}

}  // namespace
