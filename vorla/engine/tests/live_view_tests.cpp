// Live view end to end: the test acts as the main window, connects the
// preview manager as it does and plays catalogue channels of the simulated
// cloud into offscreen play surfaces.
#include "CNetStreamLogic.h"
#include "CPlayOper.h"
#include "CTesmarWapper.h"
#include "CommandGate.h"
#include "EngineWait.h"
#include "EngineTestEnv.h"
#include "PlayWindowFixture.h"
#include "PreviewManager.h"
#include "stInitParam.h"

#include "halvane/HalvaneFaults.h"
#include "mavro/Mavro.h"
#include "mavro/MavroFaults.h"
#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

// Threads of one window's engine: its command loop, the device-detail
// worker, three timer threads and the player's.
constexpr int kEngineThreads = 6;

int ProcessThreads()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

TEST_F(LiveViewTest, StartReportsInOrderAndPicturesShow)
{
    stCameraInfo camera = Camera("ENG00000001");
    ASSERT_EQ(0, m_manager->StartPreView(0, camera, false));
    ASSERT_TRUE(WaitForCodes(0, kStartCodes));
    // Only the start's own all-stopped report, not its stop's, is followed
    // by the connecting report that shows the window anew.
    std::vector<bool> starting;
    for (const stPlayResultParam &result : m_results)
        if (result.iWndIndex == 0 && result.enMsgType == PLAYRESULT_ALL_STOPPED)
            starting.push_back(result.liveStarting);
    EXPECT_EQ(starting, (std::vector<bool>{false, true}));
    ASSERT_TRUE(WaitForPicture(0));
    const QImage first = Grab(0);
    first.save(TestOutputDir() + "/engine-live-view.png");
    EXPECT_TRUE(SpinUntil([&] { return DifferentPixels(first, Grab(0)) > 50; }));
    EXPECT_TRUE(SpinUntil([&] { return Engine(0)->GetPlayState() == CNetStreamLogic::STATE_PLAYING; }));

    // The first data asked for the device details; the report slot publishes them.
    m_results.clear();
    EXPECT_TRUE(SpinUntil([&] {
        Engine(0)->slot_ReportDevinfo();
        return Count(0, PLAYRESULT_DEVINFO_UPDATED) > 0;
    }));
}

TEST_F(LiveViewTest, StopAllEndsEverySession)
{
    const char *serials[] = {"ENG00000001", "ENG00000002", "FSH00000004", "OVL00000005"};
    for (int wnd = 0; wnd < 4; ++wnd) {
        stCameraInfo camera = Camera(serials[wnd]);
        if (wnd == 1)
            camera.strValidateCode = "KEYKEY";
        ASSERT_EQ(0, m_manager->StartPreView(wnd, camera, true));
    }
    for (int wnd = 0; wnd < 4; ++wnd) {
        ASSERT_TRUE(WaitForPicture(wnd)) << wnd;
        ASSERT_TRUE(SpinUntil([&] { return Count(wnd, PLAYRESULT_REALPLAY_STARTED) == 1; })) << wnd;
    }
    QImage grid(640, 360, QImage::Format_RGB32);
    for (int wnd = 0; wnd < 4; ++wnd) {
        QPainter painter(&grid);
        painter.drawImage((wnd % 2) * 320, (wnd / 2) * 180, Grab(wnd));
    }
    grid.save(TestOutputDir() + "/engine-live-grid.png");

    m_results.clear();
    m_manager->StopAllPreview();
    // The SDK may confirm the stop (message 4) before the session is freed.
    for (int wnd = 0; wnd < 4; ++wnd) {
        ASSERT_TRUE(SpinUntil([&] { return Count(wnd, PLAYRESULT_ALL_STOPPED) == 1; })) << wnd;
        for (int code : Codes(wnd))
            EXPECT_TRUE(code == PLAYRESULT_ALL_STOPPED || code == PLAYRESULT_REALPLAY_STOPPED) << code;
    }
    EXPECT_TRUE(SpinUntil([&] { return halvane::faults::OpenSessionCount() == m_sessionsBefore; }));
    // A session can be gone a moment before its port: only once the ports
    // are freed can no picture reach the surfaces any more. Each is then
    // cleared, not left on its last picture, and stays so.
    EXPECT_TRUE(SpinUntil([&] { return mavro::faults::OpenPortCount() == 0; })) << mavro::faults::OpenPortCount();
    for (int wnd = 0; wnd < 4; ++wnd)
        EXPECT_TRUE(SpinUntil([&] { return Colours(wnd) == 1; })) << wnd << ": " << Colours(wnd) << " colours";
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int wnd = 0; wnd < 4; ++wnd)
        EXPECT_EQ(1, Colours(wnd)) << wnd;
}

