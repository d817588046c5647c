// Playback end to end through the preview manager (search, seek, pause,
// resume, speed, stop, end of a recording), the play statistics events, and
// the speed and dump-name tables.
#include "CInstancePlay.h"
#include "CNetStreamLogic.h"
#include "CommandGate.h"
#include "EngineWait.h"
#include "PlayWindowFixture.h"

#include "halvane/HalvaneFaults.h"
#include "mavro/Mavro.h"
#include "mavro/MavroFaults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace {

class PlaybackTest : public LiveViewTest {
protected:
    void SetUp() override
    {
        LiveViewTest::SetUp();
        QObject::connect(
            m_manager.get(), &PreviewManager::sigPickJson, m_manager.get(),
            [this](QString json) { m_picks.push_back(Event(json)); }, Qt::QueuedConnection);
        QObject::connect(
            m_manager.get(), &PreviewManager::SigPlayBackCallBack, m_manager.get(),
            [this](QString json) { m_controls.push_back(Event(json)); }, Qt::QueuedConnection);
    }
    static QJsonObject Event(const QString &json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }
    // The kind texts of the statistics events, in order.
    std::vector<QString> PickKinds() const
    {
        std::vector<QString> kinds;
        for (const auto &pick : m_picks)
            kinds.push_back(Find(pick, "et").toString());
        return kinds;
    }
    std::vector<int> CtrlTypes() const
    {
        std::vector<int> types;
        for (const auto &control : m_controls)
            types.push_back(Find(control, "ctrlType").toInt(-1));
        return types;
    }
    // A member wherever it sits in the event.
    static QJsonValue Find(const QJsonObject &object, const QString &key)
    {
        if (object.contains(key))
            return object.value(key);
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.value().isObject()) {
                const QJsonValue found = Find(it.value().toObject(), key);
                if (!found.isUndefined())
                    return found;
            }
        }
        return QJsonValue(QJsonValue::Undefined);
    }
    // Searches today on the window and answers the found segments.
    RecordFrameVector Search(int wnd, const char *serial = "ENG00000001")
    {
        stCameraInfo camera = Camera(serial);
        m_manager->StartPlayBack(wnd, camera, false, 0);
        EXPECT_TRUE(SpinUntil([&] { return Count(wnd, PLAYRESULT_SEARCH_FINISHED) == 1; }));
        for (const auto &result : m_results)
            if (result.iWndIndex == wnd && result.enMsgType == PLAYRESULT_SEARCH_FINISHED)
                return result.vecRecordFrame;
        return {};
    }
    // A recorded time a minute before the last recorded second.
    time_t RecordedTime(const RecordFrameVector &records)
    {
        EXPECT_FALSE(records.empty());
        return records.empty() ? 0 : records.back().tEndTime - 60;
    }
    time_t ShownTime(int wnd)
    {
        int shown[6] = {};
        if (!Engine(wnd)->GetCurrentOsdTime(shown))
            return 0;
        return QDateTime(QDate(shown[0], shown[1], shown[2]), QTime(shown[3], shown[4], shown[5])).toSecsSinceEpoch();
    }
    // The codes that answer instant-replay requests, in order. The replay's
    // position, its end and the end of its file copy come on their own time
    // (a two-second replay on a loaded machine may end before its answer).
    ::testing::AssertionResult WaitForInstantAnswers(int wnd, const std::vector<int> &codes)
    {
        const auto answers = [&] {
            std::vector<int> kept;
            for (int code : Codes(wnd))
                if (code != PLAYRESULT_INSTANT_POSITION && code != PLAYRESULT_INSTANT_END &&
                    code != PLAYRESULT_INSTANT_SAVED)
                    kept.push_back(code);
            return kept;
        };
        if (SpinUntil([&] { return answers() == codes; }))
            return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "codes:";
        for (int code : Codes(wnd))
            failure << " " << code;
        return failure;
    }
    bool WaitForPlaying(int wnd)
    {
        return SpinUntil([&] { return Engine(wnd)->GetPlayState() == CNetStreamLogic::STATE_PLAYING; });
    }

    std::vector<QJsonObject> m_picks;
    std::vector<QJsonObject> m_controls;
};

TEST_F(PlaybackTest, SeekPlaysTheAskedTime)
{
    const time_t at = RecordedTime(Search(0));
    m_results.clear();
    ASSERT_TRUE(m_manager->GetPlayOper(0)->SeekPlayByTime(at, 0, 1));
    ASSERT_TRUE(WaitForCodes(0, {PLAYRESULT_PLAYBACK_STARTING, PLAYRESULT_PLAYBACK_STARTED}));
    ASSERT_TRUE(WaitForPicture(0));
    Grab(0).save(TestOutputDir() + "/engine-playback.png");
    // A seek starts at the key frame at or before the time; a GOP is a second.
    ASSERT_TRUE(SpinUntil([&] { return ShownTime(0) != 0; }));
    EXPECT_NEAR(double(at), double(ShownTime(0)), 2.0);
    const QDate day = QDateTime::fromSecsSinceEpoch(at).date();
    EXPECT_EQ(day.toString("yyyy-MM-dd") + " 23:59:59", Engine(0)->GetBoundChannel().strEndTime);
    // The seek's statistics at the first picture, then the seek-done control.
    ASSERT_TRUE(SpinUntil([&] { return !m_controls.empty(); }));
    EXPECT_EQ(std::vector<QString>{"seekPlayBack"}, PickKinds());
    EXPECT_EQ(std::vector<int>{CNetStreamLogic::PLAYBACK_CTRL_SEEK_DONE}, CtrlTypes());
}

