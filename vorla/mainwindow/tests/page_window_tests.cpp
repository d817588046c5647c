// The window's side of the page exchange: the dispatch of the page's
// function names, the initialisation and mode commands, and the REST calls
// through the page with their answers. The window is built as the host's
// show-window command builds it, offscreen, with the events to the page
// taken off as they are queued and the log lines and tips seen through the
// log sink.
#include "MainWindowTestBase.h"

#include "CAnimationProgressBar.h"
#include "CMultiPlayWndManger.h"
#include "CplaybackToolBar.h"
#include "CParamParse.h"
#include "CPublicConfig.h"
#include "stInitParam.h"
#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"
#include "win32/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Fixture that builds the window in SetUp and destroys it in TearDown. Tests drive it through Page
// and PageBare, which hand JSON text to webRequest as the page would. They read results from the
// events the window queued to the page and from the captured log lines.
class CMainWindowPageTest : public CMainWindowTestBase {
protected:
    // The order matters. Settings and clock are held before the window exists, and the capture is
    // installed before Init and MakeWindow so their lines reach the sink. processEvents then lets
    // queued start-up work run, and Clear drops all of it so each test starts with no events and
    // no lines.
    void SetUp() override
    {
        KeepSettings();
        HoldClock();
        // The window's slots log on this thread; the worker threads' lines
        // (pick collector, sender, engine) are kept apart.
        m_mainThread = std::this_thread::get_id();
        // The sink runs on whichever thread logs, so both vectors are guarded by m_logMutex. Every
        // line goes to m_allLogs as "module|text", but only lines from the thread that ran SetUp
        // go to m_logs, which is what Logs, LogCount and TipCount read.
        m_logCapture.emplace([this](const suite::LogLine &line) {
            std::lock_guard<std::mutex> lock(m_logMutex);
            m_allLogs.push_back(line.module + "|" + line.text);
            if (std::this_thread::get_id() == m_mainThread)
                m_logs.push_back(line.module + "|" + line.text);
            return false; // kept here, apart by thread
        });
        Init(stInitParam());
        MakeWindow();
        QCoreApplication::processEvents();
        Clear();
    }
    // The window is destroyed while the capture still exists, so lines it logs while closing are
    // still caught; clock and settings are then released in the reverse order of SetUp.
    void TearDown() override
    {
        m_window.reset();
        m_logCapture.reset();
        ReleaseClock();
        RestoreSettings();
    }

    // Clears both the queued page events and the captured lines, so any count taken afterwards
    // covers only the steps that follow.
    void Clear()
    {
        m_events.clear();
        std::lock_guard<std::mutex> lock(m_logMutex);
        m_logs.clear();
        m_allLogs.clear();
    }
    // Wraps the name and arguments as {"funcName": ..., "arguments": {...}} and passes the
    // serialised bytes to webRequest, the same entry the page uses.
    void Page(const QString &funcName, const QJsonObject &arguments)
    {
        W().webRequest(
            QJsonDocument(QJsonObject{{"funcName", funcName}, {"arguments", arguments}}).toJson().toStdString());
    }
    // Leaves out the "arguments" key entirely. The window treats that differently from an empty
    // object, as WithoutArgumentsTheSlotGetsAnEmptyText shows.
    void PageBare(const QString &funcName)
    {
        W().webRequest(QJsonDocument(QJsonObject{{"funcName", funcName}}).toJson().toStdString());
    }
    // Lines of this thread.
    std::vector<std::string> Logs()
    {
        std::lock_guard<std::mutex> lock(m_logMutex);
        return m_logs;
    }
    std::vector<std::string> AllLogs()
    {
        std::lock_guard<std::mutex> lock(m_logMutex);
        return m_allLogs;
    }
    // Lines that mention the text.
    int LogCount(const std::string &text)
    {
        int n = 0;
        for (const std::string &line : Logs())
            n += line.find(text) != std::string::npos;
        return n;
    }
    // Returns 0 unless some line mentions ShowTip; otherwise it counts lines containing "text="
    // followed by the text. For example, one ShowTip line carrying text=X gives 1 for X.
    int TipCount(const std::string &text) { return LogCount("ShowTip") ? LogCount("text=" + text) : 0; }