// Stopping every live view queues one stop per window and returns: the stops
// run together on the windows' own engine threads, the GUI thread does not
// pause for them, and a start for a free window sent meanwhile gets its
// picture while they are still under way.
TEST_F(LiveViewTest, StopAllRunsTheStopsTogetherAndLetsAStartThrough)
{
    constexpr int kStopped = 3;
    constexpr int kFree = 3;
    // The starts' own reports are all in before the count below begins.
    ASSERT_NO_FATAL_FAILURE(StartPlaying(kStopped, "ENG00000001"));
    stCameraInfo camera = Camera("ENG00000001");

    // Each stopped window's engine is held at its stop until the gate opens.
    struct Gate : CommandGate {
        int held = 0;
    };
    auto gate = std::make_shared<Gate>();
    const CommandGateGuard guard{gate};
    CNetStreamLogic::SetCommandObserverForTest([gate](int wnd, const stPlayOperCmd &cmd) {
        if (cmd.iCmd != PLAYOPER_STOP_REALPLAY || wnd >= kStopped)
            return;
        std::unique_lock<std::mutex> lock(gate->mutex);
        ++gate->held;
        gate->WaitOpen(lock);
    });
    auto guiPauses = std::make_shared<std::atomic<int>>(0);
    engine::SetWaitForTest([guiPauses](int) {
        if (QThread::currentThread() == qApp->thread())
            ++*guiPauses;
    });
    const auto heldStops = [&] {
        std::lock_guard<std::mutex> lock(gate->mutex);
        return gate->held;
    };

    m_results.clear();
    m_manager->StopAllPreview();
    EXPECT_EQ(0, guiPauses->load()) << "the GUI thread paused between the stops";
    ASSERT_EQ(0, m_manager->StartPreView(kFree, camera, true));
    EXPECT_TRUE(SpinUntil([&] { return heldStops() == kStopped; })) << "stops under way together: " << heldStops();
    EXPECT_TRUE(WaitForPicture(kFree));
    EXPECT_EQ(0,
              Count(0, PLAYRESULT_ALL_STOPPED) + Count(1, PLAYRESULT_ALL_STOPPED) + Count(2, PLAYRESULT_ALL_STOPPED));

    gate->Open();
    for (int wnd = 0; wnd < kStopped; ++wnd)
        EXPECT_TRUE(SpinUntil([&] { return Count(wnd, PLAYRESULT_ALL_STOPPED) == 1; })) << wnd;
    // Only the free window's session and port are left; the stopped windows'
    // operators were retired with their stops.
    EXPECT_TRUE(SpinUntil([&] { return halvane::faults::OpenSessionCount() == m_sessionsBefore + 1; }))
        << halvane::faults::OpenSessionCount() - m_sessionsBefore;
    EXPECT_TRUE(SpinUntil([&] { return mavro::faults::OpenPortCount() == 1; })) << mavro::faults::OpenPortCount();
    std::list<std::pair<int, CPlayOper *>> opers;
    m_manager->GetPlayOperList(opers);
    ASSERT_EQ(size_t(1), opers.size());
    EXPECT_EQ(kFree, opers.front().first);
    EXPECT_TRUE(SpinUntil([&] { return Engine(kFree)->GetPlayState() == CNetStreamLogic::STATE_PLAYING; }));
}

