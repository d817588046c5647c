/*
 * Tests CTabScene as a whole: layout of the tabs and the overflow arrow, the menu listing every
 * tab, pinning tabs into a leading block, removal and upkeep of the current index, wheel
 * selection, tab styles, and reordering by mouse drags. Most tests build a vertical bar 120 wide
 * through MakeVertical. EXPECT_TABS_SOUND then asks the scene's CheckInvariants for an empty
 * report. A fuzz test runs 400 seeded random operations on a shown horizontal bar and checks the
 * invariants after each one.
 */
#include "TabSceneSupport.h"
#include "pellix/foundation/CMenu.h"
#include "suite/testing/TestSeed.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFontMetricsF>
#include <QGraphicsSceneWheelEvent>
#include <QRandomGenerator>
#include <QSignalSpy>

namespace {

using namespace TabTest;
using Pellix::CTabItem;
using Pellix::CTabScene;

// Texts of the menu's actions in order, compared against the tab order.
QStringList MenuTexts(const CTabScene& scene)
{
    QStringList texts;
    for (QAction* action : scene.Menu()->actions()) {
        texts << action->text();
    }
    return texts;
}

// Sent to the scene, not to an item; +120 is one wheel step up and -120 one step down.
void Wheel(CTabScene& scene, int delta)
{
    QGraphicsSceneWheelEvent event(QEvent::GraphicsSceneWheel);
    event.setDelta(delta);
    QApplication::sendEvent(&scene, &event);
}

class TabSceneTest : public ::testing::Test {
protected:
    // Builds a vertical bar 120 wide of the given height, with tabs named "Tab 0" upward, and
    // makes the first tab current.
    void MakeVertical(int height, int tabs)
    {
        scene.SetLayoutDirect(CTabScene::LayoutVertical);
        scene.setSceneRect(0, 0, 120, height);
        for (int i = 0; i < tabs; ++i) {
            scene.AddTab(QStringLiteral("Tab %1").arg(i));
        }
        scene.SetCurrentIndex(0);
    }
    CTabScene scene;
};

// At height 100 two tabs show, at y -2 and y 42, a step of 44. The third tab is hidden and the
// arrow sits at y 85. The menu still lists all three tabs, including the hidden one.
TEST_F(TabSceneTest, VerticalBarOverflowsBehindTheArrow)
{
    MakeVertical(100, 3);
    EXPECT_EQ(scene.CurrentShowTabNum(), 2);
    EXPECT_EQ(scene.TabItem(0)->pos(), QPointF(2, -2));
    EXPECT_EQ(scene.TabItem(1)->pos(), QPointF(2, 42));
    EXPECT_FALSE(scene.TabItem(2)->isVisible());
    EXPECT_TRUE(scene.ArrowItem()->isVisible());
    EXPECT_EQ(scene.ArrowItem()->pos(), QPointF(2, 85));
    EXPECT_EQ(MenuTexts(scene), Texts(scene));
    EXPECT_TABS_SOUND(scene);
}

// Pinning Tab 1 moves it to index 0, giving Tab 1, Tab 0, Tab 2. Menu entry 2 is the hidden Tab 2:
// choosing it moves it from 2 to 1, the first unpinned place, in a single move, and makes it
// current.
TEST_F(TabSceneTest, HiddenTabChosenInMenuMovesToFirstUnpinnedPlace)
{
    MakeVertical(100, 3);
    scene.SetTabFixed(1, true);  // "Tab 1" moves to 0
    ASSERT_EQ(scene.FixedCount(), 1);
    QSignalSpy moved(&scene, &CTabScene::SignalTabMoved);
    scene.Menu()->actions().at(2)->trigger();
    EXPECT_EQ(Texts(scene), (QStringList{"Tab 1", "Tab 2", "Tab 0"}));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0), (QList<QVariant>{2, 1}));
    EXPECT_EQ(scene.CurrentIndex(), 1);
    EXPECT_TABS_SOUND(scene);
}

