// The window's live-view starts, play results, notifications to the page,
// quality and range slots and the graphics-runtime notice, in process and
// offscreen, on the real engine front end and grid. Events to the page are
// taken off as they are queued, tips through the tip layer's history.
#include "MainWindowTestBase.h"

#include "CExternLinks.h"
#include "HiddenWindowStarts.h"
#include "CMultiPlayWndManger.h"
#include "CPlayWidget.h"
#include "CSinglePlayWnd.h"
#include "CNetStreamLogic.h"
#include "CPlayOper.h"
#include "CPublicConfig.h"
#include "CTesmarWapper.h"
#include "DownloadTimeCheck.h"
#include "LayoutManager.h"
#include "PreviewManager.h"
#include "hostlink/CommunicationWithOcx.h"
#include "garrow/GarrowTestHooks.h"
#include "halvane/HalvaneFaults.h"
#include "halvane/testing/CloudStreamCapture.h"
#include "mavro/Mavro.h"
#include "mavro/MavroFaults.h"
#include "stInitParam.h"
#include "suite/testing/SpinUntil.h"
#include "win32/Clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CMainWindowLiveTest : public CMainWindowTestBase {
protected:
    static std::string Camera(const QString &serial, int channelNo = 1, const QString &name = "cam")
    {
        const QJsonObject data{
            {"deviceSerial", serial}, {"channelNo", channelNo}, {"channelId", "id-" + serial},    {"channelName", name},
            {"storeName", "store"},   {"storeId", "st1"},       {"channelCode", "code-" + serial}};
        return QJsonDocument(QJsonObject{{"response", QJsonObject{{"data", data}}}}).toJson().toStdString();
    }
    static stCameraInfo Row(const QString &serial)
    {
        stCameraInfo c;
        c.strDeviceSerial = serial;
        c.iChannelNo = 1;
        c.strChannelId = "id-" + serial;
        c.strChannelName = serial;
        return c;
    }
    int State(int index)
    {
        const std::map<int, int> states = Grid().GetWndStateMap();
        const auto it = states.find(index);
        return it == states.end() ? -1 : it->second;
    }
    stChannelPageParam &PageParam() { return W().m_stPreviewPageParam; }
    stChannelPageInfo &PageInfo() { return W().m_stPreviewPageInfo; }
    int PageNoShown() { return W().m_iPreviewPageNo; }
    int PageCountShown() { return W().m_iPreviewPageCount; }
    std::map<int, int> &RecordStarts() { return W().m_mapHandlePlayMsg; }
    QPointer<DownloadTimeCheck> &RangeCheck() { return W().m_pDownloadTimeCheck; }
    bool &RangeDlgShown() { return W().m_bDateRangeDlgShow; }
    void Result(int code, int index, int errorCode = 0, const QString &path = QString())
    {
        stPlayResultParam result(code, index, errorCode);
        result.stFileInfo.strFile = path;
        W().SlotProcessPlayMsg(result, index, code, errorCode, path, QString());
    }
    void RunChain()
    {
        ASSERT_TRUE(suite::SpinUntil([this] { return !W().IsStartingLiveViews(); }));
    }
};

// ---- Starting live view ----

TEST_F(CMainWindowLiveTest, ChannelPlayingElsewhereIsSelectedNotStartedTwice)
{
    Layout(4);
    Grid().SelectWnd(3, false);
    W().startPreview(Camera("A"));
    ASSERT_EQ(1u, LiveCameras().count(3));
    Grid().SelectWnd(0, false);
    W().startPreview(Camera("A"));
    EXPECT_EQ(3, Grid().GetSelWndIndex());
    EXPECT_EQ(0u, LiveCameras().count(0)) << "nothing starts in window 0";

    // In the one-window layout the channel starts again in the selected window.
    Layout(1);
    W().startPreview(Camera("A"));
    EXPECT_EQ(1u, LiveCameras().count(0));
}

// A start that does not happen, because the channel plays in another
// window in view or a talk runs, leaves the selected window as it was: no
// engine of its own, its record source untouched; in playback too.
TEST_F(CMainWindowLiveTest, AStartThatDoesNotHappenLeavesTheSelectedWindowAsItWas)
{
    struct Row {
        const char *what;
        int mode;
        bool playsInWnd3; // channel A plays in window 3 first
        bool talking;
    };
    const Row rows[] = {
        {"live view, the channel plays elsewhere", 0, true, false},
        {"live view, a talk runs", 0, false, true},
        {"playback, the channel plays elsewhere", 1, true, false},
    };
    CPublicConfig::GetInstance()->WriteValue("Record", "RecordType", "0"); // cloud
    auto operators = [this] {
        std::list<std::pair<int, CPlayOper *>> list;
        Engine().GetPlayOperList(list);
        std::vector<int> windows;
        for (const auto &oper : list)
            windows.push_back(oper.first);
        return windows;
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        if (row.mode != W().PlayMode())
            W().webChangeMode(row.mode);
        Layout(4);
        auto start = [&](const std::string &text) {
            if (row.mode == 1)
                W().startPlayback(text);
            else
                W().startPreview(text);
        };
        if (row.playsInWnd3) {
            Grid().SelectWnd(3, false);
            start(Camera("A"));
            ASSERT_EQ(3, Engine().FindWndByDevice("A", 1, "code-A"));
        }
        Grid().SelectWnd(0, false);
        const int recordType = Grid().GetWndRecordType(0);
        const std::vector<int> before = operators();
        OperStatus().bTalking = row.talking;
        start(Camera("A"));
        OperStatus().bTalking = false;
        EXPECT_EQ(before, operators());
        EXPECT_EQ(recordType, Grid().GetWndRecordType(0));
        EXPECT_EQ(row.playsInWnd3 ? 3 : 0, Grid().GetSelWndIndex());
        Engine().DeleteOper(-1);
        LiveCameras().clear();
        PlaybackCameras().clear();
        Settle();
    }
}

