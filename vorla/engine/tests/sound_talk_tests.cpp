// Sound, volume, voice talk and PTZ of a play window against the simulated
// cloud and the real player.
#include "PictureCompare.h"
#include "SingleWindowFixture.h"

#include "halvane/Catalogue.h"
#include "halvane/ChannelTone.h"
#include "halvane/PtzScene.h"
#include "halvane/testing/SoundCheck.h"
#include "mavro/Mavro.h"

#include <atomic>
#include <cmath>

namespace {

// The catalogue's channel with sound (and talk).
const char *kSound = "SND00000006";
const double kFullRms = halvane::kTonePeak / std::sqrt(2.0);

// Seconds of the day of the picture the port shows (-1 before the first).
int ShownSecond(int port)
{
    DAVO_SYSTEM_TIME t{};
    return Davo_GetSystemTime(port, &t) ? t.nHour * 3600 + t.nMinute * 60 + t.nSecond : -1;
}

// Waits until the port shows pictures two seconds on: it handles the stream
// in order, so the sound packets sent meanwhile have been handled too.
bool StreamMovesOn(int port)
{
    const int from = ShownSecond(port);
    return SpinUntil([&] {
        const int now = ShownSecond(port);
        return from >= 0 && (now >= from + 2 || now < from);
    });
}

// What the port plays next (n samples at least), once a switch has settled.
std::vector<short> Listen(int port, size_t n)
{
    EXPECT_TRUE(StreamMovesOn(port));
    mavro::faults::TakeCapturedSound(port);
    std::vector<short> heard;
    EXPECT_TRUE(SpinUntil([&] {
        const auto more = mavro::faults::TakeCapturedSound(port);
        heard.insert(heard.end(), more.begin(), more.end());
        return heard.size() >= n;
    })) << heard.size()
        << " samples";
    return heard;
}

// Nothing is played while the stream moves on.
bool Silent(int port)
{
    if (!StreamMovesOn(port))
        return false;
    mavro::faults::TakeCapturedSound(port);
    return StreamMovesOn(port) && mavro::faults::TakeCapturedSound(port).empty();
}

using SoundTest = PlayWindowFixture;

TEST_F(SoundTest, OpenAndCloseReportOnlyChanges)
{
    ASSERT_TRUE(Play());
    m_results.clear();
    EXPECT_TRUE(m_oper->OpenSound());
    EXPECT_TRUE(m_oper->OpenSound());
    EXPECT_TRUE(Engine()->GetDavoCtrl()->IsSoundOpen());
    EXPECT_TRUE(m_oper->CloseSound());
    EXPECT_FALSE(m_oper->CloseSound());
    EXPECT_FALSE(Engine()->GetDavoCtrl()->IsSoundOpen());
    QCoreApplication::processEvents();
    EXPECT_EQ(2, Count(PLAYRESULT_SOUND_SWITCHED));
    // The slots' choice outlives the default.
    Engine()->SetDefaultSound(true);
    EXPECT_FALSE(Engine()->GetSoundPreference());
}

TEST_F(SoundTest, FirstDataOpensTheSoundWhenThePreferenceAsks)
{
    mavro::faults::CaptureSound(true);
    m_oper->SetOpenSound(true);
    Engine()->SetDefaultSound(true);
    ASSERT_TRUE(Play(kSound));
    EXPECT_TRUE(SpinUntil([&] { return Engine()->GetDavoCtrl()->IsSoundOpen(); }));
    // The sink hears the channel's tone.
    const int port = Engine()->GetDavoCtrl()->GetPort();
    const auto heard = Listen(port, 4096);
    EXPECT_NEAR(halvane::kTonePeak, halvane::testing::ToneAmplitude(heard, halvane::ChannelToneHz(1), 1024),
                halvane::kTonePeak * 0.1);
    // The live stop closes it again.
    m_oper->StopPreView();
    EXPECT_TRUE(SpinUntil([&] { return !Engine()->GetDavoCtrl()->IsSoundOpen(); }));
}

TEST_F(SoundTest, TheSinkHearsTheChannelAtTheVolumeOnlyWhileTheSoundIsOpen)
{
    mavro::faults::CaptureSound(true);
    ASSERT_TRUE(Play(kSound));
    const int port = Engine()->GetDavoCtrl()->GetPort();
    EXPECT_TRUE(Silent(port));
    ASSERT_TRUE(m_oper->OpenSound());
    struct Case {
        int volume;
        double rms;
    };
    for (const Case &c : {Case{100, kFullRms}, Case{50, kFullRms / 2}, Case{0, 0.0}}) {
        SCOPED_TRACE(c.volume);
        ASSERT_TRUE(m_oper->SetVolume(c.volume));
        const auto heard = Listen(port, 4096);
        EXPECT_NEAR(c.rms, halvane::testing::Rms(heard), kFullRms * 0.08);
    }
    ASSERT_TRUE(m_oper->CloseSound());
    EXPECT_TRUE(Silent(port));

    // A channel without sound opens the sound all the same; the sink stays silent.
    NewWindow();
    ASSERT_TRUE(Play());
    EXPECT_TRUE(m_oper->OpenSound());
    EXPECT_TRUE(Engine()->GetDavoCtrl()->IsSoundOpen());
    EXPECT_TRUE(Silent(Engine()->GetDavoCtrl()->GetPort()));
}

TEST_F(SoundTest, VolumeScaleAndClamping)
{
    ASSERT_TRUE(Play());
    const int port = Engine()->GetDavoCtrl()->GetPort();
    struct Case {
        int set;
        unsigned player;
        int readBack;
    };
    for (const Case &c :
         {Case{50, 32767, 49}, Case{100, 65535, 100}, Case{0, 0, 0}, Case{-5, 0, 0}, Case{130, 65535, 100}}) {
        m_results.clear();
        EXPECT_TRUE(m_oper->SetVolume(c.set)) << c.set;
        EXPECT_EQ(c.player, Davo_GetVolume(port)) << c.set;
        EXPECT_EQ(c.readBack, Engine()->slot_GetVolume()) << c.set;
        QCoreApplication::processEvents();
        ASSERT_EQ(1, Count(PLAYRESULT_VOLUME_SET)) << c.set;
        EXPECT_EQ(0, m_results.back().iErrorCode);
    }
    // While connecting a read answers 0 and keeps the stored volume.
    m_oper->SetVolume(100);
    Engine()->SetPlayState(CNetStreamLogic::STATE_CONNECTING);
    EXPECT_EQ(0, Engine()->slot_GetVolume());
    Engine()->SetPlayState(CNetStreamLogic::STATE_PLAYING);
    EXPECT_EQ(100, Engine()->slot_GetVolume());
}

TEST_F(SoundTest, OpCmdSetsOrReadsBack)
{
    ASSERT_TRUE(Play());
    m_results.clear();
    stCmd set;
    set.iKind = 0;
    set.iSoundOn = 2;
    set.iVolume = 30;
    EXPECT_TRUE(m_oper->OpCmd(set));
    QCoreApplication::processEvents();
    EXPECT_EQ(std::vector<int>{PLAYRESULT_VOLUME_SET}, Codes());
    EXPECT_FALSE(Engine()->GetDavoCtrl()->IsSoundOpen());

    set.iSoundOn = 1;
    set.iVolume = 60;
    EXPECT_TRUE(m_oper->OpCmd(set));
    EXPECT_TRUE(Engine()->GetDavoCtrl()->IsSoundOpen());

    stCmd read;
    read.iKind = 1;
    read.iSoundOn = 7;
    read.iVolume = -1;
    read.iWndIndex = -1;
    EXPECT_TRUE(m_oper->OpCmd(read));
    EXPECT_EQ(60, read.iVolume);
    EXPECT_EQ(1, read.iSoundOn);
    EXPECT_EQ(0, read.iWndIndex);

    stCmd other;
    other.iKind = 2;
    other.iVolume = 5;
    QCoreApplication::processEvents();
    m_results.clear();
    EXPECT_TRUE(m_oper->OpCmd(other));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Codes().empty());
}

