// The play-window grid: layouts, selection, bars, relayed signals and the
// per-window operations, offscreen.
#include "CMultiPlayWndManger.h"
#include "CSinglePlayWnd.h"
#include "GridProbe.h"
#include "PlaywndTestEnv.h"

#include <algorithm>
#include <map>
#include <vector>

#include <QApplication>
#include <QGridLayout>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using Cell = LayoutManager::Cell;

// The arrangement of every kind, as the cells by window index.
const std::map<int, std::vector<Cell>> &ExpectedCells()
{
    // Built once, on the first call, by an immediately invoked lambda. For window index i, each
    // entry gives its {row, column, rowSpan, columnSpan}. Kind 1 has no entry because its single
    // cell depends on which window is shown.
    static const std::map<int, std::vector<Cell>> cells = [] {
        std::map<int, std::vector<Cell>> t;
        // Row-major filling puts window i at row i / columns and column i % columns, so in kind 6
        // (3 columns) window 4 sits at row 1, column 1.
        auto plain = [](int count, int columns) {
            std::vector<Cell> c;
            for (int i = 0; i < count; ++i)
                c.push_back({i / columns, i % columns, 1, 1});
            return c;
        };
        t[2] = plain(4, 2);
        t[6] = plain(9, 3);
        t[12] = plain(16, 4);
        // Kind 14 is 24 windows in six columns, so four rows; kind 15 is 25 windows in five
        // columns.
        t[14] = plain(24, 6);
        t[15] = plain(25, 5);
        // Kind 3 is a 2x2 cell and five single ones in a 3x3 grid, 4 + 5 = 9 slots.
        t[3] = {{0, 0, 2, 2}, {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 0, 1, 1}, {2, 1, 1, 1}, {2, 2, 1, 1}};
        // Kind 4 is three 2x2 cells and four single ones, 12 + 4 = 16 slots of a 4x4 grid.
        t[4] = {{0, 0, 2, 2}, {0, 2, 2, 2}, {2, 0, 2, 2}, {2, 2, 1, 1}, {2, 3, 1, 1}, {3, 2, 1, 1}, {3, 3, 1, 1}};
        // Kind 5 is a 3x3 cell with seven single ones, 9 + 7 = 16 slots of a 4x4 grid.
        t[5] = {{0, 0, 3, 3}, {0, 3, 1, 1}, {1, 3, 1, 1}, {2, 3, 1, 1},
                {3, 0, 1, 1}, {3, 1, 1, 1}, {3, 2, 1, 1}, {3, 3, 1, 1}};
        t[7] = {{0, 0, 2, 2}, {0, 2, 2, 2}, {2, 0, 1, 1}, {2, 1, 1, 1}, {2, 2, 1, 1},
                {2, 3, 1, 1}, {3, 0, 1, 1}, {3, 1, 1, 1}, {3, 2, 1, 1}, {3, 3, 1, 1}};
        // Kind 8 is a 4x4 cell with nine single ones along its right and bottom, 16 + 9 = 25 slots
        // of a 5x5 grid.
        t[8] = {{0, 0, 4, 4}, {0, 4, 1, 1}, {1, 4, 1, 1}, {2, 4, 1, 1}, {3, 4, 1, 1},
                {4, 0, 1, 1}, {4, 1, 1, 1}, {4, 2, 1, 1}, {4, 3, 1, 1}, {4, 4, 1, 1}};
        t[9] = {{0, 0, 2, 2}, {0, 2, 1, 1}, {0, 3, 1, 1}, {1, 2, 1, 1}, {1, 3, 1, 1}, {2, 0, 1, 1}, {2, 1, 1, 1},
                {2, 2, 1, 1}, {2, 3, 1, 1}, {3, 0, 1, 1}, {3, 1, 1, 1}, {3, 2, 1, 1}, {3, 3, 1, 1}};
        t[10] = {{0, 0, 2, 2}, {0, 2, 2, 2}, {0, 4, 1, 1}, {1, 4, 1, 1}, {2, 0, 2, 2}, {2, 2, 2, 2}, {2, 4, 1, 1},
                 {3, 4, 1, 1}, {4, 0, 1, 1}, {4, 1, 1, 1}, {4, 2, 1, 1}, {4, 3, 1, 1}, {4, 4, 1, 1}};
        // Kind 11 is a 3x3 and a 2x2 cell with twelve single ones, 9 + 4 + 12 = 25 slots for 14
        // windows.
        t[11] = {{0, 0, 3, 3}, {0, 3, 1, 1}, {0, 4, 1, 1}, {1, 3, 1, 1}, {1, 4, 1, 1}, {2, 3, 1, 1}, {2, 4, 1, 1},
                 {3, 0, 2, 2}, {3, 2, 1, 1}, {3, 3, 1, 1}, {3, 4, 1, 1}, {4, 2, 1, 1}, {4, 3, 1, 1}, {4, 4, 1, 1}};
        // Kind 13 is a 3x3 cell and sixteen single ones, 9 + 16 = 25 slots for 17 windows.
        t[13] = {{0, 0, 3, 3}, {0, 3, 1, 1}, {0, 4, 1, 1}, {1, 3, 1, 1}, {1, 4, 1, 1}, {2, 3, 1, 1},
                 {2, 4, 1, 1}, {3, 0, 1, 1}, {3, 1, 1, 1}, {3, 2, 1, 1}, {3, 3, 1, 1}, {3, 4, 1, 1},
                 {4, 0, 1, 1}, {4, 1, 1, 1}, {4, 2, 1, 1}, {4, 3, 1, 1}, {4, 4, 1, 1}};
        return t;
    }();
    return cells;
}

