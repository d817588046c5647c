// The engine's instant-replay requests, status, display requests and device
// details on request, against the simulated cloud and the real player.
#include "CDeviceDetail.h"
#include "CNetStreamLogic.h"
#include "CPlayOper.h"
#include "CTesmarWapper.h"
#include "EngineTestEnv.h"
#include "PictureCompare.h"
#include "PreviewManager.h"
#include "SingleWindowFixture.h"
#include "stInitParam.h"

#include "halvane/Catalogue.h"
#include "halvane/HalvaneFaults.h"
#include "mavro/Mavro.h"
#include "mavro/MavroFaults.h"
#include "brantel/BrantelResource.h"
#include "garrow/GarrowTestHooks.h"
#include "brantel/testing/ChooserInspection.h"
#include "suite/testing/ThreadObeysFileModes.h"
#include "qttranslation/QtTranslation.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <thread>
#include <vector>

// The engine's save dialog (InstantSaveDialog.cpp).
QString ChooseInstantSavePath(WId surface, const QString &caption, const QString &proposed, const QString &filter);

namespace {

// Tests of the engine's instant replay and its neighbours: live replay driven through
// PreviewManager requests, saving and its failures, the replay ring's release, teardown and
// cross-thread deletion, command answers, status, display requests, the resolution message, device
// details fetched on request, and the save dialog's look. InstantEngineTest's SetUp turns the
// engine's test timers off, resets both fault injectors, starts the SDK, creates a PreviewManager
// whose results are queued into m_results, and shows two surfaces. StartLive then plays channel 1
// of a serial on window 0 and waits for a picture. Because results are queued, tests spin the
// event loop with SpinUntil before counting them. TearDown deletes the operators, flushes deferred
// deletes and checks that no player port is left open.
int Colours(QWidget &surface)
{
    // Grabs what the widget shows and counts its distinct colours. Callers take more than 16 to
    // mean a decoded picture rather than a blank or single-colour surface.
    return DistinctColours(surface.grab().toImage());
}

// Fixture for the tests that go through PreviewManager. Surface 0 shows the live view; surface 1
// is handed to requests that need a second window.
class InstantEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TearDown turns the timers back on, so each test starts and ends in the same state.
        CNetStreamLogic::SetTimersEnabledForTest(false);
        // Clears faults armed by an earlier test so that they cannot fire in this one.
        halvane::faults::Reset();
        mavro::faults::Reset();
        // TearDown writes 60 into this key afterwards.
        CPublicConfig::GetInstance()->WriteConfigFile("InstantPlay", "KeepSecond", "10");
        // ASSERT in SetUp stops the test before any engine work if the SDK fails to start.
        ASSERT_EQ(0, CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "appkey"));
        stInitParam param;
        param.quvexToken = "token";
        CPublicConfig::GetInstance()->SetInitParam(param);
        m_manager = std::make_unique<PreviewManager>();
        // Registration lets the queued connection below carry stPlayResultParam by value through
        // the event queue.
        qRegisterMetaType<stPlayResultParam>("stPlayResultParam");
        // With a queued connection, results land in m_results only when events are processed, so a
        // Count right after a request can miss them. The manager is the context object, so the
        // lambda stops with it.
        QObject::connect(
            m_manager.get(), &PreviewManager::sig_ReportPlayResult, m_manager.get(),
            [this](stPlayResultParam result) { m_results.push_back(result); }, Qt::QueuedConnection);
        for (int i = 0; i < 2; ++i) {
            m_surfaces[i].resize(320, 180);
            m_surfaces[i].show();
        }
        // Only window 0 gets a play handle here. Surface 1 reaches the engine through each
        // request's hFishWnd.
        m_manager->SetPlayHwnd(0, HWND(m_surfaces[0].winId()));
    }
    void TearDown() override
    {
        // Operators go before the manager. The flush then runs any deleteLater so that the port
        // count below sees their cleanup.
        m_manager->DeleteOper(-1);
        m_manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(0, mavro::faults::OpenPortCount());
        CNetStreamLogic::SetTimersEnabledForTest(true);
        CPublicConfig::GetInstance()->WriteConfigFile("InstantPlay", "KeepSecond", "60");
    }
    // Counts only the results delivered so far, matched on enMsgType.
    int Count(int code) const
    {
        return static_cast<int>(std::count_if(m_results.begin(), m_results.end(),
                                              [&](const stPlayResultParam &r) { return r.enMsgType == code; }));
    }
    // The channel name 入口 is what the save test later expects at the end of the proposed file
    // name. The waits use EXPECT, so the engine pointer is returned even if one times out.
    CNetStreamLogic *StartLive(const char *serial)
    {
        stCameraInfo camera;
        camera.strDeviceSerial = serial;
        camera.iChannelNo = 1;
        camera.strChannelId = QString(serial) + "-1";
        camera.strChannelName = "入口";
        m_manager->StartPreView(0, camera, false);
        CNetStreamLogic *engine = m_manager->GetPlayOper(0)->GetEngine();
        EXPECT_TRUE(SpinUntil([&] { return Colours(m_surfaces[0]) > 16; }));
        EXPECT_TRUE(SpinUntil([&] { return engine->GetPlayState() == CNetStreamLogic::STATE_PLAYING; }));
        return engine;
    }

    std::unique_ptr<PreviewManager> m_manager;
    std::vector<stPlayResultParam> m_results;
    QWidget m_surfaces[2];
    InstantWaits m_waits;
};