using TalkTest = PlayWindowFixture;

TEST_F(TalkTest, TalkModeStartStopAndFlag)
{
    ASSERT_TRUE(Play());
    for (int mode : {0, 1}) {
        m_oper->StartVoiceTalk(TAG_TALK_MODE(mode));
        WaitFor(PLAYRESULT_TALK_STARTED, mode + 1);
        EXPECT_EQ(mode, halvane::faults::SessionConfig(10)) << mode;
        EXPECT_TRUE(Engine()->IsTalkOn());
        m_oper->StopVoiceTalk();
        WaitFor(PLAYRESULT_TALK_STOPPED, mode + 1);
        EXPECT_FALSE(Engine()->IsTalkOn());
    }
    // Mode 2 leaves the session's mode as it was.
    m_oper->StartVoiceTalk(TAG_TALK_MODE(2));
    WaitFor(PLAYRESULT_TALK_STARTED, 3);
    EXPECT_EQ(1, halvane::faults::SessionConfig(10));
    // The stop from the window switched the sound back on.
    m_oper->StopVoiceTalk();
    WaitFor(PLAYRESULT_TALK_STOPPED, 3);
    EXPECT_TRUE(Engine()->GetDavoCtrl()->IsSoundOpen());
}

TEST_F(TalkTest, TheDeviceHearsTheTalkUntilItStops)
{
    ASSERT_TRUE(Play(kSound));
    const int port = Engine()->GetDavoCtrl()->GetPort();
    m_oper->StartVoiceTalk(TALK_MODE_1);
    WaitFor(PLAYRESULT_TALK_STARTED);
    EXPECT_TRUE(SpinUntil([&] { return halvane::faults::TalkReceivedBy(kSound, 1).packets >= 4; }));
    const halvane::TalkReceived heard = halvane::faults::TalkReceivedBy(kSound, 1);
    EXPECT_EQ(1, heard.talkMode);
    // The synthetic source's level (a quarter of full scale).
    EXPECT_NEAR(8192 / std::sqrt(2.0), heard.rms, 8192 * 0.1);
    m_oper->StopVoiceTalk();
    WaitFor(PLAYRESULT_TALK_STOPPED);
    // After the stop the device receives nothing more.
    const int packets = halvane::faults::TalkReceivedBy(kSound, 1).packets;
    EXPECT_TRUE(StreamMovesOn(port));
    EXPECT_EQ(packets, halvane::faults::TalkReceivedBy(kSound, 1).packets);
}

