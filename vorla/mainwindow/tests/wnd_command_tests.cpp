// The play windows' commands at the main window, in process and offscreen,
// on the real engine front end and grid: the right click and its pool task,
// the sub tool bar, the menu with its usage events, selection, 3D zoom, the
// PTZ panel, double click, the talk-mode report, instant replay and the
// error tip's retry. Commands reaching the engines are seen through the
// engine's command observer, events to the page through the window's tap.
#include "MainWindowTestBase.h"

#include "CMainToolBar.h"
#include "CMultiPlayWndManger.h"
#include "CNetStreamLogic.h"
#include "CPlayOper.h"
#include "CPlayWidget.h"
#include "CPublicConfig.h"
#include "CSinglePlayWnd.h"
#include "CTesmarWapper.h"
#include "MsgBoxPop.h"
#include "LayoutManager.h"
#include "PreviewManager.h"
#include "garrow/GarrowInterface.h"
#include "garrow/GarrowTestHooks.h"
#include "halvane/Halvane.h"
#include "stInitParam.h"
#include "suite/testing/SpinUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CMainWindowWndTest : public CMainWindowTestBase {
protected:
    void SetUp() override
    {
        KeepSettings();
        Init(stInitParam());
        CNetStreamLogic::SetCommandObserverForTest([this](int wnd, const stPlayOperCmd &cmd) {
            std::lock_guard<std::mutex> lock(m_commandMutex);
            m_commands.push_back({wnd, cmd.iCmd});
        });
        m_window = std::make_unique<CMainWindow>();
        m_window->SetEventTapForTest([this](const QString &event) {
            m_events.push_back(event);
            m_trace.push_back("event:" + Obj(event).value("eventName").toString().toStdString());
        });
        m_window->SetWndPickTapForTest([this](int id) {
            m_picks.push_back(id);
            m_trace.push_back("pick:" + std::to_string(id));
        });
        m_window->InitMainWindow();
        m_window->m_bCreatedFinished = true;
        QCoreApplication::processEvents();
        Layout(4);
        Clear();
    }
    void TearDown() override
    {
        m_window.reset();
        CNetStreamLogic::SetCommandObserverForTest({});
        RestoreSettings();
    }
    void Clear()
    {
        QCoreApplication::processEvents();
        m_events.clear();
        m_picks.clear();
        m_trace.clear();
        garrow_test::ClearTipHistory();
        std::lock_guard<std::mutex> lock(m_commandMutex);
        m_commands.clear();
    }
    void SetState(int index, int state) { Engine().GetPlayOper(index)->GetEngine()->SetPlayState(state); }
    std::vector<QString> EventsNamed(const QString &name)
    {
        std::vector<QString> found;
        for (const QString &e : m_events)
            if (Obj(e).value("eventName").toString() == name)
                found.push_back(e);
        return found;
    }
    // The commands the engine of `index` took, waiting for them to settle:
    // a marker the engine ignores, pushed last, shows every earlier one was
    // taken (the engines take commands on their own threads).
    std::vector<int> CommandsOf(int index)
    {
        QCoreApplication::processEvents();
        auto markers = [&] {
            std::lock_guard<std::mutex> lock(m_commandMutex);
            return std::count(m_commands.begin(), m_commands.end(), std::make_pair(index, int(kMarker)));
        };
        CPlayOper *oper = Engine().GetPlayOper(index);
        if (oper && oper->GetEngine()) {
            const auto before = markers();
            stPlayOperCmd marker;
            marker.iCmd = kMarker;
            oper->GetEngine()->PushCommand(marker);
            suite::SpinUntil([&] { return markers() > before; });
        }
        std::lock_guard<std::mutex> lock(m_commandMutex);
        std::vector<int> codes;
        for (const auto &c : m_commands)
            if (c.first == index && c.second != kMarker)
                codes.push_back(c.second);
        return codes;
    }
    static constexpr int kMarker = 7;
    static stCameraInfo Camera(const QString &serial, const QString &type = QString())
    {
        stCameraInfo c;
        c.strDeviceSerial = serial;
        c.iChannelNo = 1;
        c.strChannelId = "id-" + serial;
        c.strChannelName = "cam-" + serial;
        c.strStoreId = "st1";
        c.strDeviceType = type;
        return c;
    }
    bool &CreatedFinished() { return W().m_bCreatedFinished; }
    int &TalkWnd() { return W().m_iTalkWndIndex; }
    std::map<int, stDevDetailInfo> &DevDetails() { return W().m_mapDevDetailInfo; }
    std::map<QString, int> &ZoomStates() { return W().m_mapZoomState; }
    int PtzWnd() { return W().m_iPtzWndIndex; }
    int ZoomState() { return W().m_iZoomState; }
    bool ToolBarVisible() { return W().m_bToolBarVisible; }
    bool VolumeSet() { return W().m_bVolumeSet; }
    MsgBoxPop *Notice() { return W().m_pMsgBoxPop; }
    bool MenuShown()
    {
        QMenu *menu = Grid().CurrentMenu();
        return menu && menu->isVisible();
    }
    void RightClick(int index)
    {
        W().SlotRightClick(index);
        W().WaitRightClickTasks();
        QCoreApplication::processEvents();
    }

    std::vector<int> m_picks;
    std::vector<std::string> m_trace;
    std::mutex m_commandMutex;
    std::vector<std::pair<int, int>> m_commands;
};

