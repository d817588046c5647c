// One play window with the real player: live video into page 0 with the
// bars up, instant replay of a container file on page 1 with the bar's
// status read from the port, and the fisheye view on page 1.
#include "CInstantToolBar.h"
#include "CPlayWidget.h"
#include "CSinglePlayWnd.h"
#include "CSubToolBar.h"
#include "PlaywndTestEnv.h"

#include "halvane/Halvane.h"
#include "mavro/Mavro.h"
#include "suite/testing/SpinUntil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>

namespace {

// Feeds the cloud's blocks to a port and keeps them as a file would.
struct Feed {
    // -1 until Davo_GetPort succeeds; TearDown skips ports still at -1.
    int port = -1;
    DAVO_HWND window = 0;
    bool fisheye = false;
    std::atomic<int> blocks{0};
    std::mutex mutex;
    std::string recorded;

    // Runs for each piece of the cloud stream. The first header is kept and later headers are not,
    // while every data block is kept, so recorded makes one file with a single header. A header
    // opens the port as a stream with mode 1 and an 8388608-byte buffer and starts play; data goes
    // into the port and is counted.
    static int OnData(int type, const char *data, int length, void *user)
    {
        auto *self = static_cast<Feed *>(user);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            if (type != TESMAR_DATA_HEADER || self->recorded.empty())
                self->recorded.append(data, size_t(length));
        }
        if (type == TESMAR_DATA_HEADER) {
            Davo_SetStreamOpenMode(self->port, 1);
            Davo_OpenStream(self->port, data, length, 8388608);
            // A fisheye feed plays with no window; the test gives the fish window to the
            // correction sub-port instead.
            Davo_Play(self->port, self->fisheye ? 0 : self->window);
        } else {
            Davo_InputData(self->port, data, length);
            // Only data blocks count, so tests can wait for a given amount of video after the
            // header.
            ++self->blocks;
        }
        return 1;
    }
};

// Samples every fifth pixel in each direction; more than 8 distinct colours is taken as video
// being drawn rather than a flat background.
int DistinctColours(const QImage &image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

class WindowPlayerTest : public ::testing::Test {
protected:
    // The order matters: the library, token and session come first. Next the port, then the
    // window's handle once it is exposed. The data callback is set before real play starts, so the
    // first header finds the port and window already in the feed.
    void Start(const char *serial, int channel, bool fisheye)
    {
        ASSERT_EQ(0, Tesmar_InitLib("a", "b", "key"));
        ASSERT_EQ(0, Tesmar_SetAccessToken("token"));
        ASSERT_EQ(0, Tesmar_AllocSessionEx(nullptr, nullptr, &session, nullptr));
        ASSERT_TRUE(Davo_GetPort(&feed.port));
        wnd.resize(640, 400);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wnd));
        feed.window = DAVO_HWND(wnd.GetVideoHwnd());
        feed.fisheye = fisheye;
        ASSERT_EQ(0, Tesmar_SetDataCallBack(session, &Feed::OnData, &feed));
        ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, serial, channel, ""));
        wnd.SetShowText(QString(), true);
    }
    // Stops real play and clears the callback before freeing the session. The correction sub-port
    // is deleted before the main port is freed, and each port is stopped, closed and freed only if
    // it was obtained.
    void TearDown() override
    {
        if (session) {
            Tesmar_StopRealPlayEx(session);
            Tesmar_SetDataCallBack(session, nullptr, nullptr);
            Tesmar_FreeSession(session);
        }
        if (subPort >= 0)
            Davo_FEC_DelPort(feed.port, unsigned(subPort));
        for (int port : {feed.port, filePort}) {
            if (port < 0)
                continue;
            Davo_Stop(port);
            Davo_CloseStream(port);
            Davo_CloseFile(port);
            Davo_FreePort(port);
        }
    }
    QImage Surface(CPlayWidget *surface) { return surface->grab().toImage(); }
    // Lets pending layouts settle first, as a shown window would.
    void Shot(const QString &name)
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        SaveShot(wnd.grab().toImage(), name);
    }

    TESMAR_SESSION session = nullptr;
    Feed feed;
    int filePort = -1;
    int subPort = -1;
    // Window index 2; the instant-request handler expects it back in iWndIndex.
    CSinglePlayWnd wnd{nullptr, 2};
};

