/*
 * Drives the converter's C API end to end and checks what it writes. A suite fixture captures one
 * plain and one encrypted recording once. The helpers set a handle up in the order the watermark
 * library uses, feed the captured blocks (retrying busy answers), stop it and destroy it. The
 * result is then read with FFmpeg, with BMP pictures taken through the Davo_ calls, or with
 * outside readers. The tests cover MP4 output to a file and to the callback, the plain-copy
 * target, watermark blending against an RGB reference, quality switches, streams without key
 * frames, killed writers, sound, destroy races, finishing fragmented files, and builds without
 * FFmpeg.
 */
#include "avlazy/AvLazy.h"
#include "mavro/Mavro.h"
#include "quennel/Mp4Finish.h"
#include "quennel/Quennel.h"
#include "streamfmt/AudioTrack.h"
#include "streamfmt/PacketParser.h"
#include "streamfmt/StreamHeader.h"
#include "streamfmt/StreamPacket.h"
#include "halvane/ChannelTone.h"
#include "halvane/testing/CloudStreamCapture.h"
#include "halvane/testing/SoundCheck.h"
#include "streamfmt/testing/FreeWaitCheck.h"
#include "suite/AvOwners.h"
#include "suite/testing/SpinUntil.h"

#include "OutsideReaders.h"
#include "WatermarkOverlay.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Collects everything the target data callback delivers. The mutex guards the appends, because the
// callback may run on a thread other than the test's.
struct Sink {
    std::mutex mutex;
    std::string bytes;
    // Type of the first delivery; it stays 0 until data arrives.
    int firstType = 0;
    static void OnData(unsigned type, unsigned, const unsigned char *data, unsigned length, void *user)
    {
        auto *s = static_cast<Sink *>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        // Only the first delivery sets firstType.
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
    // Given as the extend info's buffer size. WatermarkTextShowsInThePictures sets it to 1 so that
    // the feeder meets busy answers.
    int queueBytes = 0x1400000;
    // The result QN_Stop must give. Streams without a key frame expect QN_E_NO_PICTURE here.
    int stopResult = QN_OK;
};

// A handle with the stream's source and the target type set.
QN_HANDLE CreateFor(const halvane::testing::CapturedStream &stream, int targetType)
{
    // The stream's header goes in with a length of 40 bytes, so the captured header must hold at
    // least that many.
    const QN_HANDLE h = QN_CreateHandle();
    EXPECT_NE(0u, h);
    QN_SOURCE_SESSION_INFO src{};
    src.nSessionType = 1;
    src.nHeaderLen = 40;
    src.pHeader = stream.header.data();
    EXPECT_EQ(QN_OK, QN_SetSourceSessionInfo(h, 1, &src));
    QN_TARGET_MEDIA_INFO target{};
    target.nTargetType = targetType;
    // One video and one audio track are asked for, whether or not the stream has sound.
    target.nVideoCount = target.nAudioCount = target.nReserved = 1;
    target.video.nCodec = 0x100;
    target.audio.nCodec = 0x2001;
    EXPECT_EQ(QN_OK, QN_SetTargetMediaInfo(h, &target));
    return h;
}

// Sets up and starts a conversion in the order the watermark library uses.
QN_HANDLE Begin(const halvane::testing::CapturedStream &stream, const Job &job, const std::string &path, int *started)
{
    const QN_HANDLE h = CreateFor(stream, job.target);
    // The callback is registered before the start, so it gets the output from its first byte.
    if (job.sink)
        QN_RegisterTargetDataCallback(h, &Sink::OnData, job.sink);
    QN_EXTEND_INFO ext{};
    ext.nMode = 2;
    ext.nBufferSize = job.queueBytes;
    QN_SetExtendInfo(h, &ext);
    if (!job.items.empty()) {
        QN_POSTPROC_INFO post{};
        // The items stay owned by the Job; the const_cast only meets the API's non-const pointer.
        post.pItems = const_cast<QN_WATERMARK_ITEM *>(job.items.data());
        post.nItemCount = int(job.items.size());
        EXPECT_EQ(QN_OK, QN_SetPostProcInfo(h, 1, &post, 40));
    }
    // A 128-byte key buffer. strncpy copies at most 127 characters, so the key stays terminated.
    // An empty path becomes null, which sends the output only to the callback.
    char key[128] = {};
    if (job.key)
        std::strncpy(key, job.key, 127);
    QN_SetDecryptKey(h, 1, key, 128);
    *started = QN_Start(h, nullptr, path.empty() ? nullptr : path.c_str());
    return h;
}

// Runs a whole conversion; answers the start result and counts busy answers.
int Convert(const halvane::testing::CapturedStream &stream, const Job &job, const std::string &path,
            int *busy = nullptr)
{
    int started = QN_E_HANDLE;
    const QN_HANDLE h = Begin(stream, job, path, &started);
    // Data goes in only after a successful start, and the handle is destroyed either way.
    if (started == QN_OK) {
        for (const std::string &b : stream.blocks) {
            int r;
            // QN_E_BUSY means the input queue is full. The same block is retried after a yield
            // until it is taken, so no block is lost or reordered.
            while ((r = QN_InputSourceData(h, 0, b.data(), unsigned(b.size()))) == QN_E_BUSY) {
                if (busy)
                    ++*busy;
                std::this_thread::yield();
            }
            EXPECT_EQ(QN_OK, r);
        }
        // The stop's result is checked against what the job expects, not always against QN_OK.
        EXPECT_EQ(job.stopResult, QN_Stop(h));
    }
    EXPECT_EQ(QN_OK, QN_DestroyHandle(h));
    return started;
}

// The file opened for reading; null when it cannot be.
suite::AvPtr<AVFormatContext> OpenInput(const std::string &path)
{
    AVFormatContext *fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0)
        return nullptr;
    return suite::AvPtr<AVFormatContext>(fmt);
}

double DurationOf(const std::string &path, int *frames = nullptr)
{
    suite::AvPtr<AVFormatContext> fmt = OpenInput(path);
    if (!fmt)
        return -1;
    avformat_find_stream_info(fmt.get(), nullptr);
    // The duration is in AV_TIME_BASE units (microseconds): 4000000 gives 4.0 s. An unknown
    // duration answers -1.
    const double d = fmt->duration > 0 ? double(fmt->duration) / AV_TIME_BASE : -1;
    if (frames) {
        *frames = 0;
        suite::AvPtr<AVPacket> p(av_packet_alloc());
        // Counts the packets of every stream, so with a sound track the count includes the sound
        // packets.
        while (av_read_frame(fmt.get(), p.get()) >= 0) {
            ++*frames;
            av_packet_unref(p.get());
        }
    }
    return d;
}

QN_WATERMARK_ITEM Item(int x, int y, const char *text, int size, float transparency)
{
    QN_WATERMARK_ITEM item{};
    item.nX = x;
    item.nY = y;
    // Each ASCII character widens to one UTF-16 unit, at most 127 of them, so the zero-initialised
    // rest ends the text.
    for (int i = 0; text[i] && i < 127; ++i)
        item.szText[i] = static_cast<unsigned short>(text[i]);
    // The text is always white; callers choose its position, text, size and transparency.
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
    // QRect's right and bottom are inclusive, so the loops visit width x height pixels. Bright
    // means a gray level above 200.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) > 200)
                ++n;
    return n;
}