// A stop of all live views retires each stopped window's operator once its
// stop has run and reported: its engine and threads end. The window's next
// start makes a new one and plays; a late result of the retired one reads
// as stale beside it, and asking a window's status brings none back.
TEST_F(LiveViewTest, StopAllRetiresTheEnginesAndTheWindowsStartAgain)
{
    StartPlaying(2, "ENG00000001");
    QPointer<CPlayOper> retired = m_manager->GetPlayOper(0);
    const int threadsPlaying = ProcessThreads();

    m_results.clear();
    m_manager->StopAllPreview();
    for (int wnd = 0; wnd < 2; ++wnd)
        EXPECT_TRUE(SpinUntil([&] { return Count(wnd, PLAYRESULT_ALL_STOPPED) == 1; })) << wnd;
    EXPECT_TRUE(SpinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return retired.isNull();
    }));
    std::list<std::pair<int, CPlayOper *>> opers;
    m_manager->GetPlayOperList(opers);
    EXPECT_TRUE(opers.empty());
    stPlayOperStatus status;
    status.iPlayState = CNetStreamLogic::STATE_PLAYING;
    m_manager->GetPlayOperStatus(0, status);
    EXPECT_EQ(CNetStreamLogic::STATE_STOPPED, status.iPlayState);
    QString channelId = QStringLiteral("old");
    EXPECT_FALSE(m_manager->GetChannelId(0, channelId));
    EXPECT_TRUE(channelId.isEmpty());
    // The page reads the sound back after every stop: a stopped window's
    // answer, for the chosen window or a named one.
    for (const int wnd : {-1, 1}) {
        stCmd read;
        read.iKind = 1;
        read.iWndIndex = wnd;
        m_manager->SwitchVolume(read);
        EXPECT_EQ(0, read.iVolume) << wnd;
        EXPECT_EQ(0, read.iSoundOn) << wnd;
        EXPECT_EQ(std::max(0, wnd), read.iWndIndex) << wnd;
    }
    opers.clear();
    m_manager->GetPlayOperList(opers);
    EXPECT_TRUE(opers.empty()) << "a status or sound question made an operator";
    EXPECT_TRUE(SpinUntil([&] { return ProcessThreads() <= threadsPlaying - 2 * kEngineThreads; }))
        << threadsPlaying << " -> " << ProcessThreads();
    EXPECT_TRUE(SpinUntil([&] { return halvane::faults::OpenSessionCount() == m_sessionsBefore; }));
    EXPECT_TRUE(SpinUntil([&] { return mavro::faults::OpenPortCount() == 0; }));

    const auto stop = std::find_if(m_results.begin(), m_results.end(), [](const stPlayResultParam &r) {
        return r.iWndIndex == 0 && r.enMsgType == PLAYRESULT_ALL_STOPPED;
    });
    ASSERT_NE(stop, m_results.end());
    const stPlayResultParam lateStop = *stop;
    ASSERT_NE(0u, lateStop.liveRequest);
    m_results.clear();
    stCameraInfo camera = Camera("ENG00000001");
    ASSERT_EQ(0, m_manager->StartPreView(0, camera, true));
    EXPECT_TRUE(WaitForPicture(0));
    EXPECT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_REALPLAY_STARTED) == 1; }));
    EXPECT_TRUE(m_manager->IsStaleLiveResult(lateStop));
}

// Engine threads held at one command until the test opens the gate; counts
// the windows that reached it.
class HeldCommands {
public:
    HeldCommands(int command, int windows) : m_gate(std::make_shared<Gate>()), m_guard{m_gate}
    {
        auto gate = m_gate;
        CNetStreamLogic::SetCommandObserverForTest([gate, command, windows](int wnd, const stPlayOperCmd &cmd) {
            if (cmd.iCmd != command || wnd >= windows)
                return;
            std::unique_lock<std::mutex> lock(gate->mutex);
            ++gate->held[wnd];
            gate->WaitOpen(lock);
        });
    }
    std::map<int, int> Held() const
    {
        std::lock_guard<std::mutex> lock(m_gate->mutex);
        return m_gate->held;
    }
    void Open() { m_gate->Open(); }

private:
    struct Gate : CommandGate {
        std::map<int, int> held;
    };
    std::shared_ptr<Gate> m_gate;
    CommandGateGuard m_guard;
};

// Counts the waits of the GUI thread (the engines' own waits pass at once).
std::shared_ptr<std::atomic<int>> CountGuiPauses()
{
    auto pauses = std::make_shared<std::atomic<int>>(0);
    engine::SetWaitForTest([pauses](int) {
        if (QThread::currentThread() == qApp->thread())
            ++*pauses;
    });
    return pauses;
}

std::map<int, int> OneEach(int windows)
{
    std::map<int, int> each;
    for (int wnd = 0; wnd < windows; ++wnd)
        each[wnd] = 1;
    return each;
}

