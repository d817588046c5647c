// The engine thread, its device-detail worker and timers, and the front end.
#include "CDeviceDetail.h"
#include "CNetStreamLogic.h"
#include "CPlayOper.h"
#include "CTesmarWapper.h"
#include "CommandLog.h"
#include "EngineTestEnv.h"

#include "halvane/Catalogue.h"
#include "halvane/HalvaneFaults.h"
#include "mavro/MavroFaults.h"
#include "win32/Clock.h"

#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Each test starts with the engine's periodic timers off, the fault layer reset, the library
// initialised and the access token set; TearDown turns the timers back on and drops any fake
// clock, so one test's settings do not carry into the next.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With timers off, slots such as slot_checkstream and slot_ReportDevinfo run only when a
        // test calls them; the one test that needs the report timer enables it itself.
        CNetStreamLogic::SetTimersEnabledForTest(false);
        // The reset comes before the init call, so an injected failure left over from an earlier
        // test cannot land on that init.
        halvane::faults::Reset();
        ASSERT_EQ(0, CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "appkey"));
        ASSERT_EQ(0, Tesmar_SetAccessToken("token"));
    }
    void TearDown() override
    {
        CNetStreamLogic::SetTimersEnabledForTest(true);
        // The KeepLive tests install a tick source that captures a local `now` by reference;
        // restoring the default here keeps later tests from calling a lambda whose variable no
        // longer exists.
        win32::SetTickSourceForTest({});
    }

    // Builds a camera whose channel id joins serial and channel number, e.g. ("ENG00000001", 1)
    // gives "ENG00000001-1"; the class defaults to VEL_DEV and the channel code to empty.
    static stCameraInfo Camera(const char *serial, int channelNo, int deviceClass = VEL_DEV, const char *code = "")
    {
        stCameraInfo camera;
        camera.strDeviceSerial = serial;
        camera.iChannelNo = channelNo;
        camera.iDeviceClass = deviceClass;
        camera.strChannelCode = code;
        camera.strChannelId = QString(serial) + "-" + QString::number(channelNo);
        return camera;
    }

    // A detail task for the test channel at its current level, or at one it never reports.
    static stDevDetailInfo ChannelTask(bool matchingLevel, int wndIndex = 0)
    {
        // The channel is looked up in the simulated catalogue and dereferenced without a check, so
        // it must exist there.
        const int current = halvane::CurrentVideoLevel(*halvane::Catalogue::Current()->FindChannel("ENG00000001", 1));
        stDevDetailInfo task;
        task.strDevSerial = "ENG00000001";
        task.iChannelNo = 1;
        // The mismatching level is always different from the current one: current 0 gives 1, and
        // any other current value, e.g. 2, gives 0.
        task.iVideoLevel = matchingLevel ? current : (current == 0 ? 1 : 0);
        task.iWndIndex = wndIndex;
        return task;
    }

    // Records the waits made by the code under test: their count and the sum of their lengths
    // (three waits totalling 300 in the re-fetch test).
    InstantWaits m_waits;
};

TEST_F(EngineTest, CommandsPushedBeforeRunningNeverRun)
{
    CommandLog log;
    CNetStreamLogic engine;
    engine.SetWndIndex(71);
    stPlayOperCmd early;
    early.iCmd = PLAYOPER_STOP_REALPLAY;
    // Pushed before SetRunning(true) and start(), and the expected log holds only the later
    // SYNC_STOP, so this command is never executed.
    engine.PushCommand(early);
    engine.SetRunning(true);
    engine.start();
    stPlayOperCmd late;
    late.iCmd = PLAYOPER_SYNC_STOP;
    engine.PushCommand(late);
    // The engine is stopped and joined before the log is compared, so the loop is no longer adding
    // entries while it is read.
    ASSERT_TRUE(SpinUntil([&] { return !log.CodesOf(71).empty(); }));
    engine.SetRunning(false);
    engine.wait();
    EXPECT_EQ(std::vector<int>{PLAYOPER_SYNC_STOP}, log.CodesOf(71));
}

