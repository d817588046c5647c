// The preview manager: result routing, look-up and deletion of the window
// operators, and the tool-bar tables (checked through the commands each
// queues, or the synchronous call it makes).
#include "CNetStreamLogic.h"
#include "CPlayOper.h"
#include "CTesmarWapper.h"
#include "CommandLog.h"
#include "EngineTestEnv.h"
#include "PreviewManager.h"

#include "halvane/HalvaneFaults.h"
#include "mavro/MavroFaults.h"

#include <QDir>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the entries under /proc/self/task, one per thread of the process, so the tests can
// compare thread counts before and after operators are created or torn down.
int ThreadCount()
{
    return static_cast<int>(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Runs the deletions handed to the GUI thread (front ends of deleted windows).
void RunDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each test gets a fresh manager with no operators; every signal of its result routing is recorded
// as a string in m_trace.
class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the timers off, the engines' periodic slots do not fire on their own, so no timer
        // adds commands or results in the middle of a check.
        CNetStreamLogic::SetTimersEnabledForTest(false);
        halvane::faults::Reset();
        ASSERT_EQ(0, CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "appkey"));
        // The settings' talk mode is TALK_MODE_0; the talk test reads this as the mode a start
        // asks for.
        CPublicConfig::GetInstance()->SetTalkMode(TALK_MODE_0);
        m_manager = std::make_unique<PreviewManager>();
        // The connections need the manager, so this call must come after it is made.
        connectTrace();
    }
    void TearDown() override
    {
        // The manager goes first, then the deletions it handed to the GUI thread run; the timers
        // are switched back on only after both.
        m_manager.reset();
        RunDeferredDeletes();
        CNetStreamLogic::SetTimersEnabledForTest(true);
    }

    // Every signal of the result routing, in the order it came.
    void connectTrace()
    {
        // The spies use m_trace's strings: "talk:" holds status then mode, and "report:" holds
        // message type then error code.
        PreviewManager *m = m_manager.get();
        QObject::connect(m, &PreviewManager::SigRecordSearchEnd, [this](int, RecordFrameVector frames) {
            m_trace.push_back("search-end:" + std::to_string(frames.size()));
        });
        QObject::connect(m, &PreviewManager::SigTalkModeChanged, [this](int, TAG_TALK_MODE mode, enTalkStatus status) {
            m_trace.push_back("talk:" + std::to_string(status) + "/" + std::to_string(mode));
        });
        // The slot takes the parameter by reference and writes 99 into it. A report that shows 99
        // therefore proves that this signal ran first, on the same parameter the report then
        // carried.
        QObject::connect(m, &PreviewManager::SigHandlePlayMsg, [this](stPlayResultParam &param) {
            m_trace.push_back("handle");
            param.iErrorCode = 99;
        });
        QObject::connect(m, &PreviewManager::sig_ReportPlayResult, [this](stPlayResultParam param) {
            m_trace.push_back("report:" + std::to_string(param.enMsgType) + "/" + std::to_string(param.iErrorCode));
        });
    }

    // Only the serial and the channel number are set; all other fields keep their defaults.
    stCameraInfo Camera(const QString &serial, int channel) const
    {
        stCameraInfo camera;
        camera.strDeviceSerial = serial;
        camera.iChannelNo = channel;
        return camera;
    }

    std::unique_ptr<PreviewManager> m_manager;
    std::vector<std::string> m_trace;
    InstantWaits m_waits;
};