class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed, exposed size means the layout yields real geometries for the tiling checks.
        grid.resize(800, 450);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // Every test ends with the invariants checked once more, whatever its last step was.
    void TearDown() override { CheckInvariants(); }

    // m_single follows only accepted kinds in 1..15, so a refused kind leaves unchanged the index
    // of the window that kind 1 shows; for the other kinds it just records the index passed.
    void Apply(LAYOUT kind, int index = 0)
    {
        grid.SetLayout(kind, index);
        if (kind >= 1 && kind <= 15 && grid.GetLayoutType() == kind)
            m_single = index;
        CheckInvariants();
    }
    void Mouse(int index, SINGLEMOUSEEVENT kind)
    {
        // Emits the window's own mouse signal, so the event reaches the grid through the same
        // connection a window's event uses.
        emit grid.Wnd(index)->SigMouseEvent(index, kind);
        CheckInvariants();
    }

    // The layout holds exactly the windows the current kind places, each at
    // its cell; no other window is in it or visible; one frame at most, on
    // the highlighted window.
    void CheckInvariants()
    {
        // Kind 0 means no layout has been applied yet: nothing is expected in the layout, and
        // hidden state is not checked.
        const int kind = grid.GetLayoutType();
        QGridLayout *layout = grid.Grid();
        std::set<int> placed;
        // Kind 1 places only the window that Apply last named, if the grid has it.
        if (kind == 1) {
            if (grid.Wnd(m_single))
                placed.insert(m_single);
        } else if (kind != 0) {
            for (int i = 0; i < LayoutManager::GetWndCount(kind); ++i)
                placed.insert(i);
        }
        EXPECT_EQ(layout->count(), int(placed.size())) << "kind " << kind;
        int framed = 0;
        for (int i = 0; i < grid.WndCount(); ++i) {
            CSinglePlayWnd *wnd = grid.Wnd(i);
            const int at = layout->indexOf(wnd);
            if (placed.count(i)) {
                ASSERT_GE(at, 0) << "window " << i << " kind " << kind;
                int row, column, rows, columns;
                layout->getItemPosition(at, &row, &column, &rows, &columns);
                // The single window of kind 1 fills the one cell at row 0, column 0.
                const Cell want = kind == 1 ? Cell{0, 0, 1, 1} : ExpectedCells().at(kind)[size_t(i)];
                EXPECT_EQ(std::make_tuple(row, column, rows, columns),
                          std::make_tuple(want.row, want.column, want.rowSpan, want.columnSpan))
                    << "window " << i << " kind " << kind;
                EXPECT_FALSE(wnd->isHidden()) << i;
            } else {
                EXPECT_LT(at, 0) << "window " << i << " kind " << kind;
                if (kind != 0) {
                    EXPECT_TRUE(wnd->isHidden()) << i;
                }
            }
            if (probe::IsFramed(wnd)) {
                ++framed;
                EXPECT_EQ(i, grid.HighlightedIndex());
            }
        }
        // Framed means selected, and at most one window may be, always the highlighted one.
        EXPECT_LE(framed, 1);
    }

    CMultiPlayWndManger grid;
    int m_single = 0;
};

// --- layouts ------------------------------------------------------------------------

TEST_F(GridTest, EveryKindFillsItsGridWithoutGapOrOverlap)
{
    // Kind 15 places 25 windows, so every window the smaller kinds use already exists when the
    // loop starts.
    Apply(15);
    for (int kind = 1; kind <= 15; ++kind) {
        SCOPED_TRACE(kind);
        // Kind 1 is applied with index 3, so window 3 must be the one shown alone.
        Apply(kind, kind == 1 ? 3 : 0);
        ASSERT_EQ(grid.GetLayoutType(), kind);
        const std::vector<Cell> cells = kind == 1 ? std::vector<Cell>{{0, 0, 1, 1}} : ExpectedCells().at(kind);
        EXPECT_EQ(int(cells.size()), LayoutManager::GetWndCount(kind));
        // The grid's size is the furthest cell edge; for kind 3 that is 3 rows by 3 columns.
        int rows = 0, columns = 0;
        for (const Cell &c : cells) {
            rows = std::max(rows, c.row + c.rowSpan);
            columns = std::max(columns, c.column + c.columnSpan);
        }
        // Each slot must be covered exactly once: zero would be a gap in the table, and two an
        // overlap.
        std::vector<int> covered(size_t(rows * columns), 0);
        for (const Cell &c : cells)
            for (int r = c.row; r < c.row + c.rowSpan; ++r)
                for (int col = c.column; col < c.column + c.columnSpan; ++col)
                    ++covered[size_t(r * columns + col)];
        for (int n : covered)
            EXPECT_EQ(n, 1);
        // On screen the windows tile the grid: no gap, no overlap.
        grid.Grid()->activate();
        long area = 0;
        std::vector<QRect> rects;
        for (int i = 0; i < grid.WndCount(); ++i) {
            if (grid.Wnd(i)->isHidden())
                continue;
            const QRect r = grid.Wnd(i)->geometry();
            for (const QRect &other : rects)
                EXPECT_FALSE(r.intersects(other)) << i;
            rects.push_back(r);
            area += long(r.width()) * r.height();
        }
        // With no overlap, visible areas that sum to the grid's area leave no gap either; this
        // only holds with no spacing or margin between cells.
        EXPECT_EQ(area, long(grid.width()) * grid.height());
    }
}