// ---- Right click ----

TEST_F(CMainWindowWndTest, RightClickShowsTheMenuOnlyWhilePlayingOrPaused)
{
    struct Case {
        int state;
        bool menu;
    } cases[] = {{-1, false},
                 {CNetStreamLogic::STATE_STOPPED, false},
                 {CNetStreamLogic::STATE_CONNECTING, false},
                 {CNetStreamLogic::STATE_PAUSED, true},
                 {CNetStreamLogic::STATE_PLAYING, true}};
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        if (Grid().CurrentMenu())
            Grid().CurrentMenu()->hide();
        // -1: a window the engine has no operator for.
        if (c.state >= 0)
            SetState(index, c.state);
        RightClick(index);
        EXPECT_EQ(c.menu, MenuShown());
        index = (index + 1) % 4;
    }
}

TEST_F(CMainWindowWndTest, RightClickTakesTheWindowsModeButKeepsTheCompactLiveView)
{
    SetState(2, CNetStreamLogic::STATE_PLAYING);
    PlayMode() = 2;
    RightClick(2);
    EXPECT_TRUE(MenuShown());
    EXPECT_EQ(2, PlayMode());
    PlayMode() = 1;
    RightClick(2);
    EXPECT_EQ(0, PlayMode()) << "the window plays a live view";
}

// "No crash" is the check: the sanitizer run has this test too.
TEST_F(CMainWindowWndTest, RightClickResultsForAGoneWindowEndWithoutACrash)
{
    // The window goes while its tasks run: teardown waits for them, and the
    // queued result finds no receiver.
    for (int i = 0; i < 4; ++i)
        SetState(i, CNetStreamLogic::STATE_PLAYING);
    for (int round = 0; round < 20; ++round)
        for (int i = 0; i < 4; ++i)
            W().SlotRightClick(i);
    W().WaitRightClickTasks();
    EXPECT_FALSE(MenuShown()) << "the results wait in the event queue when the window goes";
    m_window.reset();
    QCoreApplication::processEvents();
}

// The corridor item asks a device that has not answered yet: the menu
// returns at once under the wait cursor, the GUI goes on, and a window
// closed before the answer restores the cursor and gets no answer.
TEST_F(CMainWindowWndTest, CorridorQuestionLeavesTheGuiFreeAndEndsWithTheWindow)
{
    // A device proxy that takes the connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    stInitParam init;
    init.quvexToken = "token";
    init.supportTOVEK = true;
    init.platAddr = QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort());
    Init(init);
    Grid().SelectWnd(1, false);
    stBoundChannel bound;
    bound.strDeviceSerial = "HLVN00000001";
    bound.iChannelNo = 1;
    Engine().GetPlayOper(1)->GetEngine()->BindChannel(bound);

    W().SlotMenuFunction(23);
    ASSERT_NE(nullptr, QGuiApplication::overrideCursor());
    EXPECT_EQ(Qt::WaitCursor, QGuiApplication::overrideCursor()->shape());
    ASSERT_TRUE(suite::SpinUntil([&] { return silent.hasPendingConnections(); }));
    EXPECT_NE(nullptr, QGuiApplication::overrideCursor()) << "still waiting for the device";

    m_window.reset();
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
    // The device goes away: the request ends, its answer finds no window.
    while (QTcpSocket *socket = silent.nextPendingConnection())
        socket->abort();
    silent.close();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Tips().empty());
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
}

