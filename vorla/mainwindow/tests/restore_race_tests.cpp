// The page acts while the window still restores a mode's windows: its next
// command, sent through the link without waiting (as a page does), meets the
// windows as the whole restore leaves them, every event names the channel
// the window plays when it is sent, and each playback comes back at its own
// day and time. On the real engine front end and the simulated cloud; the
// restore's starts are paced wide apart, so the commands land in its middle.
#include "MainWindowTestBase.h"

#include "CLayout.h"
#include "CMainToolBar.h"
#include "CMultiPlayWndManger.h"
#include "CNetStreamLogic.h"
#include "CPlayWidget.h"
#include "CSinglePlayWnd.h"
#include "CSubToolBar.h"
#include "CplaybackToolBar.h"
#include "CPlayOper.h"
#include "CTesmarWapper.h"
#include "PreviewManager.h"
#include "SeekLog.h"
#include "halvane/Catalogue.h"
#include "hostlink/CommunicationWithOcx.h"
#include "mavro/PictureSurface.h"
#include "stInitParam.h"
#include "suite/testing/SpinUntil.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kRecorder[] = "HLVN00000001"; // sixteen channels, no stream key
const int kWideGapMs = 400;
const int kPlayWaitMs = 30000;

QString ChannelId(int channelNo)
{
    return QStringLiteral("%1-%2").arg(kRecorder).arg(channelNo);
}

QJsonObject ChannelData(int channelNo)
{
    return QJsonObject{{"deviceSerial", kRecorder},
                       {"channelNo", channelNo},
                       {"channelId", ChannelId(channelNo)},
                       {"channelName", QStringLiteral("ch %1").arg(channelNo)},
                       {"storeName", "store"},
                       {"storeId", "S001"}};
}

QJsonObject LiveArguments(int channelNo)
{
    return QJsonObject{{"response", QJsonObject{{"data", ChannelData(channelNo)}}}};
}

QJsonObject PlaybackArguments(int channelNo, const QDate &day)
{
    QJsonObject data = ChannelData(channelNo);
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    data.insert("startTime", date + " 12:00:00");
    data.insert("endTime", date + " 13:00:00");
    return QJsonObject{{"response", QJsonObject{{"data", data}}}};
}

// Days before today on which the channel recorded at noon, latest first.
std::vector<QDate> RecordedDays(int channelNo)
{
    std::vector<QDate> days;
    const auto catalogue = halvane::Catalogue::Current();
    const halvane::ChannelInfo *info = catalogue->FindChannel(kRecorder, channelNo);
    for (int back = 1; info && back <= 14; ++back) {
        const QDate day = QDate::currentDate().addDays(-back);
        const time_t noon = time_t(QDateTime(day, QTime(12, 0)).toSecsSinceEpoch());
        if (catalogue->HasRecordingOn(*info, noon) && !catalogue->Recordings(*info, noon, noon + 3600).empty())
            days.push_back(day);
    }
    return days;
}

} // namespace

