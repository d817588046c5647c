#include "mavro/Mavro.h"
#include "quennel/Quennel.h"
#include "streamfmt/StreamHeader.h"
#include "halvane/testing/CloudStreamCapture.h"
#include "streamfmt/testing/FreeWaitCheck.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace {

struct Sink {
    std::mutex mutex;
    std::string bytes;
    int firstType = 0;
    static void OnData(unsigned type, unsigned, const unsigned char *data, unsigned length, void *user)
    {
        auto *s = static_cast<Sink *>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        if (s->bytes.empty())
            s->firstType = int(type);
        s->bytes.append(reinterpret_cast<const char *>(data), length);
    }
};

struct Job {
    int target = QN_TARGET_MP4;
    const char *key = nullptr;
    std::vector<QN_WATERMARK_ITEM> items;
    Sink *sink = nullptr;
    int queueBytes = 0x1400000;
};

// A handle with the stream's source and the target type set.
QN_HANDLE CreateFor(const halvane::testing::CapturedStream &stream, int targetType)
{
    const QN_HANDLE h = QN_CreateHandle();
    EXPECT_NE(0u, h);
    QN_SOURCE_SESSION_INFO src{};
    src.nSessionType = 1;
    src.nHeaderLen = 40;
    src.pHeader = stream.header.data();
    EXPECT_EQ(QN_OK, QN_SetSourceSessionInfo(h, 1, &src));
    QN_TARGET_MEDIA_INFO target{};
    target.nTargetType = targetType;
    target.nVideoCount = target.nAudioCount = target.nReserved = 1;
    target.video.nCodec = 0x100;
    target.audio.nCodec = 0x2001;
    EXPECT_EQ(QN_OK, QN_SetTargetMediaInfo(h, &target));
    return h;
}

// Runs a conversion in the order the watermark library uses; answers the
// start result and counts busy answers.
int Convert(const halvane::testing::CapturedStream &stream, const Job &job, const std::string &path,
            int *busy = nullptr)
{
    const QN_HANDLE h = CreateFor(stream, job.target);
    if (job.sink)
        QN_RegisterTargetDataCallback(h, &Sink::OnData, job.sink);
    QN_EXTEND_INFO ext{};
    ext.nMode = 2;
    ext.nBufferSize = job.queueBytes;
    QN_SetExtendInfo(h, &ext);
    if (!job.items.empty()) {
        QN_POSTPROC_INFO post{};
        post.pItems = const_cast<QN_WATERMARK_ITEM *>(job.items.data());
        post.nItemCount = int(job.items.size());
        EXPECT_EQ(QN_OK, QN_SetPostProcInfo(h, 1, &post, 40));
    }
    char key[128] = {};
    if (job.key)
        std::strncpy(key, job.key, 127);
    QN_SetDecryptKey(h, 1, key, 128);
    const int started = QN_Start(h, nullptr, path.empty() ? nullptr : path.c_str());
    if (started == QN_OK) {
        for (const std::string &b : stream.blocks) {
            int r;
            while ((r = QN_InputSourceData(h, 0, b.data(), unsigned(b.size()))) == QN_E_BUSY) {
                if (busy)
                    ++*busy;
                std::this_thread::yield();
            }
            EXPECT_EQ(QN_OK, r);
        }
        EXPECT_EQ(QN_OK, QN_Stop(h));
    }
    EXPECT_EQ(QN_OK, QN_DestroyHandle(h));
    return started;
}

double DurationOf(const std::string &path, int *frames = nullptr)
{
    AVFormatContext *fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0)
        return -1;
    avformat_find_stream_info(fmt, nullptr);
    const double d = fmt->duration > 0 ? double(fmt->duration) / AV_TIME_BASE : -1;
    if (frames) {
        *frames = 0;
        AVPacket *p = av_packet_alloc();
        while (av_read_frame(fmt, p) >= 0) {
            ++*frames;
            av_packet_unref(p);
        }
        av_packet_free(&p);
    }
    avformat_close_input(&fmt);
    return d;
}

QN_WATERMARK_ITEM Item(int x, int y, const char *text, int size, float transparency)
{
    QN_WATERMARK_ITEM item{};
    item.nX = x;
    item.nY = y;
    for (int i = 0; text[i] && i < 127; ++i)
        item.szText[i] = static_cast<unsigned short>(text[i]);
    item.byColor[0] = item.byColor[1] = item.byColor[2] = 255;
    item.fTransparency = transparency;
    item.nFontSize = size;
    std::strcpy(item.szFontPath, "C:\\Windows\\Fonts\\calibri.ttf");
    return item;
}