TEST_F(InstantEngineTest, LiveReplayThroughRequests)
{
    // The request sequence runs start, query, position, step, save, stop, each checked before the
    // next.
    CNetStreamLogic *engine = StartLive("ENG00000001");
    CInstancePlay *replay = engine->GetInstantPlay();
    // Replay needs buffered seconds to start from, so the test waits for at least 3 in the table.
    ASSERT_TRUE(SpinUntil([&] { return replay->GetTableSeconds() >= 3; }, 15000));

    stInstantRequst start(1);
    // The replay is drawn on surface 1, so the picture check below looks at that surface.
    start.hFishWnd = HWND(m_surfaces[1].winId());
    m_manager->HandleInstantRequest(0, start);
    ASSERT_TRUE(SpinUntil([&] { return Count(PLAYRESULT_INSTANT_ANSWER_A) == 1; }));
    ASSERT_TRUE(SpinUntil([&] { return Colours(m_surfaces[1]) > 16; }));
    m_surfaces[1].grab().save(TestOutputDir() + "/engine-instant-request.png");
    // The paths are captured while the replay runs so the test can check that stop deletes both
    // files.
    const std::string dataPath = replay->GetDataPath();
    const std::string copyPath = replay->GetCopyPath();

    stInstantRequst query(8);
    m_manager->HandleInstantRequest(0, query);
    // The query's answer is read straight from the request right after the call, so
    // HandleInstantRequest fills stInfo in place.
    EXPECT_TRUE(query.stInfo.bPlaying);
    EXPECT_GE(query.stInfo.iTotalTime, 1);
    EXPECT_GT(query.stInfo.iTotalFrame, 0);

    // Position in live view reports the state; step requests too.
    stInstantRequst position(7);
    position.fPos = 0.5f;
    m_manager->HandleInstantRequest(0, position);
    stInstantRequst step(6);
    m_manager->HandleInstantRequest(0, step);
    // The replay's timer reports the position too, also between the two
    // requests: the step's report, or one after it, says frame mode.
    ASSERT_TRUE(SpinUntil([&] {
        // `last` is dereferenced only after the count check succeeds. With at least two position
        // results, the reverse search cannot have returned rend.
        const auto last = std::find_if(m_results.rbegin(), m_results.rend(), [](const stPlayResultParam &r) {
            return r.enMsgType == PLAYRESULT_INSTANT_POSITION;
        });
        return Count(PLAYRESULT_INSTANT_POSITION) >= 2 && last->stInstantInfo.bFrameMode;
    }));

    // Save as through the chooser: the finished copy, then 66.
    // The setting names the folder afterwards, and reading it makes the folder
    // again: it is put back, so that this test's folder goes with it.
    struct RestoreLastSave {
        // The destructor puts the setting back even when an ASSERT leaves the test early.
        QString path;
        ~RestoreLastSave() { CPublicConfig::GetInstance()->SetLastSavePath(path); }
    } restoreLastSave{CPublicConfig::GetInstance()->GetLastSavePath()};
    QTemporaryDir dest;
    const QString saved = dest.filePath("saved.mp4");
    // Replaces the chooser so that no dialog is shown. The proposed name must end with the channel
    // name from StartLive.
    CNetStreamLogic::SetSavePathChooserForTest([&](const QString &caption, const QString &proposed, const QString &) {
        EXPECT_TRUE(proposed.endsWith(QString::fromUtf8("入口.mp4")));
        return saved;
    });
    stInstantRequst save(9);
    // The file is written during this call, so its size is checked at once; the saved result
    // arrives through the queue and is waited for.
    m_manager->HandleInstantRequest(0, save);
    // Afterwards the chooser returns an empty path, so any later save in this test chooses
    // nothing.
    CNetStreamLogic::SetSavePathChooserForTest(
        [](const QString &, const QString &, const QString &) { return QString(); });
    EXPECT_GT(QFile(saved).size(), 0);
    EXPECT_TRUE(SpinUntil([&] { return Count(PLAYRESULT_INSTANT_SAVED) >= 1; }));
    // A successful save makes the destination's folder the new last save folder.
    EXPECT_EQ(QDir(dest.path()), QDir(CPublicConfig::GetInstance()->GetLastSavePath()));

    // Captured before stop. Live view keeps filling the ring after the stop empties it, so the
    // check compares against half rather than zero.
    const int buffered = replay->GetBufferedBytes();
    stInstantRequst stop(4);
    m_manager->HandleInstantRequest(0, stop);
    ASSERT_TRUE(SpinUntil([&] { return Count(PLAYRESULT_INSTANT_STOPPED) == 1; }));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dataPath)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(copyPath)));
    // The ring was emptied; live view goes on filling it, a few pictures by now.
    EXPECT_LT(replay->GetBufferedBytes(), buffered / 2) << buffered;
}

