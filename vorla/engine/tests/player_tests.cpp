// The player wrapper end to end: a simulated channel's live stream, opened
// through the SDK wrapper in the engine's order, decoded into an offscreen
// play surface.
#include "CDavoCtrl.h"
#include "CTesmarWapper.h"
#include "EngineTestEnv.h"

#include "halvane/FisheyeScene.h"
#include "halvane/HalvaneFaults.h"
#include "halvane/OverlayPlan.h"
#include "mavro/MavroFaults.h"
#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"

#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

class PlayerTest : public ::testing::Test {
protected:
    // Runs before each test. The fault counters and any planned failures are reset first, so
    // nothing left over from an earlier test is counted here. The widget is shown before its winId
    // is handed to the player, so a real native window exists to paint into.
    void SetUp() override
    {
        halvane::faults::Reset();
        mavro::faults::Reset();
        SetPageSwitches(false, "user01");
        CPublicConfig::GetInstance()->WriteConfigFile("Switch", "harddecode", "0");
        m_surface.resize(640, 360);
        m_surface.show();
        m_davo = std::make_unique<CDavoCtrl>();
        m_davo->SetPlayWnd(HWND(m_surface.winId()));
        m_davo->SetOverlayText("user01");
        // DirectConnection runs the lambda on whichever thread emits sigResolutionChange, not on
        // the test thread. That is why m_sizes is guarded by m_mutex and the test body reads it
        // only through Sizes().
        QObject::connect(
            m_davo.get(), &CDavoCtrl::sigResolutionChange, m_davo.get(),
            [this](int width, int height) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_sizes.push_back({width, height});
            },
            Qt::DirectConnection);
        // A failed ASSERT in SetUp makes gtest skip the test body, but TearDown still runs, so
        // EndSession and the leak checks still happen.
        ASSERT_EQ(0, CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "appkey"));
        // The baseline is taken after the library init, so TearDown's comparison only counts
        // sessions that the test itself opened and failed to free.
        m_sessionsBefore = halvane::faults::OpenSessionCount();
    }
    void TearDown() override
    {
        // The session and player are ended before m_davo is destroyed, so FreePlayPort runs on a
        // live object and OpenPortCount can be checked as zero afterwards.
        EndSession();
        m_davo.reset();
        EXPECT_EQ(0, mavro::faults::OpenPortCount());
        EXPECT_EQ(m_sessionsBefore, halvane::faults::OpenSessionCount());
        mavro::faults::Reset();
        // The hard-decode switch is written back to 0 because
        // HardwareDecodingFollowsTheEngineSwitch sets it to 1.
        CPublicConfig::GetInstance()->WriteConfigFile("Switch", "harddecode", "0");
        SetPageSwitches(false, "");
    }

    // This is the SDK data callback; user is the fixture pointer registered in StartLive. Every
    // block increments m_blocks. m_accepted counts only the blocks the player accepted whose type
    // is not 1, which is the type the tests use for header blocks. So a stream whose header is
    // taken but whose data is refused leaves m_accepted at 0.
    static int DataCallback(int type, const char *data, int length, void *user)
    {
        auto *self = static_cast<PlayerTest *>(user);
        ++self->m_blocks;
        // The overlay flags are read again on each block, so flags set before StartLive reach the
        // player from the stream's first block on.
        if (self->m_davo->ReceiveStreamData(type, data, length, self->m_motionOverlay, self->m_intelligentOverlay) &&
            type != 1)
            ++self->m_accepted;
        return 0;
    }
    // The callback ignores every message. It exists only because AllocSessionEx takes a message
    // callback.
    static void MessageCallback(const char *, int, int, const char *, void *) {}

    // The engine's session start, then live view of the channel.
    void StartLive(const char *serial, const std::string &key = "")
    {
        // The key is set on the player before the session opens, so it is already in place when
        // the first block reaches DataCallback.
        m_davo->SetStreamKey(key);
        // ASSERT in a void helper returns only from StartLive, not from the test. Every caller
        // follows with ASSERT_TRUE(WaitForPictures()) or a spin, and that is what then fails.
        ASSERT_EQ(0, m_tesmar.Tesmar_SetConfigInfo_SDK(2, 0));
        ASSERT_EQ(0, m_tesmar.Tesmar_SetConfigInfo_SDK(13, 1));
        ASSERT_EQ(0, m_tesmar.Tesmar_SetAccessToken_SDK("token"));
        // The session must be allocated before the data callback is set. Passing this as user lets
        // both static callbacks reach the fixture.
        ASSERT_EQ(0, m_tesmar.Tesmar_AllocSessionEx_SDK(&MessageCallback, this));
        ASSERT_EQ(0, m_tesmar.Tesmar_SetDataCallBack_SDK(&DataCallback, this));
        ASSERT_EQ(0, m_tesmar.Tesmar_StartRealPlayEx_SDK(0, serial, 1, key));
    }
    // The engine's session end: detach, free, then stop and free the player.
    void EndSession()
    {
        // The IsSessionHeld check means a session ended mid-test is not freed a second time by
        // TearDown. Detaching the callback first stops further blocks from reaching DataCallback
        // while the session is freed.
        if (m_tesmar.IsSessionHeld()) {
            m_tesmar.Tesmar_SetDataCallBack_SDK(nullptr, nullptr);
            m_tesmar.Tesmar_FreeSession_SDK();
        }
        if (m_davo) {
            m_davo->StopPlay();
            m_davo->FreePlayPort();
        }
    }
    ::testing::AssertionResult WaitForPictures()
    {
        // Success needs at least one resolution report and more than 10 accepted data blocks. On
        // failure, the counts show where the pipeline stopped: 0 blocks means no stream arrived,
        // blocks without acceptance means the player refused them, and acceptance without sizes
        // means nothing was decoded.
        if (SpinUntil([this] { return Sizes().size() >= 1 && m_accepted > 10; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "blocks " << m_blocks << ", accepted " << m_accepted << ", sizes "
                                             << Sizes().size() << ", port " << m_davo->GetPort();
    }
    // Returns a copy taken under the lock, so callers can compare it without holding m_mutex while
    // the callback appends.
    std::vector<std::pair<int, int>> Sizes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sizes;
    }
    // Conversion to RGB32 gives every pixel comparison in this file the same format, whatever
    // format the grab comes back in.
    QImage Grab() { return m_surface.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // A paused, repainted picture.
    QImage PausedGrab()
    {
        // RefreshWnd asks for a repaint and processEvents lets it be handled before the grab.
        // Without that, a paused grab could show a stale frame.
        m_davo->RefreshWnd();
        QCoreApplication::processEvents();
        return Grab();
    }

    QWidget m_surface;
    std::unique_ptr<CDavoCtrl> m_davo;
    CTesmarWapper m_tesmar;
    int m_sessionsBefore = 0;
    // These four are atomics because both the test body and DataCallback read and write them.
    std::atomic<bool> m_motionOverlay{false};
    std::atomic<bool> m_intelligentOverlay{false};
    std::atomic<int> m_blocks{0};
    std::atomic<int> m_accepted{0};
    std::mutex m_mutex;
    std::vector<std::pair<int, int>> m_sizes;
};

// Counts pixels whose summed RGB difference exceeds tolerance. It walks a's size and reads b at
// the same coordinates. For example, (10,10,10) against (20,20,20) sums to 30, which is above 24
// and counts. With tolerance 0, any change at all counts.
int DifferentPixels(const QImage &a, const QImage &b, int tolerance = 24)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
            count +=
                std::abs(qRed(pa) - qRed(pb)) + std::abs(qGreen(pa) - qGreen(pb)) + std::abs(qBlue(pa) - qBlue(pb)) >
                tolerance;
        }
    return count;
}

