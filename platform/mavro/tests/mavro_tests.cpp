#include "FrameScaler.h"
#include "HardwareDevice.h"
#include "ImagePool.h"
#include "avlazy/AvLazy.h"
#include "NearestEnlarger.h"
#include "Presenter.h"
#include "VideoDecoder.h"
#include "halvane/testing/CloudStreamCapture.h"
#include "halvane/ChannelTone.h"
#include "halvane/Halvane.h"
#include "halvane/testing/SoundCheck.h"
#include "mavro/Mavro.h"
#include "mavro/MavroFaults.h"
#include "mavro/PictureFit.h"
#include "mavro/PictureSurface.h"
#include "streamfmt/PacketParser.h"
#include "streamfmt/StreamHeader.h"
#include "streamfmt/testing/FreeWaitCheck.h"
#include "streamfmt/StreamPacket.h"
#include "suite/AvOwners.h"
#include "suite/UniqueFd.h"
#include "suite/testing/LogCapture.h"
#include "suite/testing/SpinUntil.h"
#include "tressic/FfmpegLog.h"
#include "tressic/Tressic.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/hwcontext.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include "suite/testing/TempName.h"

using namespace std::chrono_literals;

namespace {

const char *kNvr = "HLVN00000001";

// Plays a cloud stream into a port the way the engine's player wrapper does:
// the port opens on the header (with the key), later blocks go to
// Davo_InputData.
struct LivePlayer {
    int port = -1;
    DAVO_HWND window = 0;
    std::string key;
    std::atomic<int> openResult{-1};
    std::atomic<int> openError{0};
    std::atomic<int> blocks{0};
    std::atomic<int> draws{0};
    std::mutex fileMutex;
    std::string recorded; // everything received, as a file would hold it

    static int OnData(int type, const char *data, int length, void *user)
    {
        auto *self = static_cast<LivePlayer *>(user);
        {
            std::lock_guard<std::mutex> lock(self->fileMutex);
            if (type == TESMAR_DATA_HEADER && !self->recorded.empty())
                ; // later headers are not recorded
            else
                self->recorded.append(data, size_t(length));
        }
        if (type == TESMAR_DATA_HEADER) {
            if (!self->key.empty()) {
                char key[128] = {};
                std::memcpy(key, self->key.data(), std::min<size_t>(self->key.size(), 127));
                Davo_SetSecretKey(self->port, 1, key, 128);
            }
            int ok = Davo_SetStreamOpenMode(self->port, 1) && Davo_OpenStream(self->port, data, length, 8388608) &&
                     Davo_Play(self->port, self->window);
            self->openError = ok ? 0 : Davo_GetLastError(self->port);
            self->openResult = ok;
        } else {
            Davo_InputData(self->port, data, length);
            ++self->blocks;
        }
        return 1;
    }
    static void OnDraw(int, QPainter *painter, void *user)
    {
        if (painter)
            ++static_cast<LivePlayer *>(user)->draws;
    }
};

class MavroTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, Tesmar_InitLib("a", "b", "key"));
        ASSERT_EQ(0, Tesmar_SetAccessToken("token"));
        ASSERT_EQ(0, Tesmar_AllocSessionEx(nullptr, nullptr, &session, nullptr));
        ASSERT_TRUE(Davo_GetPort(&player.port));
        Davo_RegisterDrawFun(player.port, &LivePlayer::OnDraw, &player);
    }
    void TearDown() override
    {
        Tesmar_SetDataCallBack(session, nullptr, nullptr);
        Tesmar_FreeSession(session);
        Davo_Stop(player.port);
        Davo_CloseStream(player.port);
        Davo_FreePort(player.port);
    }
    template <class Pred> bool Pump(Pred pred, std::chrono::milliseconds limit = 10s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    // Two seconds and more of a recording of channel 1, as a file holds it.
    void RecordDownload(std::string *all)
    {
        Tesmar_SetSessionConfig(session, TESMAR_SESSION_DOWNLOAD, 1);
        ASSERT_EQ(0, Tesmar_SetDataCallBack(session, &LivePlayer::OnData, &player));
        // Any day in the last month on which channel 1 has recordings.
        int start = -1;
        for (int d = 1; d < 30 && start != 0; ++d) {
            time_t day = time(nullptr) - time_t(d) * 86400;
            struct tm tm;
            localtime_r(&day, &tm);
            char a[64], b[64];
            std::snprintf(a, sizeof a, "%04d-%02d-%02d 12:00:00", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
            std::snprintf(b, sizeof b, "%04d-%02d-%02d 12:00:04", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
            start = Tesmar_StartPlayBackEx(session, 0, kNvr, 1, "", a, b);
        }
        ASSERT_EQ(0, start);
        ASSERT_TRUE(Pump([&] { return player.blocks >= 60; }));
        Tesmar_StopPlayBackEx(session);
        Tesmar_SetDataCallBack(session, nullptr, nullptr);
        std::lock_guard<std::mutex> lock(player.fileMutex);
        *all = player.recorded;
    }
    TESMAR_SESSION session = nullptr;
    LivePlayer player;
};

using streamfmt::testing::CallbackLatch;
using streamfmt::testing::LongWaitLog;

void HoldDisplay(DAVO_FRAME_INFO *info)
{
    static_cast<CallbackLatch *>(info->pUser)->Hold();
}
void HoldFileEnd(int, void *user)
{
    static_cast<CallbackLatch *>(user)->Hold();
}

} // namespace

TEST_F(MavroTest, LiveStreamIsDecodedIntoAWidgetAndCaptured)
{
    // The first window is more than twice the picture's size: the port enlarges it.
    struct Case {
        int level;
        int width, height;
        QSize window;
    } cases[] = {{0, 320, 180, QSize(700, 400)}, {1, 640, 360, QSize(400, 300)}};
    for (const Case &c : cases) {
        QWidget widget;
        widget.resize(c.window);
        widget.show();
        player.window = DAVO_HWND(widget.winId());
        player.openResult = -1;
        ASSERT_EQ(0, Tesmar_SetVideoLevel(kNvr, 7, c.level));
        ASSERT_EQ(0, Tesmar_SetDataCallBack(session, &LivePlayer::OnData, &player));
        ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kNvr, 7, ""));
        ASSERT_TRUE(Pump([&] { return player.draws > 3; })) << "no picture painted at level " << c.level;
        EXPECT_EQ(1, player.openResult.load());
        // The painted window holds the picture, not a plain fill, and covers
        // itself so its background is not painted first.
        const QImage shown = widget.grab().toImage();
        std::set<QRgb> colours;
        for (int y = 0; y < shown.height(); y += 7)
            for (int x = 0; x < shown.width(); x += 7)
                colours.insert(shown.pixel(x, y));
        EXPECT_GT(colours.size(), 8u) << "level " << c.level;
        EXPECT_TRUE(widget.testAttribute(Qt::WA_OpaquePaintEvent));
        int w = 0, h = 0;
        ASSERT_TRUE(Davo_GetPictureSize(player.port, &w, &h));
        EXPECT_EQ(c.width, w);
        EXPECT_EQ(c.height, h);
        std::vector<unsigned char> buffer(size_t(w * h * 3 / 2));
        unsigned used = 0;
        ASSERT_TRUE(Davo_GetJPEG(player.port, buffer.data(), unsigned(buffer.size()), &used));
        QImage jpeg = QImage::fromData(buffer.data(), int(used), "JPG");
        ASSERT_FALSE(jpeg.isNull());
        EXPECT_EQ(QSize(c.width, c.height), jpeg.size());
        std::vector<unsigned char> bmpBuf(size_t(w * h * 5));
        ASSERT_TRUE(Davo_GetBMP(player.port, bmpBuf.data(), unsigned(bmpBuf.size()), &used));
        EXPECT_EQ(QSize(c.width, c.height), QImage::fromData(bmpBuf.data(), int(used), "BMP").size());
        DAVO_SYSTEM_TIME t{};
        ASSERT_TRUE(Davo_GetSystemTime(player.port, &t));
        EXPECT_GE(t.nYear, 2024);
        // A capture into a buffer that is too small fails cleanly.
        EXPECT_FALSE(Davo_GetJPEG(player.port, buffer.data(), 10, &used));
        EXPECT_EQ(DAVO_ERR_BUF_SMALL, Davo_GetLastError(player.port));
        ASSERT_EQ(0, Tesmar_StopRealPlayEx(session));
        Tesmar_SetDataCallBack(session, nullptr, nullptr);
        Davo_Stop(player.port);
        Davo_CloseStream(player.port);
        // Once stopped the window paints its own background again.
        EXPECT_TRUE(Pump([&] { return !widget.testAttribute(Qt::WA_OpaquePaintEvent); }, 2s));
        player.draws = 0;
    }
    Tesmar_SetVideoLevel(kNvr, 7, 0);
}

// A picture reaches its window already at the window's size, so the paint
// only copies; a window resized gets pictures of its new size.
TEST_F(MavroTest, PicturesFollowTheWindowSize)
{
    QWidget widget;
    widget.resize(400, 300);
    widget.show();
    player.window = DAVO_HWND(widget.winId());
    player.openResult = -1;
    ASSERT_EQ(0, Tesmar_SetVideoLevel(kNvr, 7, 1));
    ASSERT_EQ(0, Tesmar_SetDataCallBack(session, &LivePlayer::OnData, &player));
    ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kNvr, 7, ""));
    mavro::Presenter *presenter = mavro::Presenter::Instance();
    ASSERT_NE(nullptr, presenter);
    for (const QSize &size : {QSize(400, 300), QSize(1000, 500), QSize(1280, 720), QSize(300, 170)}) {
        widget.resize(size);
        EXPECT_TRUE(Pump([&] { return presenter->PictureSize(player.window) == size; }))
            << size.width() << "x" << size.height() << ": " << presenter->PictureSize(player.window).width();
        const QImage shown = widget.grab().toImage();
        std::set<QRgb> colours;
        for (int y = 0; y < shown.height(); y += 7)
            for (int x = 0; x < shown.width(); x += 7)
                colours.insert(shown.pixel(x, y));
        EXPECT_GT(colours.size(), 8u) << size.width();
    }
    ASSERT_EQ(0, Tesmar_StopRealPlayEx(session));
    Tesmar_SetDataCallBack(session, nullptr, nullptr);
    Davo_Stop(player.port);
    Davo_CloseStream(player.port);
    player.draws = 0;
    Tesmar_SetVideoLevel(kNvr, 7, 0);
}