// Pinning index 3 of five emits one move, 3 to 0. Index 0 is then already pinned, so pinning it
// again emits nothing and the fixed count stays at 1.
TEST_F(TabSceneTest, PinningMovesTheTabToThePinnedBlock)
{
    MakeVertical(400, 5);
    QSignalSpy moved(&scene, &CTabScene::SignalTabMoved);
    scene.SetTabFixed(3, true);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0), (QList<QVariant>{3, 0}));
    EXPECT_EQ(scene.TabText(0), QStringLiteral("Tab 3"));
    scene.SetTabFixed(0, true);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(scene.FixedCount(), 1);
    EXPECT_TABS_SOUND(scene);
}

// From Tab 0 to Tab 3, removing the current tab 2 makes index 1 current and signals 1. Removing
// the current tab 0 keeps 0 current, leaving Tab 1 and Tab 3. Pinning index 1 moves Tab 3 to 0,
// and removing it drops the fixed count to 0. The last removal leaves no tabs and current -1.
TEST_F(TabSceneTest, RemovingTabsKeepsCurrentAndFixedCountSound)
{
    MakeVertical(400, 4);
    QSignalSpy changed(&scene, &CTabScene::SignalCurrentChanged);
    scene.SetCurrentIndex(2);
    scene.RemoveTab(2);
    EXPECT_EQ(scene.CurrentIndex(), 1);
    EXPECT_EQ(changed.last().at(0).toInt(), 1);
    scene.SetCurrentIndex(0);
    changed.clear();
    scene.RemoveTab(0);
    EXPECT_EQ(scene.CurrentIndex(), 0);
    EXPECT_GE(changed.count(), 1);
    scene.SetTabFixed(1, true);
    scene.RemoveTab(0);
    EXPECT_EQ(scene.FixedCount(), 0);
    EXPECT_TABS_SOUND(scene);
    scene.RemoveTab(0);
    EXPECT_EQ(scene.Count(), 0);
    EXPECT_EQ(scene.CurrentIndex(), -1);
    EXPECT_TABS_SOUND(scene);
}

// Adding a tab signals current 0 even though 0 was already current, and removing that tab signals
// again.
TEST_F(TabSceneTest, CurrentChangedAfterEveryInsertionAndRemoval)
{
    MakeVertical(400, 2);
    QSignalSpy changed(&scene, &CTabScene::SignalCurrentChanged);
    scene.AddTab(QStringLiteral("More"));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).toInt(), 0);
    changed.clear();
    scene.RemoveTab(2);
    EXPECT_GE(changed.count(), 1);
}

// Only tabs 0 and 1 show at height 100. Wheel up at 0 stays at 0, and wheel down moves to 1. A
// second wheel down would reach the hidden Tab 2, so current stays at 1.
TEST_F(TabSceneTest, WheelNeverSelectsHiddenTab)
{
    MakeVertical(100, 3);
    Wheel(scene, 120);
    EXPECT_EQ(scene.CurrentIndex(), 0);
    Wheel(scene, -120);
    EXPECT_EQ(scene.CurrentIndex(), 1);
    Wheel(scene, -120);
    EXPECT_EQ(scene.CurrentIndex(), 1);
    EXPECT_TABS_SOUND(scene);
}

// Each named style lets the insertion succeed and keeps only the parts that style shows. A style
// cast from 3 makes AddTab return -1 and leaves the count unchanged.
TEST_F(TabSceneTest, InsertionWithUnknownStyleFails)
{
    MakeVertical(400, 1);
    const struct {
        int style;
        bool text;
        bool icon;
    } cases[] = {{CTabScene::TabIconAndText, true, true},
                 {CTabScene::TabIconOnly, false, true},
                 {CTabScene::TabTextOnly, true, false}};
    for (const auto& row : cases) {
        scene.SetTabStyle(CTabScene::TabStyle(row.style));
        const int index = scene.AddTab(SolidIcon(Qt::red), QStringLiteral("Styled"));
        ASSERT_GE(index, 0);
        EXPECT_EQ(!scene.TabText(index).isEmpty(), row.text);
        EXPECT_EQ(!scene.TabIcon(index).isNull(), row.icon);
    }
    const int before = scene.Count();
    scene.SetTabStyle(CTabScene::TabStyle(3));
    EXPECT_EQ(scene.AddTab(QStringLiteral("Bad")), -1);
    EXPECT_EQ(scene.Count(), before);
}