TEST_F(PlayerTest, LiveStreamPlaysIntoTheSurface)
{
    StartLive("ENG00000001");
    ASSERT_TRUE(WaitForPictures());
    // Exactly one resolution report is expected: the stream's 320x180, not the surface's 640x360.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{320, 180}}), Sizes());
    int width = 0, height = 0;
    m_davo->GetResolution(width, height);
    EXPECT_EQ(320, width);
    const int port = m_davo->GetPort();
    EXPECT_GE(port, 0);
    // (320,180) is the centre of the 640x360 surface. The wait ends once the picture has been
    // painted there instead of black.
    ASSERT_TRUE(SpinUntil([&] { return Grab().pixel(320, 180) != qRgb(0, 0, 0); }));
    const QImage first = Grab();
    first.save(TestOutputDir() + "/live-view.png");
    // More than 100 changed pixels against the first grab shows the picture keeps moving, not just
    // one frame drawn.
    ASSERT_TRUE(SpinUntil([&] { return DifferentPixels(first, Grab()) > 100; }));

    QTemporaryDir dir;
    // The snapshot is saved at the stream's own size, not scaled to the surface.
    ASSERT_TRUE(m_davo->GetJepgImage(dir.filePath("shot.jpg")));
    EXPECT_EQ(QSize(320, 180), QImage(dir.filePath("shot.jpg"), "JPG").size());

    // The next stream on the window reports its size again and keeps the port.
    ASSERT_TRUE(m_davo->StopPlay());
    // Only the player and the real-play stream are restarted; the SDK session stays open. The
    // player must report the size again while keeping its one port.
    ASSERT_EQ(0, m_tesmar.Tesmar_StopRealPlayEx_SDK());
    // Resetting the count makes the spin wait for blocks of the restarted stream rather than the
    // earlier one.
    m_accepted = 0;
    ASSERT_EQ(0, m_tesmar.Tesmar_StartRealPlayEx_SDK(0, "ENG00000001", 1, ""));
    ASSERT_TRUE(SpinUntil([this] { return Sizes().size() >= 2 && m_accepted > 10; }));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{320, 180}, {320, 180}}), Sizes());
    EXPECT_EQ(port, m_davo->GetPort());
    EXPECT_EQ(1, mavro::faults::OpenPortCount());
}