TEST_F(GridTest, CountSignalOnChangesOnly)
{
    QSignalSpy counts(&grid, &CMultiPlayWndManger::SigReportWndCount);
    Apply(15);
    QCoreApplication::processEvents();
    EXPECT_EQ(counts.count(), 0); // the first application
    EXPECT_EQ(grid.GetPrevLayoutType(), 15);
    Apply(15);
    QCoreApplication::processEvents();
    EXPECT_EQ(counts.count(), 0);
    Apply(3);
    EXPECT_EQ(counts.count(), 0); // queued
    QCoreApplication::processEvents();
    // One report arrives once the events run, carrying the six windows of kind 3.
    ASSERT_EQ(counts.count(), 1);
    EXPECT_EQ(counts[0][0].toInt(), 6);
    for (int i = 6; i < 25; ++i)
        EXPECT_TRUE(grid.Wnd(i)->isHidden()) << i;
    EXPECT_EQ(grid.GetPrevLayoutType(), 15);
    EXPECT_EQ(grid.WndCount(), 25); // kept for a larger layout
}

TEST_F(GridTest, KindOneShowsTheNamedWindowAlone)
{
    Apply(12);
    Apply(1, 7);
    // Only window 7 is in the layout, whatever kind 12 placed before.
    EXPECT_EQ(grid.Grid()->count(), 1);
    EXPECT_FALSE(grid.Wnd(7)->isHidden());
    EXPECT_EQ(grid.GetPrevLayoutType(), 12);
    EXPECT_EQ(grid.GetCurLayoutWndNum(), 1);
}

// A window that is in both the old and the new kind only moves to its new
// cell: hidden and shown again, its native surfaces would be unmapped,
// mapped and exposed anew by the X server at every switch.
TEST_F(GridTest, ASwitchHidesOnlyTheWindowsThatLeaveAndShowsOnlyThoseThatCome)
{
    // Counts Show and Hide events per window and returns false, so the events still reach the
    // windows.
    struct ShowHideCount : QObject {
        std::map<QObject *, int> shows;
        std::map<QObject *, int> hides;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                ++shows[watched];
            else if (event->type() == QEvent::Hide)
                ++hides[watched];
            return false;
        }
    } count;
    Apply(15);
    for (int i = 0; i < grid.WndCount(); ++i)
        grid.Wnd(i)->installEventFilter(&count);
    // From kind (single window) to kind (single window).
    const struct {
        int from, fromIndex, to, toIndex;
    } rows[] = {{15, 0, 12, 0}, {12, 0, 15, 0}, {9, 0, 4, 0}, {2, 0, 1, 3}, {1, 3, 1, 5}, {1, 5, 6, 0}, {14, 0, 14, 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.from << "/" << row.fromIndex << " -> " << row.to << "/" << row.toIndex);
        Apply(row.from, row.fromIndex);
        QCoreApplication::processEvents();
        // Visibility is sampled after processing events, both before and after the switch, to
        // learn which windows leave and which come.
        std::set<int> before, after;
        for (int i = 0; i < grid.WndCount(); ++i)
            if (!grid.Wnd(i)->isHidden())
                before.insert(i);
        count.shows.clear();
        count.hides.clear();
        Apply(row.to, row.toIndex);
        QCoreApplication::processEvents();
        for (int i = 0; i < grid.WndCount(); ++i)
            if (!grid.Wnd(i)->isHidden())
                after.insert(i);
        // A leaving window is hidden once and a coming one shown once; a window in both kinds gets
        // neither event.
        for (int i = 0; i < grid.WndCount(); ++i) {
            QObject *wnd = grid.Wnd(i);
            const bool was = before.count(i) > 0;
            const bool is = after.count(i) > 0;
            EXPECT_EQ(count.hides[wnd], was && !is ? 1 : 0) << "window " << i;
            EXPECT_EQ(count.shows[wnd], !was && is ? 1 : 0) << "window " << i;
        }
    }
}