TEST_F(MavroTest, EncryptedStreamNeedsTheRightKey)
{
    struct Case {
        const char *key;
        bool plays;
    } cases[] = {{"ABCDEF", true}, {"WRONG1", false}, {"", false}};
    for (const Case &c : cases) {
        player.key = c.key;
        player.openResult = -1;
        player.window = 0;
        ASSERT_EQ(0, Tesmar_SetDataCallBack(session, &LivePlayer::OnData, &player));
        ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, "HLVI00000002", 1, c.key));
        ASSERT_TRUE(Pump([&] { return player.openResult >= 0; }));
        EXPECT_EQ(c.plays ? 1 : 0, player.openResult.load()) << c.key;
        if (c.plays) {
            DAVO_SYSTEM_TIME shown{};
            EXPECT_TRUE(Pump([&] { return Davo_GetSystemTime(player.port, &shown) != 0; }));
        } else {
            EXPECT_EQ(DAVO_ERR_KEY, player.openError.load());
        }
        Tesmar_StopRealPlayEx(session);
        Tesmar_SetDataCallBack(session, nullptr, nullptr);
        Davo_Stop(player.port);
        Davo_CloseStream(player.port);
        Davo_FreePort(player.port);
        ASSERT_TRUE(Davo_GetPort(&player.port));
    }
}

TEST_F(MavroTest, RecordedFilePlaysWhileItGrowsAndSteps)
{
    // Record two seconds of a download into a file.
    std::string all;
    ASSERT_NO_FATAL_FAILURE(RecordDownload(&all));
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/rec.qsc";
    // Write the first half; open; then append the rest while it plays.
    const size_t half = all.size() / 2;
    {
        std::ofstream out(path, std::ios::binary);
        out.write(all.data(), std::streamsize(half));
    }
    int port = -1;
    ASSERT_TRUE(Davo_GetPort(&port));
    struct End {
        std::atomic<int> count{0};
    } end;
    Davo_SetFileEndCallback(
        port, [](int, void *u) { ++static_cast<End *>(u)->count; }, &end);
    ASSERT_TRUE(Davo_OpenFile(port, path.c_str()));
    const unsigned firstFrames = Davo_GetFileTotalFrames(port);
    EXPECT_GT(firstFrames, 5u);
    unsigned first = 0, last = 0;
    ASSERT_TRUE(Davo_GetFileTimeEx(port, &first, &last, nullptr));
    EXPECT_NE(0xFFFFFFFFu, first);
    EXPECT_EQ(12u, (first >> 12) & 31u);
    EXPECT_EQ(0u, (first >> 6) & 63u);
    ASSERT_TRUE(Davo_Play(port, 0));
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out.write(all.data() + half, std::streamsize(all.size() - half));
    }
    ASSERT_TRUE(Davo_Fast(port) && Davo_Fast(port) && Davo_Fast(port));
    ASSERT_TRUE(Pump([&] { return end.count > 0; }, 15s));
    EXPECT_GT(Davo_GetFileTotalFrames(port), firstFrames);
    const unsigned total = Davo_GetFileTotalFrames(port);
    EXPECT_EQ(total - 1, Davo_GetCurrentFrameNum(port));
    EXPECT_GE(Davo_GetFileTime(port), 3u);

    // Position and frame stepping.
    ASSERT_TRUE(Davo_Pause(port, 1));
    ASSERT_TRUE(Davo_SetPlayPos(port, 0.5f));
    const unsigned middle = Davo_GetCurrentFrameNum(port);
    EXPECT_NEAR(double(middle), double(total - 1) / 2.0, 1.0);
    ASSERT_TRUE(Davo_OneByOne(port));
    EXPECT_EQ(middle + 1, Davo_GetCurrentFrameNum(port));
    ASSERT_TRUE(Davo_OneByOneBack(port));
    ASSERT_TRUE(Davo_OneByOneBack(port));
    EXPECT_EQ(middle - 1, Davo_GetCurrentFrameNum(port));
    DAVO_SYSTEM_TIME shown{};
    ASSERT_TRUE(Davo_GetSystemTime(port, &shown));
    EXPECT_EQ(12, shown.nHour);
    EXPECT_TRUE(Davo_Stop(port));
    EXPECT_TRUE(Davo_CloseFile(port));
    EXPECT_TRUE(Davo_FreePort(port));

    // Not a stream file.
    const std::string junk = dir.path().toStdString() + "/junk.bin";
    std::ofstream(junk) << "not a video";
    ASSERT_TRUE(Davo_GetPort(&port));
    EXPECT_FALSE(Davo_OpenFile(port, junk.c_str()));
    EXPECT_FALSE(Davo_OpenFile(port, (dir.path().toStdString() + "/missing").c_str()));
    EXPECT_EQ(DAVO_ERR_OPEN_FILE, Davo_GetLastError(port));
    Davo_FreePort(port);
}

// Each device try loads driver libraries that complain when missing: only
// what the device nodes can back is tried.
TEST(MavroHardware, OnlyDevicesTheNodesCanBackAreTried)
{
    const struct {
        mavro::HardwareNodes nodes;
        std::vector<int> expected;
    } cases[] = {
        {{false, false}, {}},
        {{true, false}, {AV_HWDEVICE_TYPE_VAAPI, AV_HWDEVICE_TYPE_VDPAU}},
        {{false, true}, {AV_HWDEVICE_TYPE_CUDA, AV_HWDEVICE_TYPE_VDPAU}},
        {{true, true}, {AV_HWDEVICE_TYPE_VAAPI, AV_HWDEVICE_TYPE_CUDA, AV_HWDEVICE_TYPE_VDPAU}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.expected, mavro::HardwareDevice::Candidates(c.nodes)) << c.nodes.renderNode << c.nodes.nvidia;
}

TEST(MavroEnlarger, NearestPixelAtCentres)
{
    QImage src(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            src.setPixel(x, y, qRgb(x * 10, y * 10, 0));
    struct Case {
        QSize size;
        std::vector<int> columns, rows; // expected source column and row of each target one
    } cases[] = {
        {{6, 4}, {0, 0, 1, 1, 2, 2}, {0, 0, 1, 1}},
        {{7, 5}, {0, 0, 1, 1, 1, 2, 2}, {0, 0, 1, 1, 1}},
        {{3, 2}, {0, 1, 2}, {0, 1}},
    };
    for (const Case &c : cases) {
        // Padded rows: the target's stride is not its width.
        QImage dst(c.size.width() + 3, c.size.height(), QImage::Format_RGB32);
        dst.fill(Qt::white);
        mavro::NearestEnlarger enlarger;
        enlarger.Enlarge(src, dst.bits(), dst.bytesPerLine(), c.size);
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x)
                EXPECT_EQ(src.pixel(c.columns[size_t(x)], c.rows[size_t(y)]), dst.pixel(x, y))
                    << c.size.width() << "x" << c.size.height() << " at " << x << "," << y;
        EXPECT_EQ(QColor(Qt::white).rgb(), dst.pixel(c.size.width(), 0)) << "wrote past the row";
    }
    EXPECT_TRUE(mavro::NearestEnlarger::Worthwhile({320, 180}, {959, 539}));
    EXPECT_FALSE(mavro::NearestEnlarger::Worthwhile({320, 180}, {479, 269}));
    EXPECT_FALSE(mavro::NearestEnlarger::Worthwhile({0, 0}, {959, 539}));
}

// Rows wide enough to be taken many pixels at a time (grown, shrunk a
// little, to half, to less than half) and their last few pixels sample the
// same centres as narrow ones.
TEST(MavroEnlarger, WideRowsTakeEveryPixelAtItsCentre)
{
    const QSize sizes[] = {{213, 3}, {479, 2}, {80, 2}, {51, 2}, {37, 2}, {8, 1}, {17, 3}};
    QImage src(101, 2, QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, y, qRgb(x, y * 100, 255 - x));
    for (const QSize &size : sizes) {
        QImage dst(size, QImage::Format_RGB32);
        mavro::NearestEnlarger enlarger;
        enlarger.Enlarge(src, dst.bits(), int(dst.bytesPerLine()), size);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int sx = (2 * x + 1) * src.width() / (2 * size.width());
                const int sy = (2 * y + 1) * src.height() / (2 * size.height());
                ASSERT_EQ(src.pixel(sx, sy), dst.pixel(x, y))
                    << size.width() << "x" << size.height() << " at " << x << "," << y;
            }
    }
}

// A YUV 4:2:0 frame of the size, its planes filled with a pattern of the
// given steps per column, row and plane.
static suite::AvPtr<AVFrame> PatternFrame(const QSize &size, int dx, int dy, int dp)
{
    suite::AvPtr<AVFrame> frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = size.width();
    frame->height = size.height();
    if (av_frame_get_buffer(frame.get(), 32) != 0)
        return nullptr;
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < (p ? (frame->height + 1) / 2 : frame->height); ++y)
            for (int x = 0; x < (p ? (frame->width + 1) / 2 : frame->width); ++x)
                frame->data[p][y * frame->linesize[p] + x] = uint8_t((x * dx + y * dy + p * dp) & 0xff);
    return frame;
}