// ---- Sub tool bar ----

TEST_F(CMainWindowWndTest, IdleWindowLetsOnlyCaptureAndRecordingStopThrough)
{
    W().SlotSubToolFunction(16, true, 2);
    W().SlotSubToolFunction(4, true, 2);
    W().SlotSubToolFunction(3, false, 2);
    W().SlotSubToolFunction(4, false, 2);
    W().SlotSubToolFunction(8, true, 2);
    EXPECT_EQ((std::vector<int>{PLAYOPER_CAPTURE, PLAYOPER_STOP_RECORD}), CommandsOf(2));
    EXPECT_EQ(0, Grid().GetWndMouseMode(2)) << "digital zoom needs a playing window";
}

TEST_F(CMainWindowWndTest, RecordingOfAPlayingWindowNeedsTheRight)
{
    SetState(1, CNetStreamLogic::STATE_PLAYING);
    RecordRight() = false;
    W().SlotSubToolFunction(4, true, 1);
    EXPECT_TRUE(CommandsOf(1).empty());
    ASSERT_FALSE(Tips().empty());
    EXPECT_EQ(QStringLiteral("当前账号无剪辑录像权限!"), Tips().back());
    RecordRight() = true;
    W().SlotSubToolFunction(4, true, 1);
    EXPECT_EQ((std::vector<int>{PLAYOPER_START_RECORD}), CommandsOf(1));
}

TEST_F(CMainWindowWndTest, TalkOnAnotherWindowThanTheTalkingOneIsRefused)
{
    Talking() = true;
    TalkWnd() = 0;
    W().SlotSubToolFunction(5, true, 3);
    ASSERT_EQ(1u, Tips().size());
    EXPECT_EQ(W().tr("Please Close Talking"), Tips()[0]);
    EXPECT_TRUE(CommandsOf(3).empty());
    W().SlotSubToolFunction(5, false, 0);
    EXPECT_EQ((std::vector<int>{PLAYOPER_STOP_TALK}), CommandsOf(0));
}

// Clearing a window resets its strip, which asks for a talk stop: it reaches
// only a window whose engine talks or was asked to (the device may not have
// taken the talk yet); every stopped live view resets its strip.
TEST_F(CMainWindowWndTest, TalkStripStopReachesOnlyAWindowWithATalk)
{
    W().SlotTalkTipFunction(1, false, 3);
    std::list<std::pair<int, CPlayOper *>> opers;
    Engine().GetPlayOperList(opers);
    for (const auto &oper : opers)
        EXPECT_NE(3, oper.first) << "no engine made for the stop";

    const struct {
        const char *what;
        int wnd;
        bool talking; // the engine's talk
        bool asked;   // a talk asked for through the strip
        std::vector<int> commands;
    } cases[] = {
        {"idle engine", 0, false, false, {}},
        {"talking engine", 1, true, false, {PLAYOPER_STOP_TALK}},
        {"talk asked, not taken yet", 2, false, true, {PLAYOPER_START_TALK, PLAYOPER_STOP_TALK}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        Engine().GetPlayOper(c.wnd)->GetEngine()->SetTalkOn(c.talking);
        if (c.asked)
            W().SlotTalkTipFunction(0, true, c.wnd);
        W().SlotTalkTipFunction(1, false, c.wnd);
        EXPECT_EQ(c.commands, CommandsOf(c.wnd));
        // The stop is given once: the next reset of an idle window asks nothing.
        Engine().GetPlayOper(c.wnd)->GetEngine()->SetTalkOn(false);
        W().SlotTalkTipFunction(1, false, c.wnd);
        EXPECT_EQ(c.commands, CommandsOf(c.wnd));
    }
}

TEST_F(CMainWindowWndTest, ZoomLimitsGiveTheirTips)
{
    W().SlotSubToolFunction(100, false, 0);
    W().SlotSubToolFunction(101, false, 0);
    EXPECT_EQ((std::vector<QString>{QStringLiteral("当前画面缩放已达到最大限制!"),
                                    QStringLiteral("当前画面缩放已达到最小限制!")}),
              Tips());
}

// ---- Menu ----

TEST_F(CMainWindowWndTest, MenuUsageEventsInLiveViewAndPlayback)
{
    struct Case {
        int type, live, playback;
    } cases[] = {{1, 15, 47},  {3, 16, 48},  {8, 19, 50},  {9, 19, 50},  {10, 20, 20}, {11, 21, 21},
                 {16, 52, 52}, {17, 52, 52}, {19, 17, 49}, {20, 17, 49}, {21, 22, 22}, {22, 95, 95},
                 {27, 24, 24}, {29, 25, 25}, {24, 23, 51}, {6, 18, 18},  {26, 0, 0}};
    for (int mode : {0, 1}) {
        PlayMode() = mode;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.type) + " in mode " + std::to_string(mode));
            Clear();
            W().SlotMenuFunction(c.type);
            const int id = mode == 0 ? c.live : c.playback;
            EXPECT_EQ(id ? std::vector<int>{id} : std::vector<int>{}, m_picks);
        }
    }
}

