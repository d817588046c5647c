// A seeded random run of play, instant-replay, recording, capture, talk and
// volume requests on a wall of sixteen windows against a simulated cloud with
// latency, stalls and broken streams, with the engines' timer slots driven
// fast; then the manager is destroyed. Nothing may crash or
// hang, and no thread, player port or SDK session may be left. Meant to run
// under the sanitizers as well.
#include "PlayWindowFixture.h"
#include "suite/testing/TestSeed.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <QElapsedTimer>

#include <list>
#include <cstdio>
#include <random>

namespace {

constexpr int kWindows = 16;
// A count, not a time: a replayed seed runs the same requests on any machine.
constexpr int kSteps = 3000;
// No step may take longer (a deadlock shows as a step that never ends).
constexpr qint64 kStepBoundMs = 10000;

int ThreadCount()
{
    return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The names of the process's threads, for a failure message.
std::string ThreadNames()
{
    std::string names;
    for (const QString &task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (comm.open(QIODevice::ReadOnly))
            names += " " + comm.readAll().trimmed().toStdString();
    }
    return names;
}

stCameraInfo StressCamera(int pick)
{
    static const struct {
        const char *serial;
        const char *key;
        int deviceClass;
        const char *code;
    } kChannels[] = {
        {"ENG00000001", "", VEL_DEV, ""},
        {"ENG00000002", "KEYKEY", VEL_DEV, ""},
        {"OVL00000005", "", VEL_DEV, ""},
        {"GBC00000003", "", GB_CODE_DEV, "34020000001320000001"},
    };
    const auto &channel = kChannels[pick % 4];
    stCameraInfo camera;
    camera.strDeviceSerial = channel.serial;
    camera.iChannelNo = 1;
    camera.strValidateCode = channel.key;
    camera.iDeviceClass = channel.deviceClass;
    camera.strChannelCode = channel.code;
    camera.strChannelId = QString(channel.serial) + "-1";
    return camera;
}

TEST(EngineStress, RandomRequestsOnSixteenWindows)
{
    CNetStreamLogic::SetTimersEnabledForTest(false);
    InstantWaits waits;
    halvane::faults::Reset();
    mavro::faults::Reset();
    ASSERT_EQ(0, CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "appkey"));
    SetAccessToken("token");
    halvane::faults::SetLatencyMs(30);
    halvane::faults::SetRecoveryDelayMs(50);
    halvane::faults::SetArchiveTimeoutMs(100);
    const int sessionsBefore = halvane::faults::OpenSessionCount();
    const int threadsBefore = ThreadCount();
    std::vector<std::unique_ptr<QWidget>> surfaces;
    auto manager = std::make_unique<PreviewManager>();
    for (int i = 0; i < kWindows; ++i) {
        surfaces.push_back(std::make_unique<QWidget>());
        surfaces.back()->resize(160, 90);
        surfaces.back()->show();
        manager->SetPlayHwnd(i, HWND(surfaces.back()->winId()));
    }

    const unsigned seed = suite::TestSeed();
    SCOPED_TRACE(suite::SeedNote(seed));
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto operators = [&] {
        std::list<std::pair<int, CPlayOper *>> list;
        manager->GetPlayOperList(list);
        return list;
    };
    const time_t now = QDateTime::currentSecsSinceEpoch();
    QElapsedTimer run;
    run.start();
    int steps = 0;
    while (steps < kSteps) {
        QElapsedTimer step;
        step.start();
        const int wnd = pick(kWindows);
        stCameraInfo camera = StressCamera(pick(4));
        switch (pick(12)) {
        case 0:
            manager->StartPreView(wnd, camera, pick(2) == 1);
            break;
        case 1:
            for (auto &entry : operators())
                if (entry.first == wnd)
                    entry.second->StopPreView();
            break;
        case 2:
            manager->StartPlayBack(wnd, camera, false, 0);
            break;
        case 3:
            manager->SeekPlayByTime(wnd, now - 120 - pick(3000), 0, pick(2));
            break;
        case 4:
        case 5:
            for (auto &entry : operators())
                if (entry.first == wnd)
                    pick(2) ? entry.second->PlayBackPause() : entry.second->PlayBackResume();
            break;
        case 6:
            manager->SetPlayBackScale(wnd, pick(9) - 4);
            break;
        case 7:
            manager->SetVideoLevel(wnd, pick(2));
            break;
        case 8:
            manager->DeleteOper(pick(20) == 0 ? -1 : wnd);
            break;
        case 9: {
            static const halvane::faults::StreamFault kFaults[] = {halvane::faults::StreamFault::None,
                                                                   halvane::faults::StreamFault::Stall,
                                                                   halvane::faults::StreamFault::Break};
            halvane::faults::SetStreamFault(camera.strDeviceSerial.toStdString(), 1, kFaults[pick(3)]);
            break;
        }
        case 10: {
            // Instant replay: start, pause, resume, stop, steps, position, state, save (cancelled).
            stInstantRequst request(1 + pick(9));
            request.fPos = float(pick(11)) / 10.0f;
            request.hFishWnd = HWND(surfaces[size_t(pick(kWindows))]->winId());
            manager->HandleInstantRequest(wnd, request);
            break;
        }
        case 11:
            for (auto &entry : operators()) {
                if (entry.first != wnd)
                    continue;
                CPlayOper *oper = entry.second;
                switch (pick(6)) {
                case 0:
                    oper->StartRecord();
                    break;
                case 1:
                    oper->StopRecord();
                    break;
                case 2:
                    oper->StartCapture(pick(2) ? CAPTURE_TO_FILE : CAPTURE_WEB_DATA, 0);
                    break;
                case 3:
                    oper->StartVoiceTalk(TAG_TALK_MODE(pick(3)));
                    break;
                case 4:
                    oper->StopVoiceTalk();
                    break;
                default:
                    oper->SetVolume(pick(140) - 20);
                    break;
                }
            }
            break;
        default:
            break;
        }
        // The timer slots, driven fast.
        for (auto &entry : operators()) {
            CNetStreamLogic *engine = entry.second->GetEngine();
            if (!engine)
                continue;
            engine->slot_checkstream();
            engine->slot_StartReconnect();
            engine->slot_ReportDevinfo();
        }
        QCoreApplication::processEvents();
        ++steps;
        ASSERT_LT(step.elapsed(), kStepBoundMs) << "step " << steps;
    }
    halvane::faults::Reset();
    std::printf("%d steps in %lld ms\n", steps, static_cast<long long>(run.elapsed()));

    QElapsedTimer teardown;
    teardown.start();
    manager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_LT(teardown.elapsed(), kStepBoundMs);
    EXPECT_EQ(sessionsBefore, halvane::faults::OpenSessionCount());
    EXPECT_EQ(0, mavro::faults::OpenPortCount());
    // The replay's copy tasks ran on the global pool, whose idle threads stay
    // for a while: they end here (the engines already waited for the tasks).
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(SpinUntil([&] { return ThreadCount() <= threadsBefore; }))
        << ThreadCount() << " " << threadsBefore << ":" << ThreadNames();
    CNetStreamLogic::SetTimersEnabledForTest(true);
}

} // namespace
