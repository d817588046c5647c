/*
 * Tests the tab bar's scene items by sending events straight to one item through the scene. They
 * cover the close mark versus the rest of a tab, which close pixmap is painted, refusal of drags
 * that lack tab data, which edge a tab drop lands on, the background's refusal near the bar start,
 * and the arrow's click cycle around its menu. Each test starts from a vertical scene with two
 * tabs and the first one current. The close pixmaps are solid red and solid blue, so the colour of
 * one painted pixel shows which one was drawn.
 */
#include "TabSceneSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

using namespace TabTest;
using Pellix::CArrowItem;
using Pellix::CTabBarBackgroundItem;
using Pellix::CTabItem;
using Pellix::CTabScene;

class TabItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Red marks the plain close pixmap and blue the hover one, so a single pixel read at the
        // mark tells them apart.
        scene.SetLayoutDirect(CTabScene::LayoutVertical);
        scene.SetClosePixmap(Solid(Qt::red));
        scene.SetCloseHoverPixmap(Solid(Qt::blue));
        // A 300-high rectangle holds both tabs without overflow; tests that need the arrow shrink
        // it.
        scene.setSceneRect(0, 0, 120, 300);
        scene.AddTab(QStringLiteral("One"));
        scene.AddTab(QStringLiteral("Two"));
        scene.SetCurrentIndex(0);
    }
    CTabScene scene;
};

// A press inside CloseRect must only ask to close: no selection signal, the tab stays unselected
// and current stays at 0. A second press at (30, 30), away from the mark, then selects the tab and
// makes it current.
TEST_F(TabItemsTest, PressOnCloseMarkOfUnselectedTabOnlyAsksToClose)
{
    CTabItem* tab = scene.TabItem(1);
    // The tab is painted once before CloseRect is read, the same order the next test keeps.
    PaintItem(tab);
    QSignalSpy closed(tab, &CTabItem::SignalCloseTabItem);
    QSignalSpy selected(tab, &CTabItem::SignalItemSelected);
    ItemMouse(scene, tab, QEvent::GraphicsSceneMousePress, tab->CloseRect().center());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(selected.count(), 0);
    EXPECT_FALSE(tab->IsSelected());
    EXPECT_EQ(scene.CurrentIndex(), 0);

    ItemMouse(scene, tab, QEvent::GraphicsSceneMousePress, QPointF(30, 30));
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(scene.CurrentIndex(), 1);
}

// The selected tab draws the red close pixmap at its mark. The unselected tab draws nothing there
// until a hover move over the mark makes it blue, and a hover leave makes it blank again.
TEST_F(TabItemsTest, ClosePixmapOnSelectedTabHoverPixmapOnlyUnderPointer)
{
    CTabItem* current = scene.TabItem(0);
    CTabItem* other = scene.TabItem(1);
    PaintItem(current);
    const QPoint mark = current->CloseRect().center().toPoint();
    EXPECT_EQ(PaintItem(current).pixelColor(mark), QColor(Qt::red));
    // White is PaintItem's fill, so this asserts that nothing is drawn at the mark of the
    // unhovered, unselected tab.
    EXPECT_EQ(PaintItem(other).pixelColor(mark), QColor(Qt::white));

    QGraphicsSceneHoverEvent hover(QEvent::GraphicsSceneHoverMove);
    hover.setPos(mark);
    scene.sendEvent(other, &hover);
    EXPECT_EQ(PaintItem(other).pixelColor(mark), QColor(Qt::blue));
    QGraphicsSceneHoverEvent leave(QEvent::GraphicsSceneHoverLeave);
    scene.sendEvent(other, &leave);
    EXPECT_EQ(PaintItem(other).pixelColor(mark), QColor(Qt::white));
}

// A drag holding only a file URL carries none of the Tab* properties that TabDragData sets. The
// tab and the background must leave it ignored through enter, move and drop.
TEST_F(TabItemsTest, DragsWithoutTabDataAreRefusedByEveryItem)
{
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
    scene.setSceneRect(0, 0, 120, 60);  // overflow shows the arrow
    for (QGraphicsItem* item :
         {static_cast<QGraphicsItem*>(scene.TabItem(0)), static_cast<QGraphicsItem*>(scene.BackgroundItem())}) {
        // ItemDrag ignores the event before sending it, so false means the item never accepted it.
        EXPECT_FALSE(ItemDrag(scene, item, QEvent::GraphicsSceneDragEnter, QPointF(30, 30), &files));
        EXPECT_FALSE(ItemDrag(scene, item, QEvent::GraphicsSceneDragMove, QPointF(30, 30), &files));
        EXPECT_FALSE(ItemDrag(scene, item, QEvent::GraphicsSceneDrop, QPointF(30, 30), &files));
    }
}