TEST_F(CMainWindowLiveTest, StartsFillTheFreeWindowsThenReplaceTheLast)
{
    Layout(4);
    for (const char *serial : {"A", "B", "C", "D", "E"})
        W().startPreview(Camera(serial));
    ASSERT_EQ(4u, LiveCameras().size());
    // No window was free after the fourth: the selection stayed on it.
    EXPECT_EQ("A", LiveCameras()[0].strDeviceSerial);
    EXPECT_EQ("B", LiveCameras()[1].strDeviceSerial);
    EXPECT_EQ("E", LiveCameras()[3].strDeviceSerial);
    EXPECT_EQ(3, Grid().GetSelWndIndex());
    EXPECT_EQ(2, State(1)) << "a started window shows connecting (busy)";
}

// A flood from the host, through the link as the pipe delivers it: a switch
// that a newer one replaces is never built, and a layout query answers the
// count of its own turn. A start for a window the newest layout hides plays
// there and is shown again when the page grows the layout.
TEST_F(CMainWindowLiveTest, HostFloodBuildsOnlyTheNewestLayoutAndKeepsStartsForHiddenWindows)
{
    Layout(9);
    Grid().SelectWnd(6, false);
    Settle();
    CommunicationWithOcx *link = W().Communication();
    auto request = [](const QString &name, const QJsonObject &arguments) {
        return QJsonDocument(QJsonObject{{"funcName", name}, {"arguments", arguments}}).toJson().toStdString();
    };
    const int nine = KindWith(9);
    const int sixteen = KindWith(16);
    const int four = KindWith(4);
    emit link->SigWebRequest(request("OPen_SetLayout", QJsonObject{{"Layout", sixteen}}));
    emit link->SigWebRequest(request("GetLayout", {}));
    emit link->SigStartPreview(Camera("A")); // window 6: hidden in 4
    emit link->SigWebRequest(request("StartPreview", Obj(QString::fromStdString(Camera("B"))))); // window 7: the same
    emit link->SigWebRequest(request("OPen_SetLayout", QJsonObject{{"Layout", four}}));
    emit link->SigWebRequest(request("GetLayout", {}));
    // The commands run a slice at a time: the last query has run once it answered.
    ASSERT_TRUE(suite::SpinUntil([this] { return Events("FireWndCount").size() >= 2; }));

    std::vector<int> counts;
    for (const QJsonObject &answer : Events("FireWndCount"))
        counts.push_back(answer.value("wndNum").toInt());
    // The first query answers its own turn's sixteen; the second query (and
    // the four windows' own report as they are built) four.
    ASSERT_GE(counts.size(), 2u);
    EXPECT_EQ(16, counts[0]);
    for (size_t i = 1; i < counts.size(); ++i)
        EXPECT_EQ(4, counts[i]) << i;
    EXPECT_EQ(four, Grid().GetLayoutType());
    EXPECT_EQ(nine, Grid().GetPrevLayoutType()) << "the sixteen windows were never built";
    // Both starts kept their windows, hidden now with what they play.
    ASSERT_EQ(2u, LiveCameras().size());
    EXPECT_EQ("A", LiveCameras()[6].strDeviceSerial);
    EXPECT_EQ("B", LiveCameras()[7].strDeviceSerial);
    ASSERT_TRUE(Engine().GetPlayOper(6) && Engine().GetPlayOper(7));
    EXPECT_EQ("A", Engine().GetPlayOper(6)->GetDevSerial());
    EXPECT_EQ("B", Engine().GetPlayOper(7)->GetDevSerial());
    EXPECT_FALSE(Grid().Wnd(6)->isVisible());
    // Once the queued events ran, the four windows fill the grid, each in its
    // own place (the replaced layouts were never laid out).
    auto tiled = [this] {
        long area = 0;
        int shown = 0;
        std::vector<QRect> rects;
        for (int i = 0; i < Grid().WndCount(); ++i) {
            if (!Grid().Wnd(i)->isVisible())
                continue;
            const QRect r = Grid().Wnd(i)->geometry();
            for (const QRect &other : rects)
                if (r.intersects(other))
                    return false;
            rects.push_back(r);
            area += long(r.width()) * r.height();
            ++shown;
        }
        const QRect grid = Grid().Grid()->contentsRect();
        return shown == Grid().GetCurLayoutWndNum() && area == long(grid.width()) * grid.height();
    };
    EXPECT_TRUE(suite::SpinUntil(tiled));

    // Window 1 is in the newest layout: its start runs.
    Grid().SelectWnd(1, false);
    emit link->SigStartPreview(Camera("C"));
    emit link->SigWebRequest(request("OPen_SetLayout", QJsonObject{{"Layout", nine}}));
    EXPECT_TRUE(suite::SpinUntil([&] { return Grid().GetLayoutType() == nine; }));
    ASSERT_EQ(1u, LiveCameras().count(1));
    EXPECT_EQ("C", LiveCameras()[1].strDeviceSerial);
    // The nine windows show window 6 again, as it was.
    EXPECT_TRUE(Grid().Wnd(6)->isVisible());
    EXPECT_EQ("A", LiveCameras()[6].strDeviceSerial);

    // Another command between them (it might need the layout of its turn)
    // keeps the older switch: it is built before that command runs.
    Settle();
    emit link->SigWebRequest(request("OPen_SetLayout", QJsonObject{{"Layout", sixteen}}));
    emit link->SigWebRequest(request("GetOCXVersion", {}));
    emit link->SigWebRequest(request("OPen_SetLayout", QJsonObject{{"Layout", four}}));
    EXPECT_TRUE(suite::SpinUntil([&] { return Grid().GetLayoutType() == four; }));
    EXPECT_EQ(sixteen, Grid().GetPrevLayoutType());

    // Switches queued ahead of such a command still replace each other: only
    // the last before it is built (the end of a flood, a backlog long).
    Settle();
    emit link->SigWebRequest(request("OPen_SetLayout", QJsonObject{{"Layout", nine}}));
    emit link->SigStartPreview(Camera("D"));
    emit link->SigWebRequest(request("OPen_SetLayout", QJsonObject{{"Layout", sixteen}}));
    emit link->SigWebRequest(request("GetOCXVersion", {}));
    EXPECT_TRUE(suite::SpinUntil([&] { return Grid().GetLayoutType() == sixteen; }));
    EXPECT_EQ(four, Grid().GetPrevLayoutType()) << "the nine windows were built";
    EXPECT_TRUE(suite::SpinUntil(tiled));
    CPublicConfig::GetInstance()->FlushPendingWrites();
}