// The page's seek-done control carries the time sought, also when the
// window's status is read while the old stream's picture is still the last
// shown (the cloud's latency holds the new stream back), as the status timer
// of the main window does once a second.
TEST_F(PlaybackTest, SeekDoneCarriesTheSoughtTimeWhileTheOldPictureIsStillShown)
{
    const time_t recorded = RecordedTime(Search(0));
    m_manager->GetPlayOper(0)->SeekPlayByTime(recorded, 0, 1);
    ASSERT_TRUE(WaitForPicture(0));
    ASSERT_TRUE(SpinUntil([&] { return !m_controls.empty(); }));
    constexpr int kLatencyMs = 300;
    constexpr int kSeeks = 6;
    halvane::faults::SetLatencyMs(kLatencyMs);
    for (int i = 0; i < kSeeks; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(SpinUntil([&] { return ShownTime(0) != 0; }));
        // Far from what is shown, back and forth.
        const time_t at = recorded - (i % 2 == 0 ? 6 * 3600 : 60);
        m_controls.clear();
        ASSERT_TRUE(m_manager->GetPlayOper(0)->SeekPlayByTime(at, 0, 1));
        ASSERT_TRUE(SpinUntil([&] {
            stPlayOperStatus status;
            m_manager->GetPlayOperStatus(0, status);
            return !m_controls.empty();
        }));
        EXPECT_EQ(std::vector<int>{CNetStreamLogic::PLAYBACK_CTRL_SEEK_DONE}, CtrlTypes());
        EXPECT_EQ(QString::number(at).toStdString(), Find(m_controls[0], "curTime").toString().toStdString())
            << "shown " << ShownTime(0) << ", asked " << at;
    }
    halvane::faults::SetLatencyMs(0);

    // A muted window keeps its first data through a seek, so its status reads
    // the shown picture's time at once. The stream is held from before the
    // seek until that read: the picture shown then is the old stream's last.
    // However long the machine takes, the held playback is not reported stalled.
    constexpr int kNoArchiveTimeoutMs = 10 * 60 * 1000;
    ASSERT_TRUE(m_manager->GetPlayOper(0)->SetVolume(0));
    halvane::faults::SetArchiveTimeoutMs(kNoArchiveTimeoutMs);
    for (const time_t at : {recorded - 6 * 3600, recorded - 60}) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(SpinUntil([&] { return ShownTime(0) != 0; }));
        halvane::faults::SetStreamFault("", -1, halvane::faults::StreamFault::Stall);
        m_controls.clear();
        const int starting = Count(0, PLAYRESULT_PLAYBACK_STARTING);
        ASSERT_TRUE(m_manager->GetPlayOper(0)->SeekPlayByTime(at, 0, 1));
        ASSERT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_PLAYBACK_STARTING) > starting; }));
        stPlayOperStatus status;
        m_manager->GetPlayOperStatus(0, status);
        ASSERT_TRUE(status.bFirstData);
        ASSERT_NE(at, ShownTime(0));
        EXPECT_EQ(at, status.tPlayTime) << "shown " << ShownTime(0);
        halvane::faults::SetStreamFault("", -1, halvane::faults::StreamFault::None);
        ASSERT_TRUE(SpinUntil([&] { return !m_controls.empty(); }));
        EXPECT_EQ(std::vector<int>{CNetStreamLogic::PLAYBACK_CTRL_SEEK_DONE}, CtrlTypes());
        EXPECT_EQ(QString::number(at).toStdString(), Find(m_controls[0], "curTime").toString().toStdString());
    }
    halvane::faults::Reset();
}

TEST_F(PlaybackTest, PlayBackAfterSearchSendsItsStatistics)
{
    const time_t at = RecordedTime(Search(0));
    m_manager->GetPlayOper(0)->SeekPlayByTime(at, at + 30, 0);
    ASSERT_TRUE(SpinUntil([&] { return !m_controls.empty(); }));
    ASSERT_EQ(std::vector<QString>{"playBack"}, PickKinds());
    EXPECT_EQ(std::vector<int>{CNetStreamLogic::PLAYBACK_CTRL_STARTED}, CtrlTypes());
    EXPECT_EQ("9_4_0030", Find(m_picks[0], "lc").toString());
    EXPECT_EQ("ENG00000001", Find(m_picks[0], "device_serial").toString());
    EXPECT_EQ(20, Find(m_picks[0], "fun_type").toInt());
}

TEST_F(PlaybackTest, PauseAndResume)
{
    m_manager->GetPlayOper(0)->SeekPlayByTime(RecordedTime(Search(0)), 0, 0);
    ASSERT_TRUE(WaitForPicture(0));
    ASSERT_TRUE(WaitForPlaying(0));
    ASSERT_TRUE(SpinUntil([&] { return !m_controls.empty(); }));
    m_results.clear();
    m_controls.clear();
    ASSERT_TRUE(m_manager->GetPlayOper(0)->PlayBackPause());
    EXPECT_EQ(int(CNetStreamLogic::STATE_PAUSED), Engine(0)->GetPlayState());
    // A speed change while paused changes nothing.
    m_manager->SetPlayBackScale(0, 2);
    ASSERT_TRUE(WaitForCodes(0, {PLAYRESULT_PLAYBACK_PAUSED, PLAYRESULT_SPEED_NOT_SET}));
    EXPECT_EQ(0, Engine(0)->GetPlaySpeed());

    ASSERT_TRUE(m_manager->GetPlayOper(0)->PlayBackResume());
    EXPECT_EQ(int(CNetStreamLogic::STATE_PLAYING), Engine(0)->GetPlayState());
    ASSERT_TRUE(WaitForCodes(0, {PLAYRESULT_PLAYBACK_PAUSED, PLAYRESULT_SPEED_NOT_SET, PLAYRESULT_PLAYBACK_RESUMED}));
    ASSERT_TRUE(SpinUntil([&] { return m_controls.size() == 2; }));
    EXPECT_EQ((std::vector<int>{CNetStreamLogic::PLAYBACK_CTRL_PAUSED, CNetStreamLogic::PLAYBACK_CTRL_RESUMED}),
              CtrlTypes());
}