// "保存" into a folder that cannot be written, root's too (a name under a
// regular file): the failure tip says so, nothing is saved, and the next
// save proposes the last folder that took a save.
TEST_F(InstantEngineTest, ASaveThatCannotBeWrittenSaysSoAndKeepsTheLastGoodFolder)
{
    // The live view waits only for two buffered seconds here, since the test needs a replay to
    // save rather than a long one.
    CNetStreamLogic *engine = StartLive("ENG00000001");
    CInstancePlay *replay = engine->GetInstantPlay();
    ASSERT_TRUE(SpinUntil([&] { return replay->GetTableSeconds() >= 2; }, 15000));
    stInstantRequst start(1);
    start.hFishWnd = HWND(m_surfaces[1].winId());
    m_manager->HandleInstantRequest(0, start);
    ASSERT_TRUE(SpinUntil([&] { return Count(PLAYRESULT_INSTANT_ANSWER_A) == 1; }));

    struct RestoreLastSave {
        QString path;
        ~RestoreLastSave() { CPublicConfig::GetInstance()->SetLastSavePath(path); }
    } restoreLastSave{CPublicConfig::GetInstance()->GetLastSavePath()};
    QTemporaryDir good;
    // Seeds the last good folder so that the proposal and the setting can be compared with it
    // afterwards.
    CPublicConfig::GetInstance()->SetLastSavePath(good.path());
    QTemporaryDir dest;
    // A regular file named plain: a path under it cannot be created by anyone, whatever their
    // rights.
    QFile plain(dest.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString target = dest.filePath("plain/saved.mp4");
    QString proposed;
    // Records what the engine proposes and always answers with the unwritable target.
    CNetStreamLogic::SetSavePathChooserForTest([&](const QString &, const QString &offered, const QString &) {
        proposed = offered;
        return target;
    });
    struct ForgetChooser {
        // Clears the chooser at scope end, including after an early ASSERT return.
        ~ForgetChooser() { CNetStreamLogic::SetSavePathChooserForTest({}); }
    } forgetChooser;
    // Only tips from this save are counted.
    garrow_test::ClearTipHistory();
    stInstantRequst save(9);
    m_manager->HandleInstantRequest(0, save);
    // The proposal sits in the seeded good folder.
    EXPECT_EQ(QDir(QFileInfo(proposed).path()), QDir(good.path()));
    EXPECT_FALSE(QFile::exists(target));
    const auto tips = garrow_test::TipHistory();
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].kind, 2) << "the failure look";
    EXPECT_TRUE(tips[0].text.startsWith(QStringLiteral("保存失败"))) << tips[0].text.toStdString();
    EXPECT_TRUE(tips[0].text.contains(target)) << tips[0].text.toStdString();
    // The failed save leaves the setting at the folder of the last save that worked.
    EXPECT_EQ(QDir(CPublicConfig::GetInstance()->GetLastSavePath()), QDir(good.path())) << "the last good folder";
    // Removes the failure tip so the second save starts with no tip on screen.
    garrow_test::ExpireVisibleTips();

    // The same replay saves into a folder that can be written, without a tip.
    const QString written = good.filePath("saved.mp4");
    CNetStreamLogic::SetSavePathChooserForTest(
        [&](const QString &, const QString &, const QString &) { return written; });
    garrow_test::ClearTipHistory();
    // The same request object is reused; only the chooser's answer differs.
    m_manager->HandleInstantRequest(0, save);
    EXPECT_GT(QFile(written).size(), 0);
    EXPECT_TRUE(garrow_test::TipHistory().empty());
}

