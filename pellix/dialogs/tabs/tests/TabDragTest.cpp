/*
 * Drives CTabScene's drag path through two shown bars: a source with three red-iconed tabs whose
 * data is the lowercased text, and a target with two text-only tabs. Drag tests install a
 * drag-exec callback that plays the user's drop inside the drag loop and returns the outcome a
 * real loop would, then press a tab and move well below it so StartDragOut fires. Drops reach a
 * scene through DropOnView on its view.
 */
#include "TabSceneSupport.h"

#include <gtest/gtest.h>

#include <QDrag>
#include <QSignalSpy>

namespace {

using namespace TabTest;
using Pellix::CTabScene;

class TabDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* text : {"Alpha", "Beta", "Gamma"}) {
            source.scene.AddTab(SolidIcon(Qt::red), QString::fromLatin1(text));
            // Count() - 1 is the tab just added, so the data follows the text: "alpha", "beta",
            // "gamma".
            source.scene.SetTabData(source.scene.Count() - 1, QString::fromLatin1(text).toLower());
        }
        target.scene.AddTab(QStringLiteral("Left"));
        target.scene.AddTab(QStringLiteral("Right"));
    }

    // Presses the tab at `index` of the source bar and pulls it out below the
    // bar; `onDrop` plays the user's drop inside the drag loop.
    void DragOut(int index, const std::function<CTabScene::DragOutcome(QDrag*)>& onDrop)
    {
        // Installed before the press so the drag started by the move runs it.
        source.scene.SetDragExec(onDrop);
        const QPointF inTab = source.scene.TabItem(index)->mapToScene(QPointF(30, 15));
        SceneMouse(source.scene, QEvent::GraphicsSceneMousePress, inTab);
        SceneMouse(source.scene, QEvent::GraphicsSceneMouseMove, inTab + QPointF(0, 80), inTab);
    }

    ShownBar source{500, 40};
    ShownBar target{500, 40};
};

TEST_F(TabDragTest, TabDroppedNowhereIsReportedDraggedOut)
{
    QSignalSpy left(&source.scene, &CTabScene::SignalDragLeaveTabBar);
    QSignalSpy out(&source.scene, &CTabScene::SignalDragOutTabBar);
    int countDuringDrag = -1;
    QString textInDrag;
    DragOut(1, [&](QDrag* drag) {
        // Inside the loop the tab is already gone (3 to 2) and the leave signal has fired, yet the
        // mime data still names it.
        countDuringDrag = source.scene.Count();
        textInDrag = drag->mimeData()->property("TabItemText").toString();
        EXPECT_EQ(left.count(), 1);
        // No action and no target: dropped nowhere, so the out signal fires and the data stays
        // readable.
        return CTabScene::DragOutcome{Qt::IgnoreAction, nullptr};
    });
    EXPECT_EQ(countDuringDrag, 2);
    EXPECT_EQ(textInDrag, QStringLiteral("Beta"));
    EXPECT_EQ(out.count(), 1);
    EXPECT_EQ(source.scene.GetDragOutTabData(), QVariant(QStringLiteral("beta")));
    EXPECT_TABS_SOUND(source.scene);
}

TEST_F(TabDragTest, DropBackOnLeftHalfInsertsBeforeThatTab)
{
    QSignalSpy added(&source.scene, &CTabScene::SignalTabDragAdded);
    QSignalSpy out(&source.scene, &CTabScene::SignalDragOutTabBar);
    DragOut(2, [this](QDrag* drag) {
        // Left half of "Alpha" (tab 0).
        const QPoint onAlpha = source.view.mapFromScene(source.scene.TabItem(0)->mapToScene(QPointF(5, 15)));
        EXPECT_TRUE(DropOnView(source.view, onAlpha, drag->mimeData()));
        // A move accepted by the viewport counts as taken, so no out signal fires.
        return CTabScene::DragOutcome{Qt::MoveAction, source.view.viewport()};
    });
    EXPECT_EQ(Texts(source.scene), (QStringList{"Gamma", "Alpha", "Beta"}));
    EXPECT_EQ(source.scene.CurrentIndex(), 0);
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toInt(), 0);
    EXPECT_EQ(out.count(), 0);
    EXPECT_EQ(source.scene.TabToolTip(0), QString());
    EXPECT_EQ(source.scene.GetDragOutTab(), nullptr);
    EXPECT_TABS_SOUND(source.scene);
}