TEST_F(GridTest, BadKindsAreRefusedAndReportTheCountOnScreen)
{
    QSignalSpy counts(&grid, &CMultiPlayWndManger::SigReportWndCount);
    Apply(16); // the very first application: nothing, as any first one
    QCoreApplication::processEvents();
    EXPECT_EQ(counts.count(), 0);
    EXPECT_EQ(grid.GetLayoutType(), 0);
    Apply(12);
    Apply(2);
    QCoreApplication::processEvents();
    counts.clear();
    // Each bad kind leaves the current and previous kinds as they were, and still reports, once,
    // the four windows of kind 2 on screen.
    for (int bad : {0, 16, -3}) {
        SCOPED_TRACE(bad);
        Apply(bad);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.GetLayoutType(), 2);
        EXPECT_EQ(grid.GetPrevLayoutType(), 12);
        EXPECT_EQ(grid.GetCurLayoutWndNum(), 4);
        ASSERT_EQ(counts.count(), 1);
        EXPECT_EQ(counts.takeFirst()[0].toInt(), 4);
    }
}

TEST(LayoutManagerTest, KindNeedingMoreWindowsThanExistIsRefused)
{
    QWidget host;
    auto *layout = new QGridLayout(&host);
    // A bare LayoutManager over four windows: kind 6 needs nine, so it is refused and kind 2
    // stays.
    LayoutManager manager(layout);
    std::map<int, CSinglePlayWnd *> windows;
    for (int i = 0; i < 4; ++i)
        windows[i] = new CSinglePlayWnd(&host, i);
    manager.SetWndMap(windows);
    QSignalSpy counts(&manager, &LayoutManager::SigReportWndCount);
    manager.ApplyLayout(0, 2);
    manager.ApplyLayout(0, 6);
    EXPECT_EQ(manager.GetLayoutType(), 2);
    EXPECT_EQ(layout->count(), 4);
    // The single report carries 4, the count of kind 2, which stays on screen.
    ASSERT_EQ(counts.count(), 1);
    EXPECT_EQ(counts[0][0].toInt(), 4);
    // Zero spacing is what lets the windows' areas add up to the grid's area in the tiling checks.
    EXPECT_EQ(layout->verticalSpacing(), 0);
    EXPECT_EQ(layout->horizontalSpacing(), 0);
}

// Counts the events of the given kinds that each watched object receives.
struct EventCount : QObject {
    explicit EventCount(std::initializer_list<QEvent::Type> kinds) : kinds(kinds) {}
    std::vector<QEvent::Type> kinds;
    std::map<QObject *, int> counts;
    // Returns false, so counted events still reach the watched object.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (std::find(kinds.begin(), kinds.end(), event->type()) != kinds.end())
            ++counts[watched];
        return false;
    }
};

// A switch places its windows and then lays the grid out once: shown one by
// one into a live grid, each window laid out the windows before it again, and
// the main window above the grid with them (which left an animation behind
// each time).
TEST(LayoutManagerTest, ASwitchGivesEachWindowItsPlaceOnce)
{
    EventCount count{QEvent::Resize};
    QMainWindow main;
    auto *host = new QWidget;
    auto *layout = new QGridLayout(host);
    main.setCentralWidget(host);
    main.resize(800, 600);
    main.show();
    LayoutManager manager(layout);
    std::map<int, CSinglePlayWnd *> windows;
    // Sixteen windows are enough for every kind used below, and kind 12 places all of them.
    for (int i = 0; i < 16; ++i) {
        windows[i] = new CSinglePlayWnd(host, i);
        windows[i]->installEventFilter(&count);
    }
    manager.SetWndMap(windows);
    QCoreApplication::processEvents();
    for (int kind : {12, 2, 9, 1, 6, 12}) {
        SCOPED_TRACE(kind);
        // Counts restart for each switch, so each bound covers one switch only.
        count.counts.clear();
        manager.ApplyLayout(0, kind);
        ASSERT_EQ(manager.GetLayoutType(), kind);
        QCoreApplication::processEvents();
        // At most the size it was shown with and then its place.
        for (const auto &entry : count.counts)
            EXPECT_LE(entry.second, 2) << static_cast<CSinglePlayWnd *>(entry.first)->WndIndex();
    }
}