TEST_F(TalkTest, FailuresAreReported)
{
    ASSERT_TRUE(Play());
    // The device breaks the talk: 27.
    halvane::faults::FailNextTalk(-77);
    m_oper->StartVoiceTalk(TALK_MODE_0);
    EXPECT_EQ(-77, WaitFor(PLAYRESULT_TALK_EXCEPTION).iErrorCode);
    EXPECT_FALSE(Engine()->IsTalkOn());

    // A refused start with the sound on: sound off (52), then 28 with the code.
    m_oper->OpenSound();
    QCoreApplication::processEvents();
    m_results.clear();
    halvane::faults::FailNextCall("Tesmar_StartVoiceTalkEx", -55, "refused");
    m_oper->StartVoiceTalk(TALK_MODE_0);
    const stPlayResultParam failed = WaitFor(PLAYRESULT_TALK_START_FAILED);
    EXPECT_EQ(-55, failed.iErrorCode);
    // The stop that opens the talk reopened the sound, the start closed it.
    const std::vector<int> codes = Codes();
    ASSERT_GE(codes.size(), 1u);
    EXPECT_EQ(PLAYRESULT_TALK_START_FAILED, codes.back());
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), PLAYRESULT_SOUND_SWITCHED));
    EXPECT_FALSE(Engine()->GetDavoCtrl()->IsSoundOpen());
    EXPECT_FALSE(Engine()->IsTalkOn());
}