TEST_F(TabDragTest, DropOnOtherBarFreeAreaAppendsAndDuplicatesAreRefused)
{
    QSignalSpy added(&target.scene, &CTabScene::SignalTabDragAdded);
    DragOut(0, [this](QDrag* drag) {
        // x = 450 lies past both target tabs, so the drop appends at index 2.
        EXPECT_TRUE(DropOnView(target.view, QPoint(450, 20), drag->mimeData()));
        return CTabScene::DragOutcome{Qt::MoveAction, target.view.viewport()};
    });
    EXPECT_EQ(Texts(target.scene), (QStringList{"Left", "Right", "Alpha"}));
    EXPECT_EQ(target.scene.CurrentIndex(), 2);
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toInt(), 2);
    EXPECT_EQ(Texts(source.scene), (QStringList{"Beta", "Gamma"}));

    // The same tab (text and data) dropped again adds nothing.
    auto again = TabDragData(QStringLiteral("Alpha"), QStringLiteral("alpha"));
    // The result is not checked: the enter still accepts a tab drag, and the duplicate is refused
    // only at the drop.
    DropOnView(target.view, QPoint(450, 20), again.get());
    EXPECT_EQ(target.scene.Count(), 3);
    EXPECT_TABS_SOUND(target.scene);
}

TEST_F(TabDragTest, PinnedTabCannotLeaveAndDropsStayOutOfPinnedBlock)
{
    source.scene.SetTabFixed(1, true);  // "Beta" pinned at 0
    QSignalSpy left(&source.scene, &CTabScene::SignalDragLeaveTabBar);
    bool dragged = false;
    // Pressing the pinned tab starts no drag, so the callback never runs and no leave signal
    // fires.
    DragOut(0, [&](QDrag*) {
        dragged = true;
        return CTabScene::DragOutcome{};
    });
    EXPECT_FALSE(dragged);
    EXPECT_EQ(left.count(), 0);
    // The release ends the press left over from DragOut.
    SceneMouse(source.scene, QEvent::GraphicsSceneMouseRelease, QPointF(30, 15));

    auto data = TabDragData(QStringLiteral("Delta"), 4);
    const QPoint onBeta = source.view.mapFromScene(source.scene.TabItem(0)->mapToScene(QPointF(5, 15)));
    // The front half of pinned Beta would give index 0, but the pinned block raises it to 1.
    EXPECT_TRUE(DropOnView(source.view, onBeta, data.get()));
    EXPECT_EQ(source.scene.TabText(1), QStringLiteral("Delta"));
    EXPECT_EQ(source.scene.FixedCount(), 1);
    EXPECT_TABS_SOUND(source.scene);
}

TEST_F(TabDragTest, DisabledDraggingStillTakesDrops)
{
    source.scene.SetDragEnable(false);
    bool dragged = false;
    // With dragging off, the pull starts nothing and the bar keeps all three tabs.
    DragOut(1, [&](QDrag*) {
        dragged = true;
        return CTabScene::DragOutcome{};
    });
    EXPECT_FALSE(dragged);
    EXPECT_EQ(source.scene.Count(), 3);
    auto data = TabDragData(QStringLiteral("Delta"), 4);
    EXPECT_TRUE(DropOnView(source.view, QPoint(450, 20), data.get()));
    EXPECT_EQ(source.scene.Count(), 4);
}

TEST_F(TabDragTest, FilesFromTheDesktopAreRefused)
{
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/clip.mp4"))});
    // URLs alone fail the tab-drag check, so the enter is ignored and no incoming tab is built.
    EXPECT_FALSE(DropOnView(target.view, QPoint(450, 20), &files));
    EXPECT_EQ(target.scene.Count(), 2);
    EXPECT_EQ(target.scene.GetDragOutTab(), nullptr);
}

}  // namespace