TEST_F(CMainWindowWndTest, MenuEventsAfterOrBeforeTheCommand)
{
    LiveCameras()[0] = Camera("A");
    W().SlotMenuFunction(21); // wiper: the page request, then the event
    EXPECT_EQ((std::vector<std::string>{"event:FireTransFunction", "pick:22"}), m_trace);
    Clear();
    W().SlotMenuFunction(11); // picture parameters: the same order
    EXPECT_EQ((std::vector<std::string>{"event:FireTransFunction", "pick:21"}), m_trace);
}

TEST_F(CMainWindowWndTest, CloseFromTheMenuRecordsItsEventFirstAndNotWhileTalking)
{
    LiveCameras()[0] = Camera("C");
    stCameraInfo camera = Camera("C");
    Engine().StartPreView(0, camera, false);
    CommandsOf(0);
    Clear();
    W().SlotMenuFunction(24);
    ASSERT_FALSE(m_trace.empty());
    EXPECT_EQ("pick:23", m_trace.front());
    EXPECT_NE(std::find(m_trace.begin(), m_trace.end(), "event:FireWndCloseData"), m_trace.end());
    EXPECT_EQ(0u, LiveCameras().count(0)) << "the window is released";
}

TEST_F(CMainWindowWndTest, DownloadFromTheMenuReachesTheHandOffAfterItsEvent)
{
    PlayMode() = 1;
    RecordRight() = false;
    W().SlotMenuFunction(31);
    EXPECT_EQ((std::vector<int>{54}), m_picks);
    ASSERT_EQ(1u, Tips().size()) << "the download's own refusal";
    EXPECT_EQ(QStringLiteral("当前账号无下载录像权限!"), Tips()[0]);
}

TEST_F(CMainWindowWndTest, StopPlaybackFromTheMenu)
{
    // In live view nothing at all.
    W().SlotMenuFunction(18);
    EXPECT_TRUE(m_picks.empty());
    EXPECT_TRUE(CommandsOf(0).empty());

    PlayMode() = 1;
    Grid().SelectWnd(2, false);
    W().SlotMenuFunction(18);
    EXPECT_EQ(QStringLiteral("播放已停止"), Grid().Wnd(2)->VideoSurface()->ShowText());
    EXPECT_EQ((std::vector<int>{53}), m_picks);
    EXPECT_EQ((std::vector<int>{PLAYOPER_STOP_PLAYBACK}), CommandsOf(2));
}

TEST_F(CMainWindowWndTest, RecordingFromTheMenuWithoutTheRightIsRefusedAfterItsEvent)
{
    RecordRight() = false;
    W().SlotMenuFunction(19);
    EXPECT_EQ((std::vector<int>{17}), m_picks);
    EXPECT_TRUE(CommandsOf(0).empty());
    ASSERT_EQ(1u, Tips().size());
    EXPECT_EQ(QStringLiteral("当前账号无剪辑录像权限!"), Tips()[0]);
}