TEST_F(PlayerTest, StopWithoutPortAndFailedPortTake)
{
    // With no port taken, StopPlay succeeds without reaching Davo_Stop.
    EXPECT_TRUE(m_davo->StopPlay());
    EXPECT_EQ(0, mavro::faults::CallCount("Davo_Stop"));
    // The failure is armed for the port take that the first header block triggers. The block is
    // refused, the port stays -1 and the failure is logged at error level.
    mavro::faults::FailNextCall("Davo_GetPort", DAVO_ERR_NO_PORT);
    suite::LogCapture log;
    EXPECT_FALSE(m_davo->ReceiveStreamData(1, "header", 6, false, false));
    EXPECT_EQ(-1, m_davo->GetPort());
    EXPECT_TRUE(log.Contains("Davo_GetPort,errcode:13,port=-1"));
    EXPECT_EQ(TRESSIC_ERROR, log.LevelOf("Davo_GetPort,errcode:13"));
    // Blocks before any header go to no port and are refused.
    EXPECT_FALSE(m_davo->ReceiveStreamData(2, "data", 4, false, false));
    // A port taken is routine, not an error.
    ASSERT_TRUE(m_davo->GetPlayPort());
    // After a successful take, the same log line with errcode 0 and the real port number is logged
    // at info level.
    EXPECT_EQ(TRESSIC_INFO, log.LevelOf("Davo_GetPort,errcode:0,port=" + std::to_string(m_davo->GetPort())));
}

// Pixels near the watermark's colour that one grab has and the other lacks,
// split by whether they lie within reach of a watermark anchor.
struct MarkPixels {
    // The three counters of MarkPixels: marked pixels within an anchor's reach, marked pixels
    // anywhere else, and the number of anchors with more than 5 marked pixels.
    int nearAnchors = 0;
    int elsewhere = 0;
    int anchorsHit = 0;
};

MarkPixels WatermarkPixels(const QImage &plain, const QImage &marked)
{
    // Only pixels that differ between the grabs and lie within a summed RGB distance of 60 from
    // this colour count as watermark.
    const QColor mark(118, 130, 135);
    MarkPixels out;
    // Per-anchor counts, indexed j * 8 + i. Anchors whose index is 32 or more are counted in
    // nearAnchors but not in hits.
    std::vector<int> hits(32, 0);
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x) {
            const QRgb a = plain.pixel(x, y), b = marked.pixel(x, y);
            if (a == b)
                continue;
            const int distance =
                std::abs(qRed(b) - mark.red()) + std::abs(qGreen(b) - mark.green()) + std::abs(qBlue(b) - mark.blue());
            if (distance > 60)
                continue;
            // Text rises to the right of its anchor (300 i, 300 j) at 54 degrees.
            const int i = (x + 40) / 300, j = (y + 299) / 300;
            // i rounds x to the nearest anchor column, reaching 40 px to the left of it. j rounds
            // y up to the anchor row at or below the pixel. For example, x=310, y=250 gives
            // i=350/300=1 and j=549/300=1, so dx=10 and dy=50. That lies inside the 180 by 240
            // reach and counts for anchor 9.
            const int dx = x - 300 * i, dy = 300 * j - y;
            if (dx >= -20 && dx < 160 && dy >= -20 && dy < 220) {
                ++out.nearAnchors;
                if (j * 8 + i < 32)
                    ++hits[size_t(j * 8 + i)];
            } else {
                ++out.elsewhere;
            }
        }
    for (int h : hits)
        out.anchorsHit += h > 5;
    return out;
}