// A live start that a newer one replaced before its results were handled:
// the window shows only the newest start (a burst of starts would otherwise
// replay every replaced play on it long after the last command), yet the
// page hears what the replaced one did, under the channel it played.
TEST_F(CMainWindowLiveTest, ResultsOfAReplacedLiveStartReachThePageButNotTheWindow)
{
    stInitParam init;
    init.appKey = "appkey";
    init.quvexToken = "token";
    Init(init);
    ASSERT_EQ(0, CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "appkey"));
    const int sessionsBefore = halvane::faults::OpenSessionCount();
    Layout(1);
    Settle();
    auto camera = [](int channelNo) {
        const QJsonObject data{{"deviceSerial", "HLVN00000001"},
                               {"channelNo", channelNo},
                               {"channelId", QStringLiteral("burst-%1").arg(channelNo)},
                               {"channelName", QStringLiteral("burst %1").arg(channelNo)},
                               {"storeName", "store"},
                               {"storeId", "st1"}};
        return QJsonDocument(QJsonObject{{"response", QJsonObject{{"data", data}}}}).toJson().toStdString();
    };
    auto engine = [this] {
        CPlayOper *oper = Engine().GetPlayOper(0);
        return oper ? oper->GetEngine() : nullptr;
    };
    // The first start plays to its picture while this thread handles none of
    // its results: they wait in the queue, as behind a flood of commands.
    W().startPreview(camera(1));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(engine() && engine()->GetPlayState() == CNetStreamLogic::STATE_PLAYING) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(engine() && engine()->GetPlayState() == CNetStreamLogic::STATE_PLAYING);
    m_events.clear(); // what the first start itself sent
    W().startPreview(camera(2));

    // The statistics event of a result names the channel the engine played.
    auto reported = [this](int channelNo) {
        int n = 0;
        for (const QJsonObject &e : Events("FireVideoInfoCollection"))
            n += e.value("biz").toObject().value("channel_no").toInt() == channelNo;
        return n;
    };
    auto successes = [this] {
        std::vector<QString> channels;
        for (const QJsonObject &e : Events("NotifyEvent"))
            if (e.contains("PlaySucess"))
                channels.push_back(e.value("PlaySucess").toObject().value("channelId").toString());
        return channels;
    };
    ASSERT_TRUE(suite::SpinUntil([&] { return reported(2) > 0 && successes().size() == 2u && State(0) == 1; }, 20000))
        << successes().size();
    QCoreApplication::processEvents();
    EXPECT_GT(reported(1), 0) << "the replaced start's results were not sent";
    EXPECT_EQ((std::vector<QString>{"burst-1", "burst-2"}), successes());
    ASSERT_EQ(1u, LiveCameras().count(0));
    EXPECT_EQ("burst-2", LiveCameras()[0].strChannelId);
    const QString title = Grid().Wnd(0)->TitleLabel()->text();
    EXPECT_NE(-1, title.indexOf("burst 2")) << title.toStdString();
    EXPECT_EQ(-1, title.indexOf("burst 1")) << title.toStdString();
    EXPECT_EQ(sessionsBefore + 1, halvane::faults::OpenSessionCount());

    Engine().StopAllPreview();
    EXPECT_TRUE(suite::SpinUntil([&] { return halvane::faults::OpenSessionCount() == sessionsBefore; }));
    EXPECT_TRUE(suite::SpinUntil([] { return mavro::faults::OpenPortCount() == 0; }));
}