// ---- Selection ----

// No request names a channel the window does not have.
TEST_F(CMainWindowWndTest, SelectingAPlaybackWindowWithoutChannelAsksNoPresets)
{
    PlayMode() = 1;
    W().SlotSelWndChange(2);
    EXPECT_TRUE(EventsNamed("FireTransFunction").empty());
    ASSERT_EQ(1u, EventsNamed("FireWndInfo").size()) << "the window's report comes last";
    EXPECT_EQ("event:FireWndInfo", m_trace.back());
}

TEST_F(CMainWindowWndTest, SelectingALiveWindowShowsItsCameras3DZoom)
{
    LiveCameras()[1] = Camera("Z");
    ZoomStates()["Z"] = 2;
    W().SlotSelWndChange(1);
    EXPECT_EQ(1, PtzWnd());
    EXPECT_EQ(1u, EventsNamed("FireWndInfo").size());
}

// ---- 3D zoom and PTZ ----

TEST_F(CMainWindowWndTest, ZoomRectangleByDeviceTypeAndStartUp)
{
    stPointFrame rect;
    rect.iStartX = 10;
    rect.iEndX = 90;
    struct Case {
        const char *type;
        bool created;
        bool engine, direct, page;
    } cases[] = {
        {"10240", false, false, false, false}, // before the start-up report: nothing at all
        {"10251", false, false, false, false}, {"10240", true, true, true, false},
        {"1022", true, true, true, false}, // a part of an entry matches
        {"10251", true, true, false, false},   {"30000", true, false, false, true},
        {"", true, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.created ? " created" : " starting"));
        Clear();
        LiveCameras()[0] = Camera("D", c.type);
        CreatedFinished() = c.created;
        W().SlotMousePoint(rect);
        const std::vector<int> commands = CommandsOf(0);
        EXPECT_EQ(c.engine ? std::vector<int>{PLAYOPER_3DZOOM} : std::vector<int>{}, commands);
        EXPECT_EQ(c.page ? 1u : 0u, EventsNamed("FireTransFunction").size());
    }
}