// The capture walks (snap all of the live tool bar, capture all of the
// playback tool bar) queue one capture per playing window and return: the
// captures run together, and each window saves its own picture under its own
// name, though all show the same channel within the same second.
TEST_F(LiveViewTest, CaptureAllQueuesOneCapturePerPlayingWindowWithDistinctFiles)
{
    constexpr int kPlaying = 3;
    ASSERT_NO_FATAL_FAILURE(StartPlaying(kPlaying, "ENG00000001"));
    m_manager->GetPlayOper(kPlaying); // an idle window: no capture

    struct Case {
        const char *name;
        std::function<void()> walk;
    };
    const Case cases[] = {
        {"snap all", [&] { m_manager->CaptureAll(); }},
        {"capture all of playback", [&] { m_manager->PlaybackToolFunction(0, 2, false, 0); }},
    };
    std::set<QString> allFiles;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HeldCommands held(PLAYOPER_CAPTURE, kPlaying + 1);
        const auto guiPauses = CountGuiPauses();
        m_results.clear();
        c.walk();
        EXPECT_EQ(0, guiPauses->load()) << "the GUI thread paused between the windows";
        EXPECT_TRUE(SpinUntil([&] { return held.Held() == OneEach(kPlaying); })) << "captures under way together";

        held.Open();
        std::set<QString> files;
        for (int wnd = 0; wnd < kPlaying; ++wnd) {
            EXPECT_TRUE(WaitForCodes(wnd, {PLAYRESULT_CAPTURE_SAVED})) << wnd;
            for (const stPlayResultParam &r : m_results)
                if (r.iWndIndex == wnd && r.enMsgType == PLAYRESULT_CAPTURE_SAVED)
                    files.insert(r.stFileInfo.strFile);
        }
        EXPECT_EQ(size_t(kPlaying), files.size()) << "one file per window";
        for (const QString &file : files)
            EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
        EXPECT_TRUE(Codes(kPlaying).empty());
        allFiles.insert(files.begin(), files.end());
    }
    EXPECT_EQ(size_t(2 * kPlaying), allFiles.size()) << "no walk overwrote another's picture";
    for (const QString &file : allFiles)
        QFile::remove(file);
}

// Record all queues one start (and then one stop) per playing window and
// returns: each window records into a file of its own and saves it.
TEST_F(LiveViewTest, RecordAllQueuesOneRecordingPerPlayingWindowWithDistinctFiles)
{
    constexpr int kPlaying = 3;
    ASSERT_NO_FATAL_FAILURE(StartPlaying(kPlaying, "ENG00000001"));
    m_manager->GetPlayOper(kPlaying); // an idle window: no recording

    std::set<QString> recording;
    {
        HeldCommands held(PLAYOPER_START_RECORD, kPlaying + 1);
        const auto guiPauses = CountGuiPauses();
        m_results.clear();
        m_manager->RecordAll(true);
        EXPECT_EQ(0, guiPauses->load()) << "the GUI thread paused between the windows";
        EXPECT_TRUE(SpinUntil([&] { return held.Held() == OneEach(kPlaying); })) << "starts under way together";
        held.Open();
        for (int wnd = 0; wnd < kPlaying; ++wnd) {
            EXPECT_TRUE(WaitForCodes(wnd, {PLAYRESULT_RECORD_STARTED})) << wnd;
            recording.insert(Engine(wnd)->GetRecordFilePath());
        }
    }
    EXPECT_EQ(size_t(kPlaying), recording.size()) << "one file per window";
    // Each file has data before the stop, so each stop saves.
    for (const QString &file : recording)
        EXPECT_TRUE(SpinUntil([&] { return QFileInfo(file).size() > 0; })) << file.toStdString();

    const auto guiPauses = CountGuiPauses();
    m_results.clear();
    m_manager->RecordAll(false);
    EXPECT_EQ(0, guiPauses->load()) << "the GUI thread paused between the windows";
    std::set<QString> saved;
    for (int wnd = 0; wnd < kPlaying; ++wnd) {
        EXPECT_TRUE(WaitForCodes(wnd, {PLAYRESULT_RECORD_SAVED})) << wnd;
        for (const stPlayResultParam &r : m_results)
            if (r.iWndIndex == wnd && r.enMsgType == PLAYRESULT_RECORD_SAVED)
                saved.insert(r.stFileInfo.strFile);
        EXPECT_FALSE(Engine(wnd)->IsRecording()) << wnd;
    }
    EXPECT_EQ(recording, saved);
    EXPECT_TRUE(Codes(kPlaying).empty());
    for (const QString &file : saved)
        QFile::remove(file);
}