TEST_F(EngineTest, FrontEndQueuesCommandsInOrder)
{
    CommandLog log;
    CPlayOper oper(72);
    oper.StartPreView(Camera("ENG00000001", 1), false);
    oper.StartPreView(Camera("ENG00000001", 1), true);
    oper.StartPlayBack(Camera("ENG00000001", 1), false, 6);
    // Unused codes pass through the loop without effect.
    stPlayOperCmd unused;
    unused.iCmd = 7;
    oper.GetEngine()->PushCommand(unused);
    unused.iCmd = 24;
    oper.GetEngine()->PushCommand(unused);
    ASSERT_TRUE(log.WaitForMarker(oper));
    const auto commands = log.Of(72);
    // Each start is queued behind a stop: both previews give 3 then 2, the playback gives 8 then
    // 5, and the unused 7 and 24 appear in push order before the closing 9.
    EXPECT_EQ((std::vector<int>{3, 2, 3, 2, 8, 5, 7, 24, 9}), log.CodesOf(72));
    ASSERT_GE(commands.size(), 6u);
    // Index 1 is the first preview start and index 3 the second, so bMulti follows the flag of
    // each call; index 4 is the playback stop carrying bClearData false and the value 6.
    EXPECT_FALSE(commands[1].bMulti);
    EXPECT_TRUE(commands[3].bMulti);
    EXPECT_FALSE(commands[4].bClearData);
    EXPECT_EQ(6, commands[4].iValue);
    EXPECT_EQ("ENG00000001", commands[5].stCamera.strDeviceSerial.toStdString());
}

TEST_F(EngineTest, SeekNeedsABoundChannel)
{
    CommandLog log;
    CPlayOper oper(73);
    // Nothing is bound yet, and a playback bound to channel -1 is refused as well.
    EXPECT_FALSE(oper.SeekPlayByTime(100, 200, 1));
    oper.StartPlayBack(Camera("ENG00000001", -1), false, 0);
    EXPECT_FALSE(oper.SeekPlayByTime(100, 200, 1));
    oper.StartSearchRecord(Camera("ENG00000001", -1), 0); // only the stop is queued
    oper.StartPlayBack(Camera("ENG00000001", 1), false, 0);
    EXPECT_TRUE(oper.SeekPlayByTime(100, 200, 1));
    ASSERT_TRUE(log.WaitForMarker(oper));
    // The queue reads: 8, 5 for the playback on channel -1; a single 8 for the search; 8, 5 for
    // the playback on channel 1; 10 for the one accepted seek; then 9.
    EXPECT_EQ((std::vector<int>{8, 5, 8, 8, 5, 10, 9}), log.CodesOf(73));
    // Entry 5 is the seek command, which carries the end time passed as the second argument.
    EXPECT_EQ(200, log.Of(73)[5].tEndTime);
}