// Switches that follow each other before the events already queued have run
// (a flood from the page) are laid out once, for the last of them: moving
// and resizing the windows at every switch configured and exposed their
// native surfaces on the X server each time, for arrangements nobody saw.
TEST(LayoutManagerTest, ABurstOfSwitchesPlacesTheWindowsOnceForTheLast)
{
    EventCount count{QEvent::Resize, QEvent::Move};
    QMainWindow main;
    auto *host = new QWidget;
    auto *layout = new QGridLayout(host);
    main.setCentralWidget(host);
    main.resize(800, 600);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    LayoutManager manager(layout);
    std::map<int, CSinglePlayWnd *> windows;
    for (int i = 0; i < 16; ++i)
        windows[i] = new CSinglePlayWnd(host, i);
    manager.SetWndMap(windows);
    // The starting layout is placed and its events processed before the filters go in, so only the
    // bursts are counted.
    manager.ApplyLayout(0, 12);
    QCoreApplication::processEvents();
    for (const auto &entry : windows)
        entry.second->installEventFilter(&count);
    const std::vector<std::vector<int>> bursts = {{2, 9, 1, 6, 3, 12, 9}, {1, 12}, {4, 2, 4}, {6}};
    for (const std::vector<int> &burst : bursts) {
        SCOPED_TRACE(testing::Message() << "burst ending with " << burst.back());
        count.counts.clear();
        // The burst's kinds are applied back to back, with no event processing in between.
        for (int kind : burst)
            manager.ApplyLayout(0, kind);
        QCoreApplication::processEvents();
        ASSERT_EQ(manager.GetLayoutType(), burst.back());
        // A window is resized and moved at most once, to its last place.
        for (const auto &entry : count.counts)
            EXPECT_LE(entry.second, 2) << static_cast<CSinglePlayWnd *>(entry.first)->WndIndex();
        // That place is the last kind's: laying the grid out again moves nothing.
        std::map<int, QRect> placed;
        for (const auto &entry : windows)
            placed[entry.first] = entry.second->geometry();
        // invalidate and activate force a fresh layout pass; any geometry change would mean the
        // burst left the windows somewhere other than the last kind's places.
        layout->invalidate();
        layout->activate();
        long area = 0;
        for (const auto &entry : windows) {
            EXPECT_EQ(entry.second->geometry(), placed[entry.first]) << entry.first;
            if (!entry.second->isHidden())
                area += long(entry.second->width()) * entry.second->height();
        }
        // Visible windows must tile the layout's contents rectangle exactly, as in the grid test.
        EXPECT_EQ(area, long(layout->contentsRect().width()) * layout->contentsRect().height());
    }
}

// --- selection and mouse --------------------------------------------------------------

TEST_F(GridTest, FreshLayoutSelectsWindowZeroWithoutFrameOrSignal)
{
    QSignalSpy changes(&grid, &CMultiPlayWndManger::SigChangeSelWnd);
    Apply(12);
    EXPECT_EQ(grid.WndCount(), 16);
    EXPECT_EQ(grid.GetSelWndIndex(), 0);
    EXPECT_EQ(changes.count(), 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(probe::IsFramed(grid.Wnd(i))) << i;
    // A left press frames window 5 and announces it; pressing the already selected window again
    // announces nothing.
    Mouse(5, MOUSE_LEFT_PRESS);
    EXPECT_TRUE(probe::IsFramed(grid.Wnd(5)));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].toInt(), 5);
    Mouse(5, MOUSE_LEFT_PRESS);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(GridTest, RightPressAnnouncesTheClickBeforeSelecting)
{
    Apply(12);
    QSignalSpy changes(&grid, &CMultiPlayWndManger::SigChangeSelWnd);
    int selectedAtSignal = -1;
    QObject::connect(&grid, &CMultiPlayWndManger::sigRightClick,
                     [&](int) { selectedAtSignal = grid.GetSelWndIndex(); });
    // The right-click signal fires while window 0 is still selected. Only then does the selection
    // move to 3, framed, without SigChangeSelWnd.
    Mouse(3, MOUSE_RIGHT_PRESS);
    EXPECT_EQ(selectedAtSignal, 0);
    EXPECT_EQ(grid.GetSelWndIndex(), 3);
    EXPECT_TRUE(probe::IsFramed(grid.Wnd(3)));
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(GridTest, DoubleClickTellsWhetherToLeaveTheSingleView)
{
    Apply(12);
    QSignalSpy doubles(&grid, &CMultiPlayWndManger::SigDoubleClick);
    Mouse(6, MOUSE_DOUBLE_CLICK);
    Apply(1, 6);
    Mouse(6, MOUSE_DOUBLE_CLICK);
    ASSERT_EQ(doubles.count(), 2);
    // The double-click flag is true in kind 12 and false in the single view of kind 1. Window 6 is
    // selected afterwards, with both its bars hidden.
    EXPECT_TRUE(doubles[0][0].toBool());
    EXPECT_FALSE(doubles[1][0].toBool());
    EXPECT_EQ(grid.GetSelWndIndex(), 6);
    EXPECT_FALSE(probe::BottomBarShown(grid.Wnd(6)));
    EXPECT_FALSE(probe::TopBarShown(grid.Wnd(6)));
}

TEST_F(GridTest, NextWindowWrapsWithinTheLayout)
{
    // Kind 15 first makes 25 windows exist; kind 12 then keeps 16 of them in view, so the wrap
    // goes from 15 back to 0.
    Apply(15);
    Apply(12);
    QSignalSpy changes(&grid, &CMultiPlayWndManger::SigChangeSelWnd);
    // SelectWnd with false moves silently, and SelectNextWnd announces only when passed true, so
    // the one recorded change is the wrap to 0.
    grid.SelectWnd(15, false);
    EXPECT_EQ(grid.SelectNextWnd(true), 0);
    grid.SelectWnd(7, false);
    EXPECT_EQ(grid.SelectNextWnd(false), 8);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].toInt(), 0);
    Apply(1, 0);
    grid.SelectWnd(0, false);
    EXPECT_EQ(grid.SelectNextWnd(true), 0); // one window: nothing moves
    EXPECT_EQ(changes.count(), 1);
    // Setting index -1 leaves the selection reading 0.
    grid.SetSelWndIndex(-1);
    EXPECT_EQ(grid.GetSelWndIndex(), 0);
}