// In a horizontal bar 300 by 38, a plain tab is at least 20 + text advance + 17 wide, a tab with
// an icon at least 54 + advance + 17, and every tab is 38 high. Tabs start at (-2, 2), each next
// one offset by the previous width. Once overflow shows the arrow, it sits at 300 - 17 + 2 = 285.
TEST_F(TabSceneTest, HorizontalTabsAreAsWideAsTheirPaintingAndOverflow)
{
    scene.setSceneRect(0, 0, 300, 38);
    scene.AddTab(QStringLiteral("Alpha"));
    scene.AddTab(SolidIcon(Qt::red), QStringLiteral("Beta"));
    const QFontMetricsF metrics(scene.font());
    const QRectF plain = scene.TabItem(0)->boundingRect();
    const QRectF withIcon = scene.TabItem(1)->boundingRect();
    EXPECT_GE(plain.width(), 20 + metrics.horizontalAdvance(QStringLiteral("Alpha")) + 17);
    EXPECT_GE(withIcon.width(), 54 + metrics.horizontalAdvance(QStringLiteral("Beta")) + 17);
    EXPECT_EQ(plain.height(), 38);
    EXPECT_EQ(scene.TabItem(0)->pos(), QPointF(-2, 2));
    EXPECT_EQ(scene.TabItem(1)->pos(), QPointF(-2 + plain.width(), 2));
    // The cap of 20 tabs turns a layout that never overflows into a failure instead of an endless
    // loop.
    while (scene.ArrowItem()->isVisible() == false) {
        scene.AddTab(QStringLiteral("Overflowing tab"));
        ASSERT_LT(scene.Count(), 20);
    }
    EXPECT_LT(scene.CurrentShowTabNum(), scene.Count());
    EXPECT_EQ(scene.ArrowItem()->pos(), QPointF(300 - 17 + 2, 2));
    EXPECT_TABS_SOUND(scene);
}

// A press at (30, 10) hits the pinned Tab 0, and dragging it to y 60 leaves the order unchanged. A
// press at y 100 selects Tab 2. Moving up in steps of 10 to y 10 swaps it past Tab 1 only and
// stops at the pinned block: one move from 2 to 1, with the dragged tab current at 1.
TEST_F(TabSceneTest, PinnedTabsNeitherReorderNorReceiveReorderedTabs)
{
    MakeVertical(400, 4);
    scene.SetTabFixed(0, true);
    // Dragging the pinned current tab moves nothing.
    SceneMouse(scene, QEvent::GraphicsSceneMousePress, QPointF(30, 10));
    SceneMouse(scene, QEvent::GraphicsSceneMouseMove, QPointF(30, 60), QPointF(30, 10));
    SceneMouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(30, 60));
    EXPECT_EQ(Texts(scene), (QStringList{"Tab 0", "Tab 1", "Tab 2", "Tab 3"}));
    // Tab 2 dragged up stops at the pinned block.
    QSignalSpy moved(&scene, &CTabScene::SignalTabMoved);
    SceneMouse(scene, QEvent::GraphicsSceneMousePress, QPointF(30, 100));
    ASSERT_EQ(scene.CurrentIndex(), 2);
    // Each move passes the previous point as the last scene position, so the drag proceeds in
    // consecutive 10-unit steps.
    for (int y = 100; y > 10; y -= 10) {
        SceneMouse(scene, QEvent::GraphicsSceneMouseMove, QPointF(30, y - 10), QPointF(30, y));
    }
    SceneMouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(30, 10));
    EXPECT_EQ(Texts(scene), (QStringList{"Tab 0", "Tab 2", "Tab 1", "Tab 3"}));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0), (QList<QVariant>{2, 1}));
    EXPECT_EQ(scene.CurrentIndex(), 1);
    EXPECT_TABS_SOUND(scene);
}