// Unpinned, x 10 gives the leading edge and x 100 the trailing one in both text directions.
// Pinned, the left-to-right row at x 10 still gives the trailing edge, and the right-to-left row
// at x 100 gives the leading edge.
TEST_F(TabItemsTest, DropEdgeFollowsPointerHalfTextDirectionAndPinning)
{
    const struct {
        const char* name;
        Qt::LayoutDirection direction;
        bool pinned;
        qreal x;
        bool atFront;
    } cases[] = {
        {"ltr left half", Qt::LeftToRight, false, 10, true},
        {"ltr right half", Qt::LeftToRight, false, 100, false},
        {"ltr pinned left half", Qt::LeftToRight, true, 10, false},
        {"rtl left half", Qt::RightToLeft, false, 10, true},
        {"rtl right half", Qt::RightToLeft, false, 100, false},
        {"rtl pinned right half", Qt::RightToLeft, true, 100, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CTabItem* tab = scene.TabItem(1);
        tab->SetLayoutDirection(row.direction);
        tab->SetFixed(row.pinned);
        // Index 4 is the value the drop signal must carry first; 7 is only the TabItemData
        // payload.
        auto data = TabDragData(QStringLiteral("Other"), 7, 4);
        ASSERT_TRUE(ItemDrag(scene, tab, QEvent::GraphicsSceneDragEnter, QPointF(row.x, 10), data.get()));
        EXPECT_TRUE(tab->IsDropIndicatorShown());
        ASSERT_TRUE(ItemDrag(scene, tab, QEvent::GraphicsSceneDragMove, QPointF(row.x, 10), data.get()));
        EXPECT_EQ(tab->IsDropAtLeadingEdge(), row.atFront);
        QSignalSpy dropped(tab, &CTabItem::SignalDragDropItem);
        ItemDrag(scene, tab, QEvent::GraphicsSceneDrop, QPointF(row.x, 10), data.get());
        ASSERT_EQ(dropped.count(), 1);
        // The drop signal's arguments are the dragged index taken from TabItemIndex and whether
        // the drop is at the leading edge. The indicator must be hidden once the drop is done.
        EXPECT_EQ(dropped.at(0).at(0).toInt(), 4);
        EXPECT_EQ(dropped.at(0).at(1).toBool(), row.atFront);
        EXPECT_FALSE(tab->IsDropIndicatorShown());
        // Unpinning lets the next row start from an unpinned tab; the direction is set anew in
        // every row.
        tab->SetFixed(false);
    }
}

TEST_F(TabItemsTest, BackgroundRefusesDragsNearTheBarStart)
{
    CTabBarBackgroundItem* background = scene.BackgroundItem();
    QSignalSpy entered(background, &CTabBarBackgroundItem::SignalDragEnter);
    auto data = TabDragData(QStringLiteral("Other"), 7);
    const struct {
        CTabScene::LayoutDirect direct;
        QPointF pos;
        bool accepted;
    } cases[] = {
        {CTabScene::LayoutVertical, {5, 19.5}, false},
        {CTabScene::LayoutVertical, {5, 20}, true},
        {CTabScene::LayoutHorizontal, {19, 5}, false},
        {CTabScene::LayoutHorizontal, {20, 5}, true},
    };
    // Running total of accepted rows, because the spy keeps counting across the layout switches.
    int expectedSignals = 0;
    for (const auto& row : cases) {
        scene.SetLayoutDirect(row.direct);
        EXPECT_EQ(ItemDrag(scene, background, QEvent::GraphicsSceneDragMove, row.pos, data.get()), row.accepted);
        expectedSignals += row.accepted ? 1 : 0;
        EXPECT_EQ(entered.count(), expectedSignals);
    }
}

// Three tabs in a 100-high bar make the arrow visible. After a click opens the menu and Escape
// hides it, the next click emits nothing and only ends that cycle; the click after it opens again.
// ResetMenuOpen, as after a chosen entry, removes the need for that extra click.
TEST_F(TabItemsTest, ArrowClickAfterEscapeOnlyClosesThenOpens)
{
    scene.AddTab(QStringLiteral("Three"));
    scene.setSceneRect(0, 0, 120, 100);
    CArrowItem* arrow = scene.ArrowItem();
    ASSERT_TRUE(arrow->isVisible());
    QSignalSpy clicked(arrow, &CArrowItem::SignalArrowClicked);
    auto click = [this, arrow] {
        ItemMouse(scene, arrow, QEvent::GraphicsSceneMousePress, QPointF(5, 5));
        ItemMouse(scene, arrow, QEvent::GraphicsSceneMouseRelease, QPointF(5, 5));
    };
    click();
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(arrow->IsShownSelected());
    arrow->OnMenuHide();  // Escape closed the menu
    EXPECT_FALSE(arrow->IsShownSelected());
    // This click is swallowed: the count stays at 1.
    click();
    EXPECT_EQ(clicked.count(), 1);
    click();
    EXPECT_EQ(clicked.count(), 2);
    // A chosen entry resets the cycle: the next click opens at once.
    arrow->OnMenuHide();
    arrow->ResetMenuOpen();
    click();
    EXPECT_EQ(clicked.count(), 3);
}

}  // namespace