// A stopped live view gives its replay ring back; each new live view fills a
// new one. Rounds of start and stop keep nothing.
TEST_F(InstantEngineTest, StoppedLiveViewGivesItsReplayRingBack)
{
    // The second round shows that a new live view gets a fresh ring after the first was given
    // back.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CNetStreamLogic *engine = StartLive("ENG00000001");
        CInstancePlay *replay = engine->GetInstantPlay();
        ASSERT_TRUE(SpinUntil([&] { return replay->GetBufferedBytes() > 0; }));
        EXPECT_GT(replay->GetRingCapacity(), 0);
        // Taken before the stop so the wait sees a new stopped result rather than an old one.
        const int stopped = Count(PLAYRESULT_ALL_STOPPED);
        // Stops through the operator directly, not through a manager request.
        m_manager->GetPlayOper(0)->StopPreView();
        ASSERT_TRUE(SpinUntil([&] { return Count(PLAYRESULT_ALL_STOPPED) > stopped; }));
        // Given back right after the stop's result.
        EXPECT_TRUE(SpinUntil([&] { return replay->GetRingCapacity() == 0; }));
        // The replay object is still read after the stop; only its ring and table are emptied.
        EXPECT_EQ(replay->GetBufferedBytes(), 0);
        EXPECT_EQ(replay->GetTableSeconds(), 0);
    }
}

TEST_F(InstantEngineTest, TeardownWithAReplayRunningFreesEverything)
{
    CNetStreamLogic *engine = StartLive("ENG00000001");
    ASSERT_TRUE(SpinUntil([&] { return engine->GetInstantPlay()->GetTableSeconds() >= 2; }, 15000));
    // Starts the replay by calling the engine slot directly, not through a request.
    ASSERT_TRUE(engine->slot_StartInstantPlay());
    const std::string dataPath = engine->GetInstantPlay()->GetDataPath();
    ASSERT_FALSE(dataPath.empty());
    // The same steps as TearDown, taken here while the replay runs, so its data file and ports
    // must be freed by the teardown alone.
    m_manager->DeleteOper(-1);
    m_manager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(0, mavro::faults::OpenPortCount());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dataPath)));
    // TearDown uses m_manager, so a fresh one is created for it.
    m_manager = std::make_unique<PreviewManager>();
}

TEST_F(InstantEngineTest, EngineEndedOnAnotherThreadLeavesItsReplayToItsOwnThread)
{
    // As a delete thread does: the front end lives here, its engine ends there.
    CPlayOper oper(1);
    CInstancePlay *replay = oper.GetEngine()->GetInstantPlay();
    // A playback replay has a position timer on the replay's thread.
    replay->SetModel(1);
    // Lets this thread handle what SetModel posted before the engine is shut down.
    QCoreApplication::processEvents();
    // QPointer becomes null when the replay is destroyed, so the test can see when deletion
    // happens.
    QPointer<CInstancePlay> alive(replay);
    QThread *deletedOn = nullptr;
    // Records the thread that runs the replay's destruction.
    QObject::connect(replay, &QObject::destroyed, [&] { deletedOn = QThread::currentThread(); });
    // The shutdown runs on a plain std::thread and is joined before any check.
    std::thread worker([&] { oper.ShutdownEngine(); });
    worker.join();
    EXPECT_FALSE(oper.HasEngine());
    // Deleting it there would race its timer and queued slots here.
    ASSERT_FALSE(alive.isNull());
    // Flushing deferred deletes on this thread destroys the replay, so its deletion was posted
    // here instead of being done on the worker.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(QThread::currentThread(), deletedOn);
}

// The start command answers whether the replay started, except on a page
// that marks its pictures: there the replay starts without an answer.
using InstantCommandTest = PlayWindowFixture;