class CMainWindowRestoreRaceTest : public CMainWindowTestBase {
protected:
    void SetUp() override
    {
        KeepSettings();
        HoldClock();
        stInitParam init;
        init.appKey = "appkey";
        init.quvexToken = "token";
        Init(init);
        OpenWindow();
        ASSERT_EQ(0, CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "appkey"));
        W().SetLiveStartGapsForTest(kWideGapMs, kWideGapMs);
        W().SetPlaybackStartGapsForTest(kWideGapMs, kWideGapMs);
        Settle();
    }
    void TearDown() override
    {
        if (m_window && W().PreviewMgr()) {
            Engine().StopAllPreview();
            Engine().StopAllPlayBack(true);
        }
        CMainWindowTestBase::TearDown();
    }

    // A page command through the link, queued as the pipe delivers it.
    void Page(const QString &name, const QJsonObject &arguments)
    {
        const QJsonObject request{{"funcName", name}, {"arguments", arguments}};
        emit W().Communication()->SigWebRequest(QJsonDocument(request).toJson().toStdString());
    }
    void ChangeModel(int mode) { Page("ChangeModel", QJsonObject{{"model", mode}}); }
    // Waits until the commands sent have run and no restore is under way.
    void Quiet(int mode)
    {
        ASSERT_TRUE(suite::SpinUntil([&] { return W().PlayMode() == mode && !W().IsStartingLiveViews(); }))
            << "mode " << W().PlayMode();
        QCoreApplication::processEvents();
    }
    // The user's click on a window's picture, as the mouse gives it.
    void ClickWnd(int index) { QTest::mouseClick(Grid().Wnd(index)->VideoSurface(), Qt::LeftButton); }
    // The user's click on a window's × (its bar shows while the mouse is
    // over the window).
    void CloseWnd(int index)
    {
        Grid().Wnd(index)->ShowTopBar(true, 0);
        QTest::mouseClick(Grid().Wnd(index)->CloseButton(), Qt::LeftButton);
    }
    // The left button pressed on a widget and, apart from it, let go there,
    // as the mouse gives them.
    static void Press(QWidget *widget) { QTest::mousePress(widget, Qt::LeftButton); }
    static void Release(QWidget *widget) { QTest::mouseRelease(widget, Qt::LeftButton); }
    // A pick of the playback bar's layout pop-up, once the bar's button
    // opened it (the bar acts on its clicks a turn later).
    QToolButton *OpenPlaybackLayoutPick(const char *name)
    {
        QTest::mouseClick(W().PlaybackToolBar()->findChild<QToolButton *>("tBtn_ChgLayout"), Qt::LeftButton);
        CLayout *popup = W().PlaybackToolBar()->LayoutPopup();
        if (!popup || !suite::SpinUntil([&] { return popup->isVisible(); }))
            return nullptr;
        return popup->findChild<QToolButton *>(QLatin1String(name));
    }
    // The user's click on a button of the live view's bar.
    void ClickBar(const char *button)
    {
        auto *found = W().MainToolBar()->findChild<QToolButton *>(QLatin1String(button));
        ASSERT_NE(nullptr, found) << button;
        QTest::mouseClick(found, Qt::LeftButton);
    }
    // The windows the page heard selected, in order.
    std::vector<int> WndInfos()
    {
        QCoreApplication::processEvents();
        std::vector<int> windows;
        for (const QJsonObject &info : Events("FireWndInfo"))
            windows.push_back(info.value("wndId").toInt());
        return windows;
    }
    int State(int index)
    {
        const std::map<int, int> states = Grid().GetWndStateMap();
        const auto it = states.find(index);
        return it == states.end() ? -1 : it->second;
    }
    // Every window of the list plays (its picture on screen), none other.
    bool PlayingExactly(const std::vector<int> &channels)
    {
        for (int i = 0; i < Grid().WndCount(); ++i) {
            const bool wanted = i < int(channels.size());
            if (wanted != (State(i) == CMultiPlayWndManger::kPlaying))
                return false;
        }
        return true;
    }
    // The window that plays the channel in the engine; -1 for none.
    int WndOf(int channelNo) { return Engine().FindWndByDevice(kRecorder, channelNo, std::string()); }
    // (window, channel id) of every success the page heard.
    using Heard = std::multiset<std::pair<int, std::string>>;
    Heard Successes()
    {
        Heard found;
        for (const QJsonObject &args : Events("NotifyEvent"))
            if (args.contains("PlaySucess")) {
                const QJsonObject success = args.value("PlaySucess").toObject();
                found.emplace(success.value("index").toInt(), success.value("channelId").toString().toStdString());
            }
        return found;
    }
    // The windows play the channels in order, the window's record names
    // them, and the page heard one success for each, none for another.
    // Judged once the commands sent have run and the restore's chain is
    // over (at once when a command finished it): a channel the chain would
    // start after them is seen too.
    void ExpectLiveViews(const std::vector<int> &channels)
    {
        EXPECT_TRUE(
            suite::SpinUntil([&] { return W().HostWorkWaiting() == 0 && !W().IsStartingLiveViews(); }, kPlayWaitMs))
            << "still restoring";
        const bool settled = suite::SpinUntil(
            [&] { return PlayingExactly(channels) && Successes().size() >= channels.size(); }, kPlayWaitMs);
        QCoreApplication::processEvents();
        EXPECT_TRUE(settled) << "windows not settled";
        Heard expected;
        for (int i = 0; i < int(channels.size()); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(i, WndOf(channels[i])) << "channel " << channels[i];
            EXPECT_EQ(channels[i], LiveCameras()[i].iChannelNo);
            expected.emplace(i, ChannelId(channels[i]).toStdString());
        }
        EXPECT_EQ(channels.size(), LiveCameras().size());
        const auto heard = Successes();
        EXPECT_EQ(expected, heard);
    }
    // The live views of the channels, each to its picture, in windows 0, 1, ...
    void StartLiveViews(const std::vector<int> &channels)
    {
        for (const int channel : channels)
            Page("StartPreview", LiveArguments(channel));
        ASSERT_TRUE(suite::SpinUntil([&] { return PlayingExactly(channels); }, kPlayWaitMs));
    }

    // The day and time a playback window plays now.
    QDateTime PlayTime(int index)
    {
        stPlayOperStatus status;
        W().GetPlayOperStatus(index, &status);
        return QDateTime::fromSecsSinceEpoch(qint64(status.tPlayTime));
    }
    bool PlaysFromNoonOf(int index, const QDate &day)
    {
        const QDateTime at = PlayTime(index);
        return State(index) == CMultiPlayWndManger::kPlaying && at.date() == day && at.time() >= QTime(11, 59, 0) &&
               at.time() < QTime(12, 10, 0);
    }
    struct Played {
        int channelNo;
        QDate day;
    };
    // Each window plays its channel from noon of its own day.
    void ExpectPlaybacks(const std::vector<Played> &played)
    {
        const bool settled = suite::SpinUntil(
            [&] {
                for (int i = 0; i < int(played.size()); ++i)
                    if (!PlaysFromNoonOf(i, played[i].day))
                        return false;
                return true;
            },
            kPlayWaitMs);
        EXPECT_TRUE(settled);
        for (int i = 0; i < int(played.size()); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(i, WndOf(played[i].channelNo)) << "channel " << played[i].channelNo;
            EXPECT_EQ(played[i].channelNo, PlaybackCameras()[i].iChannelNo);
            EXPECT_EQ(played[i].day, PlayTime(i).date());
            EXPECT_TRUE(PlaysFromNoonOf(i, played[i].day)) << PlayTime(i).toString().toStdString();
        }
        EXPECT_EQ(played.size(), PlaybackCameras().size());
    }
    // In playback, channel 3 of the first day in window 0, then (the page
    // selects window 1) channel 4 of the second in window 1.
    void StartTwoPlaybacks(const QDate &first, const QDate &second)
    {
        Page("OPen_SetLayout", QJsonObject{{"Layout", KindWith(4)}});
        ChangeModel(1);
        Quiet(1);
        Page("OPen_SetLayout", QJsonObject{{"Layout", KindWith(4)}});
        Page("StartPlayback", PlaybackArguments(3, first));
        ASSERT_TRUE(suite::SpinUntil([&] { return PlaysFromNoonOf(0, first); }, kPlayWaitMs));
        Grid().SelectWndByIndex(1);
        Page("StartPlayback", PlaybackArguments(4, second));
        ExpectPlaybacks({{3, first}, {4, second}});
        Settle();
    }
    // Two days on which both channels recorded at noon, the first earlier.
    static std::pair<QDate, QDate> TwoDays(int first, int second)
    {
        std::vector<QDate> both;
        const std::vector<QDate> a = RecordedDays(first);
        for (const QDate &day : RecordedDays(second))
            if (std::find(a.begin(), a.end(), day) != a.end())
                both.push_back(day);
        if (both.size() < 2)
            return {};
        return {both[1], both[0]};
    }
};

