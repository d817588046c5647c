// The grid's per-window operations: what reaches which window and what the
// grid's own tables keep.
#include "CMultiPlayWndManger.h"
#include "CSinglePlayWnd.h"
#include "GridProbe.h"
#include "PlaywndTestEnv.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh grid, sized and shown with layout 12, and waits until it is exposed so
// that cursor checks run on a visible widget.
class GridOpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.resize(800, 450);
        grid.SetLayout(12);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // Writes each window's table state through SetWndStatusText with empty text, and passes the
    // playing flag only when the state equals CMultiPlayWndManger::kPlaying.
    void SetStates(const std::map<int, int> &states)
    {
        for (const auto &s : states)
            grid.SetWndStatusText(s.first, QString(), s.second == CMultiPlayWndManger::kPlaying, false, s.second);
    }
    CMultiPlayWndManger grid;
};

TEST_F(GridOpsTest, StatusTextForAllReachesOnlyPlayingWindows)
{
    // Windows 0 and 1 get state 1 and window 2 gets state 2, so the call for all below can be seen
    // to skip window 2.
    SetStates({{0, 1}, {1, 1}, {2, 2}});
    // Window 2 gets its own text first, so the checks can show that the call for all left it
    // alone.
    grid.SetWndStatusText(2, QStringLiteral("连接中"), false, false, 2);
    // Index -1 addresses every window: the text lands on the state-1 windows 0 and 1, not on
    // window 2.
    grid.SetWndStatusText(-1, QStringLiteral("网络断开"), false, false, 2);
    EXPECT_EQ(probe::ShowText(grid.Wnd(0)), QStringLiteral("网络断开"));
    EXPECT_EQ(probe::ShowText(grid.Wnd(1)), QStringLiteral("网络断开"));
    EXPECT_EQ(probe::ShowText(grid.Wnd(2)), QStringLiteral("连接中"));
    // After the call for all, the table holds only windows 0 and 1, both rewritten to state 2;
    // window 2's entry is gone.
    EXPECT_EQ(grid.GetWndStateMap(), (std::map<int, int>{{0, 2}, {1, 2}}));
    // A window that does not exist still gets its table entry.
    grid.SetWndStatusText(40, QStringLiteral("x"), false, false, 1);
    EXPECT_EQ(grid.GetWndStateMap().at(40), 1);
}

TEST_F(GridOpsTest, PassThroughOperationsReachTheirWindow)
{
    // The flag comes before the window index here, unlike the other per-window calls.
    grid.ShowWndWaiting(true, 4);
    EXPECT_TRUE(probe::IsWaiting(grid.Wnd(4)));
    EXPECT_FALSE(probe::IsWaiting(grid.Wnd(5)));
    grid.ShowWndWaiting(false, 4);
    EXPECT_FALSE(probe::IsWaiting(grid.Wnd(4)));

    grid.SetWndChannelName(3, QStringLiteral("前门"), QStringLiteral("播放中"));
    EXPECT_EQ(probe::Title(grid.Wnd(3)), QStringLiteral("前门"));

    SetStates({{1, 1}, {2, 2}});
    // The error tip for all reaches both windows that have a state entry, whether 1 or 2, and
    // skips window 3, which has none; the status text for all reached only state 1.
    grid.ShowWndErrorTip(-1, true, 1234, false);
    EXPECT_TRUE(probe::ErrorShown(grid.Wnd(1)));
    EXPECT_TRUE(probe::ErrorShown(grid.Wnd(2)));
    EXPECT_FALSE(probe::ErrorShown(grid.Wnd(3)));

    // For an existing window this call also writes its state into the grid's table.
    grid.SetWndUpdatesEnabled(6, true, 2);
    EXPECT_EQ(grid.GetWndStateMap().at(6), 2);
    grid.SetWndUpdatesEnabled(60, true, 2); // no window: no entry
    EXPECT_FALSE(grid.GetWndStateMap().count(60));

    // Mode 1 on one window turns the grid's own cursor into an open hand, and mode 0 turns it back
    // into the arrow.
    grid.SetWndMouseMode(5, 1, false);
    EXPECT_EQ(grid.GetWndMouseMode(5), 1);
    EXPECT_EQ(grid.cursor().shape(), Qt::OpenHandCursor);
    grid.SetWndMouseMode(5, 0, false);
    EXPECT_EQ(grid.cursor().shape(), Qt::ArrowCursor);
    // An index with no window reads mode 0 rather than failing.
    EXPECT_EQ(grid.GetWndMouseMode(99), 0);

    grid.ShowWndTalkTip(2, true);
    EXPECT_TRUE(grid.IsWndTalkTipShown(2));
    // The selected-window query looks at the current selection, so it stays false until window 2
    // is selected below.
    EXPECT_FALSE(grid.IsSelWndTalkTipShown());
    grid.SelectWnd(2, false);
    EXPECT_TRUE(grid.IsSelWndTalkTipShown());
    EXPECT_FALSE(grid.IsWndTalkTipShown(99));

    // Each existing window has a non-null play handle and fisheye handle, and two windows never
    // share a play handle; index 16 gives a null handle.
    EXPECT_NE(grid.GetPlayHwnd(0), HWND(0));
    EXPECT_NE(grid.GetFishPlayHwnd(0), HWND(0));
    EXPECT_NE(grid.GetPlayHwnd(0), grid.GetPlayHwnd(1));
    EXPECT_EQ(grid.GetPlayHwnd(16), HWND(0));
}

