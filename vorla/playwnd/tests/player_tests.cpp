// The surface with the real player: a live stream of the simulated cloud,
// decoded by a port into the surface's native window id.
#include "CPlayWidget.h"
#include "PlaywndTestEnv.h"

#include "halvane/Halvane.h"
#include "mavro/Mavro.h"
#include "suite/testing/SpinUntil.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>
#include <set>

namespace {

const char *kNvr = "HLVN00000001";

// Feeds the cloud's blocks to a port the way the engine's player wrapper does.
struct LiveFeed {
    int port = -1;
    DAVO_HWND window = 0;
    std::atomic<int> opened{-1};

    static int OnData(int type, const char *data, int length, void *user)
    {
        auto *self = static_cast<LiveFeed *>(user);
        if (type == TESMAR_DATA_HEADER) {
            const int ok = Davo_SetStreamOpenMode(self->port, 1) &&
                           Davo_OpenStream(self->port, data, length, 8388608) && Davo_Play(self->port, self->window);
            self->opened = ok;
        } else {
            Davo_InputData(self->port, data, length);
        }
        return 1;
    }
};

int DistinctColours(const QImage &image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

class SurfacePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, Tesmar_InitLib("a", "b", "key"));
        ASSERT_EQ(0, Tesmar_SetAccessToken("token"));
        ASSERT_EQ(0, Tesmar_AllocSessionEx(nullptr, nullptr, &session, nullptr));
        ASSERT_TRUE(Davo_GetPort(&feed.port));
        surface.resize(480, 270);
        surface.SetZoomSize(480, 270);
        surface.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
        // The play window fetches the id once and hands it to the engine.
        feed.window = DAVO_HWND(surface.winId());
        ASSERT_EQ(0, Tesmar_SetVideoLevel(kNvr, 3, 0));
        ASSERT_EQ(0, Tesmar_SetDataCallBack(session, &LiveFeed::OnData, &feed));
        ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kNvr, 3, ""));
        surface.SetShowText(QString(), true);
    }
    void TearDown() override
    {
        Tesmar_StopRealPlayEx(session);
        Tesmar_SetDataCallBack(session, nullptr, nullptr);
        Tesmar_FreeSession(session);
        Davo_Stop(feed.port);
        Davo_CloseStream(feed.port);
        Davo_FreePort(feed.port);
    }

    TESMAR_SESSION session = nullptr;
    LiveFeed feed;
    CPlayWidget surface;
};