// IsSameDevice compares a VEL_DEV binding by serial and channel, ignoring the code, and a
// GB_CODE_DEV binding by serial and code, ignoring the channel.
TEST_F(EngineTest, BindingAndSameDevice)
{
    CPlayOper oper(74);
    EXPECT_FALSE(oper.HasDevSerial());
    EXPECT_FALSE(oper.GetCorridorStatus());
    oper.StartPreView(Camera("ENG00000001", 1), false);
    // IsAvailable stays false while a preview holds the binding, and it becomes true again only
    // after StopPreView.
    EXPECT_FALSE(oper.IsAvailable());
    struct Case {
        const char *serial;
        int channelNo;
        const char *code;
        bool same;
    };
    const Case class0[] = {{"ENG00000001", 1, "", true},
                           {"ENG00000001", 1, "other", true},
                           {"ENG00000001", 2, "", false},
                           {"ENG00000009", 1, "", false}};
    for (const Case &c : class0)
        EXPECT_EQ(c.same, oper.IsSameDevice(c.serial, c.channelNo, c.code)) << c.serial << " " << c.channelNo;

    oper.StartPreView(Camera("GBC00000003", 1, GB_CODE_DEV, "3402"), false);
    const Case class1[] = {
        {"GBC00000003", 9, "3402", true}, {"GBC00000003", 1, "9999", false}, {"ENG00000001", 1, "3402", false}};
    for (const Case &c : class1)
        EXPECT_EQ(c.same, oper.IsSameDevice(c.serial, c.channelNo, c.code)) << c.serial << " " << c.code;

    // StopPlayBack(false) keeps the binding; StopPlayBack(true) clears it, leaving class VEL_DEV
    // and channel -1.
    oper.StopPlayBack(false, 0);
    EXPECT_TRUE(oper.HasDevSerial());
    oper.StopPlayBack(true, 0);
    EXPECT_FALSE(oper.HasDevSerial());
    EXPECT_EQ(VEL_DEV, oper.GetDevClass());
    EXPECT_EQ(-1, oper.GetChannelNo());
    oper.StartPreView(Camera("ENG00000001", 1), false);
    oper.PlayControl(1);
    oper.PlayControl(0);
    EXPECT_TRUE(oper.HasDevSerial()); // the manager unbinds before a play control
    oper.StopPreView();
    EXPECT_FALSE(oper.HasDevSerial());
    EXPECT_TRUE(oper.IsAvailable());
}

// When the requested level matches the catalogue, one fetch is enough: the result keeps the task's
// window, carries two quality entries and a retry count of 0, and no wait is made.
TEST_F(EngineTest, WorkerParsesACatalogueChannel)
{
    CTesmarWapper wrapper;
    CDeviceDetail worker(&wrapper);
    worker.SetRunning(true);
    stDevDetailInfo task;
    task.strDevSerial = "ENG00000001";
    task.iChannelNo = 1;
    task.iVideoLevel = halvane::CurrentVideoLevel(*halvane::Catalogue::Current()->FindChannel("ENG00000001", 1));
    task.iWndIndex = 4;
    ASSERT_TRUE(worker.GetDevDetail(task));
    stDevDetailInfo result;
    ASSERT_TRUE(worker.PopResult(result));
    EXPECT_EQ("ENG00000001", result.strDevSerial.toStdString());
    EXPECT_EQ(1, result.iChannelNo);
    EXPECT_EQ(4, result.iWndIndex);
    EXPECT_TRUE(result.bSupportPtz);
    EXPECT_TRUE(result.bSupportTalk);
    EXPECT_FALSE(result.bIsEncrypt);
    ASSERT_EQ(2u, result.videoQualityInfos.size());
    EXPECT_EQ(0, result.iRetryCount);
    EXPECT_EQ(0, m_waits.count);
}

// A level the channel never reports is fetched again after each of three waits of 100 (total 300)
// and then dropped, so no result is held.
TEST_F(EngineTest, WorkerRefetchesThreeTimesThenDropsAMismatchedLevel)
{
    CTesmarWapper wrapper;
    CDeviceDetail worker(&wrapper);
    worker.SetRunning(true);
    const int current = halvane::CurrentVideoLevel(*halvane::Catalogue::Current()->FindChannel("ENG00000001", 1));
    stDevDetailInfo task;
    task.strDevSerial = "ENG00000001";
    task.iChannelNo = 1;
    task.iVideoLevel = current == 0 ? 1 : 0;
    EXPECT_FALSE(worker.GetDevDetail(task));
    EXPECT_EQ(3, m_waits.count);
    EXPECT_EQ(300, m_waits.total);
    stDevDetailInfo result;
    EXPECT_FALSE(worker.PopResult(result));
    // Other classes are not fetched; a failing SDK call drops the task.
    task.iVideoLevel = current;
    // With the level matching, class 2 is still refused, and an SDK call failing with -2 also
    // drops the task.
    task.iDeviceClass = 2;
    EXPECT_FALSE(worker.GetDevDetail(task));
    task.iDeviceClass = VEL_DEV;
    halvane::faults::FailNextCall("Tesmar_Data_GetDevDetailInfo", -2, "offline");
    EXPECT_FALSE(worker.GetDevDetail(task));
    EXPECT_FALSE(worker.PopResult(result));
}