// Pause all and resume all of the playback tool bar reach every playing
// window at once: each reports what its own pause or resume reports, the GUI
// thread does not wait between the windows, and an idle window stays idle.
TEST_F(PlaybackTest, PauseAllAndResumeAllReachEveryPlayingWindowWithoutPausing)
{
    constexpr int kPlaying = 3;
    for (int wnd = 0; wnd < kPlaying; ++wnd)
        m_manager->GetPlayOper(wnd)->SeekPlayByTime(RecordedTime(Search(wnd)), 0, 0);
    for (int wnd = 0; wnd < kPlaying; ++wnd)
        ASSERT_TRUE(WaitForPlaying(wnd)) << wnd;
    ASSERT_TRUE(SpinUntil([&] { return m_controls.size() == size_t(kPlaying); }));
    m_manager->GetPlayOper(kPlaying); // an idle window
    auto guiPauses = std::make_shared<std::atomic<int>>(0);
    engine::SetWaitForTest([guiPauses](int) {
        if (QThread::currentThread() == qApp->thread())
            ++*guiPauses;
    });

    struct Case {
        bool pause;
        int code;
        int state;
        int control;
    };
    const Case cases[] = {
        {true, PLAYRESULT_PLAYBACK_PAUSED, CNetStreamLogic::STATE_PAUSED, CNetStreamLogic::PLAYBACK_CTRL_PAUSED},
        {false, PLAYRESULT_PLAYBACK_RESUMED, CNetStreamLogic::STATE_PLAYING, CNetStreamLogic::PLAYBACK_CTRL_RESUMED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pause ? "pause all" : "resume all");
        m_results.clear();
        m_controls.clear();
        m_manager->PlaybackToolFunction(0, 0, c.pause, 1);
        EXPECT_EQ(0, guiPauses->load()) << "the GUI thread paused between the windows";
        for (int wnd = 0; wnd < kPlaying; ++wnd) {
            EXPECT_EQ(c.state, Engine(wnd)->GetPlayState()) << wnd;
            EXPECT_TRUE(WaitForCodes(wnd, {c.code})) << wnd;
        }
        EXPECT_TRUE(SpinUntil([&] { return m_controls.size() == size_t(kPlaying); }));
        // An idle window is left as it is, by the walk and by its own
        // command: no port, no report, not playing.
        m_manager->PlaybackToolFunction(kPlaying, 0, c.pause, 0);
        EXPECT_EQ(int(CNetStreamLogic::STATE_STOPPED), Engine(kPlaying)->GetPlayState());
        EXPECT_TRUE(Codes(kPlaying).empty());
        EXPECT_EQ(kPlaying, mavro::faults::OpenPortCount());
        EXPECT_EQ(std::vector<int>(kPlaying, c.control), CtrlTypes());
    }
}

TEST_F(PlaybackTest, FailedPlayerResumeRestartsFromTheShownTime)
{
    m_manager->GetPlayOper(0)->SeekPlayByTime(RecordedTime(Search(0)), 0, 0);
    ASSERT_TRUE(WaitForPicture(0));
    ASSERT_TRUE(SpinUntil([&] { return ShownTime(0) != 0; }));
    ASSERT_TRUE(m_manager->GetPlayOper(0)->PlayBackPause());
    m_results.clear();
    mavro::faults::FailNextCall("Davo_Pause", 5);
    EXPECT_TRUE(m_manager->GetPlayOper(0)->PlayBackResume());
    EXPECT_EQ(int(CNetStreamLogic::STATE_PLAYING), Engine(0)->GetPlayState());
    EXPECT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_PLAYBACK_RESUMED) == 1; }));
}

TEST_F(PlaybackTest, FailedPlayerResumeWithoutShownTimeIsRefused)
{
    // Bound to a device of the national-standard class, whose shown time
    // comes from the SDK: no playback runs, so none is known.
    stCameraInfo camera = Camera("GBC00000003", GB_CODE_DEV);
    m_manager->StartPlayBack(0, camera, false, 0);
    ASSERT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_SEARCH_FINISHED) == 1; }));
    CNetStreamLogic *engine = Engine(0);
    int shown[6] = {};
    EXPECT_FALSE(engine->GetCurrentOsdTime(shown));
    EXPECT_EQ(0, shown[0]);
    mavro::faults::FailNextCall("Davo_Pause", 5);
    EXPECT_FALSE(engine->DoPlayBackResume());
    EXPECT_EQ(int(CNetStreamLogic::STATE_PAUSED), engine->GetPlayState());
    QCoreApplication::processEvents();
    EXPECT_EQ(0, Count(0, PLAYRESULT_PLAYBACK_RESUMED));
}

TEST_F(PlaybackTest, SpeedPacesTheRecording)
{
    m_manager->GetPlayOper(0)->SeekPlayByTime(RecordedTime(Search(0)) - 600, 0, 0);
    ASSERT_TRUE(WaitForPicture(0));
    ASSERT_TRUE(WaitForPlaying(0));
    ASSERT_TRUE(SpinUntil([&] { return m_controls.size() == 1; }));
    ASSERT_TRUE(m_manager->SetPlayBackScale(0, 2));
    ASSERT_TRUE(SpinUntil([&] { return Engine(0)->GetPlaySpeed() == 2; }));
    ASSERT_TRUE(SpinUntil([&] { return PickKinds().size() >= 2; }));
    EXPECT_EQ("setPlayBackSpeed", PickKinds().back());
    // Measured over about two seconds of wall time.
    QElapsedTimer wall;
    const time_t first = ShownTime(0);
    wall.start();
    QTest::qWait(2000);
    const double perSecond = double(ShownTime(0) - first) * 1000.0 / wall.elapsed();
    // Twice the recording's pace, with room for a loaded machine: clearly
    // faster than real time, and not unpaced.
    EXPECT_GT(perSecond, 1.5);
    EXPECT_LT(perSecond, 8.0);

    // The report slot re-applies the kept speed when the worker hands it a
    // re-apply result (the first data of a play queues one).
    // The first data's own re-apply may land late, so count from here.
    const size_t before = PickKinds().size();
    Engine(0)->RequestSpeedReapply();
    // The report slot takes one result a call, and a device-detail result
    // may still be queued ahead of the re-apply.
    ASSERT_TRUE(SpinUntil([&] {
        Engine(0)->slot_ReportDevinfo();
        return PickKinds().size() > before;
    }));
    EXPECT_EQ("setPlayBackSpeed", PickKinds().back());
    EXPECT_EQ(2, Engine(0)->GetPlaySpeed());
}

TEST_F(PlaybackTest, StopReportsAndEndsTheSession)
{
    m_manager->GetPlayOper(0)->SeekPlayByTime(RecordedTime(Search(0)), 0, 0);
    ASSERT_TRUE(WaitForPicture(0));
    ASSERT_TRUE(SpinUntil([&] { return m_controls.size() == 1; }));
    m_results.clear();
    m_manager->GetPlayOper(0)->StopPlayBack(true, 0);
    ASSERT_TRUE(SpinUntil([&] { return m_controls.size() == 2; }));
    EXPECT_EQ(CNetStreamLogic::PLAYBACK_CTRL_STOPPED, CtrlTypes().back());
    EXPECT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_ALL_STOPPED) == 1; }));
    EXPECT_TRUE(SpinUntil([&] { return halvane::faults::OpenSessionCount() == m_sessionsBefore; }));
    EXPECT_EQ(int(CNetStreamLogic::STATE_STOPPED), Engine(0)->GetPlayState());
}