// Bright pixels of a picture in a rectangle.
int BrightPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) > 200)
                ++n;
    return n;
}

QImage PictureAt(const std::string &path, int frame)
{
    int port = -1;
    if (!Davo_GetPort(&port))
        return QImage();
    QImage image;
    if (Davo_OpenFile(port, path.c_str())) {
        for (int i = 0; i <= frame; ++i)
            Davo_OneByOne(port);
        int w = 0, h = 0;
        Davo_GetPictureSize(port, &w, &h);
        std::vector<unsigned char> buf(size_t(w * h * 5 + 100));
        unsigned used = 0;
        if (Davo_GetBMP(port, buf.data(), unsigned(buf.size()), &used))
            image = QImage::fromData(buf.data(), int(used), "BMP");
        Davo_CloseFile(port);
    }
    Davo_FreePort(port);
    return image;
}

class QuennelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Tesmar_SetVideoLevel("HLVN00000001", 8, 1);
        stream = new halvane::testing::CapturedStream(halvane::testing::CaptureRecording("HLVN00000001", 8, 4));
        encrypted = new halvane::testing::CapturedStream(halvane::testing::CaptureRecording("HLVI00000002", 1, 2));
        Tesmar_SetVideoLevel("HLVN00000001", 8, 0);
    }
    static void TearDownTestSuite()
    {
        delete stream;
        delete encrypted;
    }
    static halvane::testing::CapturedStream *stream;
    static halvane::testing::CapturedStream *encrypted;
    QTemporaryDir dir;
};
halvane::testing::CapturedStream *QuennelTest::stream = nullptr;
halvane::testing::CapturedStream *QuennelTest::encrypted = nullptr;

} // namespace

TEST_F(QuennelTest, Mp4FileHasTheStreamsDuration)
{
    ASSERT_EQ(60u, stream->blocks.size());
    struct Case {
        const halvane::testing::CapturedStream *input;
        const char *key;
        int frames;
    } cases[] = {{stream, nullptr, 60}, {encrypted, "ABCDEF", 30}};
    for (const Case &c : cases) {
        const std::string path = dir.path().toStdString() + "/out.mp4";
        Job job;
        job.key = c.key;
        ASSERT_EQ(QN_OK, Convert(*c.input, job, path));
        int frames = 0;
        const double duration = DurationOf(path, &frames);
        EXPECT_EQ(c.frames, frames);
        EXPECT_NEAR(double(c.frames) / 15.0, duration, 0.15);
    }
    // An encrypted stream without its key cannot become MP4.
    Job job;
    job.key = "WRONG";
    EXPECT_EQ(QN_E_KEY, Convert(*encrypted, job, dir.path().toStdString() + "/x.mp4"));
}

TEST_F(QuennelTest, Mp4ToTheCallbackIsAFragmentedFile)
{
    Sink sink;
    Job job;
    job.sink = &sink;
    ASSERT_EQ(QN_OK, Convert(*stream, job, ""));
    EXPECT_EQ(1, sink.firstType);
    const std::string path = dir.path().toStdString() + "/cb.mp4";
    std::ofstream(path, std::ios::binary) << sink.bytes;
    int frames = 0;
    DurationOf(path, &frames);
    EXPECT_EQ(60, frames);
}

TEST_F(QuennelTest, PlainCopyTargetDecrypts)
{
    Sink sink;
    Job job;
    job.target = QN_TARGET_STREAM;
    job.key = "ABCDEF";
    job.sink = &sink;
    ASSERT_EQ(QN_OK, Convert(*encrypted, job, ""));
    streamfmt::StreamHeader h;
    ASSERT_TRUE(streamfmt::StreamHeader::Parse(reinterpret_cast<const uint8_t *>(sink.bytes.data()), sink.bytes.size(), &h));
    EXPECT_FALSE(h.encrypted);
    job.target = 7;
    EXPECT_EQ(QN_E_TARGET, Convert(*stream, job, ""));
}