// Made strip by strip, a picture is pixel for pixel what converting it whole
// and then resampling makes, whether it grows, shrinks past whole strips or
// ends in a short strip.
TEST(MavroEnlarger, StripsMakeTheSamePictureAsAWholeConversion)
{
    struct Case {
        QSize picture, cell;
    } cases[] = {
        {{640, 360}, {479, 269}}, {{320, 180}, {959, 539}}, {{96, 38}, {200, 77}},
        {{640, 360}, {100, 10}},  {{64, 36}, {64, 36}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1x%2 into %3x%4")
                         .arg(c.picture.width())
                         .arg(c.picture.height())
                         .arg(c.cell.width())
                         .arg(c.cell.height())
                         .toStdString());
        const suite::AvPtr<AVFrame> frame = PatternFrame(c.picture, 7, 13, 50);
        ASSERT_TRUE(frame);
        QImage whole(c.picture, QImage::Format_RGB32);
        mavro::FrameScaler wholeScaler;
        ASSERT_TRUE(wholeScaler.Scale(frame.get(), 0, 0, 0, 0, frame->width, frame->height, whole.bits(),
                                      int(whole.bytesPerLine())));
        QImage expected(c.cell, QImage::Format_RGB32), stripped(c.cell, QImage::Format_RGB32);
        mavro::NearestEnlarger enlarger;
        enlarger.Enlarge(whole, expected.bits(), int(expected.bytesPerLine()), c.cell);
        mavro::FrameScaler stripScaler, tailScaler;
        int converted = 0;
        const auto convert = [&](int firstRow, int rows, uchar *bits, int stride) {
            converted += rows;
            auto &scaler = rows == mavro::NearestEnlarger::kStripRows ? stripScaler : tailScaler;
            return scaler.Scale(frame.get(), 0, firstRow, frame->width, rows, frame->width, rows, bits, stride);
        };
        stripped.fill(Qt::white);
        ASSERT_TRUE(enlarger.Resample(c.picture, convert, stripped.bits(), int(stripped.bytesPerLine()), c.cell));
        EXPECT_EQ(expected, stripped);
        EXPECT_LE(converted, c.picture.height());
    }
    // A conversion that fails fails the picture.
    mavro::NearestEnlarger enlarger;
    QImage cell(40, 20, QImage::Format_RGB32);
    EXPECT_FALSE(enlarger.Resample(
        {80, 40}, [](int, int, uchar *, int) { return false; }, cell.bits(), int(cell.bytesPerLine()), cell.size()));
}

// A scaler that goes leaves its context to the next scaler of its shape (a
// new port's first picture is not held back making one); whatever context a
// scaler takes or changes to, it converts as a fresh context does.
TEST(MavroScaler, ScalersConvertAsAFreshContextWhicheverContextTheyInherit)
{
    struct Case {
        QSize in, out;
    } cases[] = {
        {{320, 180}, {320, 180}}, {{160, 90}, {320, 180}}, {{320, 180}, {320, 180}},
        {{320, 180}, {640, 360}}, {{160, 90}, {320, 180}}, {{96, 38}, {96, 38}},
    };
    mavro::FrameScaler lasting; // changes shape with every case
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1x%2 to %3x%4")
                         .arg(c.in.width())
                         .arg(c.in.height())
                         .arg(c.out.width())
                         .arg(c.out.height())
                         .toStdString());
        const suite::AvPtr<AVFrame> frame = PatternFrame(c.in, 5, 11, 70);
        ASSERT_TRUE(frame);
        QImage expected(c.out, QImage::Format_RGB32);
        suite::AvPtr<SwsContext> fresh(sws_getContext(c.in.width(), c.in.height(), AV_PIX_FMT_YUV420P, c.out.width(),
                                                      c.out.height(), AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr,
                                                      nullptr, nullptr));
        ASSERT_TRUE(fresh);
        uint8_t *planes[4] = {expected.bits(), nullptr, nullptr, nullptr};
        int strides[4] = {int(expected.bytesPerLine()), 0, 0, 0};
        sws_scale(fresh.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
        QImage made(c.out, QImage::Format_RGB32), changed(c.out, QImage::Format_RGB32);
        {
            mavro::FrameScaler scaler; // takes what the last case's scaler left
            ASSERT_TRUE(scaler.Scale(frame.get(), 0, 0, 0, 0, c.out.width(), c.out.height(), made.bits(),
                                     int(made.bytesPerLine())));
        }
        ASSERT_TRUE(lasting.Scale(frame.get(), 0, 0, 0, 0, c.out.width(), c.out.height(), changed.bits(),
                                  int(changed.bytesPerLine())));
        EXPECT_EQ(expected, made);
        EXPECT_EQ(expected, changed);
    }
}

TEST(MavroPictureFit, NearFitsAreCopiedAndTheRestTakeTheMeasuredPath)
{
    using Path = mavro::PictureFit::Path;
    QImage picture(320, 180, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x & 0xff, y & 0xff, (x * 7 + y) & 0xff));
    struct Case {
        QSize cell;
        Path drawn;
        Path chosen;
    } cases[] = {
        {{319, 179}, Path::Copy, Path::Copy}, // the bench grid's cells
        {{320, 180}, Path::Copy, Path::Copy},
        {{323, 183}, Path::Copy, Path::Copy}, // black bars
        {{160, 90}, Path::PainterScale, Path::Resample},
        {{480, 270}, Path::PainterScale, Path::Resample},
        {{640, 360}, Path::PainterScale, Path::Resample},
        {{5000, 2000}, Path::PainterScale, Path::PainterScale}, // beyond what the port makes
    };
    for (const Case &c : cases) {
        QImage cell(c.cell, QImage::Format_RGB32);
        cell.fill(Qt::red);
        QPainter painter(&cell);
        EXPECT_EQ(c.drawn, mavro::PictureFit::Draw(painter, cell.rect(), picture)) << c.cell.width();
        painter.end();
        EXPECT_EQ(c.chosen, mavro::PictureFit::Choose(picture.size(), c.cell)) << c.cell.width();
        if (c.drawn != Path::Copy)
            continue;
        // Pixel for pixel the centre of the picture, and black around it.
        const int dx = (c.cell.width() - picture.width()) / 2, dy = (c.cell.height() - picture.height()) / 2;
        for (int y = 0; y < c.cell.height(); ++y)
            for (int x = 0; x < c.cell.width(); ++x) {
                const QPoint from(x - dx, y - dy);
                const QRgb want = picture.rect().contains(from) ? picture.pixel(from) : qRgb(0, 0, 0);
                ASSERT_EQ(want, cell.pixel(x, y)) << c.cell.width() << " at " << x << "," << y;
            }
    }
}

// A shown 320×180 window attached to the presenter under `port`, detached
// when it goes.
struct AttachedWindow {
    explicit AttachedWindow(int port) : port(port)
    {
        widget.resize(320, 180);
        widget.show();
        window = DAVO_HWND(widget.winId());
        if (presenter)
            presenter->Attach(window, port, nullptr);
    }
    ~AttachedWindow()
    {
        if (presenter)
            presenter->Detach(window, port);
        QCoreApplication::processEvents();
    }
    mavro::Presenter *const presenter = mavro::Presenter::Instance();
    const int port;
    QWidget widget;
    DAVO_HWND window{};
};

QImage Filled(int width, int height, Qt::GlobalColor color)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(color);
    return picture;
}

// Runs the GUI loop for a while: for checks that nothing happens meanwhile.
static void PumpEvents(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(MavroPresenter, RepaintsCoalesceAndAHiddenWindowGetsNone)
{
    AttachedWindow attached(9001);
    mavro::Presenter *presenter = attached.presenter;
    ASSERT_NE(nullptr, presenter);
    QWidget &widget = attached.widget;
    const DAVO_HWND window = attached.window;
    const QImage picture = Filled(320, 180, Qt::blue);
    PumpEvents(50);
    const quint64 start = presenter->PaintCount(window);
    // A burst of pictures before the GUI runs: the first is painted at once,
    // then the newest that wait for the display tick, one repaint each.
    for (int i = 0; i < 20; ++i)
        presenter->Offer(window, 9001, picture);
    const quint64 expected = start + 1 + mavro::Presenter::kQueuedPictures;
    EXPECT_TRUE(suite::SpinUntil([&] { return presenter->PaintCount(window) >= expected; }));
    PumpEvents(100);
    const quint64 shown = presenter->PaintCount(window);
    EXPECT_LE(shown, expected + 1);
    // Hidden: pictures keep coming, nothing is painted.
    widget.hide();
    PumpEvents(50);
    const quint64 hidden = presenter->PaintCount(window);
    for (int i = 0; i < 10; ++i) {
        presenter->Offer(window, 9001, picture);
        PumpEvents(20);
    }
    EXPECT_EQ(hidden, presenter->PaintCount(window));
    // Shown again, the newest picture is painted.
    widget.show();
    PumpEvents(100);
    EXPECT_GT(presenter->PaintCount(window), hidden);
}

// A window its sibling covers whole gets no paint per picture; uncovered, it
// shows the newest.
TEST(MavroPresenter, AWindowCoveredWholeIsPaintedOnlyOnceUncovered)
{
    mavro::Presenter *presenter = mavro::Presenter::Instance();
    ASSERT_NE(nullptr, presenter);
    QWidget parent;
    parent.resize(320, 180);
    auto *video = new QWidget(&parent);
    video->setGeometry(0, 0, 320, 180);
    auto *cover = new QWidget(&parent);
    cover->setGeometry(0, 0, 320, 180);
    cover->setAutoFillBackground(true);
    parent.show();
    const DAVO_HWND window = DAVO_HWND(video->winId());
    cover->winId();
    cover->raise();
    presenter->Attach(window, 9006, nullptr);
    presenter->Offer(window, 9006, Filled(320, 180, Qt::red));
    PumpEvents(50);
    const quint64 covered = presenter->PaintCount(window);
    for (int i = 0; i < 10; ++i) {
        presenter->Offer(window, 9006, Filled(320, 180, Qt::green));
        PumpEvents(20);
    }
    EXPECT_EQ(covered, presenter->PaintCount(window));
    cover->hide();
    EXPECT_TRUE(suite::SpinUntil([&] { return presenter->PaintCount(window) > covered; }));
    presenter->Detach(window, 9006);
}

// A paint device whose drawing of a picture runs a test's step.
class DrawStepDevice : public QPaintDevice {
public:
    // step gets the picture being drawn.
    explicit DrawStepDevice(std::function<void(const QImage &)> step) : m_engine(std::move(step)) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 320;
        case PdmHeight:
            return 180;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(std::function<void(const QImage &)> step) : m_step(std::move(step)) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &pixmap, const QRectF &) override { m_step(pixmap.toImage()); }
        void drawImage(const QRectF &, const QImage &image, const QRectF &, Qt::ImageConversionFlags) override
        {
            m_step(image);
        }
        Type type() const override { return User; }

    private:
        std::function<void(const QImage &)> m_step;
    };
    mutable Engine m_engine;
};