// Fetches are counted by a failure injected during a wait: it is consumed by
// the fetch that follows that wait, and by nothing else.
TEST_F(EngineTest, WorkerFetchesANeverMatchingLevelFourTimes)
{
    CTesmarWapper wrapper;
    CDeviceDetail worker(&wrapper);
    worker.SetRunning(true);
    const stDevDetailInfo task = ChannelTask(false);
    // The failure is armed on the third wait, so it can hit only the fetch after that wait, which
    // is the fourth; the direct call below returning 0 shows the worker used it.
    engine::SetWaitForTest([&](int) {
        if (++m_waits.count == 3)
            halvane::faults::FailNextCall("Tesmar_Data_GetDevDetailInfo", -9, "fourth fetch");
    });
    EXPECT_FALSE(worker.GetDevDetail(task));
    EXPECT_EQ(3, m_waits.count);
    std::string json;
    EXPECT_EQ(0, wrapper.Tesmar_Data_GetDevDetailInfo_SDK("ENG00000001", 1, 0, json)); // consumed
    // Without the failure the fourth fetch still mismatches and the task is dropped.
    m_waits.count = 0;
    engine::SetWaitForTest([&](int) { ++m_waits.count; });
    EXPECT_FALSE(worker.GetDevDetail(task));
    EXPECT_EQ(3, m_waits.count);
    stDevDetailInfo result;
    EXPECT_FALSE(worker.PopResult(result));
}

TEST_F(EngineTest, FifthWaitingTaskPushesOutTheOldest)
{
    CTesmarWapper wrapper;
    CDeviceDetail worker(&wrapper);
    worker.SetRunning(true);
    // Five tasks are added before the thread starts; the waiting queue keeps four, so window 0 is
    // pushed out.
    for (int wnd = 0; wnd < 5; ++wnd)
        worker.AddTask(ChannelTask(true, wnd));
    worker.start();
    // The test waits until every kept task has produced a result before popping them.
    ASSERT_TRUE(SpinUntil([&] { return worker.HeldResults() == 4 && worker.WaitingTasks() == 0; }));
    std::vector<int> windows;
    stDevDetailInfo result;
    while (worker.PopResult(result))
        windows.push_back(result.iWndIndex);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), windows);
    worker.SetRunning(false);
    worker.wait();
}

// A request that used up its three re-fetches does not block the next one: the second
// RequestDevDetail makes three more waits, 6 in all, and since the level never matches, no result
// is held.
TEST_F(EngineTest, RequestAfterAnExhaustedOneRetriesAgain)
{
    CNetStreamLogic engine;
    stBoundChannel bound;
    bound.strDeviceSerial = "ENG00000001";
    bound.iChannelNo = 1;
    engine.BindChannel(bound);
    engine.slot_UpdateDeviceInfo(ChannelTask(false));
    engine.RequestDevDetail(false);
    ASSERT_TRUE(SpinUntil([&] { return m_waits.count == 3 && engine.GetDeviceDetail()->WaitingTasks() == 0; }));
    engine.RequestDevDetail(false);
    ASSERT_TRUE(SpinUntil([&] { return m_waits.count == 6; }));
    EXPECT_EQ(0u, engine.GetDeviceDetail()->HeldResults());
}