TEST_F(TalkTest, NewPlayStopsTalkWithoutSound)
{
    ASSERT_TRUE(Play());
    m_oper->StartVoiceTalk(TALK_MODE_0);
    WaitFor(PLAYRESULT_TALK_STARTED);
    EXPECT_FALSE(Engine()->GetDavoCtrl()->IsSoundOpen());
    // A new play model resets the window: the talk stops, the sound stays off.
    m_oper->ChangePlayModel(CNetStreamLogic::MODEL_LIVE);
    WaitFor(PLAYRESULT_TALK_STOPPED);
    EXPECT_FALSE(Engine()->IsTalkOn());
    EXPECT_FALSE(Engine()->GetDavoCtrl()->IsSoundOpen());
}

using PtzTest = PlayWindowFixture;

TEST_F(PtzTest, StartStopAndRefusals)
{
    // Without a session the wrapper refuses.
    stPTZCtrlParam param;
    param.iCommand = 2;
    param.iAction = 0;
    param.iSpeed = 4;
    m_oper->PTZCtrl(param);
    WaitFor(PLAYRESULT_PTZ_FAILED);

    ASSERT_TRUE(Play());
    m_results.clear();
    m_oper->PTZCtrl(param);
    WaitFor(PLAYRESULT_PTZ_DONE);
    halvane::PtzState state = halvane::LastPtz("ENG00000001", 1);
    EXPECT_EQ(2, state.command);
    EXPECT_EQ(0, state.action);
    EXPECT_EQ(4, state.speed);
    param.iAction = 1;
    m_oper->PTZCtrl(param);
    WaitFor(PLAYRESULT_PTZ_DONE, 2);
    EXPECT_EQ(1, halvane::LastPtz("ENG00000001", 1).action);

    halvane::faults::FailNextCall("Tesmar_PTZCtrlEx", -31, "busy");
    m_oper->PTZCtrl(param);
    EXPECT_EQ(-31, WaitFor(PLAYRESULT_PTZ_FAILED).iErrorCode);
    EXPECT_EQ(2, Count(PLAYRESULT_PTZ_DONE));
}

double MeanRed(const QImage &picture)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x, ++count)
            sum += qRed(picture.pixel(x, y));
    return count ? sum / count : 0;
}

TEST_F(PtzTest, ThePictureFollowsTheCamera)
{
    std::atomic<int64_t> now{0};
    halvane::ptz::SetClockForTest([&] { return now.load(); });
    struct ClockBack {
        ~ClockBack() { halvane::ptz::SetClockForTest({}); }
    } clockBack;
    ASSERT_TRUE(Play());
    ASSERT_TRUE(SpinUntil([&] { return DistinctColours(m_surface.grab().toImage()) > 16; }));
    const QImage home = m_surface.grab().toImage();
    stPTZCtrlParam param;
    param.iCommand = 3; // right
    param.iSpeed = 6;
    param.iAction = 0;
    m_oper->PTZCtrl(param);
    WaitFor(PLAYRESULT_PTZ_DONE);
    now += 1000;
    param.iAction = 1;
    m_oper->PTZCtrl(param);
    WaitFor(PLAYRESULT_PTZ_DONE, 2);
    EXPECT_EQ((halvane::ptz::View{6, 0, 0}), halvane::ptz::CurrentView("ENG00000001", 1));
    // The scene reddens to the right: six steps of an eighth of a picture.
    EXPECT_TRUE(SpinUntil([&] { return MeanRed(m_surface.grab().toImage()) > MeanRed(home) + 25; }))
        << MeanRed(home) << " " << MeanRed(m_surface.grab().toImage());
    home.save(TestOutputDir() + "/engine-ptz-home.png");
    m_surface.grab().save(TestOutputDir() + "/engine-ptz-right.png");
}

} // namespace