// The decoders' pictures do not wait for the GUI's paint: a picture offered
// while another is being drawn is taken at once.
TEST(MavroPresenter, APictureIsOfferedWhileThePaintDraws)
{
    AttachedWindow attached(9004);
    mavro::Presenter *presenter = attached.presenter;
    ASSERT_NE(nullptr, presenter);
    QWidget &widget = attached.widget;
    const DAVO_HWND window = attached.window;
    presenter->Offer(window, 9004, Filled(320, 180, Qt::red));
    const QImage next = Filled(640, 360, Qt::blue);
    ASSERT_TRUE(suite::SpinUntil([&] { return presenter->PaintCount(window) > 0; }));
    int draws = 0;
    bool offeredDuringDraw = false;
    DrawStepDevice device([&](const QImage &) {
        ++draws;
        auto offered = std::make_shared<std::atomic<bool>>(false);
        std::thread decoder([presenter, window, next, offered] {
            presenter->Offer(window, 9004, next);
            *offered = true;
        });
        // With the lock held over the draw the offer only comes once the
        // paint ends: then the decoder is let go and finishes after it.
        offeredDuringDraw = suite::SpinUntil([&] { return offered->load(); });
        if (offeredDuringDraw)
            decoder.join();
        else
            decoder.detach();
    });
    {
        QPainter painter(&device);
        ASSERT_TRUE(presenter->PaintInto(&widget, painter));
    }
    EXPECT_EQ(1, draws);
    EXPECT_TRUE(offeredDuringDraw);
    EXPECT_TRUE(suite::SpinUntil([&] { return presenter->PictureSize(window) == QSize(640, 360); }));
}

// A widget that paints the player's pictures itself and notes the colour at
// its centre whenever it changes.
class ColourTrail : public QWidget {
public:
    ColourTrail()
    {
        mavro::PictureSurface::PaintsItself(this);
        resize(64, 36);
    }
    std::vector<QRgb> colours;
    // The colours from the first time `from` was painted on.
    std::vector<QRgb> Since(QRgb from) const
    {
        return {std::find(colours.begin(), colours.end(), from), colours.end()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QImage canvas(size(), QImage::Format_RGB32);
        canvas.fill(Qt::gray);
        {
            QPainter onCanvas(&canvas);
            mavro::PictureSurface::Paint(this, onCanvas);
        }
        QPainter(this).drawImage(0, 0, canvas);
        const QRgb centre = canvas.pixel(width() / 2, height() / 2);
        if (colours.empty() || colours.back() != centre)
            colours.push_back(centre);
    }
};

QRgb NthColour(int n)
{
    return qRgb(20 + 9 * n, 100 + n, 230 - 7 * n);
}

// Pictures that come together (a burst from the network) are each painted,
// in order, one a display tick; a GUI further behind than the queue paints
// the newest of them.
TEST(MavroPresenter, PicturesOfABurstArePaintedInTurn)
{
    mavro::Presenter *presenter = mavro::Presenter::Instance();
    ASSERT_NE(nullptr, presenter);
    constexpr int kQueued = mavro::Presenter::kQueuedPictures;
    struct Case {
        int burst;
        int firstShown; // of the burst
    } cases[] = {{1, 0}, {2, 0}, {kQueued, 0}, {kQueued + 2, 2}};
    int port = 9100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.burst);
        ColourTrail widget;
        widget.show();
        const DAVO_HWND window = DAVO_HWND(widget.winId());
        presenter->Attach(window, ++port, nullptr);
        const QRgb white = qRgb(255, 255, 255);
        presenter->Offer(window, port, Filled(64, 36, Qt::white));
        ASSERT_TRUE(suite::SpinUntil([&] { return !widget.colours.empty() && widget.colours.back() == white; }));
        std::vector<QRgb> expected{white};
        for (int i = 0; i < c.burst; ++i) {
            QImage picture(64, 36, QImage::Format_RGB32);
            picture.fill(NthColour(i));
            presenter->Offer(window, port, picture);
            if (i >= c.firstShown)
                expected.push_back(NthColour(i));
        }
        EXPECT_TRUE(suite::SpinUntil([&] { return widget.colours.back() == expected.back(); }));
        EXPECT_EQ(expected, widget.Since(white));
        presenter->Detach(window, port);
    }
}

// The port fills its pooled buffers while the presenter holds the picture
// shown and those waiting for the tick: none of them is written over, and
// steady pictures make no new buffer.
TEST(MavroImagePool, PicturesHeldByThePresenterAreNotRefilled)
{
    mavro::Presenter *presenter = mavro::Presenter::Instance();
    ASSERT_NE(nullptr, presenter);
    ColourTrail widget;
    widget.show();
    const DAVO_HWND window = DAVO_HWND(widget.winId());
    presenter->Attach(window, 9200, nullptr);
    // Black: attached, no picture yet.
    ASSERT_TRUE(suite::SpinUntil([&] { return !widget.colours.empty() && widget.colours.back() == qRgb(0, 0, 0); }));
    mavro::ImagePool pool;
    constexpr int kPictures = 40;
    quint64 warm = 0;
    for (int i = 0; i < kPictures; ++i) {
        uchar *bits = nullptr;
        QImage picture = pool.Take(window, widget.size(), &bits);
        for (int y = 0; y < picture.height(); ++y)
            std::fill_n(reinterpret_cast<QRgb *>(bits + y * picture.bytesPerLine()), picture.width(), NthColour(i));
        presenter->Offer(window, 9200, picture);
        if (i == mavro::ImagePool::kBuffers)
            warm = pool.Made();
    }
    EXPECT_EQ(warm, pool.Made()) << "made buffers while the presenter held its pictures";
    // Painted: the first at once, then the newest that waited, each as filled.
    std::vector<QRgb> expected{NthColour(0)};
    for (int i = kPictures - mavro::Presenter::kQueuedPictures; i < kPictures; ++i)
        expected.push_back(NthColour(i));
    EXPECT_TRUE(suite::SpinUntil([&] { return !widget.colours.empty() && widget.colours.back() == expected.back(); }));
    EXPECT_EQ(expected, widget.Since(NthColour(0)));
    presenter->Detach(window, 9200);
}

// A picture the GUI is drawing when its port lets it go is not refilled by
// the port's next pictures.
TEST(MavroImagePool, APictureBeingDrawnIsNotRefilled)
{
    AttachedWindow attached(9201);
    mavro::Presenter *presenter = attached.presenter;
    ASSERT_NE(nullptr, presenter);
    const QSize size = attached.widget.size();
    mavro::ImagePool pool;
    uchar *bits = nullptr;
    QImage first = pool.Take(attached.window, size, &bits);
    std::fill_n(reinterpret_cast<QRgb *>(bits), size_t(first.bytesPerLine() / 4) * size_t(size.height()),
                qRgb(255, 0, 0));
    presenter->Offer(attached.window, 9201, first);
    first = QImage(); // the presenter's now
    ASSERT_TRUE(suite::SpinUntil([&] { return presenter->PaintCount(attached.window) > 0; }));
    std::set<QRgb> drawn;
    DrawStepDevice device([&](const QImage &image) {
        // The port stops showing in the window and fills more pictures.
        presenter->Detach(attached.window, 9201);
        for (int i = 0; i < 2 * mavro::ImagePool::kBuffers; ++i) {
            uchar *more = nullptr;
            QImage next = pool.Take(attached.window, size, &more);
            std::fill_n(more, size_t(next.bytesPerLine()) * size_t(size.height()), uchar(0x40));
        }
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn.insert(image.pixel(x, y));
    });
    {
        QPainter painter(&device);
        ASSERT_TRUE(presenter->PaintInto(&attached.widget, painter));
    }
    EXPECT_EQ(std::set<QRgb>{qRgb(255, 0, 0)}, drawn);
}