QImage PictureAt(const std::string &path, int frame)
{
    int port = -1;
    // Every failure answers a null image, which makes the callers' size assertions fail.
    if (!Davo_GetPort(&port))
        return QImage();
    QImage image;
    if (Davo_OpenFile(port, path.c_str())) {
        // Davo_OneByOne runs frame + 1 times before the picture is taken, so callers count
        // pictures from 0.
        for (int i = 0; i <= frame; ++i)
            Davo_OneByOne(port);
        int w = 0, h = 0;
        Davo_GetPictureSize(port, &w, &h);
        // The buffer holds w*h*5+100 bytes; used answers how much of it the BMP took.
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
    // Captures once for every test of the suite: the plain stream, whose 60 blocks make 4 s at 15
    // fps, and the encrypted one the tests open with their key.
    static void SetUpTestSuite()
    {
        // The video level is changed only around the capture and set back to 0 afterwards, as the
        // tests that capture at level 3 do too.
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
    // Each test gets a fresh temporary directory, and its outputs go away with it.
    QTemporaryDir dir;
};
halvane::testing::CapturedStream *QuennelTest::stream = nullptr;
halvane::testing::CapturedStream *QuennelTest::encrypted = nullptr;

} // namespace

TEST_F(QuennelTest, Mp4FileHasTheStreamsDuration)
{
    // 60 blocks at 15 fps make the 4 s that the other tests expect.
    ASSERT_EQ(60u, stream->blocks.size());
    struct Case {
        const halvane::testing::CapturedStream *input;
        const char *key;
        int frames;
    } cases[] = {{stream, nullptr, 60}, {encrypted, "ABCDEF", 30}};
    // Each case checks its packet count and the duration that follows at 15 fps: 60/15 = 4.0 s for
    // the plain stream and 30/15 = 2.0 s for the decrypted one, each within 0.15 s.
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
    // With a wrong key, QN_Start itself fails, so no data is fed.
    EXPECT_EQ(QN_E_KEY, Convert(*encrypted, job, dir.path().toStdString() + "/x.mp4"));
}

TEST_F(QuennelTest, Mp4ToTheCallbackIsAFragmentedFile)
{
    Sink sink;
    Job job;
    job.sink = &sink;
    ASSERT_EQ(QN_OK, Convert(*stream, job, ""));
    // The MP4 bytes begin with a delivery of type 1.
    EXPECT_EQ(1, sink.firstType);
    const std::string path = dir.path().toStdString() + "/cb.mp4";
    // The callback bytes, joined and written out, must read as a fragmented file that holds all 60
    // pictures.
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
    ASSERT_TRUE(
        streamfmt::StreamHeader::Parse(reinterpret_cast<const uint8_t *>(sink.bytes.data()), sink.bytes.size(), &h));
    // Once decrypted, the plain copy's header is no longer marked as encrypted.
    EXPECT_FALSE(h.encrypted);
    // 7 is no known target, and QN_Start answers QN_E_TARGET before any data goes in.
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
    // Opaque white text of size 40 at y 300. The test's area covers rows 262 to 299, above that y.
    mark.items = {Item(40, 300, "WWWWWWWW", 40, 0.0f)};
    mark.queueBytes = 1; // the smallest queue: the feeder meets busy answers
    int busy = 0;
    ASSERT_EQ(QN_OK, Convert(*stream, mark, marked, &busy));
    // The busy answers show that the small queue pushed back, yet all 60 pictures and the full 4 s
    // still came out.
    EXPECT_GT(busy, 0);
    int frames = 0;
    EXPECT_NEAR(4.0, DurationOf(marked, &frames), 0.15);
    EXPECT_EQ(60, frames);
    for (int frame : {3, 40}) {
        const QImage a = PictureAt(plain, frame), b = PictureAt(marked, frame);
        ASSERT_EQ(QSize(640, 360), a.size());
        ASSERT_EQ(QSize(640, 360), b.size());
        const int before = BrightPixels(a, area), after = BrightPixels(b, area);
        // The area holds 260x38 = 9880 pixels. Fewer than 197 may be bright without the mark, and
        // more than 1235 must be bright with it.
        EXPECT_LT(before, area.width() * area.height() / 50) << frame;
        EXPECT_GT(after, area.width() * area.height() / 8) << frame;
    }
}

// The texts drawn the straightforward way: the picture converted to RGB,
// painted on, converted back.
void DrawOnRgbCopy(AVFrame *frame, const std::vector<quennel::WatermarkItem> &items)
{
    // Both scalers keep the size and only convert the format. Format_RGB32 stores each pixel as a
    // native 32-bit 0xffRRGGBB, which is BGRA byte order on little-endian machines.
    const int w = frame->width, h = frame->height;
    QImage image(w, h, QImage::Format_RGB32);
    suite::AvPtr<SwsContext> toRgb(
        sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    suite::AvPtr<SwsContext> toYuv(
        sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    uint8_t *rgb[4] = {image.bits(), nullptr, nullptr, nullptr};
    int stride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    // Converts YUV to RGB straight into the image's buffer, using the image's own stride.
    sws_scale(toRgb.get(), frame->data, frame->linesize, 0, h, rgb, stride);
    {
        QPainter painter(&image);
        quennel::PaintWatermark(painter, items, QSize(w, h));
    }
    const uint8_t *src[4] = {image.constBits(), nullptr, nullptr, nullptr};
    // Converts back to YUV over the frame's own planes, replacing the original picture.
    sws_scale(toYuv.get(), src, stride, 0, h, frame->data, frame->linesize);
}

suite::AvPtr<AVFrame> FixturePicture(int w, int h)
{
    suite::AvPtr<AVFrame> f(av_frame_alloc());
    f->format = AV_PIX_FMT_YUV420P;
    f->width = w;
    f->height = h;
    // The buffers must exist before the planes are filled; the strides come from the frame.
    EXPECT_GE(av_frame_get_buffer(f.get(), 32), 0);
    // Smooth colours: the RGB round trip of the reference path keeps them.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f->data[0][y * f->linesize[0] + x] = uint8_t(50 + (x * 130 / w + y * 20 / h));
    // Chroma loops cover the half size rounded up, matching the planes av_frame_get_buffer made.
    for (int y = 0; y < (h + 1) / 2; ++y) {
        for (int x = 0; x < (w + 1) / 2; ++x) {
            // Since x stays under half of w, Cb runs from 110 to 129 across; likewise Cr falls
            // from 150 to 131 down the rows.
            f->data[1][y * f->linesize[1] + x] = uint8_t(110 + x * 40 / w);
            f->data[2][y * f->linesize[2] + x] = uint8_t(150 - y * 40 / h);
        }
    }
    return f;
}

TEST(WatermarkOverlayTest, BlendOnThePlanesLooksLikeDrawingOnAnRgbCopy)
{
    // Builds WatermarkItems directly, skipping the C item records and WatermarkItemsFrom.
    const auto item = [](int x, int y, const char *text, QColor color, float transparency, int size) {
        quennel::WatermarkItem i;
        i.x = x;
        i.y = y;
        i.text = QString::fromUtf8(text);
        i.color = color;
        i.transparency = transparency;
        i.fontSize = size;
        return i;
    };
    // Six texts as a download lays them out, plus the awkward ones: colours,
    // see-through, two rows close together, and texts that would run off the
    // right and the top edge (drawn fitted inside the picture).
    const std::vector<quennel::WatermarkItem> items = {
        item(20, 60, "user@example 2026-12-15", Qt::white, 0.4f, 20),
        item(340, 60, "user@example 2026-12-15", Qt::white, 0.4f, 20),
        item(180, 180, "WATERMARK", QColor(255, 40, 40), 0.0f, 40),
        item(200, 190, "over", QColor(40, 255, 90), 0.5f, 30),
        item(560, 300, "cut at the edge", QColor(60, 90, 255), 0.2f, 24),
        item(100, 8, "top", QColor(250, 230, 20), 0.7f, 28),
    };
    // The odd size checks rectangles clipped at odd right and bottom edges, and chroma blocks that
    // are only partly filled.
    for (const QSize size : {QSize(640, 360), QSize(641, 359)}) {
        const int w = size.width(), h = size.height();
        // Three copies of the same picture: one left untouched, one blended by the overlay, and
        // one drawn through the RGB round trip.
        suite::AvPtr<AVFrame> original = FixturePicture(w, h), ours = FixturePicture(w, h),
                              reference = FixturePicture(w, h);
        const quennel::WatermarkOverlay overlay(items, w, h);
        overlay.BlendOnto(ours.get());
        DrawOnRgbCopy(reference.get(), items);

        // Marks every luma sample that lies inside some text rectangle.
        std::vector<char> inArea(size_t(w) * size_t(h));
        long covered = 0;
        for (const auto &a : overlay.Areas()) {
            // Areas must start on even rows and columns and stay inside the picture.
            EXPECT_EQ(a.x % 2, 0);
            EXPECT_EQ(a.y % 2, 0);
            EXPECT_LE(a.x + a.width, w);
            EXPECT_LE(a.y + a.height, h);
            for (int y = a.y; y < a.y + a.height; ++y)
                for (int x = a.x; x < a.x + a.width; ++x)
                    inArea[size_t(y) * size_t(w) + size_t(x)] = 1;
            covered += long(a.width) * a.height;
        }
        EXPECT_GT(covered, 0);
        // The rectangles must cover under a third of the picture, i.e. fewer than 76800 samples at
        // 640x360.
        EXPECT_LT(covered, long(w) * h / 3) << "only the rectangles with text are blended";

        // Per plane, inside the text rectangles: the mean difference against
        // the reference and the share of clearly different samples (the
        // reference resamples the chroma at the texts' edges its own way,
        // and its round trip shifts the luma by about one level); every
        // sample outside them untouched.
        for (int plane = 0; plane < 3; ++plane) {
            // Chroma planes are half size rounded up, so 641x359 gives 321x180.
            const int pw = plane ? (w + 1) / 2 : w, ph = plane ? (h + 1) / 2 : h;
            double sum = 0;
            long inside = 0, far = 0, changed = 0, outside = 0;
            for (int y = 0; y < ph; ++y) {
                for (int x = 0; x < pw; ++x) {
                    const int o = original->data[plane][y * original->linesize[plane] + x];
                    const int a = ours->data[plane][y * ours->linesize[plane] + x];
                    const int b = reference->data[plane][y * reference->linesize[plane] + x];
                    // A chroma sample maps to the top-left luma sample of its 2x2 block. With
                    // even-aligned areas, that sample lies in an area exactly when the whole block
                    // does.
                    const int fx = plane ? 2 * x : x, fy = plane ? 2 * y : y;
                    if (!inArea[size_t(fy) * size_t(w) + size_t(fx)]) {
                        outside += a != o;
                        continue;
                    }
                    ++inside;
                    sum += std::abs(a - b);
                    // A sample counts as far off at more than 3 levels in luma or more than 12 in
                    // chroma.
                    far += std::abs(a - b) > (plane ? 12 : 3);
                    // Samples the reference moved by more than 8 levels show that the texts were
                    // really drawn.
                    changed += std::abs(b - o) > 8;
                }
            }
            SCOPED_TRACE(testing::Message() << w << "x" << h << " plane " << plane);
            EXPECT_GT(changed, plane ? 200 : 1000) << "the texts show";
            // Outside the rectangles, the overlay must leave every sample bit-equal.
            EXPECT_EQ(outside, 0);
            // At an odd width the reference's own chroma filter smears the
            // texts' colours over their neighbours by up to 20 levels.
            if (plane && w % 2)
                continue;
            // The mean error must be under 1.5 levels, and fewer than 1% of the samples may be far
            // off.
            EXPECT_LT(sum / double(inside), 1.5);
            EXPECT_LT(double(far) / double(inside), 0.01);
        }
    }
}

TEST_F(QuennelTest, WatermarkOnThePlainCopyTarget)
{
    // A watermarked copy in our own container plays in the player and shows the text.
    const QRect area(40, 262, 260, 38);
    // .qsc is the plain-copy target's own container, read back through the same Davo_ calls as the
    // MP4 files.
    const std::string path = dir.path().toStdString() + "/marked.qsc";
    Job mark;
    mark.target = QN_TARGET_STREAM;
    mark.items = {Item(40, 300, "WWWWWWWW", 40, 0.0f)};
    ASSERT_EQ(QN_OK, Convert(*stream, mark, path));
    // Picture 20 is about 1.3 s in at 15 fps.
    const QImage b = PictureAt(path, 20);
    ASSERT_EQ(QSize(640, 360), b.size());
    EXPECT_GT(BrightPixels(b, area), area.width() * area.height() / 8);
}

namespace {

// What a decoder makes of an MP4.
struct Decoded {
    bool opened = false;
    uint32_t tag = 0;
    QSize entry;              // the sample entry's picture size
    std::vector<QSize> sizes; // of every decoded picture, in order
    std::vector<int64_t> dts; // of every packet
    // Key packets, and how many of them carry an SPS in their own data.
    int keyPackets = 0, keyPacketsWithSps = 0;
    int errors = 0;                           // packets the decoder refused
    std::map<int, std::vector<uint8_t>> luma; // the Y planes asked for
};

// Records every picture's size in decode order, and copies the Y plane without stride padding only
// for the indices in keep.
void KeepPicture(const AVFrame *f, int index, const std::set<int> &keep, Decoded *d)
{
    d->sizes.emplace_back(f->width, f->height);
    if (!keep.count(index))
        return;
    // An index in keep that was never decoded gets no entry, so at() on it throws.
    std::vector<uint8_t> &y = d->luma[index];
    for (int row = 0; row < f->height; ++row)
        y.insert(y.end(), f->data[0] + row * f->linesize[0], f->data[0] + row * f->linesize[0] + f->width);
}

// Whether a length-prefixed (MP4) access unit carries an SPS.
bool CarriesSps(const AVPacket *p)
{
    // Each NAL unit is a 4-byte big-endian length followed by its data. The low five bits of its
    // first byte give the H.264 NAL type, and 7 is an SPS. The loop needs at least one byte past
    // the length.
    for (int i = 0; i + 4 < p->size;) {
        const uint32_t n = uint32_t(p->data[i]) << 24 | uint32_t(p->data[i + 1]) << 16 | uint32_t(p->data[i + 2]) << 8 |
                           p->data[i + 3];
        if ((p->data[i + 4] & 0x1f) == 7)
            return true;
        // Jumps over the unit to the next length prefix.
        i += 4 + int(n);
    }
    return false;
}

Decoded DecodeMp4(const std::string &path, const std::set<int> &keep = {})
{
    Decoded d;
    suite::AvPtr<AVFormatContext> fmt = OpenInput(path);
    if (!fmt)
        return d;
    avformat_find_stream_info(fmt.get(), nullptr);
    // Stream 0 is taken as the picture stream; its parameters give the sample entry's tag and
    // size.
    const AVCodecParameters *par = fmt->streams[0]->codecpar;
    d.opened = true;
    d.tag = par->codec_tag;
    d.entry = QSize(par->width, par->height);
    const AVCodec *codec = avcodec_find_decoder(par->codec_id);
    suite::AvPtr<AVCodecContext> ctx(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(ctx.get(), par);
    ctx->thread_count = 1;
    avcodec_open2(ctx.get(), codec, nullptr);
    suite::AvPtr<AVPacket> p(av_packet_alloc());
    suite::AvPtr<AVFrame> f(av_frame_alloc());
    // Takes every picture the decoder has ready, numbering each by how many came before it.
    auto drain = [&] {
        while (avcodec_receive_frame(ctx.get(), f.get()) == 0) {
            KeepPicture(f.get(), int(d.sizes.size()), keep, &d);
            av_frame_unref(f.get());
        }
    };
    while (av_read_frame(fmt.get(), p.get()) >= 0) {
        // Packets of other streams, such as sound, are skipped, so only pictures are counted and
        // decoded.
        if (p->stream_index != 0) {
            av_packet_unref(p.get()); // the pictures only
            continue;
        }
        d.dts.push_back(p->dts);
        if (p->flags & AV_PKT_FLAG_KEY) {
            ++d.keyPackets;
            d.keyPacketsWithSps += CarriesSps(p.get()) ? 1 : 0;
        }
        // A refused packet counts as an error, and decoding goes on with the next.
        if (avcodec_send_packet(ctx.get(), p.get()) < 0)
            ++d.errors;
        drain();
        av_packet_unref(p.get());
    }
    // A null packet drains the pictures the decoder still holds for reordering.
    avcodec_send_packet(ctx.get(), nullptr);
    drain();
    return d;
}

// The Y plane of picture `index` of a stream of our container.
std::vector<uint8_t> SourceLuma(const halvane::testing::CapturedStream &stream, int index, QSize *size)
{
    // Decodes the captured blocks directly, without the converter, to give a reference for what a
    // picture should look like.
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    suite::AvPtr<AVCodecContext> ctx(avcodec_alloc_context3(codec));
    ctx->thread_count = 1;
    avcodec_open2(ctx.get(), codec, nullptr);
    suite::AvPtr<AVPacket> p(av_packet_alloc());
    suite::AvPtr<AVFrame> f(av_frame_alloc());
    Decoded d;
    for (const std::string &block : stream.blocks) {
        streamfmt::StreamPacket packet;
        uint32_t length = 0;
        // Only the payload length is used here; the payload follows the fixed-size packet header.
        streamfmt::StreamPacket::ParseHeader(reinterpret_cast<const uint8_t *>(block.data()), block.size(), &packet,
                                             &length);
        av_new_packet(p.get(), int(length));
        std::memcpy(p->data, block.data() + streamfmt::kPacketHeaderSize, length);
        avcodec_send_packet(ctx.get(), p.get());
        av_packet_unref(p.get());
        while (avcodec_receive_frame(ctx.get(), f.get()) == 0) {
            KeepPicture(f.get(), int(d.sizes.size()), {index}, &d);
            av_frame_unref(f.get());
        }
    }
    if (int(d.sizes.size()) > index)
        *size = d.sizes[size_t(index)];
    // operator[] answers an empty plane when the stream has fewer pictures, and size then stays as
    // it was.
    return d.luma[index];
}

double MeanDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    // 255, the largest possible mean, stands for planes that can't be compared.
    if (a.size() != b.size() || a.empty())
        return 255.0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

// The means of the 16x16 blocks of a plane `width` wide.
std::vector<uint8_t> BlockMeans(const std::vector<uint8_t> &plane, int width)
{
    // Partial blocks at the right and bottom are dropped: 640x360 gives 40x22 = 880 means.
    const int height = width > 0 ? int(plane.size()) / width : 0;
    std::vector<uint8_t> out;
    for (int by = 0; by + 16 <= height; by += 16)
        for (int bx = 0; bx + 16 <= width; bx += 16) {
            int sum = 0;
            for (int y = by; y < by + 16; ++y)
                for (int x = bx; x < bx + 16; ++x)
                    sum += plane[size_t(y * width + x)];
            // Each block holds 256 samples, so dividing by 256 gives the truncated mean.
            out.push_back(uint8_t(sum / 256));
        }
    return out;
}

// What a crop shows: the top-left quarter of a plane, enlarged to the whole.
std::vector<uint8_t> TopLeftQuarterEnlarged(const std::vector<uint8_t> &plane, int width)
{
    std::vector<uint8_t> out(plane.size());
    const int height = int(plane.size()) / width;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[size_t(y * width + x)] = plane[size_t((y / 2) * width + x / 2)];
    return out;
}

// A plane at half its width and height (2x2 means).
std::vector<uint8_t> Halved(const std::vector<uint8_t> &plane, int width)
{
    const int height = int(plane.size()) / width;
    std::vector<uint8_t> out;
    for (int y = 0; y + 1 < height; y += 2)
        for (int x = 0; x + 1 < width; x += 2) {
            const size_t at = size_t(y * width + x);
            // The +2 rounds the 2x2 mean to the nearest level: samples 1, 2, 2, 2 give (7+2)/4 =
            // 2.
            out.push_back(uint8_t(
                (plane[at] + plane[at + 1] + plane[at + size_t(width)] + plane[at + size_t(width) + 1] + 2) / 4));
        }
    return out;
}

// `lowCount` pictures of one stream, then `highCount` of another, as one
// stream whose pictures follow each other at the frame rate.
halvane::testing::CapturedStream Joined(const halvane::testing::CapturedStream &low, size_t lowCount,
                                        const halvane::testing::CapturedStream &high, size_t highCount, int fps)
{
    halvane::testing::CapturedStream out;
    // The low stream's header stands for the whole joined stream.
    out.header = low.header;
    int64_t first = -1;
    auto append = [&](const std::string &block) {
        streamfmt::StreamPacket p;
        uint32_t length = 0;
        streamfmt::StreamPacket::ParseHeader(reinterpret_cast<const uint8_t *>(block.data()), block.size(), &p,
                                             &length);
        // The payload is cut out of the block after the fixed header, then serialised again with a
        // new timestamp.
        p.payload = block.substr(streamfmt::kPacketHeaderSize, length);
        if (first < 0)
            first = p.timestampMs;
        // Timestamps step evenly from the first block's, whatever the sources carried. At 15 fps,
        // index 30 gets first + 2000 ms.
        p.timestampMs = first + int64_t(out.blocks.size()) * 1000 / fps;
        out.blocks.push_back(p.Serialize());
    };
    for (size_t i = 0; i < lowCount && i < low.blocks.size(); ++i)
        append(low.blocks[i]);
    for (size_t i = 0; i < highCount && i < high.blocks.size(); ++i)
        append(high.blocks[i]);
    return out;
}

// Complete fragments (moof followed by its mdat) at the start of a file.
int Fragments(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int fragments = 0;
    bool moof = false;
    // Only 32-bit box sizes are read. A box running past the end of the file, such as one still
    // being written, ends the count.
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const auto *b = reinterpret_cast<const uint8_t *>(bytes.data() + at);
        const uint64_t size = uint64_t(b[0]) << 24 | uint64_t(b[1]) << 16 | uint64_t(b[2]) << 8 | b[3];
        const std::string type = bytes.substr(at + 4, 4);
        if (size < 8 || at + size > bytes.size())
            break;
        // An mdat counts only when the box just before it was a moof.
        if (type == "mdat" && moof)
            ++fragments;
        moof = type == "moof";
        at += size;
    }
    return fragments;
}

// The movie header's duration in ms (version 0 header), or -1.
int64_t HeaderDurationMs(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(4096, '\0');
    // Reads at most the first 4096 bytes, so mvhd must lie within them.
    bytes.resize(size_t(in.read(&bytes[0], std::streamsize(bytes.size())).gcount()));
    const size_t at = bytes.find("mvhd");
    // Version 0 is required, because only then does type+16 hold the timescale and type+20 the
    // 32-bit duration.
    if (at == std::string::npos || at + 24 > bytes.size() || bytes[at + 4] != 0)
        return -1;
    auto get32 = [&](size_t i) {
        const auto *b = reinterpret_cast<const uint8_t *>(bytes.data() + i);
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    };
    const uint32_t timescale = get32(at + 16);
    // A timescale of 1000 with a duration of 7000 gives 7000 ms; a timescale of 0 answers -1.
    return timescale ? int64_t(get32(at + 20)) * 1000 / timescale : -1;
}

std::vector<QN_WATERMARK_ITEM> SmallMark()
{
    // One short opaque text, which is enough to send the conversion through the transcoder.
    return {Item(20, 40, "REC", 24, 0.0f)};
}

} // namespace

TEST_F(QuennelTest, RecordingAcrossAQualitySwitchKeepsOnePictureSizeAndEveryPictureWhole)
{
    // Channel 8 at 640x360 (the suite's stream), then at 1280x720.
    Tesmar_SetVideoLevel("HLVN00000001", 8, 3);
    // The second part is captured at level 3, and the level is set back to 0 afterwards.
    const auto high = halvane::testing::CaptureRecording("HLVN00000001", 8, 5);
    Tesmar_SetVideoLevel("HLVN00000001", 8, 0);
    ASSERT_GE(high.blocks.size(), 75u);
    // 30 low pictures (2 s) followed by 75 high ones (5 s) at 15 fps make 105 pictures and 7 s.
    const auto joined = Joined(*stream, 30, high, 75, 15);
    QSize sourceSize;
    const int after = 40; // a picture of the second part, well after the switch
    // Picture 40 of the high stream is picture 70 of the joined one, and its 1280x720 luma is the
    // reference.
    const std::vector<uint8_t> source = SourceLuma(high, after, &sourceSize);
    ASSERT_EQ(QSize(1280, 720), sourceSize);

    // Four runs: a copy or a watermark, each written to a file and through the callback.
    for (bool mark : {false, true}) {
        for (bool toFile : {true, false}) {
            SCOPED_TRACE(std::string(mark ? "watermarked" : "copy") + (toFile ? " to a file" : " to the callback"));
            const std::string path = dir.path().toStdString() + "/switch.mp4";
            Sink sink;
            Job job;
            if (mark)
                job.items = SmallMark();
            if (!toFile)
                job.sink = &sink;
            ASSERT_EQ(QN_OK, Convert(joined, job, toFile ? path : ""));
            if (!toFile) {
                // Whoever stores the callback's output finishes the file.
                std::ofstream(path, std::ios::binary | std::ios::trunc) << sink.bytes;
                // Callback output stays fragmented until FinishMp4File rewrites it in place.
                ASSERT_EQ(quennel::Mp4FinishResult::Finished, quennel::FinishMp4File(path));
            }
            const Decoded d = DecodeMp4(path, {30 + after});
            ASSERT_TRUE(d.opened);
            EXPECT_EQ(MKTAG('a', 'v', 'c', '1'), d.tag);
            // The sample entry keeps the first part's size, even though more pictures come after
            // the switch.
            EXPECT_EQ(QSize(640, 360), d.entry);
            EXPECT_EQ(0, d.errors);
            // One sample description: the pictures after the switch come at the file's size.
            ASSERT_EQ(105u, d.sizes.size());
            for (size_t i = 0; i < d.sizes.size(); ++i)
                ASSERT_EQ(QSize(640, 360), d.sizes[i]) << i;
            // Decode timestamps must rise strictly across the switch.
            for (size_t i = 1; i < d.dts.size(); ++i)
                ASSERT_LT(d.dts[i - 1], d.dts[i]) << i;
            // 7000 ms within 70 ms, about one picture at 15 fps.
            EXPECT_NEAR(7000.0, double(HeaderDurationMs(path)), 70.0);
            // At least one key packet per second of the 7 s, each with its own SPS, so decoding
            // can start at any key frame.
            EXPECT_GE(d.keyPackets, 7);
            EXPECT_EQ(d.keyPackets, d.keyPacketsWithSps);
            // Scaled, not cropped: the picture is the source's at half size,
            // the watermark and coding aside, and far from what a crop of its
            // top-left quarter would give (compared in 16x16 blocks).
            const std::vector<uint8_t> got = BlockMeans(d.luma.at(30 + after), 640);
            const double whole = MeanDifference(BlockMeans(Halved(source, 1280), 640), got);
            const double cropped =
                MeanDifference(BlockMeans(Halved(TopLeftQuarterEnlarged(source, 1280), 1280), 640), got);
            // The decoded picture must match the halved source at least three times more closely
            // than it matches a crop of the source's top-left quarter.
            EXPECT_LT(whole * 3, cropped) << whole << " " << cropped;
        }
    }
}

TEST_F(QuennelTest, PictureSizeComesFromTheStreamNotItsHeader)
{
    halvane::testing::CapturedStream lying = *stream;
    streamfmt::StreamHeader h;
    ASSERT_TRUE(streamfmt::StreamHeader::Parse(reinterpret_cast<const uint8_t *>(lying.header.data()),
                                               lying.header.size(), &h));
    // The header claims 65535x65535, yet the output must still be 640x360 with all 60 pictures.
    h.width = h.height = 65535;
    lying.header = h.ToBytes();
    const std::string path = dir.path().toStdString() + "/lying.mp4";
    ASSERT_EQ(QN_OK, Convert(lying, Job(), path));
    const Decoded d = DecodeMp4(path);
    EXPECT_EQ(QSize(640, 360), d.entry);
    EXPECT_EQ(60u, d.sizes.size());
}

TEST_F(QuennelTest, StreamWithoutAKeyFrameFailsAndLeavesNoFile)
{
    halvane::testing::CapturedStream noKey;
    noKey.header = stream->header;
    for (const std::string &b : stream->blocks) {
        streamfmt::StreamPacket p;
        uint32_t length = 0;
        streamfmt::StreamPacket::ParseHeader(reinterpret_cast<const uint8_t *>(b.data()), b.size(), &p, &length);
        // Only non-key blocks are kept, so no picture can be decoded.
        if (!p.IsKey())
            noKey.blocks.push_back(b);
    }
    struct Case {
        int target;
        bool mark;
        bool toFile;
    } cases[] = {{QN_TARGET_MP4, false, true},
                 {QN_TARGET_MP4, false, false},
                 {QN_TARGET_MP4, true, true},
                 {QN_TARGET_MP4, true, false},
                 {QN_TARGET_STREAM, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.target << (c.mark ? " watermarked" : "") << (c.toFile ? " file" : ""));
        const std::string path = dir.path().toStdString() + "/nokey.out";
        Sink sink;
        Job job;
        job.target = c.target;
        // The conversion starts, but QN_Stop must report that no picture came.
        job.stopResult = QN_E_NO_PICTURE;
        if (c.mark)
            job.items = SmallMark();
        if (!c.toFile)
            job.sink = &sink;
        ASSERT_EQ(QN_OK, Convert(noKey, job, c.toFile ? path : ""));
        // Nothing may be left on disk, and the callback gets no bytes at all.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
        if (!c.toFile) {
            EXPECT_TRUE(sink.bytes.empty());
        }
    }
    // A plain copy passes on what it gets, key frame or not.
    Job copy;
    copy.target = QN_TARGET_STREAM;
    // The plain copy decodes nothing, so the same stream passes with QN_OK.
    EXPECT_EQ(QN_OK, Convert(noKey, copy, dir.path().toStdString() + "/copy.qsc"));
}

// The child process of the next test: writes an MP4 file and waits to be killed.
int RecordUntilKilled(const char *path, bool mark)
{
    // The child captures its own stream, since it runs in a fresh process without the suite
    // fixture.
    const auto s = halvane::testing::CaptureRecording("HLVN00000001", 8, 4);
    Job job;
    if (mark)
        job.items = SmallMark();
    int started = QN_E_HANDLE;
    const QN_HANDLE h = Begin(s, job, path, &started);
    // 2 marks a failed start, which the parent sees as an early exit.
    if (started != QN_OK)
        return 2;
    for (const std::string &b : s.blocks)
        while (QN_InputSourceData(h, 0, b.data(), unsigned(b.size())) == QN_E_BUSY)
            std::this_thread::yield();
    // Never returns; the parent's SIGKILL ends the process while the file is still open.
    for (;;)
        pause();
}

TEST_F(QuennelTest, FileCutByAKillPlaysUpToItsLastFragment)
{
    for (bool mark : {false, true}) {
        SCOPED_TRACE(mark ? "watermarked" : "copy");
        const std::string path = dir.path().toStdString() + (mark ? "/killed-mark.mp4" : "/killed-copy.mp4");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child runs this binary again, and main sees --record-until-killed and records
            // instead of running the tests.
            execl("/proc/self/exe", "quennel_tests", "--record-until-killed", path.c_str(), mark ? "mark" : "copy",
                  static_cast<char *>(nullptr));
            // Reached only when execl failed.
            _exit(127);
        }
        // Three groups of pictures are on disk once the fourth key frame was written.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int status = 0;
        bool exited = false;
        // Polls every 20 ms until three complete fragments are on disk, for at most 60 s. A child
        // that exits on its own breaks the loop and fails the test.
        while (Fragments(path) < 3 && std::chrono::steady_clock::now() < deadline) {
            if (waitpid(child, &status, WNOHANG) == child) {
                exited = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_FALSE(exited) << "the writer ended by itself: " << status;
        // SIGKILL leaves the writer no chance to finish the file, so only the complete fragments
        // count.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ASSERT_GE(Fragments(path), 3);
        const Decoded d = DecodeMp4(path);
        ASSERT_TRUE(d.opened);
        EXPECT_EQ(0, d.errors);
        // A copy must hold exactly three groups of 15 pictures. The watermarked file only needs at
        // least 30.
        if (mark)
            EXPECT_GE(d.sizes.size(), 30u);
        else
            EXPECT_EQ(45u, d.sizes.size()); // the fourth group was still being collected
        // Every picture must have the sample entry's size.
        for (const QSize &size : d.sizes)
            ASSERT_EQ(d.entry, size);
        // Outside readers get as far as the last whole fragment too.
        if (!quennel_test::MissingReaders().empty())
            continue;
        // Checked only when ffprobe and GStreamer are installed; both must count as many pictures
        // as FFmpeg's decoder did.
        const quennel_test::ProbeResult probe = quennel_test::FfProbe(path);
        EXPECT_TRUE(probe.ran) << probe.errors;
        EXPECT_EQ("avc1", probe.videoTag);
        EXPECT_EQ(int(d.sizes.size()), probe.videoFrames) << probe.errors;
        const quennel_test::GstResult gst = quennel_test::GstDecode(path, false, d.entry.width(), d.entry.height());
        EXPECT_EQ(0, gst.exitCode) << gst.problems;
        EXPECT_EQ(int(d.sizes.size()), gst.pictures) << gst.problems;
    }
}

namespace {

// A plain-copy conversion to the callback, started and fed its first blocks.
QN_HANDLE StartCopy(const halvane::testing::CapturedStream &stream, QNTargetDataCallback callback, void *user)
{
    // Five blocks go in right away, so the callback has data to deliver and the tests can catch it
    // running.
    const QN_HANDLE h = CreateFor(stream, QN_TARGET_STREAM);
    QN_RegisterTargetDataCallback(h, callback, user);
    EXPECT_EQ(QN_OK, QN_Start(h, nullptr, nullptr));
    for (size_t i = 0; i < 5 && i < stream.blocks.size(); ++i)
        EXPECT_EQ(QN_OK, QN_InputSourceData(h, 0, stream.blocks[i].data(), unsigned(stream.blocks[i].size())));
    return h;
}

void HoldData(unsigned, unsigned, const unsigned char *, unsigned, void *user)
{
    // Stays inside the callback until the latch lets it go.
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
        // The callback is now running and held.
        ASSERT_TRUE(held.WaitEntered());
        std::thread stopper;
        if (c.otherStop) {
            // The test waits until the long-wait log shows this converter's QN_Stop waiting, then
            // issues the destroy.
            stopper = std::thread([h] { QN_Stop(h); });
            ASSERT_TRUE(warnings.WaitFor("QN_Stop", name));
        }
        // The shared check is given the log, the held latch and the destroy to run on this
        // converter.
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
        // The second call (calls was 1) destroys the handle from inside the callback.
        if (c->calls++ == 1)
            c->destroyed = QN_DestroyHandle(c->h);
    };
    // The callback runs on another thread, so the destroy result is stored atomically and polled
    // for.
    ctx.h = StartCopy(*stream, cb, &ctx);
    // The handle is gone once the callback destroyed it; wait for that.
    EXPECT_TRUE(suite::SpinUntil([&] { return ctx.destroyed >= 0; }));
    // The destroy from inside the callback answers QN_OK.
    EXPECT_EQ(QN_OK, ctx.destroyed.load());
    // The handle number is no longer valid afterwards.
    EXPECT_EQ(QN_E_HANDLE, QN_Stop(ctx.h));
    // Five blocks were queued, yet no call may follow the one that destroyed the handle.
    EXPECT_EQ(2, ctx.calls.load()) << "no call after the destroying one";
}

int main(int argc, char **argv)
{
    // A QApplication, so PaintWatermark finds a GUI application and draws real text instead of
    // blocks.
    QApplication app(argc, argv);
    // Child mode for the kill test, checked before gtest parses the arguments.
    if (argc == 4 && std::strcmp(argv[1], "--record-until-killed") == 0)
        return RecordUntilKilled(argv[2], std::strcmp(argv[3], "mark") == 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

TEST_F(QuennelTest, SoundOfTheStreamGoesIntoTheMp4AndPastTheWatermark)
{
    const auto sound = halvane::testing::CaptureRecording("HLVA00000008", 1, 4);
    // Keeps each sound payload as it was sent, without its packet header, for comparison.
    std::vector<std::string> sent;
    for (const std::string &b : sound.blocks)
        if (b.size() > streamfmt::kPacketHeaderSize && uint8_t(b[16]) == streamfmt::kFrameAudio)
            sent.push_back(b.substr(streamfmt::kPacketHeaderSize));
    // 4 s / 0.128 s is 31.25 frames, so asking for at least 28 leaves room.
    ASSERT_GE(sent.size(), 28u); // four seconds of 128 ms frames
    struct Case {
        int target;
        bool mark;
    } cases[] = {{QN_TARGET_MP4, false}, {QN_TARGET_MP4, true}, {QN_TARGET_STREAM, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + (c.mark ? " marked" : ""));
        const std::string path = dir.path().toStdString() + "/sound.out";
        Job job;
        job.target = c.target;
        if (c.mark)
            job.items = SmallMark();
        ASSERT_EQ(QN_OK, Convert(sound, job, path));
        std::vector<std::string> frames;
        // The plain copy's file is read back with the stream parser. Every header must say the
        // stream has sound, and the sound payloads must equal what was sent, in order.
        if (c.target == QN_TARGET_STREAM) {
            // The plain copy keeps every sound packet as it came.
            std::ifstream in(path, std::ios::binary);
            const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            streamfmt::PacketParser parser;
            parser.Push(all.data(), all.size());
            streamfmt::StreamHeader h;
            streamfmt::StreamPacket p;
            for (auto item = parser.Next(&h, &p); item != streamfmt::PacketParser::Item::None;
                 item = parser.Next(&h, &p))
                if (item == streamfmt::PacketParser::Item::Header)
                    EXPECT_TRUE(h.audio);
                else if (p.IsAudio())
                    frames.push_back(p.payload);
            EXPECT_EQ(sent, frames);
        } else {
            // MP4: an AAC track of 8 kHz mono beside the pictures, from the first picture on.
            suite::AvPtr<AVFormatContext> fmt = OpenInput(path);
            ASSERT_TRUE(fmt);
            ASSERT_GE(avformat_find_stream_info(fmt.get(), nullptr), 0);
            const int a = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
            ASSERT_GE(a, 0);
            const AVCodecParameters *ap = fmt->streams[a]->codecpar;
            EXPECT_EQ(AV_CODEC_ID_AAC, ap->codec_id);
            EXPECT_EQ(8000, ap->sample_rate);
            EXPECT_EQ(1, ap->ch_layout.nb_channels);
            suite::AvPtr<AVPacket> pkt(av_packet_alloc());
            while (av_read_frame(fmt.get(), pkt.get()) >= 0) {
                // Each MP4 frame gets an ADTS header for 8 kHz mono, so both branches hand
                // DecodeAac the same kind of frame.
                if (pkt->stream_index == a)
                    frames.push_back(streamfmt::AdtsHeader(size_t(pkt->size), 8000, 1) +
                                     std::string(reinterpret_cast<const char *>(pkt->data), size_t(pkt->size)));
                av_packet_unref(pkt.get());
            }
            // Up to two frames may be missing, since the track starts at the first picture.
            EXPECT_GE(frames.size(), sent.size() - 2);
            EXPECT_LE(frames.size(), sent.size());
        }
        const auto samples = halvane::testing::DecodeAac(frames);
        // Either way, the decoded tone must reach its peak within 10%.
        EXPECT_NEAR(halvane::kTonePeak, halvane::testing::ToneAmplitude(samples, halvane::ChannelToneHz(1), 2048),
                    halvane::kTonePeak * 0.1);
    }
}

namespace {

struct FinishCase {
    const char *name;
    const halvane::testing::CapturedStream *input;
    bool mark;
    bool toFile; // else through the callback into a file that is finished afterwards
    bool sound;
    // Expected length in seconds; it also sets the least picture count at 15 fps.
    double seconds;
};

} // namespace

TEST_F(QuennelTest, FinishedFilesArePlainFastStartMp4sThatOutsideReadersDecode)
{
    const std::string missing = quennel_test::MissingReaders();
    if (!missing.empty())
        GTEST_SKIP() << "needs" << missing << " (scripts/setup.sh installs them)";
    Tesmar_SetVideoLevel("HLVN00000001", 8, 3);
    const auto high = halvane::testing::CaptureRecording("HLVN00000001", 8, 5);
    Tesmar_SetVideoLevel("HLVN00000001", 8, 0);
    const auto joined = Joined(*stream, 30, high, 75, 15);
    const auto withSound = halvane::testing::CaptureRecording("HLVA00000008", 1, 4);
    const FinishCase cases[] = {
        {"plain recording to a file", stream, false, true, false, 4.0},
        {"plain recording through the callback", stream, false, false, false, 4.0},
        {"watermarked recording across a quality switch", &joined, true, false, false, 7.0},
        {"watermarked recording across a quality switch to a file", &joined, true, true, false, 7.0},
        {"copied recording across a quality switch", &joined, false, false, false, 7.0},
        {"download with sound", &withSound, false, false, true, 4.0},
    };
    for (const FinishCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path().toStdString() + "/finished.mp4";
        // Each case starts without the previous file, so the one-file check below sees only this
        // case's output.
        QFile::remove(QString::fromStdString(path));
        Sink sink;
        Job job;
        if (c.mark)
            job.items = SmallMark();
        if (!c.toFile)
            job.sink = &sink;
        ASSERT_EQ(QN_OK, Convert(*c.input, job, c.toFile ? path : ""));
        if (!c.toFile) {
            std::ofstream(path, std::ios::binary) << sink.bytes;
            // Callback output must be a fragmented MP4 before it is finished.
            ASSERT_TRUE(quennel::IsFragmentedMp4(path));
            std::string error;
            ASSERT_EQ(quennel::Mp4FinishResult::Finished, quennel::FinishMp4File(path, &error)) << error;
        }
        // A finished file is left alone, as is anything that is not a fragmented MP4.
        EXPECT_EQ(quennel::Mp4FinishResult::NotFragmented, quennel::FinishMp4File(path));
        // Exactly one file in the directory, so the finish left no temporary file behind.
        EXPECT_EQ(1u, QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size()) << "no temporary file left";

        const std::vector<std::string> boxes = quennel_test::TopLevelBoxes(path);
        ASSERT_FALSE(boxes.empty());
        // Fast start: ftyp first, moov before mdat, no moof anywhere, and only free boxes between
        // moov and mdat.
        EXPECT_EQ("ftyp", boxes.front());
        const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
        const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
        ASSERT_TRUE(moov != boxes.end() && mdat != boxes.end());
        EXPECT_LT(moov - boxes.begin(), mdat - boxes.begin()) << "the index comes before the media";
        EXPECT_EQ(boxes.end(), std::find(boxes.begin(), boxes.end(), "moof"));
        // At most the rest of the room kept for the index between them.
        // Between them at most what is left of the room kept for the index.
        EXPECT_TRUE(std::all_of(moov + 1, mdat, [](const std::string &b) { return b == "free"; }));

        const Decoded d = DecodeMp4(path);
        EXPECT_EQ(0, d.errors);
        // At least seconds x 15 - 1 pictures: 59 for 4 s, 104 for 7 s.
        ASSERT_GE(d.sizes.size(), size_t(c.seconds * 15) - 1);
        const quennel_test::ProbeResult probe = quennel_test::FfProbe(path);
        ASSERT_TRUE(probe.ran) << probe.errors;
        // ffprobe must report no error at all while decoding every frame.
        EXPECT_EQ("", probe.errors);
        EXPECT_EQ("avc1", probe.videoTag);
        EXPECT_EQ(c.sound ? "mp4a" : "", probe.audioTag);
        EXPECT_EQ(int(d.sizes.size()), probe.videoFrames);
        EXPECT_NEAR(c.seconds, probe.duration, 0.2);

        const quennel_test::GstResult gst = quennel_test::GstDecode(path, c.sound, d.entry.width(), d.entry.height());
        ASSERT_TRUE(gst.ran);
        EXPECT_EQ(0, gst.exitCode) << gst.problems;
        EXPECT_EQ("", gst.problems);
        EXPECT_EQ(int(d.sizes.size()), gst.pictures);
        if (c.sound) {
            // Every sound frame (1024 samples) of the track, give or take the first.
            EXPECT_GT(probe.audioFrames, 25);
            // Each AAC frame holds 1024 samples, so GStreamer's sample count must equal frames x
            // 1024 within one frame.
            EXPECT_NEAR(double(probe.audioFrames) * 1024, double(gst.soundSamples), 1024.0);
        }
    }
}

// Without FFmpeg's libraries the finishing step and the MP4 target fail with
// a reason, the file is left as it was, and nothing crashes.
TEST(QuennelDeathTest, WithoutFfmpegFinishingAndMp4FailWithAReason)
{
    // Runs only when FFmpeg is loaded at run time; a build that links it can't lose its libraries.
    if (!avlazy::Lazy())
        GTEST_SKIP() << "FFmpeg is linked in this build";
    // The threadsafe style runs the death-test body in a freshly started copy of the binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the child, library loading is pointed at a name that doesn't exist. Finishing must fail
    // and name that library, the file must stay byte-equal, QN_Start on an MP4 target must answer
    // QN_E_CODEC, and the libraries must never load. Exit code 0 and the printed flags show all of
    // these held.
    EXPECT_EXIT(
        {
            avlazy::UseLibrariesForTest({"libavlazy-missing.so.0"});
            QTemporaryDir dir;
            const std::string path = dir.path().toStdString() + "/cut.mp4";
            // The boxes a fragmented file starts with; the finishing step reads no further without FFmpeg.
            const std::string bytes = std::string("\0\0\0\x10"
                                                  "ftypisom\0\0\0\0",
                                                  16) +
                                      std::string("\0\0\0\x08"
                                                  "moov",
                                                  8) +
                                      std::string("\0\0\0\x08"
                                                  "moof",
                                                  8);
            std::ofstream(path, std::ios::binary) << bytes;
            std::string error;
            const bool finishRefused = quennel::IsFragmentedMp4(path) &&
                                       quennel::FinishMp4File(path, &error) == quennel::Mp4FinishResult::Failed &&
                                       error.find("libavlazy-missing.so.0") != std::string::npos;
            std::ifstream in(path, std::ios::binary);
            const bool kept =
                std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) == bytes;

            streamfmt::StreamHeader header;
            header.width = 320;
            header.height = 180;
            halvane::testing::CapturedStream stream;
            stream.header = header.ToBytes();
            const QN_HANDLE h = CreateFor(stream, QN_TARGET_MP4);
            const bool mp4Refused = QN_Start(h, nullptr, (dir.path() + "/out.mp4").toUtf8().constData()) == QN_E_CODEC;
            QN_DestroyHandle(h);
            dir.remove(); // std::exit runs no destructor of this block
            std::fprintf(stderr, "finish %d kept %d mp4 %d\n", finishRefused, kept, mp4Refused);
            std::exit(finishRefused && kept && mp4Refused && !avlazy::Loaded() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "finish 1 kept 1 mp4 1");
}

TEST_F(QuennelTest, FinishingKeepsTheOriginalWhenItCannotWriteBesideIt)
{
    Sink sink;
    Job job;
    job.sink = &sink;
    ASSERT_EQ(QN_OK, Convert(*stream, job, ""));
    // A name at the length limit leaves no room for the temporary name beside it.
    const std::string path = dir.path().toStdString() + "/" + std::string(250, 'r') + ".mp4";
    // 250 r's plus ".mp4" give a 254-character file name.
    std::ofstream(path, std::ios::binary) << sink.bytes;
    ASSERT_TRUE(quennel::IsFragmentedMp4(path));
    std::string error;
    // The finish must fail, say why, keep the file byte-equal and leave no second file.
    EXPECT_EQ(quennel::Mp4FinishResult::Failed, quennel::FinishMp4File(path, &error));
    EXPECT_FALSE(error.empty());
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(sink.bytes, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    EXPECT_EQ(1u, QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size());

    // Not an MP4 at all, or a fragment cut before its index: left alone.
    const std::string other = dir.path().toStdString() + "/other.mp4";
    // Only the first 20 bytes, cut before any fragment.
    std::ofstream(other, std::ios::binary) << sink.bytes.substr(0, 20);
    EXPECT_EQ(quennel::Mp4FinishResult::NotFragmented, quennel::FinishMp4File(other));
    // A file that doesn't exist also counts as not fragmented.
    EXPECT_EQ(quennel::Mp4FinishResult::NotFragmented, quennel::FinishMp4File(dir.path().toStdString() + "/none"));
}