TEST_F(PlaybackTest, StopAllPlaybackStopsThePlaybacksAndLeavesLiveViews)
{
    m_manager->GetPlayOper(0)->SeekPlayByTime(RecordedTime(Search(0)), 0, 0);
    stCameraInfo live = Camera("OVL00000005");
    ASSERT_EQ(0, m_manager->StartPreView(1, live, false));
    ASSERT_TRUE(WaitForPlaying(0));
    ASSERT_TRUE(WaitForPlaying(1));
    // The live start's reports may still be queued when its state says playing.
    ASSERT_TRUE(WaitForCodes(1, kStartCodes));
    m_results.clear();
    m_manager->StopAllPlayBack(false);
    EXPECT_TRUE(SpinUntil([&] { return Engine(0)->GetPlayState() == CNetStreamLogic::STATE_STOPPED; }));
    // The live view plays on: no stop reaches it and its pictures go on.
    ASSERT_TRUE(WaitForPicture(1));
    const QImage before = Grab(1);
    EXPECT_TRUE(SpinUntil([&] { return DifferentPixels(before, Grab(1)) > 50; }));
    EXPECT_EQ(int(CNetStreamLogic::STATE_PLAYING), Engine(1)->GetPlayState());
    EXPECT_EQ(0, Count(1, PLAYRESULT_ALL_STOPPED));
    EXPECT_EQ(0, Count(1, PLAYRESULT_REALPLAY_STOPPED));
}

// A walk over every window of one kind of play right after a start of the
// other kind (a stop of all playbacks, a seek or search of all, right after
// a live start; a stop of all live views right after a playback start)
// meets the start still queued on its engine, held here behind the stop that
// precedes it: the start plays, and the walk reaches only the window of its
// own kind. A pause of all playbacks leaves the live view playing too.
TEST_F(PlaybackTest, WalksOfOneKindLeaveAStartOfTheOtherStillQueued)
{
    constexpr int kStarted = 0;
    constexpr int kOther = 1;
    struct Row {
        const char *what;
        bool liveStart;                                     // else a playback start
        std::function<void(PreviewManager &, time_t)> walk; // given a recorded time
        int walked;                                         // the command the walk queues for each window it reaches
    };
    const Row rows[] = {
        {"stop of all playbacks", true, [](PreviewManager &m, time_t) { m.StopAllPlayBack(false); },
         PLAYOPER_STOP_PLAYBACK},
        {"seek of all", true, [](PreviewManager &m, time_t at) { m.SeekPlayByTime(-1, at, 0, 0); }, PLAYOPER_SEEK},
        {"search of all", true,
         [](PreviewManager &m, time_t) {
             stCameraInfo camera = Camera("ENG00000001");
             m.StartSearchRecord(-1, camera, 0);
         },
         PLAYOPER_STOP_PLAYBACK},
        {"stop of all live views", false, [](PreviewManager &m, time_t) { m.StopAllPreview(); },
         PLAYOPER_STOP_REALPLAY},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The other window plays the kind the walk is for.
        time_t recorded = 0;
        if (row.liveStart) {
            recorded = RecordedTime(Search(kOther));
            m_manager->GetPlayOper(kOther)->SeekPlayByTime(recorded, 0, 0);
            ASSERT_TRUE(WaitForPlaying(kOther));
        } else {
            stCameraInfo live = Camera("OVL00000005");
            ASSERT_EQ(0, m_manager->StartPreView(kOther, live, false));
            ASSERT_TRUE(WaitForPicture(kOther));
        }

        struct Gate : CommandGate {
            int held = 0;
            std::map<int, std::vector<int>> ran; // per window, its commands from the start on
        };
        auto gate = std::make_shared<Gate>();
        const CommandGateGuard guard{gate};
        const int heldStop = row.liveStart ? PLAYOPER_STOP_REALPLAY : PLAYOPER_STOP_PLAYBACK;
        CNetStreamLogic::SetCommandObserverForTest([gate, heldStop](int wnd, const stPlayOperCmd &cmd) {
            std::unique_lock<std::mutex> lock(gate->mutex);
            std::vector<int> &ran = gate->ran[wnd];
            ran.push_back(cmd.iCmd);
            if (wnd == kStarted && ran.size() == 1 && cmd.iCmd == heldStop) {
                ++gate->held;
                gate->WaitOpen(lock);
            }
        });
        const auto held = [&] {
            std::lock_guard<std::mutex> lock(gate->mutex);
            return gate->held;
        };
        const auto walkedTo = [&](int wnd) {
            std::lock_guard<std::mutex> lock(gate->mutex);
            const std::vector<int> &ran = gate->ran[wnd];
            // The started window's own opening stop is not the walk's.
            const auto from = wnd == kStarted && !ran.empty() ? ran.begin() + 1 : ran.begin();
            return std::count(from, ran.end(), row.walked);
        };
        m_results.clear();
        stCameraInfo camera = Camera(row.liveStart ? "OVL00000005" : "ENG00000001");
        if (row.liveStart)
            ASSERT_EQ(0, m_manager->StartPreView(kStarted, camera, false));
        else
            ASSERT_EQ(0, m_manager->StartPlayBack(kStarted, camera, false, 0));
        ASSERT_TRUE(SpinUntil([&] { return held() == 1; }));
        row.walk(*m_manager, recorded);
        gate->Open();

        EXPECT_TRUE(SpinUntil([&] { return walkedTo(kOther) > 0; })) << "the walk missed its own kind";
        // The started window plays, and its picture moves.
        if (!row.liveStart) {
            ASSERT_TRUE(SpinUntil([&] { return Count(kStarted, PLAYRESULT_SEARCH_FINISHED) == 1; }));
            RecordFrameVector found;
            for (const auto &result : m_results)
                if (result.iWndIndex == kStarted && result.enMsgType == PLAYRESULT_SEARCH_FINISHED)
                    found = result.vecRecordFrame;
            m_manager->SeekPlayByTime(kStarted, RecordedTime(found), 0, 0);
        }
        EXPECT_TRUE(WaitForPlaying(kStarted));
        const auto moves = [&] {
            const QImage before = Grab(kStarted);
            return SpinUntil([&] { return DifferentPixels(before, Grab(kStarted)) > 50; });
        };
        EXPECT_TRUE(WaitForPicture(kStarted) && moves()) << "no moving picture";
        EXPECT_EQ(0, walkedTo(kStarted)) << "the walk reached the start";
        if (row.liveStart) {
            m_manager->PauseAll(true);
            EXPECT_EQ(int(CNetStreamLogic::STATE_PLAYING), Engine(kStarted)->GetPlayState())
                << "the pause of all playbacks paused the live view";
        }

        m_manager->DeleteOper(-1);
        ASSERT_TRUE(SpinUntil([&] { return halvane::faults::OpenSessionCount() == m_sessionsBefore; }));
    }
}