// With the thread not started, tasks only queue: plain tasks stop at four, while speed re-apply
// tasks land in the result list, which stops at six.
TEST_F(EngineTest, WorkerKeepsFourTasksAndSixResults)
{
    CTesmarWapper wrapper;
    CDeviceDetail worker(&wrapper); // not started: tasks wait
    worker.SetRunning(true);
    for (int i = 0; i < 5; ++i) {
        stDevDetailInfo task;
        task.iChannelNo = i;
        worker.AddTask(task);
    }
    EXPECT_EQ(4u, worker.WaitingTasks());
    for (int i = 0; i < 7; ++i) {
        stDevDetailInfo task;
        task.iKind = CDeviceDetail::kKindSpeedReapply;
        task.iWndIndex = i;
        worker.AddTask(task);
    }
    EXPECT_EQ(6u, worker.HeldResults());
    stDevDetailInfo first;
    ASSERT_TRUE(worker.PopResult(first));
    // Seven re-apply results went into a list of six, so window 0 was dropped and window 1 comes
    // out first.
    EXPECT_EQ(1, first.iWndIndex); // the oldest went
    worker.SetRunning(false);
    // Five results are still held, yet nothing is popped once the worker is set not running.
    EXPECT_FALSE(worker.PopResult(first));
}

TEST_F(EngineTest, ReportTimerPublishesFetchedDetails)
{
    CNetStreamLogic engine;
    engine.SetWndIndex(5);
    QSignalSpy results(&engine, &CNetStreamLogic::sig_ReportPlayResult);
    QSignalSpy updates(&engine, &CNetStreamLogic::SigUpdateDeviceInfo);
    stBoundChannel bound;
    bound.strDeviceSerial = "ENG00000001";
    bound.iChannelNo = 1;
    bound.strChannelId = "ENG00000001-1";
    engine.BindChannel(bound);
    // Seeds the engine's request with a retry count of 2 and the channel's current level, so the
    // fetch will match.
    engine.slot_UpdateDeviceInfo([] {
        stDevDetailInfo old;
        old.iRetryCount = 2;
        old.iVideoLevel = halvane::CurrentVideoLevel(*halvane::Catalogue::Current()->FindChannel("ENG00000001", 1));
        return old;
    }());
    EXPECT_EQ(2, engine.GetDevRequest().iRetryCount);
    engine.RequestDevDetail(true);
    // A new request counts its own re-fetches.
    EXPECT_EQ(0, engine.GetDevRequest().iRetryCount);
    EXPECT_TRUE(engine.GetDevRequest().bFlash);
    ASSERT_TRUE(SpinUntil([&] { return engine.GetDeviceDetail()->HeldResults() == 1; }));
    // One report call sends both signals: the detail update, and a DEVINFO_UPDATED result stamped
    // with the engine's window 5 and the bound channel id in strExtra2.
    engine.slot_ReportDevinfo();
    ASSERT_EQ(1, updates.count());
    EXPECT_TRUE(updates.at(0).at(0).value<stDevDetailInfo>().bSupportPtz);
    ASSERT_EQ(1, results.count());
    const auto param = results.at(0).at(0).value<stPlayResultParam>();
    EXPECT_EQ(PLAYRESULT_DEVINFO_UPDATED, param.enMsgType);
    EXPECT_TRUE(param.stDevDetail.bSupportPtz);
    EXPECT_EQ(2u, param.stDevDetail.videoQualityInfos.size());
    EXPECT_EQ(5, param.iWndIndex);
    EXPECT_EQ("ENG00000001-1", param.stDevDetail.strExtra2.toStdString());
    EXPECT_TRUE(engine.GetDevDetail().bSupportPtz);
    EXPECT_FALSE(engine.IsDeviceChanged());
    EXPECT_EQ(2u, engine.GetDevDetail().videoQualityInfos.size());
    // A speed re-apply result reports nothing.
    engine.RequestSpeedReapply();
    engine.slot_ReportDevinfo();
    EXPECT_EQ(1, results.count());
    EXPECT_EQ(1, updates.count());
}