// Random operations; the invariants must hold after each one.
TEST_F(TabSceneTest, FuzzedOperationsKeepInvariants)
{
    // TestSeed supplies the seed and SeedNote adds it to every failure message, so a failing run
    // can be repeated.
    const unsigned seed = suite::TestSeed();
    SCOPED_TRACE(suite::SeedNote(seed));
    QRandomGenerator random(seed);
    CTabScene other;
    other.AddTab(QStringLiteral("Visitor"));
    // A horizontal bar shown at 260 by 40, so that resizes and drops go through a real view and
    // its viewport.
    ShownBar bar(260, 40);
    CTabScene& s = bar.scene;
    // Drag execution is replaced by a lambda that returns a default DragOutcome for every drag
    // started during the run.
    s.SetDragExec([](QDrag*) { return CTabScene::DragOutcome{}; });
    for (int step = 0; step < 400; ++step) {
        const int count = s.Count();
        // With no tabs the pick is 0, so removal, pinning and selection are also tried on an empty
        // scene.
        const int pick = count > 0 ? int(random.bounded(count)) : 0;
        const int operation = int(random.bounded(10));
        switch (operation) {
        case 0:
            s.SetTabStyle(CTabScene::TabStyle(random.bounded(3)));
            // The index runs from -1 up to count, one past each end. The final argument is true
            // for about one insertion in four.
            s.InsertTab(int(random.bounded(count + 2)) - 1, SolidIcon(Qt::red), QStringLiteral("T%1").arg(step), step,
                        random.bounded(4) == 0);
            break;
        case 1:
            s.RemoveTab(pick);
            break;
        case 2:
            s.SetTabFixed(pick, random.bounded(2) == 0);
            break;
        case 3:
            s.SetCurrentIndex(pick);
            break;
        case 4:
            Wheel(s, random.bounded(2) == 0 ? 120 : -120);
            break;
        case 5:
            // Width from 60 to 599 and height from 30 to 59. processEvents lets the resize reach
            // the scene before the invariants are checked.
            bar.view.resize(int(random.bounded(60, 600)), int(random.bounded(30, 60)));
            QApplication::processEvents();
            break;
        case 6:
            if (!s.Menu()->actions().isEmpty()) {
                s.Menu()->actions().at(int(random.bounded(s.Menu()->actions().size())))->trigger();
            }
            break;
        case 7: {
            const qreal x = random.bounded(200);
            SceneMouse(s, QEvent::GraphicsSceneMousePress, QPointF(x, 10));
            const qreal to = random.bounded(200);
            SceneMouse(s, QEvent::GraphicsSceneMouseMove, QPointF(to, 10), QPointF(x, 10));
            SceneMouse(s, QEvent::GraphicsSceneMouseRelease, QPointF(to, 10));
            break;
        }
        case 8: {
            auto data = TabDragData(QStringLiteral("D%1").arg(step), step);
            // The drop point is at y 20 with x below 250, and the data is built the way a tab bar
            // builds it.
            DropOnView(bar.view, QPoint(int(random.bounded(250)), 20), data.get());
            break;
        }
        default:
            s.AddTab(QStringLiteral("Plain %1").arg(step));
            break;
        }
        // Step and operation are printed with the seed so the failing operation can be replayed.
        ASSERT_EQ(s.CheckInvariants().toStdString(), std::string()) << "step " << step << " operation " << operation;
    }
}

}  // namespace