// A start moves the selection on to a free window: in view in the current
// layout, and neither playing (1), starting (2) nor paused (3).
TEST_F(GridTest, NextIdleWindowSkipsBusyAndHiddenWindows)
{
    // Each row applies its kinds with selected as the index (which matters only for kind 1),
    // selects, and sets the states and failures. It then asks for the next idle window, first
    // announcing and then silently.
    struct Row {
        const char *what;
        std::vector<int> kinds; // applied in order; the last is current
        int selected;
        std::map<int, int> states;
        int expected;
        std::vector<int> failed = {}; // show a play failure (and hold their channel)
    };
    // In "wraps past busy windows", kind 2 has windows 0 to 3 with 2 selected. Window 3 is
    // playing, so the search wraps to 0, which is paused, and stops at 1.
    const std::vector<Row> rows = {
        {"the next window is free", {2}, 0, {}, 1},
        {"after the last window the first", {2}, 3, {}, 0},
        {"busy windows are passed", {2}, 0, {{1, 1}, {2, 2}}, 3},
        {"wraps past busy windows", {2}, 2, {{3, 1}, {0, 3}}, 1},
        {"an idle state is free", {2}, 0, {{1, 1}, {2, 2}, {3, 0}}, 3},
        {"none free: the selection stays", {2}, 3, {{0, 1}, {1, 1}, {2, 2}}, 3},
        {"a larger layout's new windows", {2, 12}, 3, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}, 4},
        {"hidden windows are not free", {12, 2}, 3, {{0, 1}, {1, 1}, {2, 1}}, 3},
        {"a window beyond nine in nine", {12, 6}, 8, {{0, 1}, {1, 1}}, 2},
        {"an uneven layout", {3}, 5, {{0, 1}}, 1},
        {"the single window alone", {12, 1}, 0, {}, 0},
        {"a failed window is not free", {2}, 0, {{2, 1}}, 3, {1}},
    };
    // In "a window beyond nine in nine", kind 6 shows windows 0 to 8 of the 16 made by kind 12.
    // From 8 the search wraps past busy 0 and 1 to 2, never reaching 9.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Clearing all windows first gives each row windows with no state left over from the
        // previous row.
        grid.ClearWnd(-1);
        for (const int kind : row.kinds)
            Apply(LAYOUT(kind), row.selected);
        grid.SelectWnd(row.selected, false);
        for (const auto &state : row.states)
            grid.SetWndUpdatesEnabled(state.first, true, state.second);
        for (const int wnd : row.failed) {
            // As a failed start leaves it: its failure text, busy, the tip.
            grid.SetWndStatusText(wnd, "cam 预览失败 错误码 -1:x", true, false, CMultiPlayWndManger::kConnecting);
            grid.ShowWndErrorTip(wnd, true, -1, false);
        }
        QSignalSpy changes(&grid, &CMultiPlayWndManger::SigChangeSelWnd);
        EXPECT_EQ(grid.SelectNextIdleWnd(true), row.expected);
        EXPECT_EQ(grid.GetSelWndIndex(), row.expected);
        EXPECT_EQ(grid.HighlightedIndex(), row.expected);
        if (row.expected == row.selected) {
            EXPECT_EQ(changes.count(), 0) << "nothing moved, nothing announced";
        } else {
            ASSERT_EQ(changes.count(), 1);
            EXPECT_EQ(changes[0][0].toInt(), row.expected);
        }
        // The same search without announcing must land on the same window and add no signal to the
        // count already seen.
        grid.SelectWnd(row.selected, false);
        EXPECT_EQ(grid.SelectNextIdleWnd(false), row.expected);
        EXPECT_EQ(changes.count(), row.expected == row.selected ? 0 : 1) << "moved without announcement";
    }
}

// With every window busy the selection stays; a start after a larger layout
// (or a close) takes a free window, unless the user has chosen one since.
TEST_F(GridTest, AStartAfterNoWindowWasFreeLooksAgain)
{
    Apply(2);
    grid.SelectWnd(3, false);
    for (int i = 0; i < 4; ++i)
        grid.SetWndUpdatesEnabled(i, true, CMultiPlayWndManger::kPlaying);
    // With all four windows of kind 2 playing, neither search finds a free window, so the
    // selection stays on 3.
    EXPECT_EQ(grid.SelectNextIdleWnd(true), 3);
    EXPECT_EQ(grid.SelectWndForStart(), 3) << "no window is free yet";
    Apply(12, 3);
    QSignalSpy changes(&grid, &CMultiPlayWndManger::SigChangeSelWnd);
    // Kind 12 brings in windows 4 to 15, all free, so the start takes window 4 without announcing
    // it.
    EXPECT_EQ(grid.SelectWndForStart(), 4);
    EXPECT_EQ(changes.count(), 0);

    // The user's choice of a busy window stands: the start replaces it.
    grid.SetWndUpdatesEnabled(4, true, CMultiPlayWndManger::kPlaying);
    for (int i = 5; i < 16; ++i)
        grid.SetWndUpdatesEnabled(i, true, CMultiPlayWndManger::kPlaying);
    EXPECT_EQ(grid.SelectNextIdleWnd(false), 4);
    Mouse(2, MOUSE_LEFT_PRESS);
    grid.ClearWnd(9);
    // Window 9 is now free, but the user's press on busy window 2 decides the start.
    EXPECT_EQ(grid.SelectWndForStart(), 2);
    // A free selected window is the target as it is.
    grid.ClearWnd(2);
    EXPECT_EQ(grid.SelectWndForStart(), 2);
}