    // Business requests of a callback name.
    std::vector<QJsonObject> Requests(const QString &callBack)
    {
        // Keeps, in queued order, the "request" object of each FireTransFunction event whose
        // callBack matches. These objects can be passed straight back to Answer.
        std::vector<QJsonObject> found;
        for (const QJsonObject &args : Events("FireTransFunction"))
            if (args.value("request").toObject().value("callBack").toString() == callBack)
                found.push_back(args.value("request").toObject());
        return found;
    }
    // The page's answer to a request the window sent.
    void Answer(const QJsonObject &request, const QJsonObject &response)
    {
        // Returns the request with a response through TransFunctionResult, the route the page uses
        // to hand back a REST result.
        Page("TransFunctionResult", QJsonObject{{"request", request}, {"response", response}});
    }

    // The window's own state, for the cases the page cannot see.
    bool &AlarmOverlay() { return W().m_bPlayBackAlarmOverlying; }
    bool SenderStarted() { return W().m_bSendThreadStarted; }
    std::vector<QString> PageCommandNames() { return W().m_pageCommands.Names(); }
    std::vector<QString> CallbackNames()
    {
        // The callback table is filled on first need; building it here lets the names be read
        // before any request has been sent.
        if (W().m_transCallbacks.Names().empty())
            W().BuildTransCallbacks();
        return W().m_transCallbacks.Names();
    }
    std::string &PubKey() { return W().m_strPubKey; }
    std::string &PriKey() { return W().m_strPriKey; }
    stTimeOrdersParam &PosQuery() { return W().m_stTimeOrdersParam; }
    const std::vector<stPosOrderInfo> &PosRowsShown() { return W().m_posSequence.Rows(); }
    // The camera starts at 2024-05-01 08:00, given both as text and as epoch seconds (local time).
    // The day-range and order tests expect the day "2024-05-01" from it.
    void AddPlaybackCamera(int index, const QString &channelId, int deviceClass = 0)
    {
        stCameraInfo camera;
        camera.strChannelId = channelId;
        camera.strDeviceSerial = "SER1";
        camera.iChannelNo = 1;
        camera.iDeviceClass = deviceClass;
        camera.strStartTime = "2024-05-01 08:00:00";
        camera.tStartTime = QDateTime(QDate(2024, 5, 1), QTime(8, 0)).toSecsSinceEpoch();
        PlaybackCameras()[index] = camera;
    }

    // Guards m_logs and m_allLogs, which the sink fills from any thread.
    std::mutex m_logMutex;
    std::vector<std::string> m_logs;
    std::vector<std::string> m_allLogs;
    std::thread::id m_mainThread;
    // Held in an optional so SetUp can emplace the capture and TearDown can reset it at a chosen
    // point.
    std::optional<suite::LogCapture> m_logCapture;
};