TEST_F(PlayerTest, WatermarkIsDrawnOnlyWhenOn)
{
    // At 1300x700, anchors at x 0 to 1200 and y 300 and 600 fall inside the surface, which gives
    // the 10 copies checked below.
    m_surface.resize(1300, 700);
    StartLive("ENG00000001");
    ASSERT_TRUE(WaitForPictures());
    ASSERT_TRUE(m_davo->PausePlay());
    // Pictures decoded before the pause may still come: wait until the
    // picture stayed the same over several repaints.
    QImage plain = PausedGrab();
    // stillFor counts consecutive unchanged repaints, and any change resets it to 0. Eight in a
    // row means no late frames are still arriving.
    int stillFor = 0;
    ASSERT_TRUE(SpinUntil([&] {
        const QImage next = PausedGrab();
        stillFor = DifferentPixels(plain, next, 0) == 0 ? stillFor + 1 : 0;
        plain = next;
        return stillFor >= 8;
    }));
    // Off: a repaint draws nothing over the paused picture.
    EXPECT_EQ(0, DifferentPixels(plain, PausedGrab(), 0));
    SetPageSwitches(true, "user01");
    const QImage marked = PausedGrab();
    marked.save(TestOutputDir() + "/watermark-on.png");
    const MarkPixels pixels = WatermarkPixels(plain, marked);
    EXPECT_GT(pixels.nearAnchors, 500);
    EXPECT_EQ(0, pixels.elsewhere);
    // Anchors x = 0..1200, y = 300 and 600 carry a visible copy each.
    EXPECT_EQ(10, pixels.anchorsHit);
    // A new text is drawn at once, not the copy rendered for the old one.
    m_davo->SetOverlayText("user01-renamed");
    // The renamed text must change more than 200 pixels and still stay within the anchors' reach.
    // Switching back must reproduce the first marked picture exactly.
    const QImage renamed = PausedGrab();
    EXPECT_GT(DifferentPixels(marked, renamed, 0), 200);
    EXPECT_EQ(0, WatermarkPixels(plain, renamed).elsewhere);
    m_davo->SetOverlayText("user01");
    EXPECT_EQ(0, DifferentPixels(marked, PausedGrab(), 0));
    SetPageSwitches(false, "user01");
    EXPECT_EQ(0, DifferentPixels(plain, PausedGrab(), 0));
}

// Wraps of the test picture's diagonal ramp along one row of the surface: the
// fewer, the more the picture is enlarged.
int RampWraps(const QImage &image, int row)
{
    // Counts places where green drops by more than 20 from one pixel to the next, which is where
    // the ramp wraps. A rise or a small drop does not count. Enlarging the picture stretches the
    // ramp, so fewer wraps fit in a row.
    int wraps = 0;
    for (int x = 1; x < image.width(); ++x)
        wraps += qGreen(image.pixel(x - 1, row)) - qGreen(image.pixel(x, row)) > 20;
    return wraps;
}

TEST_F(PlayerTest, DisplayRegionZoomsAndRestores)
{
    StartLive("ENG00000001");
    ASSERT_TRUE(WaitForPictures());
    const int row = 90; // above the moving box, below the label
    const int whole = RampWraps(Grab(), row);
    // At least two wraps are needed so that a drop after zooming can be measured.
    ASSERT_GE(whole, 2);
    // The region applies from the next decoded picture on.
    ASSERT_TRUE(m_davo->setPlayRegion(stLocationPos{0.25f, 0.25f, 0.75f, 0.75f}));
    // The region 0.25 to 0.75 on both axes shows the middle half of the picture, so the row must
    // show fewer wraps.
    ASSERT_TRUE(SpinUntil([&] { return RampWraps(Grab(), row) < whole; }));
    Grab().save(TestOutputDir() + "/region-quarter.png");
    // A zero-width region shows the whole picture again.
    EXPECT_TRUE(m_davo->setPlayRegion(stLocationPos{0.5f, 0.1f, 0.5f, 0.9f}));
    // With left equal to right at 0.5, the player is expected to return to the full picture, so
    // the count must match the whole picture's again.
    EXPECT_TRUE(SpinUntil([&] { return RampWraps(Grab(), row) == whole; }));
}