TEST_F(EngineTest, ReportTimerWakesForAResultAndIdlesWithoutOne)
{
    // This test needs the real report timer, so it turns timers back on; TearDown turns them on
    // again either way.
    CNetStreamLogic::SetTimersEnabledForTest(true);
    CNetStreamLogic engine;
    engine.SetWndIndex(3);
    std::mutex mutex;
    std::vector<stPlayResultParam> reports;
    // The direct connection runs the lambda on whichever thread emits, so the mutex guards the
    // list against the reads made from the test thread.
    QObject::connect(
        &engine, &CNetStreamLogic::sig_ReportPlayResult, &engine,
        [&](stPlayResultParam param) {
            std::lock_guard<std::mutex> lock(mutex);
            reports.push_back(param);
        },
        Qt::DirectConnection);
    auto devInfoReports = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return std::count_if(reports.begin(), reports.end(), [](const stPlayResultParam &param) {
            return param.enMsgType == PLAYRESULT_DEVINFO_UPDATED;
        });
    };
    // Nothing held: the report thread sleeps.
    EXPECT_FALSE(engine.IsReportTickingForTest());
    stBoundChannel bound;
    bound.strDeviceSerial = "ENG00000001";
    bound.iChannelNo = 1;
    engine.BindChannel(bound);
    engine.slot_UpdateDeviceInfo(ChannelTask(true));
    // Two rounds show that after the timer goes idle, a new held result starts it again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The fetched details go out by themselves, and the timer stops once
        // nothing more is held.
        engine.RequestDevDetail(true);
        ASSERT_TRUE(SpinUntil([&] { return devInfoReports() == round + 1; }));
        ASSERT_TRUE(SpinUntil([&] { return !engine.IsReportTickingForTest(); }));
        EXPECT_EQ(0u, engine.GetDeviceDetail()->HeldResults());
    }
    EXPECT_EQ(2, devInfoReports());
}

TEST_F(EngineTest, AsyncDetailRequestRebindsTheEngine)
{
    CPlayOper oper(75);
    // RefreshDevInfo rebinds the engine to the given serial and channel and builds a request
    // carrying the window number 75 and the flash flag passed in.
    oper.RefreshDevInfo("ENG00000002", 1, true);
    const stBoundChannel bound = oper.GetEngine()->GetBoundChannel();
    EXPECT_EQ("ENG00000002", bound.strDeviceSerial);
    EXPECT_EQ(1, bound.iChannelNo);
    const stDevDetailInfo request = oper.GetEngine()->GetDevRequest();
    EXPECT_EQ("ENG00000002", request.strDevSerial.toStdString());
    EXPECT_EQ(75, request.iWndIndex);
    EXPECT_TRUE(request.bFlash);
}

// While playing, the fifth check without data reports NO_STREAM with -1 once, moves the state back
// to CONNECTING, wants a reconnect, turns the rate meter off and sets the count back to 0.
TEST_F(EngineTest, FiveChecksWithoutDataReportAStallOnce)
{
    CNetStreamLogic engine;
    QSignalSpy results(&engine, &CNetStreamLogic::sig_ReportPlayResult);
    engine.SetPlayRequested(true);
    engine.SetPlayState(CNetStreamLogic::STATE_PLAYING);
    for (int i = 0; i < 4; ++i)
        engine.slot_checkstream();
    EXPECT_EQ(0, results.count());
    engine.slot_checkstream();
    ASSERT_EQ(1, results.count());
    const auto param = results.at(0).at(0).value<stPlayResultParam>();
    EXPECT_EQ(PLAYRESULT_NO_STREAM, param.enMsgType);
    EXPECT_EQ(-1, param.iErrorCode);
    EXPECT_EQ(CNetStreamLogic::STATE_CONNECTING, engine.GetPlayState());
    EXPECT_TRUE(engine.IsReconnectWanted());
    EXPECT_FALSE(engine.IsRateMeterOn());
    EXPECT_EQ(0, engine.GetStallCount());
    // Not playing: checks count on without reporting.
    for (int i = 0; i < 6; ++i)
        engine.slot_checkstream();
    EXPECT_EQ(1, results.count());
    EXPECT_EQ(6, engine.GetStallCount());
    // Once a measured rate is added, the next check no longer wants a reconnect.
    engine.AddMeasuredRate(120);
    engine.slot_checkstream();
    EXPECT_FALSE(engine.IsReconnectWanted());
}