namespace {

// ---- Dispatch ----

TEST_F(CMainWindowPageTest, TheTwentyOneNamesInOrderAndNothingElse)
{
    // The command table exists only after the first dispatch; PageCommandNames reads it.
    PageBare("GetLayout"); // builds the table
    const std::vector<QString> expected = {"Init",
                                           "StartPreview",
                                           "StartPlayback",
                                           "ChangeModel",
                                           "StopAllPreview",
                                           "StopAllPlayback",
                                           "TransFunctionResult",
                                           "StartMultiPreview",
                                           "CaptureJPG",
                                           "CaptureJPGEx",
                                           "GetOCXVersion",
                                           "OPen_SetLayout",
                                           "OPen_ShowMainTool",
                                           "Open_ShowSmallTool",
                                           "GetLayout",
                                           "ChangeOrderType",
                                           "OperationVolume",
                                           "GetVolumeInfo",
                                           "StopTalk",
                                           "StartTalk",
                                           "TimeRecordOrders"};
    // Compared as an ordered vector, so the twenty-one names must match in exactly this order.
    EXPECT_EQ(PageCommandNames(), expected);

    Clear();
    // Matching is exact. Changed case, a trailing space, "Open_" against "OPen_", "GetOcxVersion",
    // an unknown name and the empty name all do nothing.
    for (const char *name :
         {"getlayout", "GETLAYOUT", "GetLayout ", "Open_SetLayout", "GetOcxVersion", "Unknown", ""}) {
        SCOPED_TRACE(name);
        Page(name, QJsonObject{{"Layout", 2}});
    }
    // Text that is not JSON, and a funcName that is not a string, are dropped the same way: no
    // event and no main-thread line.
    W().webRequest("not json");
    W().webRequest(R"({"funcName": 7})");
    EXPECT_TRUE(m_events.empty());
    EXPECT_TRUE(Logs().empty());
}

TEST_F(CMainWindowPageTest, WithoutArgumentsTheSlotGetsAnEmptyText)
{
    PageBare("StartPlayback");
    // Without "arguments" the slot logs its start and returns; no line mentions "playback param"
    // at all.
    EXPECT_EQ(LogCount("webStartPlayback start"), 1);
    EXPECT_EQ(LogCount("playback param"), 0); // stopped before the repeat filter

    // An empty object is a text and goes through the filter.
    Page("StartPlayback", QJsonObject{});
    EXPECT_EQ(LogCount("new playback param"), 1);
}

TEST_F(CMainWindowPageTest, RepeatedStartPreviewStartsOnceThenAgain)
{
    // The camera sits under response.data, the nesting the page sends.
    const QJsonObject camera{
        {"response",
         QJsonObject{{"data", QJsonObject{{"deviceSerial", "SER1"}, {"channelNo", 1}, {"channelId", "c1"}}}}}};
    // Three identical commands give two "new preview param" lines and one "the same preview param"
    // line, so the filter turns away only one of the repeats.
    for (int i = 0; i < 3; ++i)
        Page("StartPreview", camera);
    EXPECT_EQ(LogCount("new preview param"), 2);
    EXPECT_EQ(LogCount("the same preview param"), 1);
}

TEST_F(CMainWindowPageTest, TalkCommandsWaitThreeSecondsAfterStart)
{
    struct Case {
        uint64_t elapsed;
        bool served;
    } cases[] = {{0, false}, {2999, false}, {3000, true}};
    // m_now is the held clock; the cases read its value here as the window's creation time.
    const uint64_t created = m_now;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.elapsed);
        Clear();
        // 0 ms and 2999 ms are refused and 3000 ms is served, so the three-second wait ends
        // inclusively at 3000.
        m_now = created + c.elapsed;
        PageBare("StopTalk");
        // A command counts as served when any main-thread line mentions "talkmgr".
        EXPECT_EQ(LogCount("talkmgr") > 0, c.served);
    }
}

TEST_F(CMainWindowPageTest, CaptureOnAnIdleWindowAnswersEmptyAndTips)
{
    // The window shows no video, yet exactly one FireOcxCapture is still queued, with an empty
    // picUrl.
    Page("CaptureJPG", QJsonObject{{"accessKeyId", "AK-1"}, {"accessKeySecret", "SK-2"}, {"captureMode", 1}});
    const auto captures = Events("FireOcxCapture");
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0].value("picUrl").toString(), "");
    // TipCount searches by substring, so the trailing space is part of the text looked for.
    EXPECT_EQ(TipCount("请选择有视频的窗口进行抓图 "), 1);
    // The secret is checked against lines from every thread, not just the main one.
    for (const std::string &line : AllLogs())
        EXPECT_EQ(line.find("SK-2"), std::string::npos) << line;
}

TEST_F(CMainWindowPageTest, SetLayoutSavesOnlyAChangedKind)
{
    CPublicConfig *config = CPublicConfig::GetInstance();
    const int current = W().Grid()->GetLayoutType();
    // Seeding "15" shows whether a save happened, since no real layout kind writes that value
    // here.
    config->WriteValue("Layout", "Preview", "15");
    Page("OPen_SetLayout", QJsonObject{{"Layout", current}});
    // processEvents runs queued work before the config is read; the value staying "15" means an
    // unchanged kind is not saved.
    QCoreApplication::processEvents();
    EXPECT_EQ(config->ReadValue("Layout", "Preview"), "15");

    // Picks 3 when the current kind is 2 and 2 otherwise, so the new kind always differs from the
    // current one.
    const int other = current == 2 ? 3 : 2;
    Page("OPen_SetLayout", QJsonObject{{"Layout", other}});
    QCoreApplication::processEvents();
    EXPECT_EQ(W().Grid()->GetLayoutType(), other);
    EXPECT_EQ(config->ReadValue("Layout", "Preview"), QString::number(other));

    // A kind the grid refuses is not kept either.
    Page("OPen_SetLayout", QJsonObject{{"Layout", 99}});
    QCoreApplication::processEvents();
    EXPECT_EQ(config->ReadValue("Layout", "Preview"), QString::number(other));

    Clear();
    PageBare("GetLayout");
    const auto counts = Events("FireWndCount");
    ASSERT_EQ(counts.size(), 1u);
    // FireWndCount reports the window count of the layout now in place.
    EXPECT_EQ(counts[0].value("wndNum").toInt(), W().Grid()->GetCurLayoutWndNum());
    // Pending config writes are flushed before TearDown restores the settings.
    config->FlushPendingWrites();
}