TEST_F(InstantCommandTest, StartAnswersUnlessThePageMarksPictures)
{
    // Runs once on a normal page and once on a marking page; the page is reset to normal after the
    // loop.
    for (const bool mark : {false, true}) {
        SCOPED_TRACE(mark);
        SetPage(mark);
        NewWindow();
        ASSERT_EQ(mark, Engine()->IsWaterMark());
        ASSERT_TRUE(Play());
        CInstancePlay *replay = Engine()->GetInstantPlay();
        ASSERT_TRUE(SpinUntil([&] { return replay->GetTableSeconds() >= 2; }, 15000));
        // Clears earlier results so only the answers to these two commands are compared.
        m_results.clear();
        stPlayOperCmd command;
        command.iCmd = PLAYOPER_START_INSTANT;
        Engine()->PushCommand(command);
        // Drain processes the pushed command before the replay state is checked.
        ASSERT_TRUE(Drain());
        EXPECT_TRUE(replay->IsInstantPlaying());
        // The stop's answer comes after anything the start answered.
        command.iCmd = PLAYOPER_STOP_INSTANT;
        Engine()->PushCommand(command);
        WaitFor(PLAYRESULT_INSTANT_STOPPED);
        std::vector<int> answers;
        // Keeps codes that fall between ANSWER_A and STOPPED_RESUMED in the enum's order and
        // compares them in the order they came.
        for (int code : Codes())
            if (code >= PLAYRESULT_INSTANT_ANSWER_A && code <= PLAYRESULT_INSTANT_STOPPED_RESUMED)
                answers.push_back(code);
        // A marking page gives only the stop's answer. A normal page gives ANSWER_B for the start,
        // then the stop.
        const std::vector<int> expected =
            mark ? std::vector<int>{PLAYRESULT_INSTANT_STOPPED}
                 : std::vector<int>{PLAYRESULT_INSTANT_ANSWER_B, PLAYRESULT_INSTANT_STOPPED};
        EXPECT_EQ(expected, answers);
    }
    SetPage(false);
}

TEST_F(InstantEngineTest, StatusOfLiveView)
{
    CNetStreamLogic *engine = StartLive("ENG00000001");
    stPlayOperStatus status;
    // Preset to 1234 so the test can see that live view leaves the field untouched.
    status.tPlayTime = 1234;
    m_manager->GetPlayOperStatus(0, status);
    EXPECT_EQ(0, status.iModel);
    EXPECT_EQ(int(CNetStreamLogic::STATE_PLAYING), status.iPlayState);
    EXPECT_TRUE(status.bFirstData);
    EXPECT_EQ(1234, status.tPlayTime); // left as given in live view
    // Forces connecting and talk-on so the status shows that, in that state, volume is 0 and sound
    // closed while talking is on.
    engine->SetPlayState(CNetStreamLogic::STATE_CONNECTING);
    engine->SetTalkOn(true);
    m_manager->GetPlayOperStatus(0, status);
    EXPECT_EQ(0, status.iVolume);
    EXPECT_FALSE(status.bSoundOpen);
    EXPECT_TRUE(status.bTalking);
    engine->SetTalkOn(false);
    // Restores playing so the rest of the run sees a normal live view.
    engine->SetPlayState(CNetStreamLogic::STATE_PLAYING);
}