// In the stopped, connecting and paused states each check adds to the count but reports nothing
// and changes no state; the first check after entering the playing state with a count of 7 reports
// and sets it back to 0.
TEST_F(EngineTest, StallCountIsKeptOutsideThePlayingState)
{
    for (int state :
         {CNetStreamLogic::STATE_STOPPED, CNetStreamLogic::STATE_CONNECTING, CNetStreamLogic::STATE_PAUSED}) {
        SCOPED_TRACE(state);
        CNetStreamLogic engine;
        QSignalSpy results(&engine, &CNetStreamLogic::sig_ReportPlayResult);
        engine.SetPlayRequested(true);
        engine.SetPlayState(state);
        for (int i = 0; i < 7; ++i)
            engine.slot_checkstream();
        EXPECT_EQ(0, results.count());
        EXPECT_EQ(7, engine.GetStallCount());
        EXPECT_EQ(state, engine.GetPlayState());
        EXPECT_FALSE(engine.IsReconnectWanted());
        // Entering the playing state with the count past five reports at the next check.
        engine.SetPlayState(CNetStreamLogic::STATE_PLAYING);
        engine.slot_checkstream();
        EXPECT_EQ(1, results.count());
        EXPECT_EQ(0, engine.GetStallCount());
    }
}

// In this table only config items 1 and 3 report keep-live: after 30000 ticks or more in any state
// but stopped; 29999 ticks is too few, and items 2 and 0 never report.
TEST_F(EngineTest, KeepLiveTable)
{
    struct Case {
        int configItem;
        int state;
        uint64_t elapsed;
        bool reported;
    };
    const Case cases[] = {
        {1, CNetStreamLogic::STATE_PLAYING, 30000, true},  {1, CNetStreamLogic::STATE_CONNECTING, 30000, true},
        {1, CNetStreamLogic::STATE_PAUSED, 30000, true},   {1, CNetStreamLogic::STATE_STOPPED, 30000, false},
        {1, CNetStreamLogic::STATE_PLAYING, 29999, false}, {3, CNetStreamLogic::STATE_PLAYING, 45000, true},
        {2, CNetStreamLogic::STATE_PLAYING, 30000, false}, {0, CNetStreamLogic::STATE_PLAYING, 90000, false},
    };
    // The fake clock runs on across the cases; each engine is built and given its state at the
    // current `now`, so each case's elapsed time is counted from there.
    uint64_t now = 5000000;
    win32::SetTickSourceForTest([&] { return now; });
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "config " << c.configItem << " state " << c.state << " after " << c.elapsed);
        stInitParam param;
        param.iConfigItem = c.configItem;
        CPublicConfig::GetInstance()->SetInitParam(param);
        CNetStreamLogic engine;
        QSignalSpy results(&engine, &CNetStreamLogic::sig_ReportPlayResult);
        engine.SetPlayState(c.state);
        now += c.elapsed;
        engine.slot_checkstream();
        ASSERT_EQ(c.reported ? 1 : 0, results.count());
        if (c.reported) {
            const auto result = results.at(0).at(0).value<stPlayResultParam>();
            EXPECT_EQ(PLAYRESULT_KEEP_LIVE, result.enMsgType);
            EXPECT_EQ(0, result.iErrorCode);
            // The interval starts again from the report.
            now += 29999;
            engine.slot_checkstream();
            EXPECT_EQ(1, results.count());
        }
    }
    // Restores a default init parameter, so later tests do not inherit the last config item.
    CPublicConfig::GetInstance()->SetInitParam(stInitParam());
}