TEST_F(LiveViewTest, StartFailuresReportTheirCodes)
{
    // A device class without live view: connecting, then failed, without a start.
    stCameraInfo other = Camera("ENG00000001", 2);
    m_manager->StartPreView(0, other, false);
    EXPECT_TRUE(WaitForCodes(0, {PLAYRESULT_ALL_STOPPED, PLAYRESULT_ALL_STOPPED, PLAYRESULT_REALPLAY_CONNECTING,
                                 PLAYRESULT_REALPLAY_START_FAILED}));

    // No access token: session failed, connecting, failed.
    SetAccessToken("");
    stCameraInfo camera = Camera("ENG00000001");
    m_manager->StartPreView(1, camera, false);
    EXPECT_TRUE(WaitForCodes(1, {PLAYRESULT_ALL_STOPPED, PLAYRESULT_ALL_STOPPED, PLAYRESULT_SESSION_FAILED,
                                 PLAYRESULT_REALPLAY_CONNECTING, PLAYRESULT_REALPLAY_START_FAILED}));
    SetAccessToken("token");
}

TEST_F(LiveViewTest, EncryptedChannelNeedsItsKey)
{
    stCameraInfo right = Camera("ENG00000002");
    right.strValidateCode = "KEYKEY";
    m_manager->StartPreView(0, right, false);
    stCameraInfo wrong = Camera("ENG00000002");
    wrong.strValidateCode = "WRONG1";
    m_manager->StartPreView(1, wrong, false);
    ASSERT_TRUE(WaitForPicture(0));
    // The player refuses the wrong key's stream: the start fails with the
    // player's code instead of showing a black picture as playing.
    ASSERT_TRUE(WaitForCodes(1, {PLAYRESULT_ALL_STOPPED, PLAYRESULT_ALL_STOPPED, PLAYRESULT_REALPLAY_CONNECTING,
                                 PLAYRESULT_REALPLAY_STARTED, PLAYRESULT_REALPLAY_START_FAILED}));
    const auto failed = std::find_if(m_results.begin(), m_results.end(), [](const stPlayResultParam &r) {
        return r.iWndIndex == 1 && r.enMsgType == PLAYRESULT_REALPLAY_START_FAILED;
    });
    EXPECT_EQ(DAVO_ERR_KEY, failed->iErrorCode);
    // Give the wrong key's stream the time the right one needed, and more:
    // its blocks show nothing and count as no picture, and it is reported once.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_LE(Colours(1), 1);
    int width = 0, height = 0;
    Engine(1)->GetDavoCtrl()->GetResolution(width, height);
    EXPECT_EQ(0, width);
    EXPECT_FALSE(Engine(1)->IsFirstData());
    EXPECT_NE(CNetStreamLogic::STATE_PLAYING, Engine(1)->GetPlayState());
    EXPECT_EQ(1, Count(1, PLAYRESULT_REALPLAY_START_FAILED));

    // A player without a free port refuses the stream the same way.
    mavro::faults::FailNextCall("Davo_GetPort", DAVO_ERR_NO_PORT);
    m_manager->StartPreView(2, right, false);
    ASSERT_TRUE(SpinUntil([&] { return Count(2, PLAYRESULT_REALPLAY_START_FAILED) == 1; }));
    EXPECT_EQ(DAVO_ERR_NO_PORT, std::find_if(m_results.begin(), m_results.end(), [](const stPlayResultParam &r) {
                                    return r.iWndIndex == 2 && r.enMsgType == PLAYRESULT_REALPLAY_START_FAILED;
                                })->iErrorCode);
}

TEST_F(LiveViewTest, QualityLevelsAreClampedAndClassOneRefuses)
{
    stCameraInfo camera = Camera("ENG00000001", VEL_DEV, 1);
    m_manager->StartPreView(0, camera, false);
    ASSERT_TRUE(WaitForPicture(0));
    // The start's own reports come through the manager's queue: all in before counting.
    ASSERT_TRUE(WaitForCodes(0, kStartCodes));
    for (const auto &step : std::vector<std::pair<int, int>>{{-1, 0}, {7, 3}}) {
        suite::LogCapture log;
        m_results.clear();
        m_manager->SetVideoLevel(0, step.first);
        const std::string level = "iLevel=" + std::to_string(step.second);
        EXPECT_TRUE(SpinUntil([&] { return log.Contains("start Tesmar_SetVideoLevel_SDK", level); }));
        EXPECT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_REALPLAY_CONNECTING) == 1; }));
    }

    stCameraInfo gb = Camera("GBC00000003", GB_CODE_DEV);
    gb.strChannelCode = "34020000001320000001";
    m_manager->StartPreView(1, gb, false);
    ASSERT_TRUE(WaitForCodes(1, kStartCodes));
    m_results.clear();
    m_manager->SetVideoLevel(1, 0);
    m_manager->SyncStop(1);
    ASSERT_TRUE(m_manager->GetPlayOper(1) != nullptr);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The stop may report its 60 in time; the refused level change reports nothing.
    std::vector<int> codes = Codes(1);
    codes.erase(std::remove(codes.begin(), codes.end(), int(PLAYRESULT_ALL_STOPPED)), codes.end());
    EXPECT_TRUE(codes.empty()) << ::testing::PrintToString(codes);
}