// Stopping every playback queues one stop per window and returns: the stops
// run together on the windows' own engine threads, the GUI thread does not
// pause for them, a search for a free window sent meanwhile is answered while
// they are still under way, and each stopped window then reports what one
// stop reports, in the same order.
TEST_F(PlaybackTest, StopAllPlaybackRunsTheStopsTogetherAndLetsASearchThrough)
{
    constexpr int kStopped = 3;
    constexpr int kFree = 3;
    for (int wnd = 0; wnd < kStopped; ++wnd)
        m_manager->GetPlayOper(wnd)->SeekPlayByTime(RecordedTime(Search(wnd)), 0, 0);
    for (int wnd = 0; wnd < kStopped; ++wnd)
        ASSERT_TRUE(WaitForPlaying(wnd)) << wnd;
    ASSERT_TRUE(SpinUntil([&] { return m_controls.size() == size_t(kStopped); }));

    // Each stopped window's engine is held at its stop until the gate opens.
    struct Gate : CommandGate {
        int held = 0;
    };
    auto gate = std::make_shared<Gate>();
    const CommandGateGuard guard{gate};
    CNetStreamLogic::SetCommandObserverForTest([gate](int wnd, const stPlayOperCmd &cmd) {
        if (cmd.iCmd != PLAYOPER_STOP_PLAYBACK || wnd >= kStopped)
            return;
        std::unique_lock<std::mutex> lock(gate->mutex);
        ++gate->held;
        gate->WaitOpen(lock);
    });
    const auto heldStops = [&] {
        std::lock_guard<std::mutex> lock(gate->mutex);
        return gate->held;
    };
    auto guiPauses = std::make_shared<std::atomic<int>>(0);
    engine::SetWaitForTest([guiPauses](int) {
        if (QThread::currentThread() == qApp->thread())
            ++*guiPauses;
    });

    m_results.clear();
    m_controls.clear();
    m_manager->StopAllPlayBack(true);
    EXPECT_EQ(0, guiPauses->load()) << "the GUI thread paused between the stops";
    stCameraInfo camera = Camera("ENG00000001");
    m_manager->StartPlayBack(kFree, camera, false, 0);
    EXPECT_TRUE(SpinUntil([&] { return heldStops() == kStopped; })) << "stops under way together: " << heldStops();
    EXPECT_TRUE(SpinUntil([&] { return Count(kFree, PLAYRESULT_SEARCH_FINISHED) == 1; }));
    for (int wnd = 0; wnd < kStopped; ++wnd)
        EXPECT_TRUE(Codes(wnd).empty()) << wnd;

    gate->Open();
    // Each window reports its stop once; the session's own stop message (14)
    // comes from the SDK's thread, before or after it, or not at all when the
    // session is freed first.
    const auto engineCodes = [&](int wnd) {
        std::vector<int> codes = Codes(wnd);
        codes.erase(std::remove(codes.begin(), codes.end(), int(PLAYRESULT_PLAYBACK_STOPPED)), codes.end());
        return codes;
    };
    for (int wnd = 0; wnd < kStopped; ++wnd) {
        EXPECT_TRUE(SpinUntil([&] { return engineCodes(wnd) == std::vector<int>{PLAYRESULT_ALL_STOPPED}; }))
            << WaitForCodes(wnd, {PLAYRESULT_ALL_STOPPED}).message();
        EXPECT_LE(Count(wnd, PLAYRESULT_PLAYBACK_STOPPED), 1) << wnd;
        EXPECT_TRUE(SpinUntil([&] { return Engine(wnd)->GetPlayState() == CNetStreamLogic::STATE_STOPPED; })) << wnd;
    }
    EXPECT_TRUE(SpinUntil([&] { return m_controls.size() == size_t(kStopped); }));
    EXPECT_EQ(std::vector<int>(kStopped, CNetStreamLogic::PLAYBACK_CTRL_STOPPED), CtrlTypes());
    // Only the free window's session is left.
    EXPECT_TRUE(SpinUntil([&] { return halvane::faults::OpenSessionCount() == m_sessionsBefore + 1; }))
        << halvane::faults::OpenSessionCount() - m_sessionsBefore;
}

TEST_F(PlaybackTest, EndOfTheRecordingReportsTwenty)
{
    const RecordFrameVector records = Search(0);
    ASSERT_FALSE(records.empty());
    const time_t end = records.back().tEndTime;
    m_manager->GetPlayOper(0)->SeekPlayByTime(end - 2, end, 0);
    EXPECT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_PLAYBACK_END) == 1; }));
}

TEST_F(PlaybackTest, BrokenStreamReportsSixInLiveViewAndTwentyOneInPlayback)
{
    m_manager->GetPlayOper(0)->SeekPlayByTime(RecordedTime(Search(0)), 0, 0);
    stCameraInfo live = Camera("OVL00000005");
    m_manager->StartPreView(1, live, false);
    ASSERT_TRUE(WaitForPlaying(0));
    ASSERT_TRUE(WaitForPlaying(1));
    halvane::faults::SetStreamFault("ENG00000001", 1, halvane::faults::StreamFault::Break);
    halvane::faults::SetStreamFault("OVL00000005", 1, halvane::faults::StreamFault::Break);
    EXPECT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_PLAYBACK_EXCEPTION) == 1; }));
    EXPECT_TRUE(SpinUntil([&] { return Count(1, PLAYRESULT_REALPLAY_EXCEPTION) == 1; }));
    EXPECT_EQ(int(CNetStreamLogic::STATE_CONNECTING), Engine(0)->GetPlayState());
    EXPECT_EQ(int(CNetStreamLogic::STATE_CONNECTING), Engine(1)->GetPlayState());
    // The stream does not come back by itself: its recovery fails (8 and 23).
    EXPECT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_PLAYBACK_RECONNECT_FAILED) == 1; }));
    EXPECT_TRUE(SpinUntil([&] { return Count(1, PLAYRESULT_REALPLAY_RECONNECT_FAILED) == 1; }));
}