TEST_F(InstantEngineTest, DisplayRequests)
{
    CNetStreamLogic *engine = StartLive("OVL00000005");
    CPlayOper *oper = m_manager->GetPlayOper(0);
    // Fisheye only while showing.
    engine->SetPlayState(CNetStreamLogic::STATE_CONNECTING);
    oper->StartFishPlay(HWND(m_surfaces[1].winId()));
    stPlayOperStatus status;
    oper->GetPlayOperStatus(status);
    EXPECT_FALSE(status.bFishEye);
    engine->SetPlayState(CNetStreamLogic::STATE_PLAYING);

    // A region of width 0 changes nothing; a failed one reports 50; negative resets.
    stLocationPos none;
    oper->SetPlayRegion(none);
    EXPECT_FALSE(engine->IsPlayRegionSet());
    stLocationPos half;
    half.fRight = 0.5f;
    half.fBottom = 0.5f;
    oper->SetPlayRegion(half);
    EXPECT_TRUE(engine->IsPlayRegionSet());
    // One failed region call clears a region set before it and queues a single REGION_NOT_SET
    // result.
    mavro::faults::FailNextCall("Davo_SetDisplayRegion", DAVO_ERR_ORDER);
    oper->SetPlayRegion(half);
    EXPECT_FALSE(engine->IsPlayRegionSet());
    EXPECT_TRUE(SpinUntil([&] { return Count(PLAYRESULT_REGION_NOT_SET) == 1; }));
    stLocationPos negative;
    // A negative right edge clears the region.
    negative.fRight = -0.5f;
    negative.fBottom = 0.5f;
    oper->SetPlayRegion(negative);
    EXPECT_FALSE(engine->IsPlayRegionSet());

    // Overlays: a failed switch leaves the flag at the overlay's actual state.
    const struct {
        bool open;
        bool fail;
        bool expected;
    } cases[] = {{true, false, true}, {false, true, true}, {false, false, false}, {true, true, false}};
    for (const auto &c : cases) {
        if (c.fail)
            mavro::faults::FailNextCall("Davo_RenderPrivateData", DAVO_ERR_ORDER);
        oper->OpenIntelligent(c.open);
        oper->OpenMdetection(c.open);
        oper->GetPlayOperStatus(status);
        EXPECT_EQ(c.expected, status.bIntelligent) << c.open << c.fail;
    }
    // The overlay is in the picture: the targets' green frames come and go with it.
    auto targetPixels = [&] {
        const QImage picture = m_surfaces[0].grab().toImage();
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                if (qGreen(pixel) > 200 && qRed(pixel) < 60 && qBlue(pixel) < 60)
                    ++count;
            }
        return count;
    };
    // The last case left the overlay closed, so almost no green is expected before it is opened
    // again.
    EXPECT_TRUE(SpinUntil([&] { return targetPixels() < 5; }));
    oper->OpenIntelligent(true);
    EXPECT_TRUE(SpinUntil([&] { return targetPixels() > 50; }));
    m_surfaces[0].grab().save(TestOutputDir() + "/engine-overlay-on.png");
    oper->OpenIntelligent(false);
    EXPECT_TRUE(SpinUntil([&] { return targetPixels() < 5; }));

    long width = 0, height = 0;
    // The channel is expected to report 320 by 180.
    EXPECT_TRUE(oper->GetChannelResolution(width, height));
    EXPECT_EQ(320, width);
    EXPECT_EQ(180, height);
}

TEST_F(InstantEngineTest, FisheyeStartsOnlyWhileShowing)
{
    CNetStreamLogic *engine = StartLive("FSH00000004");
    CPlayOper *oper = m_manager->GetPlayOper(0);
    stPlayOperStatus status;
    // The blank surface is grabbed before the start so the change can be measured as differing
    // pixels.
    const QImage blank = m_surfaces[1].grab().toImage();
    oper->StartFishPlay(HWND(m_surfaces[1].winId()));
    oper->GetPlayOperStatus(status);
    EXPECT_TRUE(status.bFishEye);
    EXPECT_TRUE(SpinUntil([&] { return DifferentPixels(blank, m_surfaces[1].grab().toImage()) > 1000; }));
    const QImage centred = m_surfaces[1].grab().toImage();
    centred.save(TestOutputDir() + "/engine-fisheye.png");
    stFisheyeParam pan;
    pan.fPan = 0.2f;
    oper->FishControlParam(pan);
    // Panning by 0.2 must change the picture by more than 1000 pixels compared with the centred
    // view.
    EXPECT_TRUE(SpinUntil([&] { return DifferentPixels(centred, m_surfaces[1].grab().toImage()) > 1000; }));
    oper->StopFishPlay();
    oper->GetPlayOperStatus(status);
    EXPECT_FALSE(status.bFishEye);
    // A start whose enable call fails reports FISHEYE_FAILED once.
    mavro::faults::FailNextCall("Davo_FEC_Enable", DAVO_ERR_NOT_SUPPORT);
    oper->StartFishPlay(HWND(m_surfaces[1].winId()));
    EXPECT_TRUE(SpinUntil([&] { return Count(PLAYRESULT_FISHEYE_FAILED) == 1; }));
    (void)engine;
}