TEST_F(LiveViewTest, QualityChangeResizesThePicture)
{
    stCameraInfo camera = Camera("ENG00000001", VEL_DEV, 0);
    m_manager->StartPreView(0, camera, false);
    ASSERT_TRUE(WaitForPicture(0));
    int w = 0, h = 0;
    ASSERT_TRUE(SpinUntil([&] {
        Engine(0)->GetDavoCtrl()->GetResolution(w, h);
        return w == 320 && h == 180;
    }));
    m_results.clear();
    m_manager->SetVideoLevel(0, 1);
    EXPECT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_DEVINFO_UPDATED) > 0; }));
    EXPECT_TRUE(SpinUntil([&] {
        Engine(0)->GetDavoCtrl()->GetResolution(w, h);
        return w == 480 && h == 270;
    }));
}

// A stream that never sends anything ends after the checks a stall takes,
// with the no-stream result (its tip and event), and is retried.
TEST_F(LiveViewTest, LiveStartWithoutAnyDataEndsWithTheNoStreamResult)
{
    halvane::faults::SetStreamFault("ENG00000001", 1, halvane::faults::StreamFault::Stall);
    stCameraInfo camera = Camera("ENG00000001");
    m_manager->StartPreView(0, camera, false);
    // Started and shown as connecting; then nothing comes.
    ASSERT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_REALPLAY_CONNECTING) > 0; }));
    ASSERT_TRUE(SpinUntil([&] { return Engine(0)->IsPlayRequested(); }));
    CNetStreamLogic *engine = Engine(0);
    for (int i = 0; i + 1 < CNetStreamLogic::kStallChecks; ++i)
        engine->slot_checkstream();
    EXPECT_EQ(0, Count(0, PLAYRESULT_NO_STREAM));
    engine->slot_checkstream();
    ASSERT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_NO_STREAM) == 1; }));
    EXPECT_FALSE(engine->IsFirstData());
    EXPECT_TRUE(engine->IsReconnectWanted());
    // Reported once per attempt, not at every later check.
    for (int i = 0; i < CNetStreamLogic::kStallChecks; ++i)
        engine->slot_checkstream();
    QCoreApplication::processEvents();
    EXPECT_EQ(1, Count(0, PLAYRESULT_NO_STREAM));
    halvane::faults::Reset();
    m_manager->DeleteOper(-1);
}

// Stops of windows that play nothing (a start's own stop first, a stop-all
// together with the starts, one more stop-all after it) are no errors; the
// stop of a window that plays is logged as before.
TEST_F(LiveViewTest, StoppingAnIdleWindowIsNoError)
{
    suite::LogCapture stops(
        [](const suite::LogLine &line) { return line.text.find("stop realplay") != std::string::npos; });
    auto stopCount = [&] { return stops.Size(); };
    const char *serials[] = {"ENG00000001", "ENG00000002", "OVL00000005"};
    for (int wnd = 0; wnd < 3; ++wnd) {
        stCameraInfo camera = Camera(serials[wnd]);
        m_manager->StartPreView(wnd, camera, false);
    }
    m_manager->StopAllPreview();
    m_manager->StopAllPreview();
    // Per window: the start's own stop and the first stop-all's; the second
    // finds the windows' operators retired and has nothing to stop.
    EXPECT_TRUE(SpinUntil([&] { return stopCount() == 6; })) << stopCount();
    stops.Stop();
    for (const suite::LogLine &stop : stops.Lines())
        EXPECT_LT(stop.level, TRESSIC_ERROR) << stop.text;
}