// The host stops all live views and starts the same channel again, with the
// same text: no window plays it any more, so it plays again and its success
// reaches the page (only a channel playing now selects its window instead).
TEST_F(CMainWindowLiveTest, SameStartAfterAStopAllPlaysAgain)
{
    stInitParam init;
    init.appKey = "appkey";
    init.quvexToken = "token";
    Init(init);
    ASSERT_EQ(0, CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "appkey"));
    Layout(4);
    Settle();
    CommunicationWithOcx *link = W().Communication();
    const QJsonObject data{{"deviceSerial", "HLVN00000001"}, {"channelNo", 1},       {"channelId", "again-1"},
                           {"channelName", "again"},         {"storeName", "store"}, {"storeId", "st1"}};
    const std::string start =
        QJsonDocument(QJsonObject{{"response", QJsonObject{{"data", data}}}}).toJson().toStdString();
    auto successes = [this] {
        int n = 0;
        for (const QJsonObject &e : Events("NotifyEvent"))
            n += e.contains("PlaySucess");
        return n;
    };
    auto playing = [this] {
        CPlayOper *oper = Engine().GetPlayOper(0);
        return oper && oper->GetEngine() && oper->GetEngine()->GetPlayState() == CNetStreamLogic::STATE_PLAYING;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Settle();
        emit link->SigStartPreview(start);
        ASSERT_TRUE(suite::SpinUntil([&] { return successes() == 1 && State(0) == 1; }, 20000))
            << "successes " << successes() << ", state " << State(0);
        EXPECT_TRUE(playing());
        emit link->SigStopAllPreview();
        ASSERT_TRUE(suite::SpinUntil([&] { return !playing(); }, 20000));
    }
}