TEST_F(PlaybackTest, AStreamThePlayerRefusesFailsThePlaybackWithItsCode)
{
    stCameraInfo camera = Camera("ENG00000002");
    camera.strValidateCode = "WRONG1";
    m_manager->StartPlayBack(0, camera, false, 0);
    ASSERT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_SEARCH_FINISHED) == 1; }));
    RecordFrameVector records;
    for (const auto &result : m_results)
        if (result.enMsgType == PLAYRESULT_SEARCH_FINISHED)
            records = result.vecRecordFrame;
    m_manager->GetPlayOper(0)->SeekPlayByTime(RecordedTime(records), 0, 0);
    ASSERT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_PLAYBACK_FAILED) == 1; }));
    for (const auto &result : m_results) {
        if (result.enMsgType == PLAYRESULT_PLAYBACK_FAILED) {
            EXPECT_EQ(DAVO_ERR_KEY, result.iErrorCode);
        }
    }
    EXPECT_NE(int(CNetStreamLogic::STATE_PLAYING), Engine(0)->GetPlayState());
}

TEST_F(PlaybackTest, LiveStatistics)
{
    stCameraInfo camera = Camera("ENG00000001");
    m_manager->StartPreView(0, camera, false);
    m_manager->StartPreView(1, camera, true);
    ASSERT_TRUE(SpinUntil([&] { return m_picks.size() == 2; }));
    std::set<QString> ids;
    for (const auto &pick : m_picks) {
        EXPECT_EQ("preView", Find(pick, "et").toString());
        EXPECT_EQ(10, Find(pick, "fun_type").toInt());
        ids.insert(Find(pick, "lc").toString());
    }
    EXPECT_EQ((std::set<QString>{"9_4_0030", "9_4_0097"}), ids);

    m_manager->SetVideoLevel(0, 1);
    ASSERT_TRUE(SpinUntil([&] { return m_picks.size() == 3; }));
    EXPECT_EQ("setVideoLevel", Find(m_picks.back(), "et").toString());
    EXPECT_EQ(0, Find(m_picks.back(), "info_time").toInt());
}

TEST_F(PlaybackTest, FirstPictureWithoutOperationSendsNothing)
{
    stCameraInfo camera = Camera("ENG00000001");
    m_manager->StartPreView(0, camera, false);
    ASSERT_TRUE(SpinUntil([&] { return m_picks.size() == 1; }));
    EXPECT_EQ(int(CNetStreamLogic::OPER_NONE), Engine(0)->GetOperationKind());
    Engine(0)->slot_ResolutionChange(320, 180);
    QTest::qWait(50);
    EXPECT_EQ(1u, m_picks.size());
}

TEST_F(PlaybackTest, InjectedMessagesGiveTheirResults)
{
    stCameraInfo camera = Camera("ENG00000001");
    m_manager->StartPreView(0, camera, false);
    m_manager->SeekPlayByTime(1, RecordedTime(Search(1, "OVL00000005")), 0, 0);
    // The first data sets the state too: wait for it before the table.
    ASSERT_TRUE(SpinUntil([&] { return Engine(0)->IsFirstData() && Engine(1)->IsFirstData(); }));
    // The first-data flag is also up while a play stops (against late data),
    // and a seek reopens the cloud's session: a message goes out once a
    // session plays the channel (none is sent while none does).
    const auto send = [](const char *serial, int type, int code) {
        return SpinUntil([&] { return halvane::faults::SendMessage(serial, 1, type, code) >= 1; });
    };
    const struct {
        int wnd;
        const char *serial;
        int type;
        int code;
        int result;
    } table[] = {
        {0, "ENG00000001", 1, -7, PLAYRESULT_REALPLAY_RECONNECTING},
        {0, "ENG00000001", 2, -8, PLAYRESULT_REALPLAY_RECONNECT_FAILED},
        {1, "OVL00000005", 1, -7, PLAYRESULT_PLAYBACK_RECONNECTING},
        {1, "OVL00000005", 2, -8, PLAYRESULT_PLAYBACK_RECONNECT_FAILED},
        {0, "ENG00000001", 19, -9, PLAYRESULT_PTZ_FAILED},
    };
    for (const auto &row : table) {
        m_results.clear();
        Engine(row.wnd)->SetPlayState(CNetStreamLogic::STATE_PLAYING);
        ASSERT_TRUE(send(row.serial, row.type, row.code)) << row.type;
        ASSERT_TRUE(SpinUntil([&] { return Count(row.wnd, row.result) == 1; })) << row.type;
        const auto it = std::find_if(m_results.begin(), m_results.end(),
                                     [&](const stPlayResultParam &r) { return r.enMsgType == row.result; });
        EXPECT_EQ(row.code, it->iErrorCode) << row.type;
        if (row.type != 19) {
            EXPECT_EQ(int(CNetStreamLogic::STATE_CONNECTING), Engine(row.wnd)->GetPlayState()) << row.type;
        }
    }
    // 28 (only logged) and an unknown type report nothing: the marker that
    // follows them is the only result.
    m_results.clear();
    ASSERT_TRUE(send("ENG00000001", 28, -10));
    ASSERT_TRUE(send("ENG00000001", 77, -11));
    ASSERT_TRUE(send("ENG00000001", 19, -12));
    ASSERT_TRUE(WaitForCodes(0, {PLAYRESULT_PTZ_FAILED}));
    EXPECT_EQ(-12, m_results.back().iErrorCode);
}