TEST_F(GridTest, EnterShowsBarsByPlayStateAndAnnouncesTwice)
{
    Apply(2);
    // Window 0 is playing, window 1 connecting and window 2 without state, giving the rows below:
    // both bars, bottom bar only, and no bar.
    grid.SetWndStatusText(0, QString(), true, false, CMultiPlayWndManger::kPlaying);
    grid.SetWndStatusText(1, QStringLiteral("连接中"), false, false, CMultiPlayWndManger::kConnecting);
    QSignalSpy enters(&grid, &CMultiPlayWndManger::sigMouseEnter);
    const struct {
        int index;
        bool top;
        bool bottom;
    } cases[] = {{0, true, true}, {1, false, true}, {2, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        enters.clear();
        Mouse(c.index, MOUSE_ENTER);
        EXPECT_EQ(probe::TopBarShown(grid.Wnd(c.index)), c.top);
        EXPECT_EQ(probe::BottomBarShown(grid.Wnd(c.index)), c.bottom);
        // Each enter announces twice, the second signal carrying the window index, and the hovered
        // index follows.
        ASSERT_EQ(enters.count(), 2);
        EXPECT_EQ(enters[1][0].toInt(), c.index);
        EXPECT_EQ(grid.HoveredIndex(), c.index);
    }
    // Leaving hides the bottom bar; the top bar is the window's.
    Mouse(0, MOUSE_LEAVE);
    EXPECT_FALSE(probe::BottomBarShown(grid.Wnd(0)));
    // Without any play state the top bar stays down.
    grid.ClearWnd(-1);
    Mouse(3, MOUSE_ENTER);
    EXPECT_FALSE(probe::TopBarShown(grid.Wnd(3)));
}

TEST_F(GridTest, DisabledToolsKeepEveryBarHidden)
{
    Apply(2);
    for (int i = 0; i < 4; ++i)
        grid.SetWndStatusText(i, QString(), true, false, CMultiPlayWndManger::kPlaying);
    // After disabledTool(false), no bottom bar shows even after showAllPlayTool(true), and an
    // enter shows no bar on any window. disabledTool(true) lets an enter show the bottom bar
    // again.
    grid.showAllPlayTool(true);
    grid.disabledTool(false);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(probe::BottomBarShown(grid.Wnd(i))) << i;
    Mouse(2, MOUSE_ENTER);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(probe::TopBarShown(grid.Wnd(i))) << i;
        EXPECT_FALSE(probe::BottomBarShown(grid.Wnd(i))) << i;
    }
    grid.disabledTool(true);
    Mouse(2, MOUSE_ENTER);
    EXPECT_TRUE(probe::BottomBarShown(grid.Wnd(2)));
}

TEST_F(GridTest, SubToolOfAnUnselectedWindowSelectsItFirst)
{
    Apply(2);
    grid.SetWndStatusText(3, QString(), true, false, CMultiPlayWndManger::kPlaying);
    Mouse(3, MOUSE_ENTER);
    std::vector<std::string> order;
    QObject::connect(&grid, &CMultiPlayWndManger::SigChangeSelWnd,
                     [&](int i) { order.push_back("select " + std::to_string(i)); });
    QObject::connect(&grid, &CMultiPlayWndManger::sigSubToolFunction, [&](int type, bool checked, int i) {
        order.push_back("tool " + std::to_string(type) + " " + std::to_string(checked) + " " + std::to_string(i));
    });
    // The bar is hidden first so its return after the tool signal can be observed.
    probe::HideBottomBar(grid.Wnd(3));
    emit grid.Wnd(3)->SigSubTool(CMultiPlayWndManger::kInstantTool, true, 3);
    // An unselected window's tool is announced only after the window is selected; the 7 in the
    // record is kInstantTool's value as printed.
    EXPECT_EQ(order, (std::vector<std::string>{"select 3", "tool 7 1 3"}));
    EXPECT_EQ(grid.GetSelWndIndex(), 3);
    EXPECT_TRUE(probe::BottomBarShown(grid.Wnd(3)));
    order.clear();
    emit grid.Wnd(3)->SigSubTool(0, false, 3);
    // Window 3 is now selected, so the tool is relayed without another selection.
    EXPECT_EQ(order, (std::vector<std::string>{"tool 0 0 3"}));
}

TEST_F(GridTest, ZoomLimitsGoOutAsSubTools)
{
    Apply(2);
    QSignalSpy tools(&grid, &CMultiPlayWndManger::sigSubToolFunction);
    Mouse(1, ZOOM_AT_MAX);
    Mouse(2, ZOOM_AT_MIN);
    Mouse(2, MOUSE_MOVE);
    ASSERT_EQ(tools.count(), 2);
    // Zoom limits go out as sub-tool 100 for the maximum and 101 for the minimum, with false and
    // the window index; a plain move sends no sub-tool.
    EXPECT_EQ(tools[0], (QList<QVariant>{100, false, 1}));
    EXPECT_EQ(tools[1], (QList<QVariant>{101, false, 2}));
}