// A flood of switches builds only the last one, and a command after a switch
// still finds that switch's layout in place.
TEST_F(CMainWindowPageTest, LayoutSwitchesAreCoalescedInCommandOrder)
{
    CPublicConfig *config = CPublicConfig::GetInstance();
    const int start = W().Grid()->GetLayoutType();
    // a is 2 or 3 and b is 4 or 5, each chosen to differ from start, so every switch is a real
    // change and a never equals b.
    const int a = start == 2 ? 3 : 2;
    const int b = start == 4 ? 5 : 4;
    // Even i asks for b and odd i for a. The loop ends on a at i = 199 and one more a follows, so
    // a is the last kind requested.
    for (int i = 0; i < 200; ++i)
        Page("OPen_SetLayout", QJsonObject{{"Layout", i % 2 ? a : b}});
    Page("OPen_SetLayout", QJsonObject{{"Layout", a}});
    // Nothing built yet: the switches wait for the commands queued before them.
    EXPECT_EQ(W().Grid()->GetLayoutType(), start);
    Clear();
    // By the time GetLayout is served, only the last switch has been built. Exactly one
    // FireWndCount is queued, and it gives a's window count.
    PageBare("GetLayout");
    EXPECT_EQ(W().Grid()->GetLayoutType(), a);
    const auto counts = Events("FireWndCount");
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].value("wndNum").toInt(), W().Grid()->GetCurLayoutWndNum());
    // Running the remaining queued work leaves kind a in place and saves it under Layout/Preview.
    QCoreApplication::processEvents();
    EXPECT_EQ(W().Grid()->GetLayoutType(), a);
    EXPECT_EQ(config->ReadValue("Layout", "Preview"), QString::number(a));
    config->FlushPendingWrites();
}

TEST_F(CMainWindowPageTest, ChangeOrderTypeFetchesPosOrdersOnlyWithSetPos)
{
    AlarmOverlay() = true;
    // Gives the selected window a playback channel "ch-9" on 2024-05-01, which the order body must
    // echo.
    AddPlaybackCamera(W().Grid()->GetSelWndIndex(), "ch-9");
    struct Case {
        int setPos;
        size_t posRequests;
    } cases[] = {{0, 0}, {1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setPos);
        Clear();
        // SetPos decides only whether position orders are requested. The alarm-order request is
        // sent once in both cases.
        SetPos() = c.setPos;
        Page("ChangeOrderType", QJsonObject{{"orderName", "refund"}, {"orderType", 2}});
        EXPECT_EQ(Requests("GetAlarmMsgOrders").size(), 1u);
        const auto pos = Requests("GetTimeOrders");
        ASSERT_EQ(pos.size(), c.posRequests);
        if (c.posRequests) {
            // The body carries the camera's day as startTime, the command's orderType as type, and
            // the camera's channel.
            const QJsonObject body = pos[0].value("body").toObject();
            EXPECT_EQ(body.value("startTime").toString(), "2024-05-01");
            EXPECT_EQ(body.value("type").toInt(), 2);
            EXPECT_EQ(body.value("channelId").toString(), "ch-9");
        }
    }
}

// ---- Initialisation and mode ----