// Results are sent straight into the static callback. The second constructor argument is the
// window (4, which has no operator), and the third comes back as the report's error code. For
// example, a record start goes through "handle", which writes 99, so its report reads 39/99. An
// instant save skips "handle", so its report keeps 1.
TEST_F(ManagerTest, EachResultCodeReachesItsSignalsInOrder)
{
    struct Case {
        int code;
        std::vector<std::string> trace;
    };
    const std::vector<Case> cases = {
        {PLAYRESULT_SEARCH_FINISHED, {"search-end:2", "report:11/1"}},
        {PLAYRESULT_TALK_STARTED, {"talk:0/0", "report:25/1"}},
        {PLAYRESULT_TALK_STOPPED, {"talk:1/0", "report:26/1"}},
        {PLAYRESULT_TALK_EXCEPTION, {"talk:2/0", "report:27/1"}},
        {PLAYRESULT_TALK_START_FAILED, {"talk:2/0", "report:28/1"}},
        {PLAYRESULT_RECORD_STARTED, {"handle", "report:39/99"}},
        {PLAYRESULT_RECORD_SAVED, {"handle", "report:41/99"}},
        {PLAYRESULT_REGION_NOT_SET, {"handle", "report:50/99"}},
        {PLAYRESULT_INSTANT_ANSWER_A, {"handle", "report:53/99"}},
        {PLAYRESULT_INSTANT_END, {"handle", "report:57/99"}},
        {PLAYRESULT_ALL_STOPPED, {"handle", "report:60/99"}},
        {PLAYRESULT_INSTANT_SAVED, {"report:66/1"}},
        {PLAYRESULT_REALPLAY_STARTED, {"report:3/1"}},
        {PLAYRESULT_RECORD_START_FAILED, {"report:40/1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        m_trace.clear();
        stPlayResultParam param(c.code, 4, 1);
        // Two frames, so the search end shows "search-end:2".
        param.vecRecordFrame.resize(2);
        PreviewManager::PlayMsgCB(param, m_manager.get());
        EXPECT_EQ(c.trace, m_trace);
    }
    // Results of a window without operator create none.
    std::list<std::pair<int, CPlayOper *>> opers;
    m_manager->GetPlayOperList(opers);
    EXPECT_TRUE(opers.empty());
}

TEST_F(ManagerTest, NullUserDropsTheResult)
{
    PreviewManager::PlayMsgCB(stPlayResultParam(PLAYRESULT_REALPLAY_STARTED, 0, 0), nullptr);
    EXPECT_TRUE(m_trace.empty());
}

// After a start requested with TALK_MODE_1, a stop reports mode 1. A start then reports mode 0,
// the mode taken from the settings in SetUp.
TEST_F(ManagerTest, TalkModeFollowsTheRequestOnStartAndFailure)
{
    // Current mode 1, requested mode 0 (from the settings).
    m_manager->StartVoiceTalk(0, TALK_MODE_1);
    const std::vector<std::pair<int, std::string>> steps = {
        {PLAYRESULT_TALK_STOPPED, "talk:1/1"},
        {PLAYRESULT_TALK_STARTED, "talk:0/0"},
    };
    for (const auto &step : steps) {
        m_trace.clear();
        PreviewManager::PlayMsgCB(stPlayResultParam(step.first, 0, 0), m_manager.get());
        ASSERT_FALSE(m_trace.empty());
        EXPECT_EQ(step.second, m_trace.front());
    }
    // Tool type 5 takes its parameter as the talk mode, so the failure that follows reports
    // TALK_MODE_1 with status 2.
    m_manager->SubToolFunction(0, 5, false, TALK_MODE_1);
    m_trace.clear();
    PreviewManager::PlayMsgCB(stPlayResultParam(PLAYRESULT_TALK_START_FAILED, 0, 0), m_manager.get());
    EXPECT_EQ("talk:2/1", m_trace.front());
}

TEST_F(ManagerTest, NegativeIndexAddressesWindowZero)
{
    // The operator list starts empty, so this call makes window 0's operator. Asking for -3 must
    // then return that same operator.
    CPlayOper *zero = m_manager->GetPlayOper(0);
    ASSERT_NE(nullptr, zero);
    EXPECT_EQ(zero, m_manager->GetPlayOper(-3));
    EXPECT_EQ(zero, m_manager->GetPlayOper(0));
}

TEST_F(ManagerTest, StartWritesTheSurfaceAndNotifiesTheWindow)
{
    // The handle is only stored here. Each start copies it into the camera the caller passed, and
    // that copy is what the checks read.
    m_manager->SetPlayHwnd(2, 0x1234);
    QSignalSpy preview(m_manager.get(), &PreviewManager::SigStartPreView);
    QSignalSpy playback(m_manager.get(), &PreviewManager::SigStartPlayBack);
    stCameraInfo camera = Camera("HLVA00000001", 1);
    EXPECT_EQ(0, m_manager->StartPreView(2, camera, false));
    EXPECT_EQ(HWND(0x1234), camera.hPlayWnd);
    stCameraInfo other = Camera("HLVA00000001", 1);
    EXPECT_EQ(0, m_manager->StartPlayBack(2, other, false, 0));
    EXPECT_EQ(HWND(0x1234), other.hPlayWnd);
    // The window signals can come late, so the test spins until one of each has arrived.
    ASSERT_TRUE(SpinUntil([&] { return preview.size() == 1 && playback.size() == 1; }));
    EXPECT_EQ(2, preview.front().front().toInt());
    EXPECT_EQ(2, playback.front().front().toInt());
}

TEST_F(ManagerTest, WalksOfAllWindowsPassZeroAndCreateNothing)
{
    CommandLog log;
    // A walk over every window with no operators in place must not make any.
    m_manager->SeekPlayByTime(-1, 100, 200, 0);
    std::list<std::pair<int, CPlayOper *>> opers;
    m_manager->GetPlayOperList(opers);
    EXPECT_TRUE(opers.empty());

    CPlayOper *a = m_manager->GetPlayOper(0);
    CPlayOper *b = m_manager->GetPlayOper(1);
    stCameraInfo camera = Camera("HLVA00000001", 1);
    m_manager->StartSearchRecord(-1, camera, 7);
    // The log's marker is queued after the search's commands. Once it has come through for both
    // operators, every command before it has been logged.
    ASSERT_TRUE(log.WaitForMarker(*a));
    ASSERT_TRUE(log.WaitForMarker(*b));
    for (int wnd : {0, 1}) {
        const auto commands = log.Of(wnd);
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(PLAYOPER_STOP_PLAYBACK, commands.front().iCmd);
        EXPECT_EQ(0, commands.front().iValue);
    }
}

// Each case uses its own window, so one case's commands never mix with another's. Each case names
// the commands queued, the instant request type sent (or -1), and how many synchronous pause,
// resume or sound calls were made.
TEST_F(ManagerTest, SubToolCommands)
{
    struct Case {
        int type;
        bool checked;
        int param;
        std::vector<int> commands; // queued, before the marker
        int instantType;           // -1: no instant request
        int syncCalls;             // pause, resume, sound
    };
    const std::vector<Case> cases = {
        {3, false, 0, {PLAYOPER_CAPTURE}, -1, 0},
        {4, true, 0, {PLAYOPER_START_RECORD}, -1, 0},
        {4, false, 0, {PLAYOPER_STOP_RECORD}, -1, 0},
        {5, false, 1, {PLAYOPER_START_TALK}, -1, 0},
        {6, false, 0, {PLAYOPER_STOP_TALK}, -1, 0},
        {7, false, 0, {}, 1, 0},
        {12, false, 0, {}, 5, 0},
        {13, false, 0, {}, 6, 0},
        {14, false, 0, {}, 9, 0},
        {15, false, 0, {}, 4, 0},
        {1, false, 1, {}, -1, 1},
        {2, false, 0, {}, -1, 1},
        {16, false, 0, {}, -1, 1},
        {17, false, 0, {}, -1, 1},
        {18, true, 0, {PLAYOPER_STOP_PLAYBACK}, -1, 0},
        {19, false, 0, {PLAYOPER_START_RECORD}, -1, 0},
        {20, false, 0, {PLAYOPER_STOP_RECORD}, -1, 0},
        {24, false, 1, {PLAYOPER_STOP_PLAYBACK}, -1, 0},
        {24, false, 0, {PLAYOPER_STOP_REALPLAY}, -1, 0},
        {99, false, 0, {}, -1, 0},
    };
    CommandLog log;
    int wnd = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        CPlayOper *oper = m_manager->GetPlayOper(wnd);
        ASSERT_NE(nullptr, oper);
        m_manager->SetFishPlayHwnd(wnd, 0x77);
        int instantType = -1;
        HWND fishWnd = 0;
        int syncCalls = 0;
        // These slots capture this iteration's locals by reference; the disconnect at the end of
        // the loop body keeps later emissions from reaching them.
        QObject::connect(oper, &CPlayOper::sig_HandleInstantRequest, [&](stInstantRequst &request) {
            instantType = request.iType;
            fishWnd = request.hFishWnd;
        });
        // The synchronous signals return a bool, so each slot answers true to look like a request
        // that succeeded.
        for (auto sig : {&CPlayOper::sig_SyncPlayBackPause, &CPlayOper::sig_SyncPlayBackResume,
                         &CPlayOper::sig_SyncOpenSound, &CPlayOper::sig_SyncCloseSound})
            QObject::connect(oper, sig, [&] {
                ++syncCalls;
                return true;
            });
        m_manager->SubToolFunction(wnd, c.type, c.checked, c.param);
        ASSERT_TRUE(log.WaitForMarker(*oper));
        auto codes = log.CodesOf(wnd);
        // The last logged code is the marker itself, so it is dropped before the comparison.
        codes.pop_back();
        EXPECT_EQ(c.commands, codes);
        EXPECT_EQ(c.instantType, instantType);
        // Only tool type 7 passes on the fish-eye handle that was set for the window; every other
        // type leaves it at 0.
        EXPECT_EQ(c.type == 7 ? HWND(0x77) : HWND(0), fishWnd);
        EXPECT_EQ(c.syncCalls, syncCalls);
        QObject::disconnect(oper, nullptr, nullptr, nullptr);
        ++wnd;
    }
}

TEST_F(ManagerTest, PlaybackToolCommands)
{
    CommandLog log;
    CPlayOper *a = m_manager->GetPlayOper(0);
    CPlayOper *b = m_manager->GetPlayOper(1);
    m_manager->SetFishPlayHwnd(0, 0x55);
    int pauses = 0;
    std::vector<std::pair<int, int>> instants; // type, direction
    // Window 2 never answers the status query, so it does not count as playing back.
    CPlayOper *idle = m_manager->GetPlayOper(2);
    for (CPlayOper *oper : {a, b, idle})
        QObject::connect(oper, &CPlayOper::sig_SyncPlayBackPause, [&] {
            ++pauses;
            return true;
        });
    // The two windows play back (this answer follows the engine's own).
    for (CPlayOper *oper : {a, b})
        QObject::connect(oper, &CPlayOper::sig_SyncGetPlayOperStatus,
                         [](stPlayOperStatus &status) { status.iPlayState = 1; });
    QObject::connect(a, &CPlayOper::sig_HandleInstantRequest, [&](stInstantRequst &request) {
        instants.emplace_back(request.iType, request.iDirection);
        EXPECT_EQ(HWND(0x55), request.hFishWnd);
    });

    std::vector<int> guiWaits;
    // Records each wait made on the GUI thread. The pause-all and stop-all calls below must not
    // make any.
    engine::SetWaitForTest([&](int ms) {
        if (QThread::currentThread() == qApp->thread())
            guiWaits.push_back(ms);
    });
    m_manager->PlaybackToolFunction(0, 0, true, 0); // this window only
    EXPECT_EQ(1, pauses);
    // A parameter of 1 pauses every playing window, here a and b. That adds 2 to the earlier
    // single pause, making 3, and leaves the idle window out.
    m_manager->PlaybackToolFunction(0, 0, true, 1); // every playing window
    EXPECT_EQ(3, pauses) << "the idle window is not paused";
    EXPECT_TRUE(guiWaits.empty()) << "the pause-all does not pause the GUI thread between the windows";
    m_manager->PlaybackToolFunction(0, 1, false, 0);
    m_manager->PlaybackToolFunction(0, 7, false, 0);
    m_manager->PlaybackToolFunction(0, 20, false, 4);
    m_manager->PlaybackToolFunction(0, 21, false, 9);
    m_manager->PlaybackToolFunction(0, 24, false, 0);
    m_manager->PlaybackToolFunction(0, 25, false, 0);
    m_manager->PlaybackToolFunction(0, 99, false, 0);
    EXPECT_TRUE(guiWaits.empty()) << "the stop-alls queue their stops without pausing the GUI thread";
    // The hook captures guiWaits by reference, so it is replaced with a no-op before the local can
    // go out of scope.
    engine::SetWaitForTest([](int) {});
    ASSERT_TRUE(log.WaitForMarker(*a));
    ASSERT_TRUE(log.WaitForMarker(*b));
    auto of0 = log.Of(0);
    // Four tool commands plus the marker. The two scale commands carry the tool parameters 4 and 9
    // as their flags.
    ASSERT_EQ(5u, of0.size());
    EXPECT_EQ(PLAYOPER_STOP_PLAYBACK, of0[0].iCmd);
    EXPECT_FALSE(of0[0].bClearData);
    EXPECT_EQ(PLAYOPER_STOP_PLAYBACK, of0[1].iCmd);
    EXPECT_TRUE(of0[1].bClearData);
    EXPECT_EQ(PLAYOPER_SET_SCALE, of0[2].iCmd);
    EXPECT_EQ(4, of0[2].iFlag);
    EXPECT_EQ(PLAYOPER_SET_SCALE, of0[3].iCmd);
    EXPECT_EQ(9, of0[3].iFlag);
    const auto of1 = log.CodesOf(1);
    // Window 1 shows the marker as PLAYOPER_SYNC_STOP at the end of its list, because CodesOf
    // keeps it here.
    EXPECT_EQ((std::vector<int>{PLAYOPER_STOP_PLAYBACK, PLAYOPER_STOP_PLAYBACK, PLAYOPER_SYNC_STOP}), of1);
    // Two instant requests from window 0's tool calls, both of type 1, with directions 1 and then
    // 0.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 1}, {1, 0}}), instants);
}

TEST_F(ManagerTest, KeyPressStepsOnlyForLeftAndRight)
{
    CPlayOper *oper = m_manager->GetPlayOper(0);
    std::vector<int> directions;
    QObject::connect(oper, &CPlayOper::sig_HandleInstantRequest, [&](stInstantRequst &request) {
        EXPECT_EQ(1, request.iType);
        EXPECT_EQ(3, request.iStepValue1);
        EXPECT_EQ(4, request.iStepValue2);
        directions.push_back(request.iDirection);
    });
    // Up and Space must not step. Left steps with direction 0 and Right with direction 1, and both
    // pass on the step values 3 and 4.
    for (int key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Space}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        m_manager->OnKeyPress(&event, 0, 3, 4);
    }
    EXPECT_EQ((std::vector<int>{0, 1}), directions);
}