// What a stop ends is forgotten, in live view and in the compact live view:
// a change of mode and back restores only the windows left playing, also
// when a window had lost its operator to an earlier stop, and the last start
// is no longer a repeat.
TEST_F(CMainWindowLiveTest, StoppedLiveViewsStayStoppedAcrossModeChanges)
{
    const int kCompact = 2;
    struct Case {
        const char *what;
        int mode;
        std::function<void(CMainWindow &)> stop;
        std::vector<std::string> restored;
    } cases[] = {
        {"page's stop of all", 0, [](CMainWindow &w) { w.webStopAllPreview(); }, {}},
        {"page's stop of all, compact", kCompact, [](CMainWindow &w) { w.webStopAllPreview(); }, {}},
        {"bar's close-all", 0, [](CMainWindow &w) { w.SlotMainToolFunction(4, true); }, {}},
        {"bar's close-all, compact", kCompact, [](CMainWindow &w) { w.SlotMainToolFunction(4, true); }, {}},
        {"window's close", 0, [](CMainWindow &w) { emit w.Grid()->SigClosePlay(1); }, {"A", "C"}},
        {"window's close, compact", kCompact, [](CMainWindow &w) { emit w.Grid()->SigClosePlay(1); }, {"A", "C"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Layout(4);
        PlayMode() = c.mode;
        LiveCameras()[0] = Row("A");
        LiveCameras()[1] = Row("B");
        LiveCameras()[2] = Row("C"); // its operator went with an earlier stop
        Engine().GetPlayOper(0);
        Engine().GetPlayOper(1);
        PreviewParam() = "the last start";
        c.stop(W());
        EXPECT_TRUE(PreviewParam().empty()) << "the same start would be taken for a repeat";
        W().webChangeMode(1);
        W().webChangeMode(0);
        RunChain();
        std::vector<std::string> restored;
        for (const auto &entry : LiveCameras())
            restored.push_back(entry.second.strDeviceSerial.toStdString());
        EXPECT_EQ(c.restored, restored);
        LiveCameras().clear();
        Engine().DeleteOper(-1);
    }
}

// The shared rule of hidden windows (HiddenWindowStarts.h), started as the
// page starts live views.
TEST_F(CMainWindowLiveTest, AStartNeverPlaysUnseenNorTwice)
{
    for (const hidden_window::Case &c : hidden_window::Cases()) {
        SCOPED_TRACE(c.what);
        Layout(c.before);
        for (int i = 0; i < c.starts; ++i)
            W().startPreview(Camera(hidden_window::kSerials[i]));
        if (c.closed >= 0)
            emit Grid().SigClosePlay(c.closed);
        // As the page's or a bar's layout switch: the selection stays.
        Grid().SetLayout(KindWith(c.after), c.starts);
        Grid().SelectWnd(c.starts, false);
        m_events.clear();
        W().startPreview(Camera(c.start));
        std::map<int, std::string> playing;
        for (const auto &entry : LiveCameras())
            if (!entry.second.strDeviceSerial.isEmpty())
                playing[entry.first] = entry.second.strDeviceSerial.toStdString();
        EXPECT_EQ(c.playing, playing);
        std::vector<int> closeEvents;
        for (const QJsonObject &closed : Events("FireWndCloseData"))
            closeEvents.push_back(closed.value("wndId").toInt());
        EXPECT_EQ(c.closeEvents, closeEvents);
        EXPECT_EQ(c.startedIn, Engine().FindWndByDevice(c.start, 1, "code-" + std::string(c.start)));
        EXPECT_TRUE(Grid().Wnd(c.startedIn)->isVisibleTo(&Grid()));
        EXPECT_TRUE(Grid().Wnd(Grid().GetSelWndIndex())->isVisibleTo(&Grid())) << "the selection stays hidden";
        W().webStopAllPreview();
        Engine().DeleteOper(-1);
        Settle();
    }
}

TEST_F(CMainWindowLiveTest, RunningTalkRefusesAStart)
{
    Layout(4);
    OperStatus().bTalking = true;
    W().startPreview(Camera("A"));
    EXPECT_TRUE(LiveCameras().empty());
    ASSERT_FALSE(Tips().empty());
    EXPECT_EQ(QStringLiteral("请先退出对讲!"), Tips().back());
    EXPECT_EQ(5000, garrow_test::TipHistory().back().milliseconds);
}

TEST_F(CMainWindowLiveTest, StreamLevelFollowsTheLayout)
{
    stInitParam init;
    init.videoLevel = 2;
    Init(init);
    struct Case {
        int wnds, level;
    } cases[] = {{9, 0}, {4, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wnds);
        LiveCameras().clear();
        Layout(c.wnds);
        W().startPreview(Camera(QString("S%1").arg(c.wnds)));
        ASSERT_EQ(1u, LiveCameras().count(0));
        EXPECT_EQ(c.level, LiveCameras()[0].iVideoLevel);
    }
}

TEST_F(CMainWindowLiveTest, PoolPageRequestsAndPageText)
{
    Layout(4);
    auto pageNoOfLastRequest = [this] {
        const std::vector<QJsonObject> requests = Events("FireTransFunction");
        const QJsonObject request = requests.back().value("request").toObject();
        EXPECT_EQ("GetChannelsByPageResult", request.value("callBack").toString());
        return QJsonDocument(request).toJson();
    };
    W().webStartPoolPlay(R"({"storeId":"st1"})");
    ASSERT_FALSE(Events("FireTransFunction").empty());
    EXPECT_EQ(1, PageParam().pageNo);
    EXPECT_EQ(4, PageParam().pageSize);
    EXPECT_FALSE(pageNoOfLastRequest().isEmpty());

    PageInfo().totalPage = 2;
    PageTurning() = true;
    W().GetPoolPreviewParam();
    EXPECT_EQ(2, PageParam().pageNo);
    W().GetPoolPreviewParam();
    EXPECT_EQ(1, PageParam().pageNo) << "next past the last page asks for the first";
    PageTurning() = false;
    W().GetPoolPreviewParam();
    EXPECT_EQ(1, PageParam().pageNo) << "previous stops at the first";

    stChannelPageInfo empty;
    empty.pageNo = 1;
    empty.totalPage = 0;
    W().StartPoolPreview(empty);
    RunChain();
    EXPECT_EQ(0, PageNoShown());
    EXPECT_EQ(0, PageCountShown());
}

TEST_F(CMainWindowLiveTest, PageOfSixteenStartsInOrderWithEventsBetween)
{
    Layout(16);
    stChannelPageInfo page;
    page.pageNo = 1;
    page.totalPage = 1;
    for (int i = 0; i < 16; ++i)
        page.rows.push_back(Row(QString("P%1").arg(i)));
    // Another GUI event source: records how many channels had started.
    std::vector<size_t> seen;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { seen.push_back(LiveCameras().size()); });
    probe.start(0);
    W().SetLiveStartGapsForTest(5, 1);
    W().StartPoolPreview(page);
    EXPECT_EQ(1u, LiveCameras().size()) << "the first channel starts at once, the rest wait";
    RunChain();
    probe.stop();
    ASSERT_EQ(16u, LiveCameras().size());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(QString("P%1").arg(i), LiveCameras()[i].strDeviceSerial) << i;
    for (size_t started = 1; started < 16; ++started)
        EXPECT_NE(std::find(seen.begin(), seen.end(), started), seen.end()) << "no event served after " << started;
    EXPECT_EQ(0, Grid().GetSelWndIndex());
}

TEST_F(CMainWindowLiveTest, ChangeToPlaybackAndBackRestoresInOrder)
{
    Layout(9);
    LiveCameras()[2] = Row("A");
    LiveCameras()[5] = Row("B");
    LiveCameras()[6] = Row("");
    W().webChangeMode(1);
    W().webChangeMode(0);
    RunChain();
    ASSERT_EQ(2u, LiveCameras().size());
    EXPECT_EQ("A", LiveCameras()[0].strDeviceSerial);
    EXPECT_EQ("B", LiveCameras()[1].strDeviceSerial);
}

TEST_F(CMainWindowLiveTest, CompactLiveViewBeforeAnyPlaybackRestoresLiveViews)
{
    // No time line exists before the first playback: the live views still
    // come back.
    ASSERT_EQ(nullptr, W().TimeBar());
    LiveCameras()[1] = Row("A");
    W().webChangeMode(std::string(R"({"model":2})"));
    RunChain();
    ASSERT_EQ(1u, LiveCameras().size());
    EXPECT_EQ("A", LiveCameras()[0].strDeviceSerial);
}

// ---- Play results ----

TEST_F(CMainWindowLiveTest, CompactLiveViewResultsReactAsInLiveView)
{
    // The compact live view plays live views: a start shows on its window
    // and reaches the page, a failure shows too.
    Layout(4);
    PlayMode() = 2;
    LiveCameras()[0] = Row("A");
    LiveCameras()[1] = Row("B");
    Result(PLAYRESULT_REALPLAY_STARTED, 0);
    EXPECT_EQ(1, State(0));
    const std::vector<QJsonObject> notify = Events("NotifyEvent");
    ASSERT_EQ(2u, notify.size());
    EXPECT_EQ("id-A", notify[0].value("channelId").toString());
    EXPECT_EQ("preview", notify[1].value("PlaySucess").toObject().value("playMode").toString());
    Result(PLAYRESULT_REALPLAY_START_FAILED, 1, 7);
    EXPECT_EQ(2, State(1));
}

TEST_F(CMainWindowLiveTest, FailureShowsOnTheWindowAndLiveStartReportsToThePage)
{
    Layout(4);
    LiveCameras()[1] = Row("A");
    Result(PLAYRESULT_REALPLAY_START_FAILED, 1, 7);
    EXPECT_EQ(2, State(1));
    EXPECT_TRUE(Tips().empty());

    Result(PLAYRESULT_REALPLAY_STARTED, 1);
    EXPECT_EQ(1, State(1));
    const std::vector<QJsonObject> notify = Events("NotifyEvent");
    ASSERT_GE(notify.size(), 2u);
    EXPECT_EQ("id-A", notify[0].value("channelId").toString());
}

// The share of sampled pixels that are coloured: a live picture is coloured
// all over, black with a white text is not.
static double ColouredShare(const QImage &image)
{
    int coloured = 0, samples = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            const QRgb p = image.pixel(x, y);
            const int spread = std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
            coloured += spread > 40 ? 1 : 0;
            ++samples;
        }
    return samples ? double(coloured) / samples : 0;
}