TEST_F(PlayerTest, SpeedStepsAndAFailingStep)
{
    StartLive("ENG00000001");
    ASSERT_TRUE(WaitForPictures());
    // Each case is a step count, the expected Davo_Fast and Davo_Slow calls, and the result. For
    // example, -2 steps gives no Fast and two Slow calls. Every call is expected to make exactly
    // one Davo_Play call first.
    struct Case {
        int steps;
        int fast, slow;
        bool result;
    } cases[] = {{0, 0, 0, true}, {3, 3, 0, true}, {-2, 0, 2, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.steps);
        const int plays = mavro::faults::CallCount("Davo_Play");
        const int fast = mavro::faults::CallCount("Davo_Fast"), slow = mavro::faults::CallCount("Davo_Slow");
        EXPECT_EQ(c.result, m_davo->SetPlaybackSpeed(c.steps));
        EXPECT_EQ(plays + 1, mavro::faults::CallCount("Davo_Play"));
        EXPECT_EQ(fast + c.fast, mavro::faults::CallCount("Davo_Fast"));
        EXPECT_EQ(slow + c.slow, mavro::faults::CallCount("Davo_Slow"));
    }
    suite::LogCapture log;
    // Failing the first Fast call makes the whole call fail, and the log names that first step.
    mavro::faults::FailNextCall("Davo_Fast", DAVO_ERR_NOT_SUPPORT);
    EXPECT_FALSE(m_davo->SetPlaybackSpeed(2));
    EXPECT_TRUE(log.Contains("the 1 count fastplay faild,Davo ErrorCode:11"));
    mavro::faults::FailNextCall("Davo_Play", DAVO_ERR_ORDER);
    EXPECT_FALSE(m_davo->SetPlaybackSpeed(1));
}

TEST_F(PlayerTest, SoundAndVolumeState)
{
    StartLive("ENG00000001");
    ASSERT_TRUE(WaitForPictures());
    // The values cover both ends of the unsigned short range, and each must be read back
    // unchanged.
    for (unsigned short volume : {0, 1, 0x7fff, 0xffff}) {
        EXPECT_TRUE(m_davo->SetVolume(volume));
        EXPECT_EQ(volume, m_davo->GetVolume());
    }
    EXPECT_TRUE(m_davo->OpenSound(true));
    EXPECT_TRUE(m_davo->IsSoundOpen());
    EXPECT_TRUE(m_davo->OpenSound(false));
    EXPECT_FALSE(m_davo->IsSoundOpen());
    // A refused sound start must leave the sound state closed. A later attempt then succeeds, and
    // StopPlay closes the sound again.
    mavro::faults::FailNextCall("Davo_PlaySoundShare", DAVO_ERR_ORDER);
    EXPECT_FALSE(m_davo->OpenSound(true));
    EXPECT_FALSE(m_davo->IsSoundOpen());
    EXPECT_TRUE(m_davo->OpenSound(true));
    ASSERT_TRUE(m_davo->StopPlay());
    EXPECT_FALSE(m_davo->IsSoundOpen());
}