TEST_F(ManagerTest, DeleteOperJoinsEveryEngine)
{
    const int baseline = ThreadCount();
    // Deleting a window that has no operator neither creates one nor fails.
    m_manager->DeleteOper(5); // no operator: nothing
    std::list<std::pair<int, CPlayOper *>> opers;
    m_manager->GetPlayOperList(opers);
    EXPECT_TRUE(opers.empty());

    for (int wnd : {0, 1, 2})
        ASSERT_NE(nullptr, m_manager->GetPlayOper(wnd));
    // Creating operators starts threads, which is what lets the final check show that deletion
    // joined them.
    EXPECT_GT(ThreadCount(), baseline);
    m_manager->DeleteOper(1);
    m_manager->GetPlayOperList(opers);
    EXPECT_EQ(2u, opers.size());
    m_manager->DeleteOper(-1);
    opers.clear();
    m_manager->GetPlayOperList(opers);
    EXPECT_TRUE(opers.empty());
    // Deleted front ends are freed through deferred deletes, so each poll runs those before it
    // counts threads.
    EXPECT_TRUE(SpinUntil([&] {
        RunDeferredDeletes();
        return ThreadCount() <= baseline;
    }));
}

TEST_F(ManagerTest, LateResultAfterDeleteIsReportedWithoutAnOperator)
{
    ASSERT_NE(nullptr, m_manager->GetPlayOper(3));
    m_manager->DeleteOper(3);
    // The results come for a deleted window. Both are still reported, with the type and error code
    // they carried, but neither goes through "handle" and neither brings the operator back.
    PreviewManager::PlayMsgCB(stPlayResultParam(PLAYRESULT_REALPLAY_STOPPED, 3, 0), m_manager.get());
    PreviewManager::PlayMsgCB(stPlayResultParam(PLAYRESULT_INSTANT_SAVED, 3, 0), m_manager.get());
    EXPECT_EQ((std::vector<std::string>{"report:4/0", "report:66/0"}), m_trace);
    std::list<std::pair<int, CPlayOper *>> opers;
    m_manager->GetPlayOperList(opers);
    EXPECT_TRUE(opers.empty());
}