TEST(MavroPresenter, AFirstPictureIsPaintedAheadOfQueuedWorkAndOfTheTick)
{
    mavro::Presenter *presenter = mavro::Presenter::Instance();
    ASSERT_NE(nullptr, presenter);
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(Qt::green);
    // Another window keeps the display ticking.
    QWidget busy;
    busy.resize(160, 90);
    busy.show();
    const DAVO_HWND busyWindow = DAVO_HWND(busy.winId());
    presenter->Attach(busyWindow, 9003, nullptr);
    QWidget widget;
    widget.resize(320, 180);
    widget.show();
    const DAVO_HWND window = DAVO_HWND(widget.winId());
    // A fresh start, and a start again after a stop.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        presenter->Attach(window, 9002, nullptr);
        PumpEvents(30);
        presenter->Offer(busyWindow, 9003, picture);
        presenter->Offer(busyWindow, 9003, picture);
        const quint64 ticked = presenter->PaintCount(busyWindow);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (presenter->PaintCount(busyWindow) == ticked && std::chrono::steady_clock::now() < giveUp)
            QApplication::processEvents();
        ASSERT_GT(presenter->PaintCount(busyWindow), ticked);
        // Work already queued on the GUI thread when the picture arrives.
        const quint64 before = presenter->PaintCount(window);
        quint64 seenByQueuedWork = before;
        QMetaObject::invokeMethod(
            qApp, [&] { seenByQueuedWork = presenter->PaintCount(window); }, Qt::QueuedConnection);
        presenter->Offer(window, 9002, picture);
        QApplication::processEvents();
        EXPECT_GT(seenByQueuedWork, before);
        EXPECT_EQ(QSize(320, 180), presenter->PictureSize(window));
        presenter->Detach(window, 9002);
        PumpEvents(20);
    }
    presenter->Detach(busyWindow, 9003);
    PumpEvents(20);
}

// A widget that paints the player's pictures itself and marks its corner.
class SelfPaintingWidget : public QWidget {
public:
    SelfPaintingWidget() { mavro::PictureSurface::PaintsItself(this); }
    int ownPaints = 0;
    bool pictureShown = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        pictureShown = mavro::PictureSurface::Paint(this, painter);
        if (!pictureShown)
            painter.fillRect(rect(), Qt::darkGray);
        painter.fillRect(0, 0, 4, 4, Qt::white);
        ++ownPaints;
    }
};

TEST(MavroPresenter, AWidgetThatPaintsItselfDrawsTheNewestPictureUnderItsOwn)
{
    mavro::Presenter *presenter = mavro::Presenter::Instance();
    ASSERT_NE(nullptr, presenter);
    SelfPaintingWidget widget;
    widget.resize(320, 180);
    widget.show();
    const DAVO_HWND window = DAVO_HWND(widget.winId());
    PumpEvents(20);
    // Before any port shows in it, the widget paints its own background.
    EXPECT_EQ(widget.grab().toImage().pixelColor(100, 100), QColor(Qt::darkGray));

    presenter->Attach(window, 9002, nullptr);
    PumpEvents(50);
    EXPECT_EQ(widget.grab().toImage().pixelColor(100, 100), QColor(Qt::black));
    const int before = widget.ownPaints;
    const quint64 start = presenter->PaintCount(window);
    // Three pictures before the GUI runs: each painted in turn, the last stays.
    for (QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
        QImage picture(320, 180, QImage::Format_RGB32);
        picture.fill(colour);
        presenter->Offer(window, 9002, picture);
    }
    EXPECT_TRUE(suite::SpinUntil([&] { return presenter->PaintCount(window) >= start + 3; }));
    PumpEvents(100);
    EXPECT_GE(widget.ownPaints, before + 3);
    EXPECT_LE(presenter->PaintCount(window), start + 4);
    EXPECT_TRUE(widget.pictureShown);
    const QImage shown = widget.grab().toImage();
    EXPECT_EQ(shown.pixelColor(100, 100), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::white));

    presenter->Detach(window, 9002);
    PumpEvents(50);
    EXPECT_EQ(widget.grab().toImage().pixelColor(100, 100), QColor(Qt::darkGray));
}

// A widget that starts painting the pictures itself after a port shows in it
// gets its paint events from then on, with its own drawing over the picture.
TEST(MavroPresenter, AWidgetThatTakesOverItsPaintAfterAttachGetsItsPaintEvents)
{
    mavro::Presenter *presenter = mavro::Presenter::Instance();
    ASSERT_NE(nullptr, presenter);
    struct LateSurface : QWidget {
        int ownPaints = 0;
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            mavro::PictureSurface::Paint(this, painter);
            painter.fillRect(0, 0, 4, 4, Qt::white);
            ++ownPaints;
        }
    } widget;
    widget.resize(320, 180);
    widget.show();
    const DAVO_HWND window = DAVO_HWND(widget.winId());
    presenter->Attach(window, 9005, nullptr);
    presenter->Offer(window, 9005, Filled(320, 180, Qt::red));
    ASSERT_TRUE(suite::SpinUntil([&] { return presenter->PaintCount(window) > 0; }));
    EXPECT_EQ(0, widget.ownPaints) << "the presenter paints a plain widget";
    mavro::PictureSurface::PaintsItself(&widget);
    presenter->Offer(window, 9005, Filled(320, 180, Qt::blue));
    EXPECT_TRUE(suite::SpinUntil([&] { return widget.ownPaints > 0; }));
    const QImage shown = widget.grab().toImage();
    EXPECT_EQ(shown.pixelColor(100, 100), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::white));
    presenter->Detach(window, 9005);
}

// Pictures still waiting for the tick when their port lets the window go are
// dropped: the next port's pictures follow in turn, none of the old ones.
TEST(MavroPresenter, PicturesWaitingAtADetachAreNotShownUnderTheNextPort)
{
    mavro::Presenter *presenter = mavro::Presenter::Instance();
    ASSERT_NE(nullptr, presenter);
    ColourTrail widget;
    widget.show();
    const DAVO_HWND window = DAVO_HWND(widget.winId());
    presenter->Attach(window, 9300, nullptr);
    presenter->Offer(window, 9300, Filled(64, 36, Qt::white));
    ASSERT_TRUE(
        suite::SpinUntil([&] { return !widget.colours.empty() && widget.colours.back() == qRgb(255, 255, 255); }));
    // Queued behind the shown picture, then the port goes before a tick.
    std::vector<QRgb> left;
    for (int i = 0; i < mavro::Presenter::kQueuedPictures; ++i) {
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(NthColour(i));
        presenter->Offer(window, 9300, picture);
        left.push_back(NthColour(i));
    }
    presenter->Detach(window, 9300);
    presenter->Attach(window, 9301, nullptr);
    std::vector<QRgb> expected;
    for (int i = 10; i < 13; ++i) {
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(NthColour(i));
        presenter->Offer(window, 9301, picture);
        expected.push_back(NthColour(i));
    }
    EXPECT_TRUE(suite::SpinUntil([&] { return widget.colours.back() == expected.back(); }));
    EXPECT_EQ(expected, widget.Since(expected.front()));
    for (QRgb colour : left)
        EXPECT_EQ(widget.colours.end(), std::find(widget.colours.begin(), widget.colours.end(), colour));
    presenter->Detach(window, 9301);
}

// A window detached while pictures of several windows wait for the tick
// takes only its own off the queue: the others' are still painted in turn.
TEST(MavroPresenter, ADetachWhilePicturesWaitLeavesTheOtherWindowsQueued)
{
    mavro::Presenter *presenter = mavro::Presenter::Instance();
    ASSERT_NE(nullptr, presenter);
    constexpr int kWindows = 3;
    constexpr int kGone = 1; // the window detached
    ColourTrail widgets[kWindows];
    const QRgb white = qRgb(255, 255, 255);
    for (int w = 0; w < kWindows; ++w) {
        widgets[w].show();
        presenter->Attach(DAVO_HWND(widgets[w].winId()), 9400 + w, nullptr);
        presenter->Offer(DAVO_HWND(widgets[w].winId()), 9400 + w, Filled(64, 36, Qt::white));
    }
    for (int w = 0; w < kWindows; ++w)
        ASSERT_TRUE(
            suite::SpinUntil([&] { return !widgets[w].colours.empty() && widgets[w].colours.back() == white; }));
    // Queued for every window before a tick, then one window goes.
    auto colourOf = [](int w, int i) { return NthColour(w * 8 + i); };
    for (int i = 0; i < mavro::Presenter::kQueuedPictures; ++i)
        for (int w = 0; w < kWindows; ++w) {
            QImage picture(64, 36, QImage::Format_RGB32);
            picture.fill(colourOf(w, i));
            presenter->Offer(DAVO_HWND(widgets[w].winId()), 9400 + w, picture);
        }
    presenter->Detach(DAVO_HWND(widgets[kGone].winId()), 9400 + kGone);
    for (int w = 0; w < kWindows; ++w) {
        SCOPED_TRACE(w);
        std::vector<QRgb> queued;
        for (int i = 0; i < mavro::Presenter::kQueuedPictures; ++i)
            queued.push_back(colourOf(w, i));
        if (w == kGone) {
            for (QRgb colour : queued)
                EXPECT_EQ(widgets[w].colours.end(),
                          std::find(widgets[w].colours.begin(), widgets[w].colours.end(), colour));
            continue;
        }
        EXPECT_TRUE(suite::SpinUntil([&] { return widgets[w].colours.back() == queued.back(); }));
        EXPECT_EQ(queued, widgets[w].Since(queued.front()));
    }
    for (int w = 0; w < kWindows; ++w)
        if (w != kGone)
            presenter->Detach(DAVO_HWND(widgets[w].winId()), 9400 + w);
}