TEST_F(EngineTest, KeepLiveReportAfterTheInterval)
{
    uint64_t now = 1000000;
    win32::SetTickSourceForTest([&] { return now; });
    stInitParam param;
    param.iConfigItem = 1;
    CPublicConfig::GetInstance()->SetInitParam(param);
    CNetStreamLogic engine;
    QSignalSpy results(&engine, &CNetStreamLogic::sig_ReportPlayResult);
    engine.SetPlayState(CNetStreamLogic::STATE_PLAYING);
    // Counting from the engine's start: 29999 ticks report nothing, one tick more reports, and
    // after the state is set to stopped even 30000 more ticks report nothing.
    now += 29999;
    engine.slot_checkstream();
    EXPECT_EQ(0, results.count());
    now += 1;
    engine.slot_checkstream();
    ASSERT_EQ(1, results.count());
    EXPECT_EQ(PLAYRESULT_KEEP_LIVE, results.at(0).at(0).value<stPlayResultParam>().enMsgType);
    now += 30000;
    engine.SetPlayState(CNetStreamLogic::STATE_STOPPED);
    engine.slot_checkstream();
    EXPECT_EQ(1, results.count());
    CPublicConfig::GetInstance()->SetInitParam(stInitParam());
}

// A result callback that casts its user pointer back to the vector the test passed in and records
// the message type.
void CollectResult(stPlayResultParam param, void *user)
{
    static_cast<std::vector<int> *>(user)->push_back(param.enMsgType);
}

TEST_F(EngineTest, TeardownSplitDeliversQueuedResultsOnTheGuiThread)
{
    auto *oper = new CPlayOper(76);
    std::vector<int> received;
    oper->SetResultCallback(&CollectResult, &received);
    stPlayResultParam param(PLAYRESULT_PTZ_DONE, 0, 0);
    oper->GetEngine()->Report(param);
    // The engine is shut down from another thread; the result reported before the shutdown must
    // still arrive through the event queue of the test's thread.
    std::thread worker([oper] { oper->ShutdownEngine(); });
    worker.join();
    EXPECT_FALSE(oper->HasEngine());
    // Without an engine every operation fails quietly.
    EXPECT_FALSE(oper->SeekPlayByTime(1, 2, 0));
    EXPECT_FALSE(oper->SetPlayBackScale(2));
    EXPECT_FALSE(oper->PlayBackPause());
    QPointer<CPlayOper> alive(oper);
    oper->deleteLater();
    ASSERT_TRUE(SpinUntil([&] { return !received.empty(); }));
    // The deferred delete comes after the result queued before it.
    EXPECT_FALSE(alive.isNull());
    // Posted deferred deletes are flushed here on purpose, so the test can see the object
    // destroyed only after the result arrived.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(std::vector<int>{PLAYRESULT_PTZ_DONE}, received);
}

} // namespace

namespace {

// A session message callback that ignores every message.
void NoMessages(const char *, int, int, const char *, void *) {}

// Destroying a CPlayOper at the end of the scope must bring both the open-session count and the
// player-port count back to their values before the scope.
TEST_F(EngineTest, TeardownFreesTheSessionAndThePlayerPort)
{
    const int sessions = halvane::faults::OpenSessionCount();
    const int ports = mavro::faults::OpenPortCount();
    {
        CPlayOper oper(77);
        CNetStreamLogic *engine = oper.GetEngine();
        ASSERT_EQ(0, engine->GetTesmar()->Tesmar_AllocSessionEx_SDK(&NoMessages, engine));
        ASSERT_TRUE(engine->GetDavoCtrl()->GetPlayPort());
        EXPECT_EQ(sessions + 1, halvane::faults::OpenSessionCount());
        EXPECT_EQ(ports + 1, mavro::faults::OpenPortCount());
    }
    EXPECT_EQ(sessions, halvane::faults::OpenSessionCount());
    EXPECT_EQ(ports, mavro::faults::OpenPortCount());
}

} // namespace