// After a return to live view the page's next command, sent at once, is
// handled as if the restore had ended: a start goes to the next free
// window, a channel the restore brings back is not started twice, a stop
// stops what the restore started and nothing comes back after it.
TEST_F(CMainWindowRestoreRaceTest, APageCommandDuringALiveRestoreMeetsTheRestoredWindows)
{
    struct Row {
        const char *what;
        std::vector<int> before; // live views before the change to playback
        const char *command;     // sent right after the change back
        int channel;             // of a start
        std::vector<int> after;  // what plays then, windows 0, 1, ...
    };
    const std::vector<Row> rows = {
        {"a start takes the next free window", {13, 6}, "StartPreview", 8, {13, 6, 8}},
        {"a channel still to be restored plays once", {1, 2, 3}, "StartPreview", 3, {1, 2, 3}},
        {"a stop stops what the restore started", {1, 2, 3}, "StopAllPreview", 0, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Page("OPen_SetLayout", QJsonObject{{"Layout", KindWith(4)}});
        StartLiveViews(row.before);
        ChangeModel(1);
        Quiet(1);
        Settle();

        ChangeModel(0);
        if (row.channel)
            Page(row.command, LiveArguments(row.channel));
        else
            Page(row.command, QJsonObject{});
        ExpectLiveViews(row.after);
        for (const int channel : row.before) {
            if (std::find(row.after.begin(), row.after.end(), channel) == row.after.end()) {
                EXPECT_EQ(-1, WndOf(channel)) << "channel " << channel << " came back";
            }
        }

        Page("StopAllPreview", QJsonObject{});
        ASSERT_TRUE(suite::SpinUntil([&] { return PlayingExactly({}) && LiveCameras().empty(); }, kPlayWaitMs));
        Settle();
    }
}

// A restore that compacts (a window was closed before the change) sends
// each window's success with the channel that window plays now.
TEST_F(CMainWindowRestoreRaceTest, SuccessesAfterACompactingRestoreNameWhatEachWindowPlays)
{
    Page("OPen_SetLayout", QJsonObject{{"Layout", KindWith(9)}});
    StartLiveViews({1, 2, 3, 4, 5, 6, 7, 8, 9});
    W().CloseWndWithTalkCheck(0); // its ×
    ASSERT_TRUE(suite::SpinUntil([&] { return WndOf(1) < 0 && State(0) != CMultiPlayWndManger::kPlaying; }));
    ChangeModel(1);
    Quiet(1);
    Settle();

    ChangeModel(0);
    // The restore's first window is busy from its start on: a window that
    // looked free would take the page's next start.
    ASSERT_TRUE(suite::SpinUntil([&] { return W().PlayMode() == 0; }));
    EXPECT_NE(-1, State(0)) << "window 0 looks free while it connects";
    ExpectLiveViews({2, 3, 4, 5, 6, 7, 8, 9});
}

// The playback twin: after a return to playback a start sent at once plays
// in the next free window, and the restored ones keep their own days.
TEST_F(CMainWindowRestoreRaceTest, AStartDuringAPlaybackRestoreTakesTheNextFreeWindow)
{
    const auto days = TwoDays(3, 4);
    ASSERT_TRUE(days.first.isValid()) << "no two recorded days";
    const std::vector<QDate> fifth = RecordedDays(5);
    ASSERT_FALSE(fifth.empty());
    StartTwoPlaybacks(days.first, days.second);
    ChangeModel(0);
    Quiet(0);

    ChangeModel(1);
    Page("StartPlayback", PlaybackArguments(5, fifth.front()));
    ExpectPlaybacks({{3, days.first}, {4, days.second}, {5, fifth.front()}});
}

// Two playbacks asked for at once, each of its own day: each window's
// search result reads its own day and time; a return to playback brings
// each back at its own.
TEST_F(CMainWindowRestoreRaceTest, EachPlaybackKeepsItsOwnDayAndTime)
{
    const auto days = TwoDays(3, 4);
    ASSERT_TRUE(days.first.isValid()) << "no two recorded days";
    StartTwoPlaybacks(days.first, days.second);
    // Each channel plays where it plays, at the other's day.
    Page("StartPlayback", PlaybackArguments(4, days.first));
    Page("StartPlayback", PlaybackArguments(3, days.second));
    ExpectPlaybacks({{3, days.second}, {4, days.first}});

    ChangeModel(0);
    Quiet(0);
    ChangeModel(1);
    Quiet(1);
    ExpectPlaybacks({{3, days.second}, {4, days.first}});
}

// Instant replay draws on a window's second surface: a window whose first
// picture came from a restore shows the replay as any other does.
TEST_F(CMainWindowRestoreRaceTest, InstantReplayShowsInAWindowARestoreFilledFirst)
{
    for (const int liveMode : {0, 2}) {
        SCOPED_TRACE(liveMode == 0 ? "live view" : "compact live view");
        Page("OPen_SetLayout", QJsonObject{{"Layout", KindWith(4)}});
        ClickWnd(3);
        Page("StartPreview", LiveArguments(6));
        ASSERT_TRUE(
            suite::SpinUntil([&] { return WndOf(6) == 3 && State(3) == CMultiPlayWndManger::kPlaying; }, kPlayWaitMs));
        ChangeModel(1);
        Quiet(1);
        ChangeModel(liveMode);
        Quiet(liveMode);
        ASSERT_TRUE(suite::SpinUntil([&] { return WndOf(6) == 0 && Grid().Wnd(0)->ShowsPicture(); }, kPlayWaitMs));

        auto *replay = Grid().Wnd(0)->SubToolBar()->findChild<QToolButton *>("tBtn_sub_instancePlay");
        ASSERT_NE(nullptr, replay);
        replay->click();
        EXPECT_TRUE(suite::SpinUntil([&] { return mavro::PictureSurface::HasPicture(Grid().Wnd(0)->FishSurface()); },
                                     kPlayWaitMs))
            << "the replay shows no picture";

        Page("StopAllPreview", QJsonObject{});
        ChangeModel(0);
        ASSERT_TRUE(suite::SpinUntil([&] { return PlayingExactly({}) && LiveCameras().empty(); }, kPlayWaitMs));
        Settle();
    }
}

// The page starts a channel again while a window that plays nothing is
// selected: it plays elsewhere, so that window is only shown; the selected
// one is bound to nothing. A later close-all, with nothing playing, closes
// nothing and moves no selection, and the next click is heard.
TEST_F(CMainWindowRestoreRaceTest, AStartOfAChannelPlayingElsewhereBindsNothingInTheSelectedWindow)
{
    Page("OPen_SetLayout", QJsonObject{{"Layout", KindWith(4)}});
    Page("StartPreview", LiveArguments(16));
    ASSERT_TRUE(
        suite::SpinUntil([&] { return WndOf(16) == 0 && State(0) == CMultiPlayWndManger::kPlaying; }, kPlayWaitMs));
    ClickWnd(3);
    QJsonObject again = LiveArguments(16);
    again.insert("sequence", 2); // not the same text as before
    Page("StartPreview", again);
    ASSERT_TRUE(suite::SpinUntil([&] { return Grid().GetSelWndIndex() == 0; }));
    std::list<std::pair<int, CPlayOper *>> opers;
    Engine().GetPlayOperList(opers);
    std::vector<int> engines;
    for (const auto &oper : opers)
        engines.push_back(oper.first);
    EXPECT_EQ(std::vector<int>{0}, engines) << "the selected window has an engine of its own";

    CloseWnd(0);
    ASSERT_TRUE(suite::SpinUntil([&] { return WndOf(16) < 0 && LiveCameras().empty(); }));
    Settle();
    ClickWnd(2);
    ASSERT_EQ(std::vector<int>{2}, WndInfos());
    Settle();
    ClickBar("tBtn_CloseAll");
    EXPECT_TRUE(WndInfos().empty()) << "a close-all with nothing playing moved the selection";
    EXPECT_TRUE(Events("FireWndCloseData").empty());
    ClickWnd(0);
    EXPECT_EQ(std::vector<int>{0}, WndInfos());
}

// A playback asked for right before a change to a live view: the live view
// restored into its window plays on when the playback's search ends after
// the change (its result seeks nothing), in live view and the compact one.
TEST_F(CMainWindowRestoreRaceTest, APlaybacksLateSearchLeavesTheLiveViewRestoredInItsWindow)
{
    const std::vector<QDate> days = RecordedDays(7);
    ASSERT_FALSE(days.empty());
    SeekLog seeks;
    for (const int liveMode : {2, 0}) {
        SCOPED_TRACE(liveMode == 0 ? "live view" : "compact live view");
        Page("OPen_SetLayout", QJsonObject{{"Layout", KindWith(4)}});
        StartLiveViews({3});
        ChangeModel(1);
        Quiet(1);
        Settle();
        Page("StartPlayback", PlaybackArguments(7, days.front()));
        ChangeModel(liveMode);
        Quiet(liveMode);
        ExpectLiveViews({3});

        // The search of channel 7 ends now, as its engine reports it, with a
        // record the seek would start at.
        const time_t noon = time_t(QDateTime(days.front(), QTime(12, 0)).toSecsSinceEpoch());
        stRecordFrame found;
        found.tStartTime = noon + 1200;
        found.tEndTime = noon + 1500;
        stPlayResultParam late(PLAYRESULT_SEARCH_FINISHED, 0, 0);
        late.iParam = 1;
        late.stDevDetail.strDevSerial = kRecorder;
        late.stDevDetail.iChannelNo = 7;
        late.stDevDetail.strExtra2 = ChannelId(7);
        late.vecRecordFrame = {found};
        const int before = seeks.SeeksOf(Engine(), 0, found.tStartTime);
        PreviewManager::PlayMsgCB(late, &Engine());
        EXPECT_EQ(before, seeks.SeeksOf(Engine(), 0, found.tStartTime)) << "the live view was sought";
        EXPECT_EQ(CMultiPlayWndManger::kPlaying, State(0));
        EXPECT_EQ(0, WndOf(3));

        Page("StopAllPreview", QJsonObject{});
        ChangeModel(1);
        Page("StopAllPlayback", QJsonObject{});
        ChangeModel(0);
        ASSERT_TRUE(suite::SpinUntil([&] { return W().PlayMode() == 0 && PlayingExactly({}) && LiveCameras().empty(); },
                                     kPlayWaitMs));
        Settle();
    }
}

// The user acts while a return to live view still restores the windows: a
// click, a ×, a button of the bar meets the windows as the whole restore
// leaves them, as a page command does, also where the press came before the
// page's return and only the release during the restore. Real input, to
// whichever widget.
TEST_F(CMainWindowRestoreRaceTest, AUserActionDuringALiveRestoreMeetsTheRestoredWindows)
{
    struct Row {
        const char *what;
        std::function<void()> act;
        // Before the page's return, when the action starts then.
        std::function<void()> before;
        std::map<int, int> playing; // window: channel, once settled
        int selected;
        std::vector<int> closeEvents;
        int layoutWnds;
    };
    QToolButton *pick = nullptr; // pressed before the page's return
    const std::vector<Row> rows = {
        {"a click on a window", [&] { ClickWnd(2); }, nullptr, {{0, 1}, {1, 2}, {2, 3}}, 2, {}, 4},
        {"a × on a window", [&] { CloseWnd(0); }, nullptr, {{1, 2}, {2, 3}}, 0, {0}, 4},
        // A pick pressed before the page's return and let go during the
        // restore: its pop-up outlives the playback bar, and the pick acts
        // on the release.
        {"a layout pick pressed in playback, let go during the restore",
         [&] {
             ASSERT_TRUE(pick && pick->isVisible()) << "the pop-up closed with the page's return";
             Release(pick);
         },
         [&] {
             pick = OpenPlaybackLayoutPick("toolButton_1X1");
             ASSERT_NE(nullptr, pick);
             Press(pick);
         },
         {{0, 1}, {1, 2}, {2, 3}},
         3,
         {},
         1},
        // The page's return empties the windows and hides the × pressed
        // before it: its release closes nothing, all come back.
        {"a × pressed in playback, let go during the restore",
         [&] { Release(Grid().Wnd(2)->CloseButton()); },
         [&] {
             Grid().Wnd(2)->ShowTopBar(true, 0);
             Press(Grid().Wnd(2)->CloseButton());
         },
         {{0, 1}, {1, 2}, {2, 3}},
         3,
         {},
         4},
        {"the bar's close-all", [&] { ClickBar("tBtn_CloseAll"); }, nullptr, {}, 0, {0, 1, 2}, 4},
        {"the bar's layout switch",
         [&] {
             ClickBar("tBtn_ChgLayout");
             auto *one = W().MainToolBar()->LayoutPopup()->findChild<QToolButton *>("toolButton_1X1");
             ASSERT_NE(nullptr, one);
             QTest::mouseClick(one, Qt::LeftButton);
         },
         nullptr,
         {{0, 1}, {1, 2}, {2, 3}},
         3,
         {},
         1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Page("OPen_SetLayout", QJsonObject{{"Layout", KindWith(4)}});
        StartLiveViews({1, 2, 3});
        ChangeModel(1);
        Quiet(1);
        Settle();

        if (row.before)
            row.before();
        ChangeModel(0);
        ASSERT_TRUE(suite::SpinUntil([&] { return W().PlayMode() == 0; }));
        ASSERT_TRUE(W().IsStartingLiveViews()) << "the restore ended before the user acted";
        row.act();
        // Judged once the restore would have started its last window.
        ASSERT_TRUE(suite::SpinUntil([&] { return !W().IsStartingLiveViews(); }, kPlayWaitMs));
        QCoreApplication::processEvents();
        std::map<int, int> playing;
        for (const int channel : {1, 2, 3})
            if (WndOf(channel) >= 0)
                playing[WndOf(channel)] = channel;
        EXPECT_EQ(row.playing, playing);
        std::map<int, int> remembered;
        for (const auto &entry : LiveCameras())
            remembered[entry.first] = entry.second.iChannelNo;
        EXPECT_EQ(row.playing, remembered);
        EXPECT_EQ(row.selected, Grid().GetSelWndIndex());
        std::vector<int> closeEvents;
        for (const QJsonObject &closed : Events("FireWndCloseData"))
            closeEvents.push_back(closed.value("wndId").toInt());
        EXPECT_EQ(row.closeEvents, closeEvents);
        EXPECT_EQ(row.layoutWnds, Grid().GetCurLayoutWndNum());

        Page("StopAllPreview", QJsonObject{});
        ASSERT_TRUE(suite::SpinUntil([&] { return PlayingExactly({}) && LiveCameras().empty(); }, kPlayWaitMs));
        Settle();
    }
}