TEST_F(GridTest, EveryWindowSignalArrivesOnTheGrid)
{
    // These structs travel as signal arguments; registering them gives them meta-type ids, which
    // connections that pass arguments through the meta-type system need.
    qRegisterMetaType<stVideoParam>();
    qRegisterMetaType<stPointFrame>();
    qRegisterMetaType<stLocationPos>();
    qRegisterMetaType<stFisheyeParam>();
    Apply(2);
    CSinglePlayWnd *wnd = grid.Wnd(2);
    std::vector<QString> got;
    auto note = [&got](const QString &s) { got.push_back(s); };
    QObject::connect(&grid, &CMultiPlayWndManger::SigClosePlay,
                     [&](int i) { note(QStringLiteral("close %1").arg(i)); });
    QObject::connect(&grid, &CMultiPlayWndManger::SigTalkFunction,
                     [&](int t, bool b, int i) { note(QStringLiteral("talk %1 %2 %3").arg(t).arg(b).arg(i)); });
    QObject::connect(&grid, &CMultiPlayWndManger::sigInstantToolFunction,
                     [&](stInstantRequst &) { note(QStringLiteral("instant")); });
    QObject::connect(&grid, &CMultiPlayWndManger::SigSeekVolume,
                     [&](int v) { note(QStringLiteral("volume %1").arg(v)); });
    QObject::connect(&grid, &CMultiPlayWndManger::SigReportVolumeStatus,
                     [&] { note(QStringLiteral("volume status")); });
    QObject::connect(&grid, &CMultiPlayWndManger::SigVideoBtns,
                     [&](int l, int i) { note(QStringLiteral("quality %1 %2").arg(l).arg(i)); });
    QObject::connect(&grid, &CMultiPlayWndManger::SigVideoParam,
                     [&](stVideoParam p) { note(QStringLiteral("param %1 %2").arg(p.channelId).arg(p.brightness)); });
    QObject::connect(&grid, &CMultiPlayWndManger::SigMousePoint,
                     [&](stPointFrame p) { note(QStringLiteral("point %1 %2").arg(p.strChannelId).arg(p.iStartX)); });
    QObject::connect(&grid, &CMultiPlayWndManger::SigPlayRegion,
                     [&](stLocationPos p) { note(QStringLiteral("region %1").arg(double(p.fRight))); });
    QObject::connect(&grid, &CMultiPlayWndManger::SigFisheyeParam,
                     [&](stFisheyeParam p) { note(QStringLiteral("fisheye %1").arg(double(p.fZoom))); });
    QObject::connect(&grid, &CMultiPlayWndManger::SigSinglePlayAction,
                     [&](bool r, int i) { note(QStringLiteral("action %1 %2").arg(r).arg(i)); });
    QObject::connect(&grid, &CMultiPlayWndManger::SigChangeSelWnd,
                     [&](int i) { note(QStringLiteral("sel %1").arg(i)); });
    QObject::connect(&grid, &CMultiPlayWndManger::sigSubToolFunction,
                     [&](int t, bool b, int i) { note(QStringLiteral("tool %1 %2 %3").arg(t).arg(b).arg(i)); });

    // Only this press produces the selection entry; the SetSelWndIndex and the enter on the
    // already selected window that follow add nothing to the record.
    emit wnd->SigMouseEvent(2, MOUSE_LEFT_PRESS);
    grid.SetSelWndIndex(2);
    Mouse(2, MOUSE_ENTER);
    emit wnd->SigSubTool(3, true, 2);
    emit wnd->SigTalkTip(1, false, 2);
    stInstantRequst request;
    emit wnd->SigInstantTool(request);
    emit wnd->SigClickedClose(2);
    emit wnd->SigSeekVolume(40);
    emit wnd->SigReportVolumeStatus();
    emit wnd->SigVideoBtns(3, 2);
    stVideoParam param;
    param.channelId = QStringLiteral("c9");
    param.brightness = 70;
    emit wnd->SigVideoParam(param);
    stPointFrame point;
    point.strChannelId = QStringLiteral("c9");
    point.iStartX = 12;
    emit wnd->SigMousePoint(point);
    stLocationPos region;
    region.fRight = 0.5f;
    emit wnd->SigPlayRegion(region);
    stFisheyeParam fish;
    fish.fZoom = 2.0f;
    emit wnd->SigFisheyeParam(fish);
    emit wnd->SigSinglePlayAction(true, 2);
    // One entry per emitted signal, in emit order. The record is complete without running the
    // event loop, so each relay arrives synchronously.
    const std::vector<QString> expected = {"sel 2",      "tool 3 1 2",    "talk 1 0 2",  "instant",     "close 2",
                                           "volume 40",  "volume status", "quality 3 2", "param c9 70", "point c9 12",
                                           "region 0.5", "fisheye 2",     "action 1 2"};
    EXPECT_EQ(got, expected);
}

} // namespace