TEST(ResolutionChange, SendsTheSizeInOneValue)
{
    // A bare engine with no manager; QSignalSpy records each sigSendMessage directly.
    CNetStreamLogic engine;
    engine.SetWndIndex(5);
    QSignalSpy messages(&engine, &CNetStreamLogic::sigSendMessage);
    const struct {
        int width, height;
        long value;
    } cases[] = {{1920, 1080, 1920 | 1080L << 16}, {320, 180, 320 | 180L << 16}, {0, 0, 0}};
    for (const auto &c : cases) {
        messages.clear();
        engine.slot_ResolutionChange(c.width, c.height);
        ASSERT_EQ(1, messages.count());
        EXPECT_EQ(1, messages.at(0).at(0).toInt());
        // The second argument is the window index set above.
        EXPECT_EQ(5, messages.at(0).at(1).toInt());
        EXPECT_EQ(c.value, messages.at(0).at(2).value<long>()) << c.width << "x" << c.height;
    }
}

// Drives a bare engine bound to ENG00000001 channel 1. m_current holds the simulated catalogue's
// current video level, which the tests make the engine match or miss.
class DetailOnRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CNetStreamLogic::SetTimersEnabledForTest(false);
        halvane::faults::Reset();
        ASSERT_EQ(0, CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "appkey"));
        // The token is set through the SDK call, since no PreviewManager passes on an init param
        // here.
        ASSERT_EQ(0, Tesmar_SetAccessToken("token"));
        m_engine = std::make_unique<CNetStreamLogic>();
        stBoundChannel bound;
        bound.strDeviceSerial = "ENG00000001";
        bound.iChannelNo = 1;
        m_engine->BindChannel(bound);
        m_current = halvane::CurrentVideoLevel(*halvane::Catalogue::Current()->FindChannel("ENG00000001", 1));
    }
    void TearDown() override
    {
        m_engine.reset();
        CNetStreamLogic::SetTimersEnabledForTest(true);
    }
    // Sets the engine's level and marks the device changed.
    void SetLevel(int level)
    {
        stDevDetailInfo detail;
        detail.iVideoLevel = level;
        m_engine->slot_UpdateDeviceInfo(detail);
        // After the level is set, ResetForNewPlay(false) marks the device as changed.
        m_engine->ResetForNewPlay(false);
    }
    std::unique_ptr<CNetStreamLogic> m_engine;
    int m_current = 0;
    InstantWaits m_waits;
};

TEST_F(DetailOnRequestTest, FreshRequestFetchesOnceAndReports)
{
    // Matching the current level lets the first fetch succeed, so no wait is expected.
    SetLevel(m_current);
    QSignalSpy results(m_engine.get(), &CNetStreamLogic::sig_ReportPlayResult);
    stDevDetailInfo detail;
    EXPECT_TRUE(m_engine->slot_GetDevDetailInfo(detail, true));
    EXPECT_EQ(0, m_waits.count);
    // The spy is connected directly, so the report is counted as soon as the call returns.
    ASSERT_EQ(1, results.count());
    const auto result = results.at(0).at(0).value<stPlayResultParam>();
    EXPECT_EQ(PLAYRESULT_DEVINFO_UPDATED, result.enMsgType);
    EXPECT_EQ("ENG00000001", result.stDevDetail.strDevSerial);
    EXPECT_TRUE(result.stDevDetail.strExtra2.isEmpty()); // no serial texts added
    EXPECT_EQ("ENG00000001", detail.strDevSerial);
    EXPECT_FALSE(m_engine->IsDeviceChanged());
    // Later requests answer from the copy.
    halvane::faults::FailNextCall("Tesmar_Data_GetDevDetailInfo", -9, "not consumed");
    EXPECT_FALSE(m_engine->slot_GetDevDetailInfo(detail, true));
    EXPECT_EQ(1, results.count());
    // Without the flag: the copy, no SDK call.
    EXPECT_TRUE(m_engine->slot_GetDevDetailInfo(detail, false));
    EXPECT_EQ("ENG00000001", detail.strDevSerial);
    std::string json;
    EXPECT_NE(0, m_engine->GetTesmar()->Tesmar_Data_GetDevDetailInfo_SDK("ENG00000001", 1, 0, json));
}

TEST_F(DetailOnRequestTest, NeverMatchingLevelFailsAfterFourFetchesEachTime)
{
    QSignalSpy results(m_engine.get(), &CNetStreamLogic::sig_ReportPlayResult);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Always differs from the current level, so no fetch can match.
        SetLevel(m_current == 0 ? 1 : 0);
        m_waits.count = 0;
        stDevDetailInfo detail;
        EXPECT_FALSE(m_engine->slot_GetDevDetailInfo(detail, true));
        // Two rounds with the count reset each time show that each request makes its own fetches.
        EXPECT_EQ(3, m_waits.count); // four fetches, three waits between them
    }
    // Failed requests report nothing.
    EXPECT_EQ(0, results.count());
}

} // namespace