TEST_F(PlaybackTest, InstantReplayHandsBackToPlayback)
{
    m_manager->GetPlayOper(0)->SeekPlayByTime(RecordedTime(Search(0)), 0, 0);
    ASSERT_TRUE(WaitForPicture(0));
    ASSERT_TRUE(WaitForPlaying(0));
    CNetStreamLogic *engine = Engine(0);
    CInstancePlay *replay = engine->GetInstantPlay();
    ASSERT_TRUE(SpinUntil([&] { return replay->GetTableSeconds() >= 2; }, 15000));

    // A stop that no request asked for: 55, and playback stays paused.
    m_results.clear();
    ASSERT_TRUE(m_manager->GetPlayOper(0)->PlayBackPause());
    ASSERT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_PLAYBACK_PAUSED) == 1; }));
    m_results.clear();
    engine->slot_StopInstantPlay();
    ASSERT_TRUE(WaitForInstantAnswers(0, {PLAYRESULT_INSTANT_STOPPED}));
    EXPECT_EQ(int(CNetStreamLogic::STATE_PAUSED), engine->GetPlayState());

    // Started by a request: 53 and the flag; a stalled replay stops itself,
    // reports 58 and playback goes on.
    m_results.clear();
    stInstantRequst start(1);
    start.hFishWnd = HWND(m_surfaces[1].winId());
    m_manager->HandleInstantRequest(0, start);
    ASSERT_TRUE(WaitForInstantAnswers(0, {PLAYRESULT_INSTANT_ANSWER_A}));
    stPlayOperStatus status;
    m_manager->GetPlayOperStatus(0, status);
    EXPECT_TRUE(status.bInstantFlag);
    EXPECT_TRUE(status.bInstantPlaying);
    ASSERT_TRUE(WaitForPicture(1));
    stInstantRequst pause(2);
    m_manager->HandleInstantRequest(0, pause);
    replay->slot_PlayPosUpdate();
    replay->slot_PlayPosUpdate();
    ASSERT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_INSTANT_STOPPED_RESUMED) == 1; }));
    EXPECT_FALSE(replay->IsInstantPlaying());
    EXPECT_EQ(int(CNetStreamLogic::STATE_PLAYING), engine->GetPlayState());
    m_manager->GetPlayOperStatus(0, status);
    EXPECT_FALSE(status.bInstantFlag);

    // Stopped by a request: 55, and the buffered seconds stay for the next one.
    m_results.clear();
    m_manager->HandleInstantRequest(0, start);
    ASSERT_TRUE(WaitForInstantAnswers(0, {PLAYRESULT_INSTANT_ANSWER_A}));
    const int buffered = replay->GetBufferedBytes();
    stInstantRequst stop(4);
    m_manager->HandleInstantRequest(0, stop);
    ASSERT_TRUE(WaitForInstantAnswers(0, {PLAYRESULT_INSTANT_ANSWER_A, PLAYRESULT_INSTANT_STOPPED}));
    EXPECT_GE(replay->GetBufferedBytes(), buffered);
    EXPECT_GT(buffered, 0);
}

TEST_F(PlaybackTest, InstantJumpSeeksTenSecondsAside)
{
    const time_t at = RecordedTime(Search(0));
    m_manager->GetPlayOper(0)->SeekPlayByTime(at, 0, 0);
    ASSERT_TRUE(WaitForPlaying(0));
    ASSERT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_PLAYBACK_STARTED) == 1; }));
    auto jump = [&](int step, time_t when) {
        stInstantRequst request(1);
        request.iDirection = step;
        request.iStepValue1 = static_cast<int>(when);
        m_manager->HandleInstantRequest(0, request);
    };
    m_results.clear();
    // No time, or one still to come: nothing is queued.
    jump(0, 0);
    jump(1, time(nullptr) + 3600);
    const struct {
        int step;
        time_t when;
        time_t expected;
    } cases[] = {{0, at, at - 10}, {1, at - 60, at - 50}};
    int seeks = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        jump(c.step, c.when);
        ++seeks;
        ASSERT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_PLAYBACK_STARTING) >= seeks; }));
        EXPECT_EQ(seeks, Count(0, PLAYRESULT_PLAYBACK_STARTING));
        EXPECT_TRUE(SpinUntil([&] { return std::abs(double(ShownTime(0) - c.expected)) <= 2.0; }))
            << ShownTime(0) - c.expected;
    }
}

// A seek while playing closes the player's sound with the old stream and
// brings it back with the new one when the user wants it, without holding
// the window's command queue for a fixed time: a stop-all sent then would
// wait behind it.
TEST_F(PlaybackTest, ASeekBringsTheWantedSoundBackWithoutAFixedWait)
{
    struct Row {
        const char *name;
        bool wanted;
    };
    const Row rows[] = {{"sound wanted", true}, {"sound not wanted", false}};
    int wnd = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const time_t at = RecordedTime(Search(wnd));
        m_manager->GetPlayOper(wnd)->SeekPlayByTime(at, 0, 0);
        ASSERT_TRUE(WaitForPicture(wnd));
        ASSERT_TRUE(WaitForPlaying(wnd));
        // The user's switch of the window's sound.
        if (row.wanted)
            ASSERT_TRUE(m_manager->GetPlayOper(wnd)->OpenSound());
        else
            m_manager->GetPlayOper(wnd)->CloseSound();
        const auto soundOpen = [&] { return Engine(wnd)->GetDavoCtrl()->IsSoundOpen(); };
        ASSERT_EQ(row.wanted, soundOpen());

        // Waits counted on this window's command thread only.
        const QThread *engineThread = Engine(wnd);
        auto held = std::make_shared<std::atomic<int>>(0);
        engine::SetWaitForTest([held, engineThread](int) {
            if (QThread::currentThread() == engineThread)
                ++*held;
        });
        m_results.clear();
        const time_t target = at - 30;
        m_manager->GetPlayOper(wnd)->SeekPlayByTime(target, 0, 0);
        // A later command of the window is taken once the seek has run.
        auto taken = std::make_shared<std::atomic<bool>>(false);
        CNetStreamLogic::SetCommandObserverForTest([taken, wnd](int index, const stPlayOperCmd &cmd) {
            if (index == wnd && cmd.iCmd == PLAYOPER_STOP_DOWNLOAD)
                *taken = true;
        });
        m_manager->GetPlayOper(wnd)->StopQDownload();
        EXPECT_TRUE(SpinUntil([&] { return taken->load(); }));
        CNetStreamLogic::SetCommandObserverForTest({});
        EXPECT_EQ(0, held->load()) << "the seek held the window's commands";
        engine::SetWaitForTest([](int) {});

        EXPECT_TRUE(SpinUntil([&] { return std::abs(double(ShownTime(wnd) - target)) <= 3.0; }))
            << ShownTime(wnd) - target;
        if (row.wanted) {
            EXPECT_TRUE(SpinUntil([&] { return soundOpen() && Count(wnd, PLAYRESULT_SOUND_SWITCHED) > 0; }));
        } else {
            EXPECT_FALSE(soundOpen());
            EXPECT_EQ(0, Count(wnd, PLAYRESULT_SOUND_SWITCHED));
        }
        ++wnd;
    }
}