TEST_F(ManagerTest, DestroyingTheManagerJoinsOperatorsAndDeleteThreads)
{
    const int baseline = ThreadCount();
    for (int wnd : {0, 1, 2, 3})
        ASSERT_NE(nullptr, m_manager->GetPlayOper(wnd));
    m_manager->DeleteOper(2);
    // Window 2 was already deleted before the reset, so the destructor must join both the
    // remaining operators and the threads left by that earlier deletion.
    m_manager.reset();
    RunDeferredDeletes();
    // Joined threads leave the process list a moment after their join returns.
    EXPECT_TRUE(SpinUntil([&] { return ThreadCount() <= baseline; }));
}

// Matches the message callback that session allocation takes, and discards every message.
void IgnoreMessages(const char *, int, int, const char *, void *) {}

// A full wall of windows, each with an SDK session and a player port, torn down
// through the split teardown: nothing of any front end may stay behind.
TEST_F(ManagerTest, TearingDownThirtySixFrontEndsLeavesNoThreadPortOrSession)
{
    constexpr int kWindows = 36;
    const int threads = ThreadCount();
    const int sessions = halvane::faults::OpenSessionCount();
    const int ports = mavro::faults::OpenPortCount();
    for (int wnd = 0; wnd < kWindows; ++wnd) {
        CPlayOper *oper = m_manager->GetPlayOper(wnd);
        ASSERT_NE(nullptr, oper);
        CNetStreamLogic *engine = oper->GetEngine();
        // A session needs a token; an earlier test's may not be there.
        ASSERT_EQ(0, engine->GetTesmar()->Tesmar_SetAccessToken_SDK("token"));
        // Each window's engine gets one SDK session and one player port, so the counts below rise
        // by exactly 36.
        ASSERT_EQ(0, engine->GetTesmar()->Tesmar_AllocSessionEx_SDK(&IgnoreMessages, engine));
        ASSERT_TRUE(engine->GetDavoCtrl()->GetPlayPort());
    }
    EXPECT_EQ(sessions + kWindows, halvane::faults::OpenSessionCount());
    EXPECT_EQ(ports + kWindows, mavro::faults::OpenPortCount());
    // More threads than one per window: the front ends must have started them, so going back to
    // the baseline shows that all were joined.
    EXPECT_GT(ThreadCount(), threads + kWindows);

    m_manager->DeleteOper(-1);
    std::list<std::pair<int, CPlayOper *>> opers;
    m_manager->GetPlayOperList(opers);
    EXPECT_TRUE(opers.empty());
    EXPECT_TRUE(SpinUntil([&] {
        RunDeferredDeletes();
        return ThreadCount() <= threads;
    }));
    // After the deletion, the session and port counts must be back exactly where they were before
    // the windows were opened.
    EXPECT_EQ(sessions, halvane::faults::OpenSessionCount());
    EXPECT_EQ(ports, mavro::faults::OpenPortCount());
}

} // namespace