TEST_F(SurfacePlayerTest, FramesShowAndTheBandDrawsOverThem)
{
    QImage first;
    ASSERT_TRUE(suite::SpinUntil([&] { return (first = surface.grab().toImage(), DistinctColours(first) > 8); }, 15000))
        << "never held: (first = surface.grab().toImage(), DistinctColours(first) > 8)";
    EXPECT_EQ(feed.opened.load(), 1);
    // Later pictures differ from the first.
    QImage later;
    ASSERT_TRUE(suite::SpinUntil([&] { return (later = surface.grab().toImage(), later != first); }, 15000))
        << "never held: (later = surface.grab().toImage(), later != first)";

    // Nothing of the surface's own is painted over the player's picture: the
    // whole top-left row is picture, no black band or text.
    EXPECT_TRUE(surface.IsPlayerOwned());
    SaveShot(later, QStringLiteral("surface_video.png"));

    // A rectangle drag draws a white band of 2 pixels over the video.
    surface.SetMouseMode(2, false);
    QTest::mousePress(&surface, Qt::LeftButton, Qt::NoModifier, QPoint(100, 60));
    QMouseEvent move(QEvent::MouseMove, QPoint(380, 210), surface.mapToGlobal(QPoint(380, 210)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&surface, &move);
    const QImage band = surface.grab().toImage();
    SaveShot(band, QStringLiteral("surface_video_band.png"));
    for (QPoint p : {QPoint(100, 130), QPoint(240, 60), QPoint(380, 130), QPoint(240, 210)})
        EXPECT_EQ(band.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
    QTest::mouseRelease(&surface, Qt::LeftButton, Qt::NoModifier, QPoint(380, 210));
    EXPECT_FALSE(surface.IsDrawTimerActive());

    // A status text while not playing stands over black.
    surface.SetShowText(QStringLiteral("视频已停止"), false);
    const QImage text = surface.grab().toImage();
    EXPECT_EQ(text.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_LT(DistinctColours(text), 40);
    SaveShot(text, QStringLiteral("surface_video_text.png"));
}

// Mean difference per colour channel of two pictures of one size.
double MeanDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

QImage PortPicture(int port)
{
    std::vector<unsigned char> buffer(16 << 20);
    unsigned int used = 0;
    if (!Davo_GetBMP(port, buffer.data(), unsigned(buffer.size()), &used))
        return QImage();
    return QImage::fromData(buffer.data(), int(used), "BMP");
}

TEST_F(SurfacePlayerTest, TheSurfacePaintsTheNewestPicture)
{
    int width = 0, height = 0;
    ASSERT_TRUE(suite::SpinUntil([&] { return Davo_GetPictureSize(feed.port, &width, &height) && width > 0; }, 15000))
        << "never held: Davo_GetPictureSize(feed.port, &width, &height) && width > 0";
    // A surface of the picture's size shows it unscaled.
    surface.resize(width, height);
    QImage first;
    ASSERT_TRUE(suite::SpinUntil([&] { return (first = surface.grab().toImage(), DistinctColours(first) > 8); }, 15000))
        << "never held: (first = surface.grab().toImage(), DistinctColours(first) > 8)";
    // Pictures replace each other.
    ASSERT_TRUE(suite::SpinUntil([&] { return surface.grab().toImage() != first; }, 15000))
        << "never held: surface.grab().toImage() != first";
    // Held still, the port's last picture is what the surface shows.
    ASSERT_TRUE(Davo_Pause(feed.port, 1));
    QImage shown, newest;
    ASSERT_TRUE(suite::SpinUntil(
        [&] {
            return (newest = PortPicture(feed.port), shown = surface.grab().toImage(),
                    newest.size() == shown.size() && MeanDifference(newest, shown) < 4.0);
        },
        15000))
        << "never held: (newest = PortPicture(feed.port), shown = surface.grab().toImage(), newest.size() == "
           "shown.size() && MeanDifference(newest, shown) < 4.0)";
    // Text over it while the surface paints its own again; the picture
    // returns when the player owns it once more.
    surface.SetShowText(QStringLiteral("正在连接"), false);
    EXPECT_EQ(surface.grab().toImage().pixelColor(2, 2), QColor(Qt::black));
    surface.SetShowText(QString(), true);
    EXPECT_LT(MeanDifference(newest, surface.grab().toImage()), 4.0);
    Davo_Pause(feed.port, 0);
}

// The share of sampled pixels that are coloured: the live picture is
// coloured all over, a text over black is white and grey.
double ColouredShare(const QImage &image)
{
    int coloured = 0, samples = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            const QRgb p = image.pixel(x, y);
            const int spread = std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
            coloured += spread > 40 ? 1 : 0;
            ++samples;
        }
    return samples ? double(coloured) / samples : 0;
}

TEST_F(SurfacePlayerTest, APlaysFirstPictureShowsOverTheStartsText)
{
    // The start's text, set before the GUI thread takes the play's first
    // picture (it runs no events until the waits below); nothing clears it
    // here, as the start's report would later. The start's own text says
    // playing, the connecting report's does not.
    const struct Row {
        const char *text;
        bool playing;
    } rows[] = {{"cam3 Connecting", true}, {"S001 cam3 Connecting", false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        if (&row != rows) {
            // A new play in the same window.
            ASSERT_EQ(0, Tesmar_StopRealPlayEx(session));
            Davo_Stop(feed.port);
            Davo_CloseStream(feed.port);
            surface.SetShowText(QString(), false);
            ASSERT_TRUE(suite::SpinUntil([&] { return ColouredShare(surface.grab().toImage()) == 0.0; }, 15000));
            ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kNvr, 3, ""));
        }
        surface.SetShowText(QString::fromUtf8(row.text), row.playing);
        EXPECT_EQ(surface.grab().toImage().pixelColor(2, 2), QColor(Qt::black));
        QImage first;
        ASSERT_TRUE(suite::SpinUntil([&] { return ColouredShare(first = surface.grab().toImage()) > 0.5; }, 15000))
            << "the text still stands over black";
        SaveShot(first, QStringLiteral("surface_first_picture_%1.png").arg(row.playing ? "start" : "report"));
        EXPECT_EQ(surface.ShowText(), QString::fromUtf8(row.text));
        EXPECT_TRUE(surface.IsPlayerOwned());
        // A text set while the play shows (a quality switch) stands over
        // black: only a play's first picture takes the surface.
        surface.SetShowText(QStringLiteral("switching"), true);
        const QImage shown = surface.grab().toImage();
        EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::black));
        EXPECT_EQ(ColouredShare(shown), 0.0);
    }
}

} // namespace