// The surface's own picture: the children over it (the waiting animation,
// whose frames are coloured) are blanked out.
static double PictureShare(QWidget *surface)
{
    QImage image = surface->grab().toImage();
    QPainter painter(&image);
    for (QWidget *child : surface->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            painter.fillRect(child->geometry(), Qt::black);
    painter.end();
    return ColouredShare(image);
}

// The start's connecting report is sent before the play's first picture but
// may be handled after it (the picture is painted ahead of queued work):
// the window then keeps showing the picture, with no connecting text over
// it, and the page hears the report as before.
TEST_F(CMainWindowLiveTest, AConnectingReportAfterThePlaysFirstPictureLeavesThePicture)
{
    Layout(1);
    LiveCameras()[0] = Row("A");
    auto *surface = qobject_cast<CPlayWidget *>(QWidget::find(WId(Grid().GetPlayHwnd(0))));
    ASSERT_NE(nullptr, surface);
    const halvane::testing::CapturedStream stream = halvane::testing::CaptureRecording("HLVN00000001", 1, 1);
    ASSERT_FALSE(stream.blocks.empty());
    const struct Row {
        bool pictureFirst;
        const char *shownText;
    } rows[] = {{false, " A Connecting"}, {true, ""}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pictureFirst);
        int port = -1;
        ASSERT_TRUE(Davo_GetPort(&port));
        ASSERT_TRUE(Davo_SetStreamOpenMode(port, 1));
        ASSERT_TRUE(Davo_OpenStream(port, stream.header.data(), int(stream.header.size()), 8 << 20));
        ASSERT_TRUE(Davo_Play(port, Grid().GetPlayHwnd(0)));
        if (row.pictureFirst) {
            for (const std::string &block : stream.blocks)
                Davo_InputData(port, block.data(), int(block.size()));
            // A grab paints the presenter's newest picture as soon as the
            // port offers it; the window learns of it with the first-picture
            // event, which the GUI thread handles next.
            ASSERT_TRUE(suite::SpinUntil(
                [&] { return surface->IsPlayerOwned() && ColouredShare(surface->grab().toImage()) > 0.5; }));
        }
        const size_t notified = Events("NotifyEvent").size();
        Result(PLAYRESULT_REALPLAY_CONNECTING, 0);
        EXPECT_EQ(2, State(0));
        EXPECT_EQ(QString::fromUtf8(row.shownText), surface->ShowText());
        const double coloured = PictureShare(surface);
        if (row.pictureFirst)
            EXPECT_GT(coloured, 0.5) << "the picture is covered";
        else
            EXPECT_EQ(0.0, coloured);
        EXPECT_EQ(notified, Events("NotifyEvent").size());
        Davo_Stop(port);
        Davo_CloseStream(port);
        Davo_FreePort(port);
        Grid().ClearWnd(0);
    }
}