TEST_F(CMainWindowWndTest, PtzKinds)
{
    LiveCameras()[0] = Camera("P");
    struct Case {
        int kind;
        const char *callBack; // the page request, or null
        int zoomMode;         // the window's mouse mode after, -1: unchanged
    } cases[] = {
        {1, "AddPresetResult", -1},
        {2, "DeletePresetResult", -1},
        {3, "UpdatePresetResult", -1},
        {4, "MovePresetResult", -1},
        {5, nullptr, 2},
        {6, "SetKeepWatch", -1},
        {7, "DelKeepWatch", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        Clear();
        stPTZCtrlParam p;
        p.iKind = c.kind;
        p.iPresetNo = 3;
        p.strPresetName = "door";
        p.bFlag = true;
        emit W().MainToolBar()->SigPtzCmd(p);
        const std::vector<QString> requests = EventsNamed("FireTransFunction");
        if (c.callBack) {
            ASSERT_EQ(1u, requests.size());
            EXPECT_NE(-1, requests[0].indexOf(c.callBack)) << requests[0].toStdString();
        }
        if (c.zoomMode >= 0) {
            EXPECT_EQ(c.zoomMode, Grid().GetWndMouseMode(0));
            EXPECT_EQ(2, ZoomState());
            EXPECT_EQ(0, PtzWnd());
        }
        EXPECT_TRUE(CommandsOf(0).empty());
    }
    // A movement goes to the engine only with the device's details.
    stPTZCtrlParam move;
    move.iKind = 0;
    move.iCommand = 2;
    emit W().MainToolBar()->SigPtzCmd(move);
    EXPECT_TRUE(CommandsOf(0).empty());
    DevDetails()[0] = stDevDetailInfo();
    emit W().MainToolBar()->SigPtzCmd(move);
    EXPECT_EQ((std::vector<int>{PLAYOPER_PTZ}), CommandsOf(0));
}

// ---- Double click, talk mode, instant replay ----

TEST_F(CMainWindowWndTest, DoubleClickBetweenSingleLayoutsDoesNothing)
{
    Grid().SetLayout(LAYOUT(1), 0);
    Grid().SetLayout(LAYOUT(1), 0);
    ASSERT_EQ(1, int(Grid().GetPrevLayoutType()));
    const bool visible = ToolBarVisible();
    W().SlotDoubleClick(false);
    EXPECT_EQ(1, int(Grid().GetLayoutType()));
    EXPECT_EQ(visible, ToolBarVisible());

    // From four windows: the selected one fills the grid, and back.
    Grid().SetLayout(LAYOUT(KindWith(4)), 0);
    W().SlotDoubleClick(true);
    EXPECT_EQ(1, int(Grid().GetLayoutType()));
    EXPECT_NE(visible, ToolBarVisible());
    W().SlotDoubleClick(false);
    EXPECT_EQ(KindWith(4), int(Grid().GetLayoutType()));
    EXPECT_EQ(visible, ToolBarVisible());
}

TEST_F(CMainWindowWndTest, TalkModeIsStoredAfterAFailedSwitchToo)
{
    struct Case {
        TAG_TALK_MODE mode;
        enTalkStatus status;
        const char *tip;
    } cases[] = {{TAG_TALK_MODE(1), enTalkStatus(2), "对讲模式切换失败"},
                 {TAG_TALK_MODE(0), enTalkStatus(0), "对讲模式切换成功"},
                 {TAG_TALK_MODE(1), enTalkStatus(1), nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        Clear();
        emit Engine().SigTalkModeChanged(0, c.mode, c.status);
        EXPECT_EQ(int(c.mode), CPublicConfig::GetInstance()->GetTalkMode());
        if (c.tip) {
            ASSERT_EQ(1u, garrow_test::TipHistory().size());
            EXPECT_EQ(QString::fromUtf8(c.tip), Tips()[0]);
            EXPECT_EQ(2000, garrow_test::TipHistory()[0].milliseconds);
        } else {
            EXPECT_TRUE(Tips().empty());
        }
    }
}

// A talk that does not start says why in the failure tip, after the strip's
// "failed": the channel has no talk, or the program's error text of the
// cloud's code. The page's talk and the window's talk button both end in
// this result.
TEST_F(CMainWindowWndTest, AFailedTalkSaysWhy)
{
    const struct {
        int code;
        QString tip;
    } cases[] = {
        {HALVANE_ERR_NOT_SUPPORTED, QStringLiteral("对讲失败：当前通道不支持对讲")},
        {HALVANE_ERR_TALK_FAILED,
         QStringLiteral("对讲失败：") + CPublicConfig::GetInstance()->GetErrorMessage(HALVANE_ERR_TALK_FAILED)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        Clear();
        stPlayResultParam failed(PLAYRESULT_TALK_START_FAILED, 0, c.code);
        emit Engine().sig_ReportPlayResult(failed);
        ASSERT_TRUE(suite::SpinUntil([&] { return !Tips().empty(); }));
        EXPECT_EQ(c.tip, Tips().back());
        EXPECT_EQ(3000, garrow_test::TipHistory().back().milliseconds);
        EXPECT_EQ(GarrowInterface::kTipFailure, garrow_test::TipHistory().back().kind);
    }
}

TEST_F(CMainWindowWndTest, InstantSaveWhileAFileIsSavedIsRefused)
{
    // Window 0 holds no finished replay file: its status says not ready.
    stInstantRequst save(9);
    save.iWndIndex = 0;
    emit Grid().sigInstantToolFunction(save);
    ASSERT_EQ(1u, Tips().size());
    EXPECT_EQ(QStringLiteral("当前录像正在保存，请稍后再试!"), Tips()[0]);

    // A status request is answered within the emission.
    stInstantRequst status(8);
    status.iWndIndex = 0;
    status.stInfo.bFileReady = true;
    emit Grid().sigInstantToolFunction(status);
    EXPECT_FALSE(status.stInfo.bFileReady);
}

TEST_F(CMainWindowWndTest, VolumeZeroOnlyMarksTheChange)
{
    Grid().SelectWnd(1, false);
    emit Grid().SigSeekVolume(0);
    EXPECT_TRUE(VolumeSet());
    std::list<std::pair<int, CPlayOper *>> opers;
    Engine().GetPlayOperList(opers);
    for (const auto &oper : opers)
        EXPECT_NE(1, oper.first) << "the engine was not asked";
}

// ---- Engine reports ----

TEST_F(CMainWindowWndTest, PageTextsOfTheEnginePassOnQueuedAndEmptyOnesAreDropped)
{
    emit Engine().sigPickJson(QString());
    emit Engine().SigPlayBackCallBack(QString());
    emit Engine().sigPickJson("{\"eventName\":\"A\"}");
    emit Engine().SigPlayBackCallBack("{\"eventName\":\"B\"}");
    EXPECT_TRUE(m_events.empty()) << "queued";
    QCoreApplication::processEvents();
    EXPECT_EQ((std::vector<QString>{"{\"eventName\":\"A\"}", "{\"eventName\":\"B\"}"}), m_events);
}

// ---- Retry and close from the error tip ----

TEST_F(CMainWindowWndTest, RetryInLiveViewRestartsTheLiveChannel)
{
    LiveCameras()[1] = Camera("LIVE");
    // An earlier playback left its channel in the playback map.
    PlaybackCameras()[1] = Camera("OLD");
    Grid().ShowWndErrorTip(1, true, 7, false);
    emit Grid().SigSinglePlayAction(true, 1);
    // Before events run: the simulated engine's answer replaces the text.
    EXPECT_NE(-1, Grid().Wnd(1)->VideoSurface()->ShowText().indexOf("cam-LIVE"));
    const std::vector<int> commands = CommandsOf(1);
    EXPECT_NE(std::find(commands.begin(), commands.end(), PLAYOPER_START_REALPLAY), commands.end());
    EXPECT_EQ(std::find(commands.begin(), commands.end(), PLAYOPER_START_SEARCH), commands.end());
    EXPECT_EQ("LIVE", LiveCameras()[1].strDeviceSerial);

    // A window without a live channel: nothing.
    Clear();
    emit Grid().SigSinglePlayAction(true, 2);
    EXPECT_TRUE(CommandsOf(2).empty());
}

TEST_F(CMainWindowWndTest, RetryInPlaybackSearchesTheRecordingsAgain)
{
    PlayMode() = 1;
    CPublicConfig::GetInstance()->WriteValue("Record", "RecordType", "0");
    PlaybackCameras()[2] = Camera("PB");
    // The window's playback had started, and failed.
    stCameraInfo started = Camera("PB");
    Engine().StartPlayBack(2, started, false, 0);
    CommandsOf(2);
    Clear();
    emit Grid().SigSinglePlayAction(true, 2);
    EXPECT_NE(-1, Grid().Wnd(2)->VideoSurface()->ShowText().indexOf("cam-PB"));
    const std::vector<int> commands = CommandsOf(2);
    EXPECT_NE(std::find(commands.begin(), commands.end(), PLAYOPER_START_SEARCH), commands.end());
    EXPECT_EQ(std::find(commands.begin(), commands.end(), PLAYOPER_START_REALPLAY), commands.end());

    // An entry without a device: logged, nothing else.
    Clear();
    PlaybackCameras()[3] = stCameraInfo();
    emit Grid().SigSinglePlayAction(true, 3);
    EXPECT_TRUE(CommandsOf(3).empty());
}

TEST_F(CMainWindowWndTest, CloseFromTheErrorTipReportsAndReleasesTheHoveredWindow)
{
    W().SlotMouseEnter(3);
    emit Grid().SigSinglePlayAction(false, -1);
    EXPECT_TRUE(EventsNamed("FireWndCloseData").empty()) << "no channel, no report";
    EXPECT_EQ(3, Grid().GetSelWndIndex()) << "released windows are selected";
}

TEST_F(CMainWindowWndTest, AnErrorTipActionWithoutAWindowIsDropped)
{
    // No window hovered yet and none named: -1 would mean every window.
    for (const int mode : {0, 1}) {
        for (const bool rePlay : {true, false}) {
            SCOPED_TRACE(std::to_string(mode) + (rePlay ? " retry" : " close"));
            PlayMode() = mode;
            LiveCameras()[1] = Camera("LIVE");
            PlaybackCameras()[1] = Camera("PB");
            Clear();
            emit Grid().SigSinglePlayAction(rePlay, -1);
            EXPECT_EQ("LIVE", LiveCameras()[1].strDeviceSerial);
            EXPECT_EQ("PB", PlaybackCameras()[1].strDeviceSerial);
            EXPECT_EQ(-1, Grid().Wnd(0)->VideoSurface()->ShowText().indexOf(QObject::tr("Searching")));
            EXPECT_TRUE(CommandsOf(0).empty());
            EXPECT_TRUE(EventsNamed("FireWndCloseData").empty());
        }
    }
}

// ---- A real channel: its menu and a snapshot from it ----

TEST_F(CMainWindowWndTest, PlayingChannelsMenuAndTheNoticeAfterASnapshot)
{
    QTemporaryDir snaps;
    ASSERT_TRUE(snaps.isValid());
    // The program's texts, as the program shows them.
    QTranslator translator;
    ASSERT_TRUE(translator.load(QString::fromLocal8Bit(qgetenv("SUITE_BIN_DIR")) + QStringLiteral("/vorla_zh.qm")));
    QCoreApplication::installTranslator(&translator);
    CPublicConfig::GetInstance()->SetSnapPath(snaps.path());
    ASSERT_EQ(0, CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "appkey"));
    stInitParam init;
    init.quvexToken = "token";
    CPublicConfig::GetInstance()->SetInitParam(init);
    W().resize(960, 640);
    W().show();
    Grid().SelectWnd(1, false);
    const QJsonObject data{{"deviceSerial", "HLVN00000001"}, {"channelNo", 1},       {"channelId", "id-eng"},
                           {"channelName", "Front door"},    {"storeName", "Store"}, {"storeId", "st1"}};
    W().startPreview(QJsonDocument(QJsonObject{{"response", QJsonObject{{"data", data}}}}).toJson().toStdString());
    CNetStreamLogic *engine = Engine().GetPlayOper(1)->GetEngine();
    ASSERT_TRUE(suite::SpinUntil([&] { return engine->GetPlayState() == CNetStreamLogic::STATE_PLAYING; }));
    // A few pictures, so the window shows video under the menu.
    suite::SpinUntil([] { return false; }, 500);
    Grid().SelectWnd(1, false);

    RightClick(1);
    ASSERT_TRUE(MenuShown());
    QMenu *menu = Grid().CurrentMenu();
    QImage shot = W().grab().toImage();
    {
        QPainter painter(&shot);
        const QWidget *wnd = Grid().Wnd(1);
        const QPoint at = wnd->mapTo(&W(), QPoint(wnd->width() / 3, wnd->height() / 4));
        painter.drawImage(at, menu->grab().toImage());
    }
    QDir().mkpath(QDir::currentPath() + "/screenshots");
    EXPECT_TRUE(shot.save(QDir::currentPath() + "/screenshots/mainwindow_play_window_menu.png"));
    menu->hide();

    // The menu's capture: the picture is saved and the notice shows it.
    W().SlotMenuFunction(3);
    MsgBoxPop *notice = Notice();
    ASSERT_NE(nullptr, notice);
    ASSERT_TRUE(suite::SpinUntil([&] { return notice->isVisible(); }));
    // Grabbed where it comes to rest.
    ASSERT_TRUE(suite::SpinUntil([&] { return !notice->IsSliding(); }));
    EXPECT_TRUE(suite::SpinUntil([&] {
        return QDirIterator(snaps.path(), {"*.jpg"}, QDir::Files, QDirIterator::Subdirectories).hasNext();
    })) << "the picture lies in the snapshot folder";
    EXPECT_TRUE(notice->grab().save(QDir::currentPath() + "/screenshots/mainwindow_snapshot_notice.png"));
    Engine().ClosePlay(1, true, 0);
    QCoreApplication::removeTranslator(&translator);
}
