// On a real X server: the surfaces are native windows that the player fills;
// the bars, their siblings, must stand above the video. The capture reads
// the server's own pixels, so it shows the real stacking.
#include "CPlayWidget.h"
#include "CSinglePlayWnd.h"
#include "CSubToolBar.h"

#include "fontmap/FontMap.h"
#include "halvane/Halvane.h"
#include "mavro/Mavro.h"
#include "suite/testing/SpinUntil.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <set>

namespace {

struct Feed {
    int port = -1;
    DAVO_HWND window = 0;
    std::atomic<int> blocks{0};

    static int OnData(int type, const char *data, int length, void *user)
    {
        auto *self = static_cast<Feed *>(user);
        if (type == TESMAR_DATA_HEADER) {
            Davo_SetStreamOpenMode(self->port, 1);
            Davo_OpenStream(self->port, data, length, 8388608);
            Davo_Play(self->port, self->window);
        } else {
            Davo_InputData(self->port, data, length);
            ++self->blocks;
        }
        return 1;
    }
};

int DistinctColours(const QImage &image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

double MeanGray(const QImage &image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return image.isNull() ? 0.0 : sum / (image.width() * image.height());
}

TEST(PlayWindowOnX11, BarsStandAboveTheVideo)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_EQ(0, Tesmar_InitLib("a", "b", "key"));
    ASSERT_EQ(0, Tesmar_SetAccessToken("token"));
    TESMAR_SESSION session = nullptr;
    ASSERT_EQ(0, Tesmar_AllocSessionEx(nullptr, nullptr, &session, nullptr));
    Feed feed;
    ASSERT_TRUE(Davo_GetPort(&feed.port));

    CSinglePlayWnd wnd(nullptr, 0);
    wnd.setWindowFlags(Qt::FramelessWindowHint);
    wnd.setGeometry(100, 100, 640, 400);
    wnd.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wnd));
    feed.window = DAVO_HWND(wnd.GetVideoHwnd());
    ASSERT_EQ(0, Tesmar_SetDataCallBack(session, &Feed::OnData, &feed));
    ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, "HLVN00000001", 3, ""));
    wnd.SetShowText(QString(), true);
    wnd.SetTitle(QStringLiteral("前门 通道3"), QStringLiteral("播放中"));
    wnd.SetToolMode(0);
    wnd.ShowTopBar(true, 0);
    wnd.ShowBottomBar(true);

    QScreen *screen = QGuiApplication::primaryScreen();
    auto capture = [&] { return screen->grabWindow(0, 100, 100, 640, 400).toImage(); };
    QImage shot;
    // Video in the middle of the window, from the server's pixels.
    ASSERT_TRUE(suite::SpinUntil(
        [&] { return (QTest::qWait(20), shot = capture(), DistinctColours(shot.copy(40, 60, 560, 260)) > 8); }, 20000))
        << "never held: (QTest::qWait(20), shot = capture(), DistinctColours(shot.copy(40, 60, 560, 260)) > 8)";
    const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    shot.save(dir + QStringLiteral("/x11_window_bars.png"));

    // The sub tool bar's buttons stand over the video: the edge of each
    // button above its icon is the button's dark, mostly opaque background,
    // much darker than the video just above the bar.
    for (const char *name : {"tBtn_Fec", "tBtn_sub_Snap", "tBtn_sub_talk", "tBtn_sub_videoParam"}) {
        auto *button = wnd.SubToolBar()->findChild<QToolButton *>(QLatin1String(name));
        const QPoint at = button->mapTo(&wnd, QPoint(0, 0));
        const double over = MeanGray(shot.copy(at.x() + 2, at.y(), 28, 3));
        const double video = MeanGray(shot.copy(at.x() + 2, at.y() - 40, 28, 3));
        EXPECT_LT(over, 0.5 * video) << name;
    }
    // The top bar's close button draws its white cross over the video.
    const QRect close = wnd.CloseButton()->geometry().translated(wnd.TopBar()->pos());
    const QImage cross = shot.copy(close);
    int white = 0;
    for (int y = 0; y < cross.height(); ++y)
        for (int x = 0; x < cross.width(); ++x)
            white += qGray(cross.pixel(x, y)) > 230 ? 1 : 0;
    EXPECT_GT(white, 4);

    Tesmar_StopRealPlayEx(session);
    Tesmar_SetDataCallBack(session, nullptr, nullptr);
    Tesmar_FreeSession(session);
    Davo_Stop(feed.port);
    Davo_CloseStream(feed.port);
    Davo_FreePort(feed.port);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    fontmap::InstallFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