// A start's first picture is on the screen before the display callback's
// work on the GUI thread (a start's reports) runs: that work already running
// when the picture is offered would otherwise keep it off the screen. A
// start, and a start again after a stop.
TEST_F(MavroTest, AStartsFirstPictureIsPaintedBeforeItsDisplayCallbacksWork)
{
    mavro::Presenter *presenter = mavro::Presenter::Instance();
    ASSERT_NE(nullptr, presenter);
    struct Surface : QWidget {
        Surface() { mavro::PictureSurface::PaintsItself(this); }
        std::atomic<bool> pictureDrawn{false};
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            const bool offered = !mavro::Presenter::Instance()->PictureSize(DAVO_HWND(winId())).isEmpty();
            if (mavro::PictureSurface::Paint(this, painter) && offered)
                pictureDrawn = true;
        }
    } surface;
    surface.resize(320, 180);
    surface.show();
    struct Report {
        Surface *surface;
        std::atomic<int> pictures{0};
        std::atomic<int> drawnAtReport{-1};
    } report{&surface};
    player.window = DAVO_HWND(surface.winId());
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        surface.pictureDrawn = false;
        report.pictures = 0;
        report.drawnAtReport = -1;
        // The first picture's callback hands work to the GUI thread and
        // returns once that work runs, as a busy GUI thread would take it.
        ASSERT_TRUE(Davo_SetDisplayCallBackEx(
            player.port,
            [](DAVO_FRAME_INFO *info) {
                auto *r = static_cast<Report *>(info->pUser);
                if (++r->pictures != 1)
                    return;
                QMetaObject::invokeMethod(
                    qApp, [r] { r->drawnAtReport = r->surface->pictureDrawn ? 1 : 0; }, Qt::QueuedConnection);
                suite::SpinUntil([r] { return r->drawnAtReport >= 0; }, 5000);
            },
            &report));
        ASSERT_EQ(0, Tesmar_SetDataCallBack(session, &LivePlayer::OnData, &player));
        ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kNvr, 1, ""));
        ASSERT_TRUE(Pump([&] { return report.drawnAtReport >= 0; }));
        EXPECT_EQ(1, report.drawnAtReport.load());
        ASSERT_EQ(0, Tesmar_StopRealPlayEx(session));
        Tesmar_SetDataCallBack(session, nullptr, nullptr);
        Davo_Stop(player.port);
        Davo_CloseStream(player.port);
        Pump([] { return false; }, 100ms);
    }
}

// A play's first picture goes to a window larger than it at its own size,
// though the window's size is known: making the port's first buffers of the
// window's size held it back for milliseconds. The pictures after it come at
// the window's size.
TEST_F(MavroTest, APlaysFirstPictureGoesAtItsOwnSizeAndTheNextAtTheWindows)
{
    mavro::Presenter *presenter = mavro::Presenter::Instance();
    ASSERT_NE(nullptr, presenter);
    QWidget surface;
    const QSize cell(500, 300); // no picture size of the cloud is near it
    surface.resize(cell);
    surface.show();
    player.window = DAVO_HWND(surface.winId());
    struct Feed {
        LivePlayer *player;
        mavro::Presenter *presenter;
        std::atomic<bool> sized{false};
        static int OnData(int type, const char *data, int length, void *user)
        {
            auto *self = static_cast<Feed *>(user);
            LivePlayer::OnData(type, data, length, self->player);
            // The stream goes on once the GUI thread knows the window's size.
            if (type == TESMAR_DATA_HEADER)
                self->sized = suite::SpinUntil(
                    [self] { return !self->presenter->TargetSize(self->player->window).isEmpty(); }, 5000);
            return 1;
        }
    } feed{&player, presenter};
    struct First {
        mavro::Presenter *presenter = nullptr;
        DAVO_HWND window = 0;
        std::mutex mutex;
        QSize picture, handed;
    } first;
    first.presenter = presenter;
    first.window = player.window;
    ASSERT_TRUE(Davo_SetDisplayCallBackEx(
        player.port,
        [](DAVO_FRAME_INFO *info) {
            auto *f = static_cast<First *>(info->pUser);
            std::lock_guard<std::mutex> lock(f->mutex);
            if (!f->picture.isEmpty())
                return;
            f->picture = QSize(info->nWidth, info->nHeight);
            f->handed = f->presenter->PictureSize(f->window);
        },
        &first));
    ASSERT_EQ(0, Tesmar_SetDataCallBack(session, &Feed::OnData, &feed));
    ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kNvr, 1, ""));
    EXPECT_TRUE(Pump([&] { return presenter->PictureSize(player.window) == cell; }));
    ASSERT_EQ(0, Tesmar_StopRealPlayEx(session));
    Tesmar_SetDataCallBack(session, nullptr, nullptr);
    Davo_Stop(player.port);
    Davo_SetDisplayCallBackEx(player.port, nullptr, nullptr);
    EXPECT_TRUE(feed.sized);
    std::lock_guard<std::mutex> lock(first.mutex);
    ASSERT_FALSE(first.picture.isEmpty());
    EXPECT_EQ(first.picture, first.handed);
}

TEST_F(MavroTest, SteadyDecodingAllocatesNoFrameOrPacket)
{
    const halvane::testing::CapturedStream stream = halvane::testing::CaptureRecording(kNvr, 1, 4);
    streamfmt::PacketParser parser;
    parser.Push(stream.header.data(), stream.header.size());
    for (const std::string &block : stream.blocks)
        parser.Push(block.data(), block.size());
    std::vector<std::string> units;
    streamfmt::StreamHeader h;
    streamfmt::StreamPacket p;
    for (auto item = parser.Next(&h, &p); item != streamfmt::PacketParser::Item::None; item = parser.Next(&h, &p))
        if (item == streamfmt::PacketParser::Item::Packet && !p.IsEncrypted())
            units.push_back(p.payload);
    ASSERT_GE(units.size(), 40u);
    mavro::VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open());
    std::vector<mavro::FramePtr> frames;
    mavro::FramePtr shown; // as a port holds its last picture
    uint64_t warm = 0;
    size_t pictures = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        frames.clear();
        decoder.Decode(reinterpret_cast<const uint8_t *>(units[i].data()), units[i].size(), int64_t(i), &frames);
        for (mavro::FramePtr &f : frames) {
            decoder.Recycle(std::move(shown));
            shown = std::move(f);
            ++pictures;
        }
        if (i == 10)
            warm = decoder.Allocations();
    }
    decoder.Recycle(std::move(shown));
    EXPECT_GT(pictures, units.size() / 2);
    EXPECT_EQ(warm, decoder.Allocations()) << "allocated after the first pictures";
}

TEST(MavroPorts, BadPortsAndOrder)
{
    EXPECT_FALSE(Davo_Play(-1, 0));
    EXPECT_FALSE(Davo_InputData(DAVO_MAX_PORTS - 1, "x", 1));
    int port = -1;
    ASSERT_TRUE(Davo_GetPort(&port));
    EXPECT_FALSE(Davo_InputData(port, "abc", 3));
    EXPECT_EQ(DAVO_ERR_ORDER, Davo_GetLastError(port));
    EXPECT_FALSE(Davo_OpenStream(port, "IMK4short", 9, 1024));
    EXPECT_EQ(DAVO_ERR_HEADER, Davo_GetLastError(port));
    EXPECT_FALSE(Davo_GetJPEG(port, nullptr, 0, nullptr));
    streamfmt::StreamHeader h;
    h.width = 320;
    h.height = 180;
    const std::string bytes = h.ToBytes();
    ASSERT_TRUE(Davo_OpenStream(port, bytes.data(), int(bytes.size()), 65536));
    // Garbage and a full buffer are refused, never a crash.
    std::string junk(70000, 'Q');
    EXPECT_FALSE(Davo_InputData(port, junk.data(), int(junk.size())));
    EXPECT_EQ(DAVO_ERR_BUF_OVER, Davo_GetLastError(port));
    ASSERT_TRUE(Davo_Play(port, 0));
    EXPECT_TRUE(Davo_InputData(port, junk.data(), 30000));
    EXPECT_TRUE(Davo_FreePort(port));
    EXPECT_FALSE(Davo_FreePort(port));
}

// FFmpeg is loaded with the first port: without it no port is handed out,
// with a reason in the log, and nothing crashes.
TEST(MavroPortsDeathTest, WithoutFfmpegNoPortAndAClearError)
{
    if (!avlazy::Lazy())
        GTEST_SKIP() << "FFmpeg is linked in this build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            avlazy::UseLibrariesForTest({"libavlazy-missing.so.0"});
            int port = 7;
            const bool refused = Davo_GetPort(&port) == 0 && port == -1 &&
                                 Davo_GetLastError(port) == DAVO_ERR_NOT_SUPPORT && !avlazy::Loaded();
            std::fprintf(stderr, "refused %d\n", refused ? 1 : 0);
            std::exit(refused ? 0 : 1);
        },
        testing::ExitedWithCode(0), "refused 1");
}

TEST_F(MavroTest, PortFreedFromItsOwnCallback)
{
    static std::atomic<int> freed{0};
    freed = 0;
    struct Ctx {
        int port;
    } ctx{player.port};
    Davo_SetDisplayCallBackEx(
        player.port,
        [](DAVO_FRAME_INFO *info) {
            auto *c = static_cast<Ctx *>(info->pUser);
            if (c->port >= 0 && Davo_FreePort(c->port)) {
                c->port = -1;
                ++freed;
            }
        },
        &ctx);
    ASSERT_EQ(0, Tesmar_SetDataCallBack(session, &LivePlayer::OnData, &player));
    ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kNvr, 9, ""));
    ASSERT_TRUE(Pump([&] { return freed > 0; }));
    Tesmar_StopRealPlayEx(session);
    Tesmar_SetDataCallBack(session, nullptr, nullptr);
    EXPECT_EQ(1, freed.load());
    ASSERT_TRUE(Davo_GetPort(&player.port)); // for TearDown
}