TEST_F(WindowPlayerTest, LiveVideoWithTheBarsAndEveryIndicator)
{
    ASSERT_NO_FATAL_FAILURE(Start("HLVN00000001", 3, false));
    // Waits up to 15 seconds for the surface to hold video.
    ASSERT_TRUE(suite::SpinUntil([&] { return DistinctColours(Surface(wnd.VideoSurface())) > 8; }, 15000))
        << "never held: DistinctColours(Surface(wnd.VideoSurface())) > 8";
    wnd.SetTitle(QStringLiteral("前门 通道3"), QStringLiteral("播放中"));
    wnd.SetToolMode(0);
    wnd.SetQualityText(1);
    wnd.ShowTopBar(true, 0);
    wnd.ShowBottomBar(true);
    QImage first = wnd.grab().toImage();
    SaveShot(first, QStringLiteral("window_live_bars.png"));
    // Video stands between the bars, which are drawn over it.
    EXPECT_GT(DistinctColours(first.copy(20, 60, 600, 280)), 8);
    EXPECT_TRUE(wnd.TopBar()->isVisible());
    EXPECT_TRUE(wnd.SubToolBar()->isVisible());
    // Two successive surface grabs differing, or the window differing from the first shot, shows
    // the picture moving.
    ASSERT_TRUE(suite::SpinUntil(
        [&] { return Surface(wnd.VideoSurface()) != Surface(wnd.VideoSurface()) || wnd.grab().toImage() != first; },
        15000))
        << "never held: Surface(wnd.VideoSurface()) != Surface(wnd.VideoSurface()) || wnd.grab().toImage() != first";

    wnd.SetRecordState(true);
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(&wnd, "SlotChangeRecordTime");
    EXPECT_EQ(wnd.TitleLabel()->text(), QStringLiteral("● REC 00:00:03"));
    Shot(QStringLiteral("window_recording.png"));
    wnd.SetRecordState(false);

    wnd.ShowTalkStrip(true);
    wnd.SetTalkState(0, 0);
    Shot(QStringLiteral("window_talk_0.png"));
    wnd.SetTalkState(1, 1);
    Shot(QStringLiteral("window_talk_1.png"));
    wnd.ShowTalkStrip(false);

    wnd.ShowWaiting(true);
    EXPECT_EQ(wnd.WaitingMovie()->state(), QMovie::Running);
    Shot(QStringLiteral("window_waiting.png"));
    wnd.ShowWaiting(false);

    wnd.SetShowText(QStringLiteral("播放失败"), false);
    wnd.ShowErrorPanel(true, -1);
    Shot(QStringLiteral("window_error_panel.png"));
}