TEST_F(GridOpsTest, SelectedWindowOperationsUseTheStoredSelection)
{
    // SelectWnd stores the selection, and the SetSelWnd calls below act on whichever window that
    // stored index names.
    grid.SelectWnd(2, false);
    grid.SetSelWndFisheye(true);
    // Fisheye on sets the surface kind to 2 and fisheye off sets it back to 0.
    EXPECT_EQ(grid.Wnd(2)->SurfaceKind(), 2);
    grid.SetSelWndHandCursor(true);
    EXPECT_EQ(grid.Wnd(2)->cursor().shape(), Qt::OpenHandCursor);
    grid.SetSelWndFisheye(false);
    EXPECT_EQ(grid.Wnd(2)->SurfaceKind(), 0);
    // -1 addresses no window here, although GetSelWndIndex reads it as 0.
    grid.SetSelWndIndex(-1);
    grid.SetSelWndFisheye(true);
    // Window 0 keeps surface kind 0, so the stored -1 reached no window.
    EXPECT_EQ(grid.Wnd(0)->SurfaceKind(), 0);
    // Instant-replay codes reach the named window.
    grid.HandleInstantPlayMsg(3, 53, stInstantPlayInfo(), 0);
    EXPECT_EQ(grid.Wnd(3)->SurfaceKind(), 1);
    grid.HandleInstantPlayMsg(3, 54, stInstantPlayInfo(), 0);
    EXPECT_EQ(grid.Wnd(3)->SurfaceKind(), 0);
}

TEST_F(GridOpsTest, StopAndClearReturnWindowsToIdle)
{
    // Three windows get state entries, two of them a mouse mode, and window 1 a record type, so
    // the test can see what each stop and clear removes.
    SetStates({{0, 1}, {1, 2}, {2, 1}});
    grid.SetWndMouseMode(0, 1, false);
    grid.SetWndMouseMode(2, 2, false);
    grid.SetWndRecordType(1, 2);
    // StopWnd clears that window's mouse mode and removes its state entry.
    grid.StopWnd(0);
    EXPECT_EQ(grid.GetWndMouseMode(0), 0);
    EXPECT_FALSE(grid.GetWndStateMap().count(0));
    // ClearWnd with -1 empties the whole state table, and the mouse-mode entries go with it.
    grid.ClearWnd(-1);
    EXPECT_TRUE(grid.GetWndStateMap().empty());
    EXPECT_EQ(grid.GetWndRecordType(1), 2); // record sources stay
    // With no mouse-mode entry left the grid shows the arrow on entry.
    emit grid.Wnd(2)->SigMouseEvent(2, MOUSE_ENTER);
    EXPECT_EQ(grid.cursor().shape(), Qt::ArrowCursor);
}

// A live start shows its window connecting before its own stop report
// arrives: that stop ends what the old play had, keeps what the start shows
// and the window's starting state (it is not free for the next start).
TEST_F(GridOpsTest, LiveStartStopKeepsTheConnectingWindow)
{
    const QString connecting = QStringLiteral("前门 连接中");
    // Both windows get the same play set-up, so only the stop call below makes them differ.
    for (int wnd : {0, 1}) {
        grid.SetWndMouseMode(wnd, 1, false);
        grid.SetWndRecordState(wnd, true, false);
        grid.ShowWndWaiting(true, wnd);
        grid.SetWndStatusText(wnd, connecting, true, false, 2);
        grid.SetWndChannelName(wnd, QStringLiteral("前门"), QStringLiteral("预览中"));
    }
    // Window 0 stops through the live-start path and window 1 through the plain stop.
    grid.StopWndForLiveStart(0);
    grid.StopWnd(1);
    for (int wnd : {0, 1}) {
        SCOPED_TRACE(wnd);
        EXPECT_EQ(grid.GetWndMouseMode(wnd), 0);
        // Both stops clear the mouse mode, recording and top bar, but only the plain stop leaves
        // the window idle.
        EXPECT_EQ(grid.IsIdleWnd(wnd), wnd == 1);
        EXPECT_FALSE(probe::IsRecording(grid.Wnd(wnd)));
        EXPECT_FALSE(probe::TopBarShown(grid.Wnd(wnd)));
    }
    // Window 0 keeps its connecting entry, its text, its waiting sign and its title; window 1
    // loses all of them.
    EXPECT_EQ(grid.GetWndStateMap().at(0), CMultiPlayWndManger::kConnecting);
    EXPECT_FALSE(grid.GetWndStateMap().count(1));
    EXPECT_EQ(probe::ShowText(grid.Wnd(0)), connecting);
    EXPECT_TRUE(probe::IsWaiting(grid.Wnd(0)));
    EXPECT_EQ(probe::Title(grid.Wnd(0)), QStringLiteral("前门"));
    EXPECT_EQ(probe::ShowText(grid.Wnd(1)), QString());
    EXPECT_FALSE(probe::IsWaiting(grid.Wnd(1)));
    EXPECT_EQ(probe::Title(grid.Wnd(1)), QString());
}