// The save dialog of "save as", as the program shows it (its skin, Qt's
// translation): over the window that shows the channel, its title on its
// own bar, Qt's texts in Chinese, every text readable, at the proposed file;
// in a folder it cannot read (mode 000) a line says so, not an empty list.
TEST(InstantSaveDialog, StandsOverTheChannelsWindowTitledChineseAndReadable)
{
    // The program's look for this test only, whatever it asserts.
    struct ProgramLook {
        // Initialised before the constructor body runs, so the sheet that was in place is what the
        // destructor restores.
        const QString appSheet = qApp->styleSheet();
        ProgramLook()
        {
            QString skin;
            // Loads the dark skin from the suite's binary folder into the sheet that is applied
            // below.
            Brantel::InitResource(qEnvironmentVariable("SUITE_BIN_DIR") + QStringLiteral("/rcc/guiresourceDark.rcc"),
                                  skin, false);
            qApp->setStyleSheet(skin);
            qttranslation::InstallQtTranslation();
        }
        ~ProgramLook()
        {
            qApp->setStyleSheet(appSheet);
            qttranslation::UninstallQtTranslation();
        }
    } look;
    // The main window's sheet: every widget black with white text.
    QWidget window;
    // White text on black, whose readability the contrast checks below measure.
    window.setStyleSheet(QStringLiteral("QWidget { background-color: rgb(0, 0, 0); color: #FFFFFF; }"));
    window.resize(1000, 700);
    QWidget *surface = new QWidget(&window);
    // Gives the child its own native handle, whose winId the chooser receives; the dialog must
    // then stand over the top-level window.
    surface->setAttribute(Qt::WA_NativeWindow);
    window.show();
    QTemporaryDir records;
    const QString closed = records.filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkpath(closed));
    const suite::ClosedFolder closedFolder(closed.toStdString());
    // Fails the test early if the closed folder could not be set up.
    ASSERT_TRUE(closedFolder.Made());

    const struct {
        const char *what;
        QString folder;
        bool unreadable;
    } cases[] = {{"a folder it reads", records.path(), false}, {"a folder of mode 000", closed, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const suite::ThreadObeysFileModes modes;
        // Asserted before each case, since the unreadable case relies on file modes being obeyed.
        ASSERT_TRUE(modes.Active());
        QString chosen;
        // Runs the chooser, inspects the five named parts and hands the dialog to the callback,
        // which rejects it.
        const Brantel::testing::ChooserSeen seen = Brantel::testing::InspectChooser(
            [&] {
                chosen = ChooseInstantSavePath(surface->winId(), QStringLiteral("保存"),
                                               QDir(c.folder).filePath(QStringLiteral("大门1.mp4")),
                                               QStringLiteral("mp4 Files(*.mp4)"));
            },
            {"lookInLabel", "fileNameLabel", "fileTypeLabel", "fileNameEdit", "buttonBox"},
            [&c](QDialog &frame, QFileDialog &) {
                if (c.unreadable) {
                    // Processes events so the columns fit their texts before the screenshot.
                    QCoreApplication::processEvents(); // the columns fitted to their texts
                    frame.grab().save(TestOutputDir() + QStringLiteral("/instant-save-dialog-unreadable.png"));
                }
                // Rejecting the dialog is why nothing is chosen.
                frame.reject();
            });
        ASSERT_TRUE(seen.shown);
        EXPECT_TRUE(chosen.isEmpty()) << "closed: nothing chosen";
        EXPECT_EQ(seen.over, &window);
        EXPECT_EQ(seen.title, QStringLiteral("保存"));
        EXPECT_EQ(seen.lookIn, QStringLiteral("查找范围："));
        EXPECT_EQ(seen.name, QStringLiteral("大门1.mp4"));
        EXPECT_EQ(QDir(seen.folder), QDir(c.folder));
        EXPECT_EQ(seen.unreadableLine, c.unreadable);
        // One contrast per inspected part, each at least 4.5.
        ASSERT_EQ(seen.contrasts.size(), 5u);
        for (const auto &part : seen.contrasts)
            EXPECT_GE(part.second, 4.5) << part.first.toStdString();
    }
}