TEST_F(LiveViewTest, StallThenReconnectBringsDataBack)
{
    // The meter's clock stands still, so only the test starts a new second.
    QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000);
    std::mutex clockMutex;
    CNetStreamLogic::SetLocalTimeSourceForTest([&] {
        std::lock_guard<std::mutex> lock(clockMutex);
        return now;
    });
    stCameraInfo camera = Camera("ENG00000001");
    m_manager->StartPreView(0, camera, false);
    ASSERT_TRUE(WaitForPicture(0));
    CNetStreamLogic *engine = Engine(0);
    ASSERT_TRUE(SpinUntil([&] { return engine->GetPlayState() == CNetStreamLogic::STATE_PLAYING; }));
    halvane::faults::SetStreamFault("ENG00000001", 1, halvane::faults::StreamFault::Stall);
    engine->slot_checkstream(); // the data before the stall
    m_results.clear();
    for (int i = 0; i < CNetStreamLogic::kStallChecks; ++i)
        engine->slot_checkstream();
    ASSERT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_NO_STREAM) == 1; }));
    EXPECT_EQ(int(CNetStreamLogic::STATE_CONNECTING), engine->GetPlayState());
    EXPECT_TRUE(engine->IsReconnectWanted());

    halvane::faults::SetStreamFault("ENG00000001", 1, halvane::faults::StreamFault::None);
    const double rateBefore = engine->GetStreamRateKbps();
    engine->slot_StartReconnect();
    // The first-data step runs again.
    EXPECT_TRUE(SpinUntil([&] { return engine->IsFirstData(); }));
    EXPECT_EQ(int(CNetStreamLogic::STATE_PLAYING), engine->GetPlayState());
    {
        std::lock_guard<std::mutex> lock(clockMutex);
        now = now.addSecs(1);
    }
    ASSERT_TRUE(SpinUntil([&] { return engine->GetStreamRateKbps() != rateBefore; }));
    engine->slot_checkstream();
    EXPECT_FALSE(engine->IsReconnectWanted());
    m_manager->DeleteOper(-1);
    CNetStreamLogic::SetLocalTimeSourceForTest({});
}

} // namespace

namespace {

using RecordSearchTest = LiveViewTest;

TEST_F(RecordSearchTest, TodayIsSearchedAndAnswered)
{
    stCameraInfo camera = Camera("ENG00000001");
    ASSERT_EQ(0, m_manager->StartPlayBack(0, camera, false, 0));
    ASSERT_TRUE(WaitForCodes(0, {PLAYRESULT_SEARCH_STARTED, PLAYRESULT_SEARCH_FINISHED}));
    const auto it = std::find_if(m_results.begin(), m_results.end(),
                                 [](const stPlayResultParam &r) { return r.enMsgType == PLAYRESULT_SEARCH_FINISHED; });
    ASSERT_NE(m_results.end(), it);
    ASSERT_FALSE(it->vecRecordFrame.empty());
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const stBoundChannel bound = Engine(0)->GetBoundChannel();
    EXPECT_EQ(today + " 00:00:00", bound.strStartTime);
    EXPECT_EQ(today + " 23:59:59", bound.strEndTime);
    EXPECT_EQ(int(CNetStreamLogic::MODEL_PLAYBACK), Engine(0)->GetPlayModel());
}

TEST_F(RecordSearchTest, LimitEndChoosesItsDay)
{
    stCameraInfo camera = Camera("ENG00000001");
    camera.strStartTime = "2020-01-01 08:00:00";
    const QDateTime limit(QDate(2024, 5, 1), QTime(10, 20, 30));
    camera.tLimitedEnd = limit.toSecsSinceEpoch();
    m_manager->StartPlayBack(0, camera, false, 0);
    ASSERT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_SEARCH_STARTED) == 1; }));
    const stBoundChannel bound = Engine(0)->GetBoundChannel();
    EXPECT_EQ("2024-05-01 00:00:00", bound.strStartTime);
    EXPECT_EQ("2024-05-01 23:59:59", bound.strEndTime);
    EXPECT_EQ("2024-05-01 10:20:30", bound.strPlayBackStart);
}

TEST_F(RecordSearchTest, FailuresReportTen)
{
    stCameraInfo other = Camera("ENG00000001", 2);
    m_manager->StartPlayBack(0, other, false, 0);
    EXPECT_TRUE(WaitForCodes(0, {PLAYRESULT_SEARCH_STARTED, PLAYRESULT_SEARCH_FAILED}));

    halvane::faults::FailNextSearch(-4321);
    stCameraInfo camera = Camera("ENG00000001");
    m_manager->StartPlayBack(1, camera, false, 0);
    ASSERT_TRUE(WaitForCodes(1, {PLAYRESULT_SEARCH_STARTED, PLAYRESULT_SEARCH_FAILED}));
    EXPECT_EQ(-4321, m_results.back().iErrorCode);
}