TEST_F(CMainWindowPageTest, InitWithPlaybackWindowTypeSwitchesToOnePlaybackWindow)
{
    // iWndType 1 switches to playback with a single window. The layout value 4 is still saved
    // under Layout/Preview, and the alarm types are requested once.
    Page("Init", QJsonObject{{"iWndType", 1},
                             {"layout", 4},
                             {"playBackAlarmOverlyingEnable", 1},
                             {"response", QJsonObject{{"data", QJsonObject{{"appKey", "k"}}}}}});
    EXPECT_EQ(W().PlayMode(), 1);
    EXPECT_EQ(W().Grid()->GetCurLayoutWndNum(), 1);
    EXPECT_EQ(CPublicConfig::GetInstance()->ReadValue("Layout", "Preview"), "4");
    EXPECT_EQ(Requests("GetAlarmTypes").size(), 1u);
    ASSERT_NE(W().PlaybackToolBar(), nullptr);
    const QWidget *pageFrame = W().PlaybackToolBar()->findChild<QWidget *>("frame_Page");
    ASSERT_NE(pageFrame, nullptr);
    // In this playback bar the paging frame is hidden.
    EXPECT_TRUE(pageFrame->isHidden());

    // A text that does not read changes nothing, yet asks for the alarm types.
    Clear();
    // Called directly rather than through webRequest, so the unreadable text reaches the init
    // handler itself.
    W().webInitParam("{not json");
    EXPECT_EQ(Requests("GetAlarmTypes").size(), 1u);
    EXPECT_EQ(W().PlayMode(), 1);
}

TEST_F(CMainWindowPageTest, ModeCommands)
{
    W().webChangeMode(0); // the current mode: nothing
    EXPECT_TRUE(Logs().empty());
    EXPECT_EQ(W().PlayMode(), 0);

    // The direct call switches without a tip; the page's ChangeModel command shows one, as the
    // last steps check.
    W().webChangeMode(1);
    EXPECT_EQ(W().PlayMode(), 1);
    EXPECT_NE(W().TimeBar(), nullptr);
    EXPECT_EQ(TipCount("正在为您切换至"), 0); // the pipe's form shows no tip

    // -1, 3 and 7 are turned away by both the direct call and the page command, leaving playback
    // in place.
    for (int bad : {-1, 3, 7}) {
        W().webChangeMode(bad);
        Page("ChangeModel", QJsonObject{{"model", bad}});
        EXPECT_EQ(W().PlayMode(), 1);
    }
    Page("ChangeModel", QJsonObject{{"model", "0"}}); // not a number
    EXPECT_EQ(W().PlayMode(), 1);
    Page("ChangeModel", QJsonObject{{"model", 0}});
    EXPECT_EQ(W().PlayMode(), 0);
    // The switch back to preview through the page shows its waiting tip exactly once.
    EXPECT_EQ(TipCount("正在为您切换至预览模式,请稍候......"), 1);
}

TEST_F(CMainWindowPageTest, RecordSourceSetting)
{
    // Each entry into playback applies the setting; an unknown value leaves
    // the bar as it was.
    struct Case {
        const char *value;
        int source;
        bool cloudShown;
    } cases[] = {{"0", 2, true}, {"1", 1, false}, {"", 1, false}, {"0", 2, true}, {"-1", 1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        CPublicConfig::GetInstance()->WriteValue("Record", "RecordType", c.value);
        EXPECT_EQ(W().GetRecordSourceSetting(), c.source);
        // Each case enters playback and then returns to preview, so every case is a fresh entry
        // that applies the setting.
        W().webChangeMode(1);
        ASSERT_NE(W().PlaybackToolBar(), nullptr);
        const QWidget *cloud = W().PlaybackToolBar()->findChild<QWidget *>("tBtn_Cloud");
        ASSERT_NE(cloud, nullptr);
        // The cloud button counts as shown when its style sheet contains #000000.
        EXPECT_EQ(cloud->styleSheet().contains("#000000"), c.cloudShown);
        W().webChangeMode(0);
    }
}

TEST_F(CMainWindowPageTest, ClientReportCarriesTheKeyOnceMade)
{
    // As before the start-up report made the pair.
    PubKey().clear();
    PriKey().clear();
    PageBare("GetOCXVersion");
    auto reports = Events("FireOcxVersion");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].value("pubkey").toString(), "");
    EXPECT_EQ(reports[0].value("version").toString(), CParamParse::ProgramVersion());

    // Makes the key pair; the next report then carries the public key.
    W().GetRSAPubKey();
    Clear();
    PageBare("GetOCXVersion");
    reports = Events("FireOcxVersion");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].value("pubkey").toString().toStdString(), PubKey());
    EXPECT_FALSE(PubKey().empty());
    // No line of any thread may carry a private-key marker.
    for (const std::string &line : AllLogs())
        EXPECT_EQ(line.find("PRIVATE KEY"), std::string::npos) << line;
}