TEST_F(MavroTest, DisplayRegionAndFisheyeView)
{
    QWidget main, fisheye;
    main.resize(320, 180);
    fisheye.resize(200, 200);
    main.show();
    fisheye.show();
    player.window = DAVO_HWND(main.winId());
    ASSERT_EQ(0, Tesmar_SetDataCallBack(session, &LivePlayer::OnData, &player));
    ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kNvr, 11, ""));
    ASSERT_TRUE(Pump([&] { return player.draws > 1; }));
    DAVO_RECT zoom{80, 45, 240, 135};
    EXPECT_TRUE(Davo_SetDisplayRegion(player.port, 0, &zoom, player.window, 1));
    DAVO_RECT empty{10, 10, 10, 50};
    EXPECT_FALSE(Davo_SetDisplayRegion(player.port, 0, &empty, player.window, 1));
    EXPECT_TRUE(Davo_SetDisplayRegion(player.port, 0, nullptr, 0, 1));

    struct Fec {
        std::atomic<int> draws{0};
    } fec;
    unsigned sub = 0;
    ASSERT_FALSE(Davo_FEC_GetPort(player.port, &sub, 3, 1280)); // not enabled yet
    ASSERT_TRUE(Davo_FEC_Enable(player.port));
    ASSERT_TRUE(Davo_FEC_GetPort(player.port, &sub, 3, 1280));
    ASSERT_TRUE(Davo_FEC_SetWnd(player.port, sub, DAVO_HWND(fisheye.winId())));
    ASSERT_TRUE(Davo_FEC_SetCallBack(
        player.port, sub,
        [](void *u, unsigned, unsigned, QPainter *p, unsigned w, unsigned) {
            if (p && w > 0)
                ++static_cast<Fec *>(u)->draws;
        },
        &fec));
    ASSERT_TRUE(Davo_FEC_SetCorrectEffect(player.port, sub, 256, 0.0f));
    float v = 0;
    ASSERT_TRUE(Davo_FEC_GetViewParam(player.port, sub, 3, &v));
    EXPECT_FLOAT_EQ(1.0f, v);
    ASSERT_TRUE(Davo_FEC_SetViewParam(player.port, sub, 3, v - 0.5f));
    ASSERT_TRUE(Davo_FEC_SetViewParam(player.port, sub, 1, 0.8f));
    ASSERT_TRUE(Pump([&] { return fec.draws > 1; }));
    ASSERT_TRUE(Davo_FEC_DelPort(player.port, sub));
    ASSERT_TRUE(Davo_FEC_Disable(player.port));
    EXPECT_FALSE(Davo_FEC_DelPort(player.port, sub));
    Tesmar_StopRealPlayEx(session);
    Tesmar_SetDataCallBack(session, nullptr, nullptr);
}

TEST_F(MavroTest, FreeStopAndCloseWaitForTheRunningDisplayCallback)
{
    struct Case {
        const char *call;
        int (*run)(int port);
    } cases[] = {{"Davo_FreePort", Davo_FreePort}, {"Davo_Stop", Davo_Stop}, {"Davo_CloseStream", Davo_CloseStream}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        LongWaitLog warnings;
        CallbackLatch held;
        Davo_SetDisplayCallBackEx(player.port, &HoldDisplay, &held);
        ASSERT_EQ(0, Tesmar_SetDataCallBack(session, &LivePlayer::OnData, &player));
        ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kNvr, 9, ""));
        ASSERT_TRUE(held.WaitEntered());

        const int port = player.port;
        EXPECT_TRUE(streamfmt::testing::FreeWaitsForTheHeldCallback(
            warnings, held, [&] { c.run(port); }, c.call, "Mavro port " + std::to_string(port)));
        Tesmar_StopRealPlayEx(session);
        Tesmar_SetDataCallBack(session, nullptr, nullptr);
        const int calls = held.Calls();
        if (c.run != Davo_FreePort)
            Davo_FreePort(port); // joins the port's thread: nothing more can come
        EXPECT_EQ(calls, held.Calls());
        ASSERT_TRUE(Davo_GetPort(&player.port));
    }
}

TEST_F(MavroTest, FreeWhileAnotherThreadIsInACallOnThePortWaitsForTheFileEndCallback)
{
    std::string all;
    ASSERT_NO_FATAL_FAILURE(RecordDownload(&all));
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/rec.qsc";
    std::ofstream(path, std::ios::binary).write(all.data(), std::streamsize(all.size()));

    LongWaitLog warnings;
    CallbackLatch held;
    int port = -1;
    ASSERT_TRUE(Davo_GetPort(&port));
    Davo_SetFileEndCallback(port, &HoldFileEnd, &held);
    ASSERT_TRUE(Davo_OpenFile(port, path.c_str()));
    ASSERT_TRUE(Davo_Play(port, 0));
    ASSERT_TRUE(Davo_Fast(port) && Davo_Fast(port) && Davo_Fast(port) && Davo_Fast(port));
    ASSERT_TRUE(held.WaitEntered());
    // This thread waits inside a call for the port's thread, held in the callback.
    std::thread inCall([port] { Davo_SetPlayPos(port, 0.5f); });
    EXPECT_TRUE(streamfmt::testing::FreeWaitsForTheHeldCallback(
        warnings, held, [port] { Davo_FreePort(port); }, "Davo_FreePort", "Mavro port " + std::to_string(port)));
    inCall.join();
    EXPECT_EQ(1, held.Calls());
}