TEST_F(RecordSearchTest, SearchAgainKeepsTheRangeWithTheNewType)
{
    stCameraInfo camera = Camera("ENG00000001");
    m_manager->StartPlayBack(0, camera, false, 0);
    ASSERT_TRUE(WaitForCodes(0, {PLAYRESULT_SEARCH_STARTED, PLAYRESULT_SEARCH_FINISHED}));
    const stBoundChannel before = Engine(0)->GetBoundChannel();
    m_manager->SearchRecord(0, static_cast<RECORDTYPE>(2), static_cast<PLAYBACKTYPE>(0), 0);
    ASSERT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_SEARCH_STARTED) == 2; }));
    const stBoundChannel after = Engine(0)->GetBoundChannel();
    EXPECT_EQ(2, after.iRecordType);
    EXPECT_EQ(before.strStartTime, after.strStartTime);
    EXPECT_EQ(before.strEndTime, after.strEndTime);
}

} // namespace

// Starts and stops for one window queued while its engine is busy: a start
// with a newer start or stop behind it opens no stream and reports nothing
// of its own; only the last request is carried out, and nothing is leaked.
TEST_F(LiveViewTest, QueuedBurstRunsOnlyTheNewestRequest)
{
    constexpr int kStarts = 40;
    for (const bool endsWithStart : {true, false}) {
        SCOPED_TRACE(endsWithStart ? "ends with a start" : "ends with a stop");
        const int wnd = endsWithStart ? 0 : 1;
        // The engine is held at its first command until the burst is queued.
        struct Gate : CommandGate {
            bool held = false;
            int starts = 0;
            int stops = 0;
        };
        auto gate = std::make_shared<Gate>();
        const CommandGateGuard guard{gate};
        CNetStreamLogic::SetCommandObserverForTest([gate, wnd](int index, const stPlayOperCmd &cmd) {
            if (index != wnd)
                return;
            std::unique_lock<std::mutex> lock(gate->mutex);
            gate->starts += cmd.iCmd == PLAYOPER_START_REALPLAY;
            gate->stops += cmd.iCmd == PLAYOPER_STOP_REALPLAY;
            if (!gate->held) {
                gate->held = true;
                gate->WaitOpen(lock);
            }
        });
        const auto taken = [&] {
            std::lock_guard<std::mutex> lock(gate->mutex);
            return std::make_pair(gate->starts, gate->stops);
        };

        m_results.clear();
        stCameraInfo camera = Camera("ENG00000001");
        int stops = 0;
        for (int i = 0; i < kStarts; ++i) {
            ASSERT_EQ(0, m_manager->StartPreView(wnd, camera, true));
            ++stops;
            if (i % 3 == 1) {
                m_manager->GetPlayOper(wnd)->StopPreView();
                ++stops;
            }
        }
        if (!endsWithStart) {
            m_manager->GetPlayOper(wnd)->StopPreView();
            ++stops;
        }
        ASSERT_TRUE(SpinUntil([&] { return taken().first > 0 || taken().second > 0; }));
        gate->Open();
        ASSERT_TRUE(SpinUntil([&] { return taken() == std::make_pair(kStarts, stops); }))
            << taken().first << " starts, " << taken().second << " stops";

        const int ran = endsWithStart ? 1 : 0;
        EXPECT_TRUE(SpinUntil([&] { return Count(wnd, PLAYRESULT_ALL_STOPPED) == stops + ran; }))
            << Count(wnd, PLAYRESULT_ALL_STOPPED);
        if (endsWithStart) {
            EXPECT_TRUE(WaitForPicture(wnd));
            EXPECT_TRUE(SpinUntil([&] { return Count(wnd, PLAYRESULT_REALPLAY_STARTED) == 1; }));
            EXPECT_TRUE(SpinUntil([&] { return Engine(wnd)->GetPlayState() == CNetStreamLogic::STATE_PLAYING; }));
        }
        EXPECT_EQ(ran, Count(wnd, PLAYRESULT_REALPLAY_CONNECTING));
        EXPECT_EQ(0, Count(wnd, PLAYRESULT_REALPLAY_START_FAILED));
        EXPECT_TRUE(SpinUntil([&] { return halvane::faults::OpenSessionCount() == m_sessionsBefore + ran; }))
            << halvane::faults::OpenSessionCount() - m_sessionsBefore;
        EXPECT_TRUE(SpinUntil([&] { return mavro::faults::OpenPortCount() == ran; })) << mavro::faults::OpenPortCount();
        if (endsWithStart)
            m_manager->StopAllPreview();
        EXPECT_TRUE(SpinUntil([&] { return halvane::faults::OpenSessionCount() == m_sessionsBefore; }));
        EXPECT_TRUE(SpinUntil([&] { return mavro::faults::OpenPortCount() == 0; }));
    }
}