TEST_F(CMainWindowLiveTest, TipsOfSingleCodes)
{
    Layout(4);
    struct Case {
        int code, errorCode;
        const char *tip;
        int ms;
        int kind; // failures in a failure look
    } cases[] = {
        {PLAYRESULT_PTZ_FAILED, 510517, "云台旋转已达到最大限制", 2000, 6},
        {PLAYRESULT_PTZ_FAILED, 9, "云台控制失败,请确认设备是否支持云台控制(9)", 2000, 2},
        {PLAYRESULT_CAPTURE_FAILED, 3, "抓图失败(3)", 5000, 2},
        {PLAYRESULT_RECORD_EMPTY, 0, "录像失败:录像文件内容为空", 5000, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tip);
        garrow_test::ClearTipHistory();
        Result(c.code, 0, c.errorCode);
        ASSERT_EQ(1u, garrow_test::TipHistory().size());
        EXPECT_EQ(QString::fromUtf8(c.tip), garrow_test::TipHistory()[0].text);
        EXPECT_EQ(c.ms, garrow_test::TipHistory()[0].milliseconds);
        EXPECT_EQ(c.kind, garrow_test::TipHistory()[0].kind);
    }
}

TEST_F(CMainWindowLiveTest, TalkStopWithTheStripUpShowsNoTipYetReports)
{
    stInitParam init;
    init.iConfigItem = 2;
    Init(init);
    Layout(4);
    Talking() = true;
    Grid().ShowWndTalkTip(0, true);
    Result(PLAYRESULT_TALK_STOPPED, 0);
    EXPECT_TRUE(Tips().empty());
    EXPECT_FALSE(Talking());
    ASSERT_EQ(1u, Events("NotifyEvent").size());
    EXPECT_NE(QJsonDocument(Events("NotifyEvent")[0]).toJson().indexOf("TalkStatus"), -1);
}

TEST_F(CMainWindowLiveTest, ResultBeforeTheManagersIsDropped)
{
    CMainWindow bare;
    bare.SetEventTapForTest([this](const QString &event) { m_events.push_back(event); });
    stPlayResultParam result(PLAYRESULT_REALPLAY_START_FAILED, 0, 7);
    bare.SlotProcessPlayMsg(result, 0, result.enMsgType, 7);
    stPlayResultParam saved(PLAYRESULT_RECORD_SAVED, 0, 0);
    bare.SlotHandlePlayMsg(saved);
    EXPECT_TRUE(m_events.empty());
    EXPECT_TRUE(Tips().empty());
}

TEST_F(CMainWindowLiveTest, RecordingLogNeedsAStartBefore)
{
    Layout(4);
    LiveCameras()[0] = Row("A");
    auto saved = [this](int64_t startValue, int64_t endValue) {
        m_events.clear();
        RecordStarts().clear();
        if (startValue >= 0) {
            stPlayResultParam started(PLAYRESULT_RECORD_STARTED, 0, 0);
            started.stFileInfo.llValue = startValue;
            W().SlotHandlePlayMsg(started);
        }
        stPlayResultParam done(PLAYRESULT_RECORD_SAVED, 0, 0);
        done.stFileInfo.llValue = endValue;
        done.stFileInfo.strFile = "/tmp/rec/a.mp4";
        W().SlotHandlePlayMsg(done);
        return Events("FireVideoEventLog").size();
    };
    EXPECT_EQ(0u, saved(-1, 2000)) << "no start seen";
    EXPECT_EQ(0u, saved(0, 2000)) << "start 0";
    EXPECT_EQ(1u, saved(1000, 2000));
}

TEST_F(CMainWindowLiveTest, HandledAtOnceBeforeTheQueuedResult)
{
    Layout(4);
    std::vector<std::string> order;
    PreviewManager *engine = W().PreviewMgr();
    QObject::connect(engine, &PreviewManager::SigHandlePlayMsg, [&](stPlayResultParam &) {
        order.push_back(RecordStarts().count(2) ? "handled" : "not handled");
    });
    QObject::connect(
        engine, &PreviewManager::sig_ReportPlayResult, &W(), [&](stPlayResultParam) { order.push_back("queued"); },
        Qt::QueuedConnection);
    stPlayResultParam started(PLAYRESULT_RECORD_STARTED, 2, 0);
    started.stFileInfo.llValue = 5;
    emit engine->SigHandlePlayMsg(started);
    emit engine->sig_ReportPlayResult(started);
    EXPECT_EQ(1u, RecordStarts().count(2)) << "handled within the emission";
    QCoreApplication::processEvents();
    ASSERT_EQ(2u, order.size());
    EXPECT_EQ("queued", order[1]);
}