// ---- REST through the page ----

TEST_F(CMainWindowPageTest, CallbackTableInOrder)
{
    const std::vector<QString> expected = {"GetChannelsByPageResult",
                                           "GetPresetListResult",
                                           "AddPresetResult",
                                           "UpdatePresetResult",
                                           "DeletePresetResult",
                                           "MovePresetResult",
                                           "SetKeepWatch",
                                           "DelKeepWatch",
                                           "DayOfResult",
                                           "GetVideoParamResult",
                                           "SetVideoParamResult",
                                           "PTZ_3DZoomResult",
                                           "LimitedTime",
                                           "ManualWiper",
                                           "GetTimeOrders",
                                           "GetAlarmTypes",
                                           "GetAlarmMsgOrders"};
    // Seventeen callback names, compared in order.
    EXPECT_EQ(CallbackNames(), expected);
}

TEST_F(CMainWindowPageTest, PresetAnswers)
{
    const int sel = W().Grid()->GetSelWndIndex();
    stCameraInfo live;
    live.strChannelId = "live-1";
    live.strStoreId = "store-1";
    // A live channel and store on the selected window give the preset commands something to act
    // on.
    LiveCameras()[sel] = live;

    struct Case {
        const char *name;
        const char *callBack;
        int code;
        int tips;
        // refreshes is the number of preset-list requests queued after the answer. Add, update and
        // keep-watch refresh once whether refused or not; move never refreshes.
        size_t refreshes;
    } cases[] = {
        {"added", "AddPresetResult", 0, 0, 1},
        {"add refused", "AddPresetResult", 5, 1, 1},
        {"update refused", "UpdatePresetResult", 5, 1, 1},
        {"keep-watch refused", "SetKeepWatch", 5, 1, 1},
        {"move refused", "MovePresetResult", 5, 1, 0},
        {"moved", "MovePresetResult", 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        // Each case sends its own request: add, modify, keep-watch with an empty name, or invoke
        // for the move cases.
        if (QString(c.callBack) == "AddPresetResult")
            W().AddDevicePreset("door", 3);
        else if (QString(c.callBack) == "UpdatePresetResult")
            W().ModDevicePreset("door", 3);
        else if (QString(c.callBack) == "SetKeepWatch")
            W().SetKeepWatch(QString(), 3);
        else
            W().InvokeDevicePreset(3);
        const auto sent = Requests(c.callBack);
        ASSERT_EQ(sent.size(), 1u);
        // The expected tip "预置点错误 5 %s%n" shows the %d taking the code 5 while %s and %n stay as
        // written. A code of 0 gives no tip.
        Answer(sent[0], QJsonObject{{"code", c.code}, {"message", "预置点错误 %d %s%n"}});
        EXPECT_EQ(TipCount("预置点错误 5 %s%n"), c.tips);
        if (c.tips > 0) {
            // A refusal's tip is recorded with kind 2, the same look as a failure.
            EXPECT_EQ(garrow_test::TipHistory().back().kind, 2) << "a refusal in a failure's look";
        }
        EXPECT_EQ(Requests("GetPresetListResult").size(), c.refreshes);
    }
}

TEST_F(CMainWindowPageTest, VideoParamFailureTipsUnsupported)
{
    const int sel = W().Grid()->GetSelWndIndex();
    stCameraInfo live;
    live.strChannelId = "live-1";
    LiveCameras()[sel] = live;
    W().updateVideoParam(sel);
    const auto sent = Requests("GetVideoParamResult");
    ASSERT_EQ(sent.size(), 1u);
    // A success code with null data still produces the unsupported-operation tip.
    Answer(sent[0], QJsonObject{{"code", 0}, {"data", QJsonValue::Null}});
    EXPECT_EQ(TipCount("Do Not Sup opertion!"), 1);
}

TEST_F(CMainWindowPageTest, AnswersNotAwaitedAreDroppedBeforeTheTable)
{
    const int sel = W().Grid()->GetSelWndIndex();
    stCameraInfo live;
    live.strChannelId = "live-1";
    LiveCameras()[sel] = live;
    const QJsonObject refused{{"code", 5}, {"message", "refused"}};

    // Never sent.
    Answer(QJsonObject{{"callBack", "AddPresetResult"}, {"url", "/device/ptz/presets"}}, refused);
    EXPECT_EQ(TipCount("refused"), 0);

    // Sent once, answered twice.
    W().AddDevicePreset("door", 3);
    const QJsonObject request = Requests("AddPresetResult").at(0);
    Answer(request, refused);
    // The second answer to the same request is dropped, so the tip count stays at 1.
    Answer(request, refused);
    EXPECT_EQ(TipCount("refused"), 1);

    // Answered after the time-out.
    Clear();
    W().AddDevicePreset("door", 4);
    // The clock is moved 1 ms past the tracker's default time-out. The late answer then gives
    // neither a tip nor a preset-list refresh.
    m_now += CTransRequestTracker::kDefaultTimeoutMs + 1;
    Answer(Requests("AddPresetResult").at(0), refused);
    EXPECT_EQ(TipCount("refused"), 0);
    EXPECT_TRUE(Requests("GetPresetListResult").empty());
}

TEST_F(CMainWindowPageTest, AlarmRequests)
{
    struct Case {
        const char *name;
        int configItems;
        bool overlay;
        const char *start;
        const char *end;
        size_t notifies;
        size_t alarmRequests;
    } cases[] = {
        {"page fetches the events", 4, false, "2024-05-01 00:00:00", "2024-05-01 23:59:59", 1, 0},
        {"page fetches, no range", 4, true, "", "", 0, 0},
        {"window fetches the alarms", 0, true, "2024-05-01 00:00:00", "2024-05-01 23:59:59", 0, 1},
        {"window fetches, no range", 0, true, "", "", 0, 0},
        {"nobody fetches", 0, false, "2024-05-01 00:00:00", "2024-05-01 23:59:59", 0, 0},
    };
    W().webChangeMode(1); // the time line exists
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        stInitParam init;
        init.iConfigItem = c.configItems;
        // The init parameters are replaced through the config before each case, so only
        // iConfigItem differs.
        CPublicConfig::GetInstance()->SetInitParam(init);
        AlarmOverlay() = c.overlay;
        W().RequestAlarmMsgOrdersInRange(c.start, c.end, "ch-1");
        EXPECT_EQ(Events("NotifyEvent").size(), c.notifies);
        EXPECT_EQ(Requests("GetAlarmMsgOrders").size(), c.alarmRequests);
    }
}