TEST_F(WindowPlayerTest, InstantReplayPlaysAFileOnPageOne)
{
    ASSERT_NO_FATAL_FAILURE(Start("HLVN00000001", 3, false));
    // Waits for 80 data blocks so the recorded file holds enough video to play.
    ASSERT_TRUE(suite::SpinUntil([&] { return feed.blocks.load() >= 80; }, 20000))
        << "never held: feed.blocks.load() >= 80";
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/instant.qsc");
    {
        // The lock keeps the callback, still running on the session's thread, from appending while
        // the bytes are written.
        std::lock_guard<std::mutex> lock(feed.mutex);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(feed.recorded.data(), qint64(feed.recorded.size()));
    }
    // The engine's side of the bar's requests, on the file's port.
    QObject::connect(&wnd, &CSinglePlayWnd::SigInstantTool, &wnd, [this](stInstantRequst &r) {
        EXPECT_EQ(r.iWndIndex, 2);
        switch (r.iType) {
        case 2:
        case 3:
            Davo_Pause(filePort, r.iType == 2);
            break;
        case 7:
            Davo_SetPlayPos(filePort, r.fPos);
            break;
        case 8:
            r.stInfo.iPlayedTime = int(Davo_GetPlayedTime(filePort));
            r.stInfo.iTotalTime = int(Davo_GetFileTime(filePort));
            r.stInfo.iCurrentFrame = int(Davo_GetCurrentFrameNum(filePort));
            r.stInfo.iTotalFrame = int(Davo_GetFileTotalFrames(filePort));
            break;
        default:
            break;
        }
    });
    ASSERT_TRUE(Davo_GetPort(&filePort));
    ASSERT_TRUE(Davo_OpenFile(filePort, path.toLocal8Bit().constData()));
    // The file plays into the fish window, which sits on page 1.
    ASSERT_TRUE(Davo_Play(filePort, DAVO_HWND(wnd.GetFishHwnd())));
    wnd.SetTitle(QStringLiteral("前门 通道3"), QStringLiteral("即时回放"));
    // State 53 switches the stack to page 1 and shows the instant bar.
    wnd.HandleInstantState(53, stInstantPlayInfo(), 0);
    wnd.ShowBottomBar(true);
    ASSERT_EQ(wnd.Stack()->currentIndex(), 1);
    ASSERT_TRUE(wnd.InstantBar()->isVisible());
    ASSERT_TRUE(suite::SpinUntil([&] { return DistinctColours(Surface(wnd.FishSurface())) > 8; }, 15000))
        << "never held: DistinctColours(Surface(wnd.FishSurface())) > 8";

    // The status request goes out as type 8, which the handler above fills from the file's port.
    wnd.InstantBar()->slot_RequestUpdateStatus();
    const int total = int(Davo_GetFileTime(filePort));
    EXPECT_GT(total, 0);
    auto *passed = wnd.InstantBar()->findChild<QLabel *>(QStringLiteral("label_Passed"));
    // The total is written as two digits after "00:"; a total of 7 seconds gives "/00:07".
    EXPECT_TRUE(passed->text().endsWith(QStringLiteral("/00:%1").arg(total, 2, 10, QLatin1Char('0'))))
        << passed->text().toStdString();
    Shot(QStringLiteral("window_instant_replay.png"));
    // Pause through the bar holds the file.
    QTest::mouseClick(wnd.InstantBar()->findChild<QToolButton *>(QStringLiteral("tBtn_Pause")), Qt::LeftButton);
    EXPECT_TRUE(wnd.InstantBar()->IsPaused());

    // State 54 returns to page 0 and resets the played-time label to "0".
    wnd.HandleInstantState(54, stInstantPlayInfo(), 0);
    EXPECT_EQ(wnd.Stack()->currentIndex(), 0);
    EXPECT_EQ(passed->text(), QStringLiteral("0"));
}

TEST_F(WindowPlayerTest, FisheyeViewShowsOnPageOneWithModeThreeTools)
{
    ASSERT_NO_FATAL_FAILURE(Start("HLVF00000007", 1, true));
    // Only three blocks are needed before enabling correction, since the view is checked by its
    // colours further on.
    ASSERT_TRUE(suite::SpinUntil([&] { return feed.blocks.load() >= 3; }, 20000))
        << "never held: feed.blocks.load() >= 3";
    ASSERT_TRUE(Davo_FEC_Enable(feed.port));
    unsigned int sub = 0;
    ASSERT_TRUE(Davo_FEC_GetPort(feed.port, &sub, 3, 1280));
    subPort = int(sub);
    // The sub-port draws into the fish window on page 1, and the main port plays with no window.
    ASSERT_TRUE(Davo_FEC_SetWnd(feed.port, sub, DAVO_HWND(wnd.GetFishHwnd())));
    wnd.SetFisheyeMode(true);
    wnd.SetToolMode(3);
    wnd.ShowBottomBar(true);
    // Fisheye mode puts the stack on page 1, with the sub tool bar shown and the instant bar not.
    EXPECT_EQ(wnd.Stack()->currentIndex(), 1);
    EXPECT_TRUE(wnd.SubToolBar()->isVisible());
    EXPECT_FALSE(wnd.InstantBar()->isVisible());
    auto *bar = wnd.SubToolBar();
    // Mode 3 hides zoom and instant play and keeps talk, as in ButtonSetsPerModeAndMask, and
    // fisheye mode checks the fisheye button.
    EXPECT_TRUE(bar->findChild<QToolButton *>(QStringLiteral("tBtn_Fec"))->isChecked());
    EXPECT_TRUE(bar->findChild<QToolButton *>(QStringLiteral("tBtn_sub_fangda"))->isHidden());
    EXPECT_TRUE(bar->findChild<QToolButton *>(QStringLiteral("tBtn_sub_instancePlay"))->isHidden());
    EXPECT_FALSE(bar->findChild<QToolButton *>(QStringLiteral("tBtn_sub_talk"))->isHidden());
    ASSERT_TRUE(suite::SpinUntil([&] { return DistinctColours(Surface(wnd.FishSurface())) > 8; }, 15000))
        << "never held: DistinctColours(Surface(wnd.FishSurface())) > 8";
    Shot(QStringLiteral("window_fisheye.png"));
}

} // namespace