// A live start shows its window connecting; its own all-stopped report comes
// next and its connecting report after it. That stop leaves the connecting
// window as it is, and the page hears what it hears after any other stop.
TEST_F(CMainWindowLiveTest, TheStartsOwnStopKeepsTheConnectingWindow)
{
    Layout(4);
    LiveCameras()[0] = Row("A");
    CSinglePlayWnd *wnd = Grid().Wnd(0);
    const QString connecting = QStringLiteral("A Connecting");
    std::vector<std::vector<QString>> events;
    for (bool liveStarting : {false, true}) {
        SCOPED_TRACE(liveStarting);
        Grid().ShowWndWaiting(true, 0);
        Grid().SetWndStatusText(0, connecting, true, false, 2);
        m_events.clear();
        stPlayResultParam stopped(PLAYRESULT_ALL_STOPPED, 0, 0);
        stopped.liveStarting = liveStarting;
        emit W().PreviewMgr()->SigHandlePlayMsg(stopped);
        W().slot_ReportPlayResult(stopped);
        EXPECT_EQ(liveStarting ? connecting : QString(), wnd->VideoSurface()->ShowText());
        EXPECT_EQ(liveStarting, !wnd->WaitingLabel()->isHidden());
        EXPECT_EQ(liveStarting ? 2 : -1, State(0)) << "a starting window is not free";
        Result(PLAYRESULT_REALPLAY_CONNECTING, 0);
        EXPECT_EQ(2, State(0));
        EXPECT_EQ(QStringLiteral(" A Connecting"), wnd->VideoSurface()->ShowText());
        EXPECT_FALSE(wnd->WaitingLabel()->isHidden());
        events.push_back(m_events);
    }
    EXPECT_EQ(events[0], events[1]);
}

// ---- Notifications ----

TEST_F(CMainWindowLiveTest, NotificationsToThePage)
{
    PlaybackCameras().clear();
    W().webSendLog(0, 1);
    EXPECT_TRUE(m_events.empty()) << "a playback window without channel sends nothing";

    LiveCameras()[0] = Row("A");
    W().webSendSucessLog(0, 0);
    ASSERT_EQ(2u, Events("NotifyEvent").size());
    EXPECT_EQ(-1, QJsonDocument(Events("NotifyEvent")[0]).toJson().indexOf("PlaySucess"));
    EXPECT_NE(-1, QJsonDocument(Events("NotifyEvent")[1]).toJson().indexOf("PlaySucess"));

    W().webSendCtrlLog(0, 0, 3, "2024-01-01 00:00:00", "2024-01-01 00:01:00");
    ASSERT_EQ(1u, Events("FireVideoEventLog").size());
    EXPECT_EQ(-1, QJsonDocument(Events("FireVideoEventLog")[0]).toJson().indexOf("2024-01-01"));

    m_events.clear();
    ST_VIDEO_LOG talk;
    talk.channelId = "id-A";
    W().webSendTalkSucessLog(talk);
    EXPECT_TRUE(m_events.empty()) << "configuration mask 0";
}

// ---- Quality, resolution and range ----

TEST_F(CMainWindowLiveTest, QualitySwitchShowsItsTextAndBusyState)
{
    Layout(4);
    Grid().SelectWnd(2, false);
    W().SlotSetVideoQuality(1);
    EXPECT_EQ(2, State(2));
    EXPECT_EQ(QStringLiteral("清晰度切换中,请稍后......"), Grid().Wnd(2)->VideoSurface()->ShowText());
}

TEST_F(CMainWindowLiveTest, RefusedRangeKeepsTheDialogMarkedOpen)
{
    auto *check = new DownloadTimeCheck();
    RangeCheck() = check;
    RangeDlgShown() = true;
    // A start in the future is refused.
    check->SetClock([] { return QDateTime(QDate(2000, 1, 1), QTime(0, 0)); });
    W().SlotDateRangeOk();
    EXPECT_TRUE(RangeDlgShown());
    W().SlotDateRangeClosed();
    EXPECT_FALSE(RangeDlgShown());
    delete check;
}

// ---- Graphics-runtime notice ----

TEST_F(CMainWindowLiveTest, TheNoticeShowsALinkOnlyWhenAnAddressIsSet)
{
    const char *kAddress = "https://runtime.example.org/get";
    for (const char *setting : {"", kAddress}) {
        SCOPED_TRACE(setting);
        CPublicConfig::GetInstance()->WriteValue("Link", "GraphicsRuntimeUrl", setting);
        CExternLinks notice;
        notice.show();
        EXPECT_EQ(notice.LinkLabel()->isVisible(), *setting != 0);
        EXPECT_EQ(notice.LinkLabel()->text().contains(QLatin1String(kAddress)), *setting != 0);
        EXPECT_NE(notice.windowTitle(), QStringLiteral("Form"));
    }
}

TEST_F(CMainWindowLiveTest, NoticeShowsOnceAndAgainAfterClosing)
{
    CExternLinks *notice = W().ExternLinks();
    ASSERT_NE(nullptr, notice);
    EXPECT_TRUE(notice->isHidden());
    EXPECT_NE(-1, notice->LinkLabel()->text().indexOf(CExternLinks::LinkAddress()));
    Result(PLAYRESULT_FISHEYE_FAILED, 0);
    EXPECT_TRUE(notice->isVisible());
    const QRect where = notice->geometry();
    Result(PLAYRESULT_FISHEYE_FAILED, 0);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(where, notice->geometry());
    EXPECT_EQ(notice, W().ExternLinks());
    notice->CloseButton()->click();
    EXPECT_TRUE(notice->isHidden());
    Result(PLAYRESULT_FISHEYE_FAILED, 0);
    EXPECT_TRUE(notice->isVisible());
}