TEST_F(GridOpsTest, RecordSourceReadsOneOnAFreshGrid)
{
    // Before any set, window 3 reads 1 while window 4 reads 0 on the same grid.
    EXPECT_EQ(grid.GetWndRecordType(3), 1);
    grid.SetWndRecordType(3, 2);
    EXPECT_EQ(grid.GetWndRecordType(3), 2);
    EXPECT_EQ(grid.GetWndRecordType(4), 0);
}

TEST_F(GridOpsTest, RatioKindTwoChangesEveryWindow)
{
    // Ratio kind 2 is applied to every window even though a single index, 5, is passed.
    grid.SetWndRatio(2, 5, 100, 100);
    for (int i = 0; i < grid.WndCount(); ++i)
        EXPECT_EQ(probe::RatioKind(grid.Wnd(i)), 2) << i;
    // Kind 4 reaches only window 5; window 6 keeps kind 2.
    grid.SetWndRatio(4, 5, 21, 9);
    EXPECT_EQ(probe::RatioKind(grid.Wnd(5)), 4);
    EXPECT_EQ(probe::RatioKind(grid.Wnd(6)), 2);
    // The by-index form sets window 6 to kind 3; the two -1 arguments are not checked here.
    grid.SetWndRatioByIndex(6, -1, -1, 3);
    EXPECT_EQ(probe::RatioKind(grid.Wnd(6)), 3);
}

TEST_F(GridOpsTest, RecordingForAllStartsOnPlayingAndStopsEverywhere)
{
    SetStates({{0, 1}, {1, 2}, {2, 1}});
    // Starting recording for all reaches the state-1 windows 0 and 2 and skips window 1, which has
    // state 2.
    grid.SetWndRecordState(-1, true, true);
    EXPECT_TRUE(probe::IsRecording(grid.Wnd(0)));
    EXPECT_FALSE(probe::IsRecording(grid.Wnd(1)));
    EXPECT_TRUE(probe::IsRecording(grid.Wnd(2)));
    grid.SetWndRecordState(1, true, false);
    grid.SetWndRecordState(3, true, false); // no play state: out of reach of "all"
    EXPECT_TRUE(probe::IsRecording(grid.Wnd(1)));
    // Stopping recording for all reaches windows 0, 1 and 2 but not window 3, which has no state
    // entry.
    grid.SetWndRecordState(-1, false, true);
    for (int i : {0, 1, 2})
        EXPECT_FALSE(probe::IsRecording(grid.Wnd(i))) << i;
    EXPECT_TRUE(probe::IsRecording(grid.Wnd(3)));
}

TEST_F(GridOpsTest, QualityListKeepsTheLastNameOfALevelAndAddressesTheSelection)
{
    stDevDetailInfo detail;
    detail.iVideoLevel = 1;
    // Level 0 appears twice; the expected map keeps the later name for it, so the result is {0:
    // "标清", 1: "高清"}.
    for (auto q : {std::make_pair(0, "流畅"), std::make_pair(1, "高清"), std::make_pair(0, "标清")}) {
        stVideoQualityInfo info;
        info.iVideoLevel = q.first;
        info.strVideoQualityName = QString::fromUtf8(q.second);
        detail.videoQualityInfos.push_back(info);
    }
    grid.SetWndQualityList(detail, 4);
    EXPECT_EQ(probe::QualityLevels(grid.Wnd(4)), (std::map<int, QString>{{0, "标清"}, {1, "高清"}}));
    grid.SelectWnd(7, false);
    // Index -2 addresses the stored selection, window 7.
    grid.SetWndQualityList(detail, -2);
    EXPECT_EQ(probe::QualityLevels(grid.Wnd(7)).size(), 2u);
    // A stored selection of -1 reaches no window.
    grid.SetSelWndIndex(-1);
    grid.SetWndQualityList(stDevDetailInfo(), -1);
    EXPECT_EQ(probe::QualityLevels(grid.Wnd(0)).size(), 0u);
    EXPECT_EQ(probe::QualityLevels(grid.Wnd(7)).size(), 2u);
}

} // namespace