TEST_F(CMainWindowPageTest, MonthRecordsOnlyForClassZeroDevices)
{
    W().webChangeMode(1);
    const int sel = W().Grid()->GetSelWndIndex();
    struct Case {
        int deviceClass;
        size_t requests;
    } cases[] = {{0, 1}, {1, 0}, {2, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.deviceClass);
        Clear();
        AddPlaybackCamera(sel, "ch-1", c.deviceClass);
        W().getMonthOfDayRecord(QDateTime(QDate(2024, 5, 1), QTime(0, 0)), sel);
        EXPECT_EQ(Requests("DayOfResult").size(), c.requests);
    }
}

TEST_F(CMainWindowPageTest, WindowDayRange)
{
    const int sel = W().Grid()->GetSelWndIndex();
    const time_t may3 = QDateTime(QDate(2024, 5, 3), QTime(10, 0)).toSecsSinceEpoch();
    const time_t future = QDateTime::currentSecsSinceEpoch() + 3 * 86400;
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    struct Case {
        const char *name;
        bool useTime;
        time_t t;
        QString day;
        QString cameraDayAfter;
    } cases[] = {
        {"the channel's day", false, -1, "2024-05-01", "2024-05-01"},
        {"no time yet", true, 0, "2024-05-01", "2024-05-01"},
        {"the given day", true, may3, "2024-05-03", "2024-05-03"},
        {"a given time moves the channel only", false, may3, "2024-05-01", "2024-05-03"},
        {"never after today", true, future, today, QDateTime::fromSecsSinceEpoch(future).date().toString("yyyy-MM-dd")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The camera is re-added in every case because the previous case may have moved its start
        // time.
        AddPlaybackCamera(sel, "ch-1");
        time_t t = c.t;
        QString start, end;
        // With index -1 the camera on the selected window is found. The range runs from 00:00:00
        // to 23:59:59 of the chosen day.
        EXPECT_EQ(W().GetWndDayRange(c.useTime, &t, start, end, -1), "ch-1");
        EXPECT_EQ(start, c.day + " 00:00:00");
        EXPECT_EQ(end, c.day + " 23:59:59");
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(PlaybackCameras()[sel].tStartTime).date().toString("yyyy-MM-dd"),
                  c.cameraDayAfter);
    }
    // With no playback cameras, an empty channel is returned and a null time pointer is accepted.
    PlaybackCameras().clear();
    QString start, end;
    EXPECT_TRUE(W().GetWndDayRange(true, nullptr, start, end, -1).isEmpty());
}