TEST_F(PlaybackTest, StatusInPlayback)
{
    // Searched but not yet playing: the play time is left as given.
    Search(1);
    stPlayOperStatus status;
    status.tPlayTime = 1234;
    m_manager->GetPlayOperStatus(1, status);
    EXPECT_EQ(1, status.iModel);
    EXPECT_FALSE(status.bFirstData);
    EXPECT_EQ(1234, status.tPlayTime);

    const time_t at = RecordedTime(Search(0));
    m_manager->GetPlayOper(0)->SeekPlayByTime(at, 0, 0);
    ASSERT_TRUE(WaitForPicture(0));
    ASSERT_TRUE(WaitForPlaying(0));
    ASSERT_TRUE(SpinUntil([&] { return ShownTime(0) != 0; }));
    // Restoring the sound after a seek clears the first-data flag once more
    // and the next block sets it again: read the status once it is set.
    ASSERT_TRUE(SpinUntil([&] {
        status = stPlayOperStatus();
        m_manager->GetPlayOperStatus(0, status);
        return status.bFirstData;
    }));
    EXPECT_EQ(1, status.iModel);
    EXPECT_NEAR(double(at), double(status.tPlayTime), 3.0);
    EXPECT_EQ(status.tPlayTime, Engine(0)->GetCurrentPlayTime());
    EXPECT_FALSE(status.bAnyRecording);
    m_manager->GetPlayOper(0)->PlayBackPause();
    m_manager->GetPlayOperStatus(0, status);
    EXPECT_EQ(int(CNetStreamLogic::STATE_PAUSED), status.iPlayState);
    m_manager->GetPlayOper(0)->PlayBackResume();

    // A recording in playback carries the playback time the status stored;
    // every window's status sees that some window records.
    m_results.clear();
    m_manager->GetPlayOperStatus(0, status);
    const time_t stored = Engine(0)->GetCurrentPlayTime();
    m_manager->GetPlayOper(0)->StartRecord();
    ASSERT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_RECORD_STARTED) == 1; }));
    const auto started = std::find_if(m_results.begin(), m_results.end(), [](const stPlayResultParam &r) {
        return r.enMsgType == PLAYRESULT_RECORD_STARTED;
    });
    EXPECT_NEAR(double(stored), double(started->stFileInfo.llValue), 1.0);
    stPlayOperStatus other;
    m_manager->GetPlayOperStatus(1, other);
    EXPECT_TRUE(other.bAnyRecording);
    m_manager->GetPlayOper(0)->StopRecord();
    ASSERT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_RECORD_SAVED) + Count(0, PLAYRESULT_RECORD_EMPTY) == 1; }));
    stPlayOperStatus after;
    m_manager->GetPlayOperStatus(1, after);
    EXPECT_FALSE(after.bAnyRecording);
}

TEST_F(PlaybackTest, EachSourceHasItsOwnRecordings)
{
    stCameraInfo camera = Camera("GBC00000003", GB_CODE_DEV);
    camera.strChannelCode = "34020000001320000001";
    m_manager->StartPlayBack(0, camera, false, 0);
    ASSERT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_SEARCH_FINISHED) == 1; }));
    const QDate day = QDate::currentDate().addDays(-1);
    const time_t noon = QDateTime(day, QTime(12, 0)).toSecsSinceEpoch();
    auto search = [&](int type) {
        m_results.clear();
        m_manager->SearchRecord(0, static_cast<RECORDTYPE>(type), PLAYBACKTYPE_DAY, noon);
        EXPECT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_SEARCH_FINISHED) == 1; }));
        for (const auto &result : m_results)
            if (result.enMsgType == PLAYRESULT_SEARCH_FINISHED)
                return result.vecRecordFrame;
        return RecordFrameVector();
    };
    // Source 1 records the whole day (merged into one segment for this class).
    const RecordFrameVector first = search(1);
    ASSERT_EQ(1u, first.size());
    EXPECT_EQ(1, first[0].iFileSource);
    EXPECT_EQ(QDateTime(day, QTime(0, 0)).toSecsSinceEpoch(), first[0].tStartTime);
    const RecordFrameVector second = search(2);
    ASSERT_EQ(2u, second.size());
    const QTime spans[][2] = {{QTime(2, 0), QTime(3, 0)}, {QTime(20, 0), QTime(21, 0)}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(2, second[i].iFileSource);
        EXPECT_EQ(QDateTime(day, spans[i][0]).toSecsSinceEpoch(), second[i].tStartTime);
        EXPECT_EQ(QDateTime(day, spans[i][1]).toSecsSinceEpoch(), second[i].tEndTime);
    }
    // Playback after the source-2 search plays source 2: inside its span.
    const time_t at = second[1].tStartTime + 600;
    m_manager->SeekPlayByTime(0, at, 0, 0);
    ASSERT_TRUE(WaitForPicture(0));
    ASSERT_TRUE(SpinUntil([&] { return ShownTime(0) >= at - 1; }));
    EXPECT_LT(ShownTime(0), second[1].tEndTime);
    // Source 2 has nothing at noon, so a playback there is refused.
    m_results.clear();
    m_manager->SeekPlayByTime(0, noon, noon + 600, 0);
    ASSERT_TRUE(SpinUntil([&] { return Count(0, PLAYRESULT_PLAYBACK_FAILED) == 1; }));
}

TEST(PlaybackTables, SpeedIndexToScaleCode)
{
    const int table[][2] = {{0, 1},  {1, 2},  {2, 4},  {3, 6}, {4, 8}, {5, 10}, {-1, 3},
                            {-2, 5}, {-3, 7}, {-4, 9}, {7, 0}, {6, 0}, {-5, 0}};
    for (const auto &row : table)
        EXPECT_EQ(row[1], CNetStreamLogic::ToSdkPlaybackScale(row[0])) << row[0];
}

TEST(PlaybackTables, DumpNameStaysInTheApplicationFolder)
{
    const QString dir = QDir(AppDir()).absolutePath();
    const struct {
        const char *serial;
        int channel;
        const char *name;
    } table[] = {
        {"AB12:3", 2, "All_AB123_2.mp4"},
        {"../../etc/x", 1, "All_....etcx_1.mp4"},
        {"a\\b:c/d", 3, "All_abcd_3.mp4"},
    };
    for (const auto &row : table)
        EXPECT_EQ(dir + "/" + row.name, QString::fromUtf8(CNetStreamLogic::MakeDumpFileName(row.serial, row.channel)))
            << row.serial;
}

} // namespace