TEST_F(PlayerTest, FisheyeStartStopAndOverlaySwitches)
{
    StartLive("ENG00000001");
    ASSERT_TRUE(WaitForPictures());
    QWidget fisheye;
    fisheye.resize(320, 320);
    fisheye.show();
    suite::LogCapture log;
    ASSERT_TRUE(m_davo->enable_FEC_play(HWND(fisheye.winId())));
    EXPECT_GE(m_davo->GetSubPort(), 0);
    // A second start while a sub port is held is refused and logged. After del_FEC_port the sub
    // port is -1 again and a new start works.
    EXPECT_FALSE(m_davo->enable_FEC_play(HWND(fisheye.winId())));
    EXPECT_TRUE(log.Contains("m_nSubPort>0"));
    m_davo->FEC_SetPreviewParam(0.2f, 0, 0);
    m_davo->del_FEC_port();
    EXPECT_EQ(-1, m_davo->GetSubPort());
    EXPECT_TRUE(m_davo->enable_FEC_play(HWND(fisheye.winId())));
    // Without hardware decoding the fisheye start configures nothing.
    EXPECT_TRUE(mavro::faults::FecConfigCalls().empty());
    m_davo->del_FEC_port();

    EXPECT_TRUE(m_davo->openIntelligent(true));
    EXPECT_TRUE(m_davo->openMdetection(false));
    // A refused Davo_RenderPrivateData call makes either overlay switch return false.
    mavro::faults::FailNextCall("Davo_RenderPrivateData", DAVO_ERR_NOT_SUPPORT);
    EXPECT_FALSE(m_davo->openIntelligent(true));
    mavro::faults::FailNextCall("Davo_RenderPrivateData", DAVO_ERR_NOT_SUPPORT);
    EXPECT_FALSE(m_davo->openMdetection(true));
}

// What a corrected view (pan, tilt, zoom as the player takes them) of the
// fisheye channel's scene shows at each pixel: 1 a grid line, 0 ground, -1
// too close to a line to say after compression and resampling.
std::vector<int> ExpectedView(const QSize &out, double pan, double tilt, double zoom)
{
    // Models a pinhole camera. The horizontal field is zoom times 120 degrees, and focal is half
    // the width over the tangent of half the field. For 320 px at zoom 1 that is 160 / tan 60°,
    // about 92.4. The result is row-major with width times height entries, which is the indexing
    // Agreement uses.
    std::vector<int> expected;
    const double field = zoom * 120.0 * M_PI / 180.0;
    const double focal = (out.width() / 2.0) / std::tan(field / 2.0);
    // A pan or tilt of 1 is a quarter turn, so a pan of 0.2 gives a yaw of 18 degrees.
    const double yaw = pan * M_PI / 2.0, pitch = tilt * M_PI / 2.0;
    for (int row = 0; row < out.height(); ++row)
        for (int col = 0; col < out.width(); ++col) {
            // The ray goes through the pixel centre, hence the 0.5. It is turned by pitch about
            // the horizontal axis, then by yaw about the vertical axis.
            const double x0 = col + 0.5 - out.width() / 2.0, y0 = row + 0.5 - out.height() / 2.0, z0 = focal;
            const double y1 = y0 * std::cos(pitch) - z0 * std::sin(pitch);
            const double z1 = y0 * std::sin(pitch) + z0 * std::cos(pitch);
            const double x2 = x0 * std::cos(yaw) + z1 * std::sin(yaw), z2 = -x0 * std::sin(yaw) + z1 * std::cos(yaw);
            // Rays pointing nearly sideways or backwards would project far off or flip, so they
            // are marked -1 and not judged.
            if (z2 <= 0.2) { // near the edge of the lens: not judged
                expected.push_back(-1);
                continue;
            }
            // The ray is projected onto the plane one unit ahead, and each coordinate is measured
            // to its nearest grid line.
            const double px = x2 / z2, py = y1 / z2;
            auto distance = [](double v) {
                const double step = halvane::fisheye::kGridStep;
                return std::fabs(v / step - std::round(v / step)) * step;
            };
            const double d = std::min(distance(px), distance(py));
            // Under 0.015 from a line counts as line, over 0.09 counts as ground, and the band
            // between is left unjudged.
            expected.push_back(d < 0.015 ? 1 : d > 0.09 ? 0 : -1);
        }
    return expected;
}

// Share of judged line pixels that are bright, and of ground pixels that are dark.
std::pair<double, double> Agreement(const QImage &grab, const std::vector<int> &expected)
{
    // grab must have the same size as the view the expectations were built for. A kind with no
    // judged pixels yields 0, so it can never pass the 0.8 and 0.95 thresholds.
    int lines = 0, brightLines = 0, ground = 0, darkGround = 0;
    for (int row = 0; row < grab.height(); ++row)
        for (int col = 0; col < grab.width(); ++col) {
            const int e = expected[size_t(row * grab.width() + col)];
            // qGray above 160 counts as bright. Everything else counts as dark.
            const bool bright = qGray(grab.pixel(col, row)) > 160;
            if (e == 1) {
                ++lines;
                brightLines += bright;
            } else if (e == 0) {
                ++ground;
                darkGround += !bright;
            }
        }
    return {lines ? double(brightLines) / lines : 0, ground ? double(darkGround) / ground : 0};
}