TEST_F(CMainWindowPageTest, EmptyEventStartsNothing)
{
    // A window the host has not shown yet: nothing has been sent.
    m_window = std::make_unique<CMainWindow>();
    m_window->SetEventTapForTest([this](const QString &event) { m_events.push_back(event); });
    Clear();
    // An empty event starts no sender, queues nothing and logs nothing.
    W().SendRequestToWeb(QString());
    EXPECT_FALSE(SenderStarted());
    EXPECT_TRUE(m_events.empty());
    EXPECT_TRUE(Logs().empty());
    // The client report starts the sender and queues exactly one event.
    W().ReportClientInfo();
    EXPECT_TRUE(SenderStarted());
    EXPECT_EQ(m_events.size(), 1u);
}

TEST_F(CMainWindowPageTest, PagedPosOrdersReachTheTimeLinePageByPage)
{
    W().webChangeMode(1);
    AddPlaybackCamera(W().Grid()->GetSelWndIndex(), "ch-9");
    SetPos() = 1;
    // orderType 5 is the type each page request must carry.
    Page("ChangeOrderType", QJsonObject{{"orderName", "all"}, {"orderType", 5}});
    int row = 0;
    for (int pageNo = 1; pageNo <= 3; ++pageNo) {
        SCOPED_TRACE(pageNo);
        const auto sent = Requests("GetTimeOrders");
        // Each answer whose lastPage is false triggers one more request, numbered pageNo + 1.
        ASSERT_EQ(sent.size(), size_t(pageNo));
        const QJsonObject body = sent.back().value("body").toObject();
        EXPECT_EQ(body.value("pageNo").toInt(), pageNo);
        QJsonArray rows;
        for (int i = 0; i < 2; ++i, ++row)
            rows.append(QJsonObject{{"rowKey", QString("r%1").arg(row)}, {"dateTime", QString::number(row)}});
        const QJsonObject pages{{"lastPage", pageNo == 3}, {"rows", rows}};
        Answer(sent.back(), QJsonObject{{"code", 0},
                                        {"success", true},
                                        {"data", QJsonObject{{"key", body.value("key")}, {"pages", pages}}}});
        // Rows build up on the time line: 2, then 4, then 6.
        EXPECT_EQ(PosRowsShown().size(), size_t(2 * pageNo));
    }
    // The lastPage answer on page 3 ends the paging; no fourth request is sent.
    EXPECT_EQ(Requests("GetTimeOrders").size(), 3u);
    EXPECT_EQ(PosQuery().type, 5);
    EXPECT_TRUE(PosQuery().channelId.isEmpty());
}

TEST_F(CMainWindowPageTest, LogLinesStayBoundedAndWithoutSecrets)
{
    // A capture event of 2 MiB is sent first so its logging is checked against the length bound.
    W().SendRequestToWeb(CParamParse::BuildFireCaptureData(QString(2 * 1024 * 1024, 'Q')));
    const QJsonObject data{{"accessToken", "TOKEN-PLAIN-77"}, {"appKey", "APPKEY-PLAIN-88"}, {"quvexToken", "QT-99"}};
    Page("Init", QJsonObject{{"layout", 4}, {"response", QJsonObject{{"data", data}}}});
    EXPECT_EQ(CPublicConfig::GetInstance()->ReadValue("Layout", "Preview"), "4"); // the Init was taken
    ASSERT_FALSE(AllLogs().empty());
    for (const std::string &line : AllLogs()) {
        // Every line, from any thread, stays under 2048 characters and shows none of the three
        // secret values.
        EXPECT_LT(line.size(), 2048u);
        EXPECT_EQ(line.find("TOKEN-PLAIN-77"), std::string::npos) << line;
        EXPECT_EQ(line.find("APPKEY-PLAIN-88"), std::string::npos) << line;
        EXPECT_EQ(line.find("QT-99"), std::string::npos) << line;
    }
}

} // namespace