// Ports started and freed from another thread while their display callback
// runs; with the sanitizer build a callback that outlived its free shows.
TEST_F(MavroTest, StartAndFreeCyclesWithCallbacksRunning)
{
    std::string all;
    ASSERT_NO_FATAL_FAILURE(RecordDownload(&all));
    const size_t headerSize = streamfmt::kHeaderSize;
    struct Sink {
        std::atomic<int> calls{0};
    };
    for (int i = 0; i < 500; ++i) {
        auto sink = std::make_unique<Sink>();
        int port = -1;
        ASSERT_TRUE(Davo_GetPort(&port));
        Davo_SetDisplayCallBackEx(
            port, [](DAVO_FRAME_INFO *info) { ++static_cast<Sink *>(info->pUser)->calls; }, sink.get());
        ASSERT_TRUE(Davo_OpenStream(port, all.data(), int(headerSize), 8388608));
        ASSERT_TRUE(Davo_Play(port, 0));
        ASSERT_TRUE(Davo_InputData(port, all.data() + headerSize, int(all.size() - headerSize)));
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (sink->calls == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        ASSERT_GT(sink->calls.load(), 0) << "cycle " << i;
        std::thread([port] { Davo_FreePort(port); }).join();
        sink.reset(); // a callback still running would now use freed memory
    }
}

// The port's thread decodes and presents while other threads play, pause,
// stop, capture and change the region, and stream headers change the frame
// rate in between: every field the port thread reads is copied under the
// port's lock (run under the sanitizer build; clean under ThreadSanitizer).
TEST_F(MavroTest, ControlCallsRaceTheDecodingThread)
{
    std::string all;
    ASSERT_NO_FATAL_FAILURE(RecordDownload(&all));
    const size_t headerSize = streamfmt::kHeaderSize;
    streamfmt::StreamHeader header;
    ASSERT_TRUE(streamfmt::StreamHeader::Parse(reinterpret_cast<const uint8_t *>(all.data()), headerSize, &header));
    const int firstRate = header.frameRate;
    const int otherRate = firstRate == 12 ? 13 : 12;
    header.frameRate = uint16_t(otherRate);
    std::string otherHeader(headerSize, '\0');
    header.Serialize(reinterpret_cast<uint8_t *>(&otherHeader[0]));
    const std::string firstHeader = all.substr(0, headerSize);
    const std::string body = all.substr(headerSize);

    struct Sink {
        std::atomic<int> calls{0};
        std::atomic<int> badRates{0};
        int rates[2];
    } sink{{0}, {0}, {firstRate, otherRate}};
    int port = -1;
    ASSERT_TRUE(Davo_GetPort(&port));
    struct Freed {
        int port;
        ~Freed() { Davo_FreePort(port); }
    } freed{port};
    Davo_SetDisplayCallBackEx(
        port,
        [](DAVO_FRAME_INFO *info) {
            auto *s = static_cast<Sink *>(info->pUser);
            ++s->calls;
            if (info->nFrameRate != s->rates[0] && info->nFrameRate != s->rates[1])
                ++s->badRates;
        },
        &sink);
    ASSERT_TRUE(Davo_OpenStream(port, all.data(), int(headerSize), 8388608));
    ASSERT_TRUE(Davo_Play(port, 0));

    std::atomic<bool> fed{false};
    std::thread feeder([&] {
        for (int round = 0; round < 12; ++round) {
            const std::string &h = round % 2 ? otherHeader : firstHeader;
            Davo_InputData(port, h.data(), int(h.size()));
            Davo_InputData(port, body.data(), int(body.size()));
        }
        fed = true;
    });
    auto control = [&] {
        std::vector<unsigned char> picture(4u * 1024u * 1024u);
        const DAVO_RECT region{0, 0, 160, 90};
        for (int i = 0; !fed || i < 50; ++i) {
            Davo_Play(port, 0);
            int w = 0, h = 0;
            Davo_GetPictureSize(port, &w, &h);
            unsigned int used = 0;
            Davo_GetBMP(port, picture.data(), unsigned(picture.size()), &used);
            Davo_SetDisplayRegion(port, 0, &region, 0, i % 2);
            Davo_Pause(port, i % 3 == 0);
            if (i % 7 == 0)
                Davo_Stop(port);
            std::this_thread::yield();
        }
    };
    std::thread first(control), second(control);
    feeder.join();
    first.join();
    second.join();

    // Whatever the last control call was, the port still plays a fresh input.
    const int before = sink.calls;
    ASSERT_TRUE(Davo_Pause(port, 0));
    ASSERT_TRUE(Davo_Play(port, 0));
    ASSERT_TRUE(Davo_InputData(port, body.data(), int(body.size())));
    ASSERT_TRUE(Pump([&] { return sink.calls > before; }));
    EXPECT_EQ(0, sink.badRates.load());
}

namespace {

// Our container file of a captured stream; the payloads of the pictures from
// `damagedFrom` on are overwritten (start code and unit type kept).
std::string WriteStreamFile(const halvane::testing::CapturedStream &stream, size_t damagedFrom, const std::string &path)
{
    std::string bytes = stream.header;
    for (size_t i = 0; i < stream.blocks.size(); ++i) {
        const std::string &b = stream.blocks[i];
        streamfmt::StreamPacket p;
        uint32_t length = 0;
        streamfmt::StreamPacket::ParseHeader(reinterpret_cast<const uint8_t *>(b.data()), b.size(), &p, &length);
        p.payload = b.substr(streamfmt::kPacketHeaderSize, length);
        if (i >= damagedFrom)
            for (size_t k = 5; k < p.payload.size(); ++k)
                p.payload[k] = char((k * 37 + i * 11) & 0xff);
        bytes += p.Serialize();
    }
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Everything written to stderr while `run` runs.
template <class Run> std::string StderrOf(Run run)
{
    std::fflush(stderr);
    std::string name = suite::TempName("mavro-stderr");
    suite::UniqueFd fd(mkstemp(name.data()));
    suite::UniqueFd saved(dup(2));
    dup2(fd.Get(), 2);
    run();
    std::fflush(stderr);
    dup2(saved.Get(), 2);
    saved.Reset();
    std::string text;
    char buf[4096];
    lseek(fd.Get(), 0, SEEK_SET);
    for (ssize_t n; (n = read(fd.Get(), buf, sizeof buf)) > 0;)
        text.append(buf, size_t(n));
    fd.Reset();
    unlink(name.c_str());
    return text;
}

} // namespace

TEST(MavroFiles, StepsFailWhereNoPictureCanBeMadeAndFfmpegSpeaksOnlyToTheLog)
{
    const auto stream = halvane::testing::CaptureRecording(kNvr, 1, 3);
    ASSERT_GE(stream.blocks.size(), 45u);
    QTemporaryDir dir;
    suite::LogCapture ffmpeg(suite::LogCapture::OfModule("libav")); // FFmpeg's lines, as the log got them
    int port = -1;
    ASSERT_TRUE(Davo_GetPort(&port));
    std::vector<unsigned char> jpeg(1 << 20);
    unsigned used = 0;
    int failedSteps = 0, firstFailed = -1;
    const std::string err = StderrOf([&] {
        // Nothing decodes at all: the file does not open for playing.
        const std::string broken = WriteStreamFile(stream, 0, dir.path().toStdString() + "/broken.qsc");
        EXPECT_FALSE(Davo_OpenFile(port, broken.c_str()));
        EXPECT_EQ(DAVO_ERR_DECODE, Davo_GetLastError(port));
        // The first group decodes and is captured; the steps into the rest fail.
        const std::string damaged = WriteStreamFile(stream, 15, dir.path().toStdString() + "/damaged.qsc");
        ASSERT_TRUE(Davo_OpenFile(port, damaged.c_str()));
        for (int i = 0; i < 40; ++i) {
            if (Davo_OneByOne(port))
                continue;
            ++failedSteps;
            if (firstFailed < 0)
                firstFailed = i;
            EXPECT_EQ(DAVO_ERR_DECODE, Davo_GetLastError(port));
        }
        EXPECT_TRUE(Davo_GetJPEG(port, jpeg.data(), unsigned(jpeg.size()), &used));
        Davo_CloseFile(port);
        tressic::FlushFfmpegLog();
    });
    Davo_FreePort(port);
    ffmpeg.Stop();
    EXPECT_EQ("", err);
    EXPECT_EQ(15, firstFailed);
    EXPECT_GE(failedSteps, 20); // a damaged key frame may still give a concealed picture
    // The capture is the last picture made.
    EXPECT_FALSE(QImage::fromData(jpeg.data(), int(used), "JPEG").isNull());
    // FFmpeg complained, into the log, and a repeated complaint came once with its count.
    const std::vector<std::string> lines = ffmpeg.Texts();
    ASSERT_FALSE(lines.empty());
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_NE(lines[i - 1], lines[i]);
    for (const std::string &line : lines)
        EXPECT_EQ(std::string::npos, line.find("deprecated pixel format")) << line;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

// Counts the pictures a port showed: the port handles packets in order, so
// pictures shown after a switch mean the sound packets before them were
// handled after it too.
void CountPicture(DAVO_FRAME_INFO *info)
{
    ++*static_cast<std::atomic<int> *>(info->pUser);
}

} // namespace

TEST_F(MavroTest, SoundShareDecodesTheTrackAtTheVolume)
{
    mavro::faults::CaptureSound(true);
    std::atomic<int> pictures{0};
    ASSERT_TRUE(Davo_SetDisplayCallBackEx(player.port, &CountPicture, &pictures));
    auto after = [&](int more) {
        const int until = pictures + more;
        return Pump([&] { return pictures >= until; });
    };
    // What the port plays over the next n samples, once the switch has settled.
    auto listen = [&](size_t n) {
        EXPECT_TRUE(after(2));
        mavro::faults::TakeCapturedSound(player.port);
        std::vector<short> heard;
        EXPECT_TRUE(Pump([&] {
            const auto more = mavro::faults::TakeCapturedSound(player.port);
            heard.insert(heard.end(), more.begin(), more.end());
            return heard.size() >= n;
        })) << heard.size();
        return heard;
    };
    ASSERT_EQ(0, Tesmar_SetDataCallBack(session, &LivePlayer::OnData, &player));
    ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, "HLVA00000008", 1, ""));
    ASSERT_TRUE(Pump([&] { return pictures > 2; }));
    EXPECT_EQ(0xFFFF, Davo_GetVolume(player.port));

    // Off at first: nothing is played.
    ASSERT_TRUE(after(20));
    EXPECT_TRUE(mavro::faults::TakeCapturedSound(player.port).empty());

    const double full = halvane::kTonePeak / std::sqrt(2.0);
    struct Case {
        unsigned short volume;
        double rms;
    } cases[] = {{0xFFFF, full}, {32767, full / 2}, {0, 0}};
    ASSERT_TRUE(Davo_PlaySoundShare(player.port));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.volume);
        ASSERT_TRUE(Davo_SetVolume(player.port, c.volume));
        EXPECT_EQ(c.volume, Davo_GetVolume(player.port));
        const auto heard = listen(4096);
        // Past the first frame (a fresh decoder fades in): the channel's tone at the volume.
        EXPECT_NEAR(c.rms, halvane::testing::Rms(heard, 1024), full * 0.08);
        if (c.rms > 0) {
            EXPECT_NEAR(c.rms * std::sqrt(2.0), halvane::testing::ToneAmplitude(heard, halvane::ChannelToneHz(1), 1024),
                        full * 0.1);
        }
        EXPECT_EQ(8000, mavro::faults::CapturedSoundRate(player.port));
    }
    ASSERT_TRUE(Davo_StopSoundShare(player.port));
    ASSERT_TRUE(after(2));
    mavro::faults::TakeCapturedSound(player.port);
    ASSERT_TRUE(after(20));
    EXPECT_TRUE(mavro::faults::TakeCapturedSound(player.port).empty());
    Tesmar_StopRealPlayEx(session);
    Tesmar_SetDataCallBack(session, nullptr, nullptr);
    Davo_Stop(player.port);
    Davo_CloseStream(player.port);
    mavro::faults::Reset();
}

TEST_F(MavroTest, RecordedSoundPlaysBackFromTheFile)
{
    mavro::faults::CaptureSound(true);
    const halvane::testing::CapturedStream stream = halvane::testing::CaptureRecording("HLVA00000008", 1, 3);
    ASSERT_FALSE(stream.blocks.empty());
    QTemporaryDir dir;
    const std::string path = WriteStreamFile(stream, stream.blocks.size(), dir.path().toStdString() + "/sound.qsc");
    int port = -1;
    ASSERT_TRUE(Davo_GetPort(&port));
    ASSERT_TRUE(Davo_OpenFile(port, path.c_str()));
    ASSERT_TRUE(Davo_PlaySoundShare(port));
    ASSERT_TRUE(Davo_SetVolume(port, 0xFFFF));
    std::atomic<bool> ended{false};
    Davo_SetFileEndCallback(
        port, [](int, void *u) { *static_cast<std::atomic<bool> *>(u) = true; }, &ended);
    ASSERT_TRUE(Davo_Play(port, 0));
    ASSERT_TRUE(Pump([&] { return ended.load(); }, 15s));
    const auto heard = mavro::faults::TakeCapturedSound(port);
    // About the file's length in sound, the channel's tone throughout.
    EXPECT_GE(heard.size(), size_t(2 * 8000));
    EXPECT_NEAR(halvane::kTonePeak / std::sqrt(2.0), halvane::testing::Rms(heard, 1024), halvane::kTonePeak * 0.08);
    Davo_Stop(port);
    Davo_CloseFile(port);
    Davo_FreePort(port);
    mavro::faults::Reset();
}