TEST_F(PlayerTest, FisheyeViewDewarpsTheScene)
{
    StartLive("FSH00000004");
    ASSERT_TRUE(WaitForPictures());
    QWidget fisheye;
    fisheye.resize(320, 240);
    fisheye.show();
    ASSERT_TRUE(m_davo->enable_FEC_play(HWND(fisheye.winId())));
    auto grab = [&] { return fisheye.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const std::vector<int> straight = ExpectedView(QSize(320, 240), 0, 0, 1);
    std::pair<double, double> agreement;
    ASSERT_TRUE(SpinUntil([&] {
        agreement = Agreement(grab(), straight);
        return agreement.first > 0.8 && agreement.second > 0.95;
    })) << agreement.first
        << " " << agreement.second;
    const QImage centred = grab();
    centred.save(TestOutputDir() + "/fisheye-dewarped.png");
    Grab().save(TestOutputDir() + "/fisheye-source.png");

    // Pan a fifth of a quarter turn, then zoom to half the field.
    m_davo->FEC_SetPreviewParam(0.2f, 0, 0);
    // 0.2 here matches the pan passed to FEC_SetPreviewParam, 18 degrees to one side.
    const std::vector<int> panned = ExpectedView(QSize(320, 240), 0.2, 0, 1);
    EXPECT_TRUE(SpinUntil([&] {
        agreement = Agreement(grab(), panned);
        return agreement.first > 0.8 && agreement.second > 0.95;
    })) << agreement.first
        << " " << agreement.second;
    // The panned view must also differ from the centred one by more than 1000 pixels, not just
    // agree with its own expectation.
    EXPECT_GT(DifferentPixels(centred, grab()), 1000);
    // The expectation below keeps the 0.2 pan, so a pan of 0 passed together with a zoom is
    // expected to leave the earlier pan in place.
    m_davo->FEC_SetPreviewParam(0, 0, 0.5f);
    const std::vector<int> zoomed = ExpectedView(QSize(320, 240), 0.2, 0, 0.5);
    EXPECT_TRUE(SpinUntil([&] {
        agreement = Agreement(grab(), zoomed);
        return agreement.first > 0.8 && agreement.second > 0.95;
    })) << agreement.first
        << " " << agreement.second;
    grab().save(TestOutputDir() + "/fisheye-panned-zoomed.png");
    m_davo->del_FEC_port();
}

// Whether a pixel of the given pure colour lies within 4 px of the middle of
// the box's top edge.
bool BoxEdgeShows(const QImage &grab, const streamfmt::OverlayBox &box, QRgb colour)
{
    // Box coordinates are fractions of the picture. For a box with left 0.2, right 0.4 and top 0.5
    // on 640x360, this checks x=192 in rows 176 to 184, with rows clamped to the image.
    const int x = int((box.left + box.right) / 2 * grab.width());
    const int y = int(box.top * grab.height());
    for (int dy = -4; dy <= 4; ++dy) {
        const QRgb p = grab.pixel(x, std::clamp(y + dy, 0, grab.height() - 1));
        if (std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                std::abs(qBlue(p) - qBlue(colour)) <
            60)
            return true;
    }
    return false;
}

TEST_F(PlayerTest, OverlaysShowOnlyWhileSwitchedOn)
{
    const streamfmt::OverlayData plan = halvane::ChannelOverlay();
    const QRgb green = qRgb(0, 255, 0), red = qRgb(255, 0, 0);
    // The flag is set before StartLive because DataCallback passes the flags to the player with
    // each block.
    m_intelligentOverlay = true; // the open sequence takes the engine's flags
    StartLive("OVL00000005");
    ASSERT_TRUE(WaitForPictures());
    ASSERT_TRUE(m_davo->PausePlay());
    QImage grab = PausedGrab();
    // Intelligent overlay was on from the start, so the green target box shows. Motion was off, so
    // the red box does not.
    EXPECT_TRUE(BoxEdgeShows(grab, plan.targets[0], green));
    EXPECT_FALSE(BoxEdgeShows(grab, plan.motion[0], red));
    EXPECT_TRUE(m_davo->openMdetection(true));
    grab = PausedGrab();
    grab.save(TestOutputDir() + "/overlays-on.png");
    EXPECT_TRUE(BoxEdgeShows(grab, plan.targets[0], green));
    EXPECT_TRUE(BoxEdgeShows(grab, plan.motion[0], red));
    EXPECT_TRUE(m_davo->openIntelligent(false));
    grab = PausedGrab();
    EXPECT_FALSE(BoxEdgeShows(grab, plan.targets[0], green));
    EXPECT_TRUE(BoxEdgeShows(grab, plan.motion[0], red));
    // A refused switch changes nothing.
    mavro::faults::FailNextCall("Davo_RenderPrivateData", DAVO_ERR_NOT_SUPPORT);
    // The refused call must leave motion boxes showing, exactly as before it.
    EXPECT_FALSE(m_davo->openMdetection(false));
    EXPECT_TRUE(BoxEdgeShows(PausedGrab(), plan.motion[0], red));
    // A channel without overlay data shows no boxes even with both on.
    EndSession();
    // The counters are reset so WaitForPictures waits for the new channel's pictures. This channel
    // carries no overlay data, so no box shows even with both flags on, while the engine still
    // reports support for both.
    m_sizes.clear();
    m_accepted = 0;
    m_motionOverlay = true;
    StartLive("ENG00000001");
    ASSERT_TRUE(WaitForPictures());
    grab = Grab();
    EXPECT_FALSE(BoxEdgeShows(grab, plan.targets[0], green));
    EXPECT_FALSE(BoxEdgeShows(grab, plan.motion[0], red));
    DAVO_ENGINE_SUPPORT support{};
    ASSERT_TRUE(Davo_GetEngineSupport(m_davo->GetPort(), &support));
    EXPECT_EQ(1, support.bSupportIntelligent);
    EXPECT_EQ(1, support.bSupportMotion);
}

TEST_F(PlayerTest, HardwareDecodingFollowsTheEngineSwitch)
{
    // The switch is read when the player opens the stream. Without a decoding device the engine
    // falls back to software decoding: it logs the failure and still plays.
    CPublicConfig::GetInstance()->WriteConfigFile("Switch", "harddecode", "1");
    mavro::faults::SetHardwareDecoder(false); // as on a machine without a decoding device
    {
        // The capture is scoped so that only the first session's log is checked for the failure.
        suite::LogCapture log;
        StartLive("ENG00000001");
        ASSERT_TRUE(WaitForPictures());
        EXPECT_FALSE(m_davo->IsHardDecode());
        EXPECT_TRUE(log.Contains("Davo_SetDecodeEngineEx(1) failed, errcode:11"));
        EndSession();
    }
    mavro::faults::SetHardwareDecoder(true);
    m_sizes.clear();
    m_accepted = 0;
    StartLive("ENG00000001");
    ASSERT_TRUE(WaitForPictures());
    EXPECT_TRUE(m_davo->IsHardDecode());
    QWidget fisheye;
    fisheye.resize(200, 200);
    fisheye.show();
    ASSERT_TRUE(m_davo->enable_FEC_play(HWND(fisheye.winId())));
    // With hardware decoding on, the fisheye start makes exactly one configuration call, on the
    // main port.
    const auto configs = mavro::faults::FecConfigCalls();
    ASSERT_EQ(1u, configs.size());
    EXPECT_EQ(m_davo->GetPort(), configs[0].first);
    EXPECT_EQ(1024, configs[0].second);
    m_davo->del_FEC_port();
}

TEST_F(PlayerTest, EncryptedChannelNeedsItsKey)
{
    StartLive("ENG00000002", "KEYKEY");
    ASSERT_TRUE(WaitForPictures());
    EndSession();
    m_sizes.clear();
    m_accepted = 0;
    // m_blocks is also reset, so the spin below counts only blocks of the wrong-key session.
    m_blocks = 0;
    suite::LogCapture log;
    StartLive("ENG00000002", "WRONG!");
    // With the wrong key, blocks still arrive but the stream fails to open. No block is accepted
    // and no size is reported.
    ASSERT_TRUE(SpinUntil([this] { return m_blocks > 20; }));
    EXPECT_TRUE(log.Contains("Davo_OpenStream failed,errcode:5"));
    EXPECT_EQ(0, m_accepted);
    EXPECT_TRUE(Sizes().empty());
}

} // namespace