TEST_F(QuennelTest, WatermarkTextShowsInThePictures)
{
    // 640x360 source; the text area is clear of the test picture's own texts.
    const QRect area(40, 262, 260, 38);
    const std::string plain = dir.path().toStdString() + "/plain.mp4";
    const std::string marked = dir.path().toStdString() + "/marked.mp4";
    Job copy;
    ASSERT_EQ(QN_OK, Convert(*stream, copy, plain));
    Job mark;
    mark.items = {Item(40, 300, "WWWWWWWW", 40, 0.0f)};
    mark.queueBytes = 1; // the smallest queue: the feeder meets busy answers
    int busy = 0;
    ASSERT_EQ(QN_OK, Convert(*stream, mark, marked, &busy));
    EXPECT_GT(busy, 0);
    int frames = 0;
    EXPECT_NEAR(4.0, DurationOf(marked, &frames), 0.15);
    EXPECT_EQ(60, frames);
    for (int frame : {3, 40}) {
        const QImage a = PictureAt(plain, frame), b = PictureAt(marked, frame);
        ASSERT_EQ(QSize(640, 360), a.size());
        ASSERT_EQ(QSize(640, 360), b.size());
        const int before = BrightPixels(a, area), after = BrightPixels(b, area);
        EXPECT_LT(before, area.width() * area.height() / 50) << frame;
        EXPECT_GT(after, area.width() * area.height() / 8) << frame;
    }
}

TEST_F(QuennelTest, WatermarkOnThePlainCopyTarget)
{
    // A watermarked copy in our own container plays in the player and shows the text.
    const QRect area(40, 262, 260, 38);
    const std::string path = dir.path().toStdString() + "/marked.qsc";
    Job mark;
    mark.target = QN_TARGET_STREAM;
    mark.items = {Item(40, 300, "WWWWWWWW", 40, 0.0f)};
    ASSERT_EQ(QN_OK, Convert(*stream, mark, path));
    const QImage b = PictureAt(path, 20);
    ASSERT_EQ(QSize(640, 360), b.size());
    EXPECT_GT(BrightPixels(b, area), area.width() * area.height() / 8);
}

namespace {

// A plain-copy conversion to the callback, started and fed its first blocks.
QN_HANDLE StartCopy(const halvane::testing::CapturedStream &stream, QNTargetDataCallback callback, void *user)
{
    const QN_HANDLE h = CreateFor(stream, QN_TARGET_STREAM);
    QN_RegisterTargetDataCallback(h, callback, user);
    EXPECT_EQ(QN_OK, QN_Start(h, nullptr, nullptr));
    for (size_t i = 0; i < 5 && i < stream.blocks.size(); ++i)
        EXPECT_EQ(QN_OK, QN_InputSourceData(h, 0, stream.blocks[i].data(), unsigned(stream.blocks[i].size())));
    return h;
}

void HoldData(unsigned, unsigned, const unsigned char *, unsigned, void *user)
{
    static_cast<streamfmt::testing::CallbackLatch *>(user)->Hold();
}

} // namespace

TEST_F(QuennelTest, DestroyWaitsForTheRunningCallbackAlsoBehindAnotherThreadsStop)
{
    struct Case {
        const char *name;
        bool otherStop; // another thread's stop is draining when the destroy comes
    } cases[] = {{"destroy while the callback runs", false}, {"destroy behind another thread's stop", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        streamfmt::testing::LongWaitLog warnings;
        streamfmt::testing::CallbackLatch held;
        const QN_HANDLE h = StartCopy(*stream, &HoldData, &held);
        const std::string name = "Quennel converter " + std::to_string(h);
        ASSERT_TRUE(held.WaitEntered());
        std::thread stopper;
        if (c.otherStop) {
            stopper = std::thread([h] { QN_Stop(h); });
            ASSERT_TRUE(warnings.WaitFor("QN_Stop", name));
        }
        EXPECT_TRUE(streamfmt::testing::FreeWaitsForTheHeldCallback(
            warnings, held, [h] { QN_DestroyHandle(h); }, "QN_DestroyHandle", name));
        if (stopper.joinable())
            stopper.join();
        EXPECT_GT(held.Calls(), 1) << "the queued blocks went out before the destroy returned";
    }
}

TEST_F(QuennelTest, DestroyFromInsideTheCallbackEndsItsCalls)
{
    struct Ctx {
        QN_HANDLE h = 0;
        std::atomic<int> calls{0};
        std::atomic<int> destroyed{-1};
    } ctx;
    auto cb = [](unsigned, unsigned, const unsigned char *, unsigned, void *user) {
        auto *c = static_cast<Ctx *>(user);
        if (c->calls++ == 1)
            c->destroyed = QN_DestroyHandle(c->h);
    };
    ctx.h = StartCopy(*stream, cb, &ctx);
    // The handle is gone once the callback destroyed it; wait for that.
    for (int i = 0; i < 1000 && ctx.destroyed < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(QN_OK, ctx.destroyed.load());
    EXPECT_EQ(QN_E_HANDLE, QN_Stop(ctx.h));
    EXPECT_EQ(2, ctx.calls.load()) << "no call after the destroying one";
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
