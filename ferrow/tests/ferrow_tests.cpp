/*
 * Drives CFerrow writers and the watermark layout with gtest. The fixture captures two recorded
 * streams once per suite. Before each test it installs a table that wraps the real converters to
 * count starts, answer busy, slow each block and capture the header and key it was given; after
 * each test it restores the real table and the default timing. Tests feed the captured blocks in
 * direct or queued mode, collect output through Sink or a file, and check it with
 * libavformat/libavcodec or the stream packet parser. The fake functions and the tests share
 * g_fake under its mutex.
 */
#include "FerrowBackend.h"
#include "WatermarkFit.h"
#include "WatermarkItem.h"
#include "WatermarkLayout.h"
#include "ferrow/CFerrow.h"
#include "ferrow/FerrowTestHooks.h"
#include "streamfmt/PacketParser.h"
#include "streamfmt/StreamPacket.h"
#include "halvane/testing/CloudStreamCapture.h"
#include "streamfmt/testing/FreeWaitCheck.h"
#include "suite/testing/BusyMachine.h"
#include "suite/AvOwners.h"
#include "suite/testing/SpinUntil.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QGuiApplication>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using halvane::testing::CapturedStream;

// Output of both callback forms, as the download program collects it.
struct Sink {
    // Guards bytes, because the callbacks can run on a writer's worker thread while the test
    // reads.
    std::mutex mutex;
    std::string bytes;
    // The two forms differ only in their first two parameters, which are ignored; both append to
    // the same buffer, so one Sink serves either callback a writer uses.
    static void OnConvert(unsigned int, unsigned int, unsigned char *data, unsigned int length, void *user)
    {
        static_cast<Sink *>(user)->Add(data, length);
    }
    static void OnTransform(unsigned short, unsigned short, unsigned char *data, unsigned int length, void *user)
    {
        static_cast<Sink *>(user)->Add(data, length);
    }
    void Add(const unsigned char *data, unsigned int length)
    {
        std::lock_guard<std::mutex> lock(mutex);
        bytes.append(reinterpret_cast<const char *>(data), length);
    }
    std::string Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Returns a copy and leaves the buffer as it is, so repeated calls see all output so far,
        // as the batching test's packets lambda needs.
        return bytes;
    }
};

// The defaults (not opened, 0 frames, duration -1) stand for a file that could not be read or has
// no known duration.
struct Mp4Info {
    bool opened = false;
    int frames = 0;
    double duration = -1;
};

// The file opened for reading; null when it cannot be.
suite::AvPtr<AVFormatContext> OpenInput(const std::string &path)
{
    AVFormatContext *fmt = nullptr;
    // Failure gives a null pointer, so callers test the result with !fmt.
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0)
        return nullptr;
    return suite::AvPtr<AVFormatContext>(fmt);
}

Mp4Info ReadMp4(const std::string &path)
{
    Mp4Info info;
    suite::AvPtr<AVFormatContext> fmt = OpenInput(path);
    if (!fmt)
        return info;
    // Counts as opened only when the demuxer's name contains "mp4".
    info.opened = std::strstr(fmt->iformat->name, "mp4") != nullptr;
    avformat_find_stream_info(fmt.get(), nullptr);
    // fmt->duration is in AV_TIME_BASE units (microseconds), so 10,000,000 gives 10.0 seconds.
    info.duration = fmt->duration > 0 ? double(fmt->duration) / AV_TIME_BASE : -1;
    suite::AvPtr<AVPacket> p(av_packet_alloc());
    // Counts every packet read, whatever its stream, and unrefs each one before the next read.
    while (av_read_frame(fmt.get(), p.get()) >= 0) {
        ++info.frames;
        av_packet_unref(p.get());
    }
    return info;
}

int ContainerPackets(const std::string &bytes, bool *headerFirst)
{
    // Parses the whole output in one push and counts packets. headerFirst is set only when a
    // header item comes before any packet.
    streamfmt::PacketParser parser;
    parser.Push(bytes.data(), bytes.size());
    streamfmt::StreamHeader h;
    streamfmt::StreamPacket p;
    int packets = 0;
    *headerFirst = false;
    for (;;) {
        const auto item = parser.Next(&h, &p);
        if (item == streamfmt::PacketParser::Item::None)
            break;
        if (item == streamfmt::PacketParser::Item::Header && packets == 0)
            *headerFirst = true;
        if (item == streamfmt::PacketParser::Item::Packet)
            ++packets;
    }
    return packets;
}

ST_FERROW_PARS ParsFor(const CapturedStream &s, const char *key, bool watermark, unsigned target)
{
    ST_FERROW_PARS pars;
    // Copies at most 40 header bytes into szHeader. nHeaderLen takes the full header size.
    std::memcpy(pars.szHeader, s.header.data(), std::min<size_t>(40, s.header.size()));
    pars.nHeaderLen = int(s.header.size());
    pars.bWatermark = watermark;
    pars.nTargetType = target;
    if (key) {
        // The key is copied with one byte kept back for the terminator. nKeyLen is strlen of the
        // whole given key.
        std::strncpy(pars.szKey, key, sizeof pars.szKey - 1);
        pars.nKeyLen = int(std::strlen(key));
    }
    // The watermark text and the 320x180 picture size are fixed for every test that uses ParsFor.
    pars.strWatermarkText = "user01";
    pars.nWidth = 320;
    pars.nHeight = 180;
    return pars;
}

void WriteFile(const std::string &path, const std::string &bytes)
{
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before ReadMp4 opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A converter that wraps the real one and can be made slow or busy.
struct FakeState {
    std::mutex mutex;
    // With busyPerBlock 3, calls 1 to 3 for a block answer busy and call 4 is fed, which makes 4
    // calls per block.
    int busyPerBlock = 0; // busy answers before each block is taken; -1: always
    int slowMs = 0;       // time each block takes to feed
    int calls = 0;
    // The busy answers still owed for the current block. It is reloaded from busyPerBlock after
    // each block that goes in.
    int busyLeft = 0;
    std::vector<Clock::time_point> callTimes;
    int quennelStarts = 0;
    int hestraStarts = 0;
    // Clears everything under the lock. Tests set fields after Reset and before any writer runs.
    void Reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        busyPerBlock = slowMs = calls = busyLeft = quennelStarts = hestraStarts = 0;
        callTimes.clear();
    }
};
FakeState g_fake;

// Stands in for QN_InputSourceData. It stamps every call, busy or not, so tests can measure the
// pause between retries. It answers QN_E_BUSY always when busyPerBlock is -1, or while busyLeft
// lasts; otherwise it sleeps slowMs and feeds the real converter.
int FakeInput(QN_HANDLE h, int type, const char *data, unsigned int length)
{
    int slow;
    {
        std::lock_guard<std::mutex> lock(g_fake.mutex);
        ++g_fake.calls;
        g_fake.callTimes.push_back(Clock::now());
        if (g_fake.busyPerBlock < 0)
            return QN_E_BUSY;
        if (g_fake.busyLeft > 0) {
            --g_fake.busyLeft;
            return QN_E_BUSY;
        }
        g_fake.busyLeft = g_fake.busyPerBlock;
        slow = g_fake.slowMs;
    }
    // The sleep is outside the lock, so a slow block does not hold up tests reading the counters.
    if (slow > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(slow));
    return QN_InputSourceData(h, type, data, length);
}

// Counts the start and then forwards it, so tests can tell which converter was started.
int FakeQnStart(QN_HANDLE h, void *r, const char *path)
{
    {
        std::lock_guard<std::mutex> lock(g_fake.mutex);
        ++g_fake.quennelStarts;
    }
    return QN_Start(h, r, path);
}

int FakeHestraStart(HESTRA_HANDLE h, void *r, const char *path)
{
    {
        std::lock_guard<std::mutex> lock(g_fake.mutex);
        ++g_fake.hestraStarts;
    }
    return HESTRA_Start(h, r, path);
}

// What the converter was given at its last start.
std::string g_givenHeader, g_givenKey;

// Records exactly nHeaderLen bytes as the converter received them, padding included, for the
// header test.
int CaptureSource(QN_HANDLE h, int type, const QN_SOURCE_SESSION_INFO *info)
{
    g_givenHeader.assign(info->pHeader, size_t(info->nHeaderLen));
    return QN_SetSourceSessionInfo(h, type, info);
}

// Records the key as the converter received it, length bytes, including any zero bytes.
int CaptureKey(QN_HANDLE h, int type, const char *key, int length)
{
    g_givenKey.assign(key, size_t(length));
    return QN_SetDecryptKey(h, type, key, length);
}

ferrow::FerrowBackend MakeFake()
{
    // Starts from the real table, so every entry not replaced below still reaches the real
    // converters.
    ferrow::FerrowBackend b = ferrow::FerrowBackend::Real();
    b.QN_InputSourceData = &FakeInput;
    b.QN_Start = &FakeQnStart;
    b.HESTRA_Start = &FakeHestraStart;
    b.QN_SetSourceSessionInfo = &CaptureSource;
    b.QN_SetDecryptKey = &CaptureKey;
    return b;
}

class FerrowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Both streams are captured once for the whole suite and shared by every test;
        // TearDownTestSuite deletes them.
        stream = new CapturedStream(halvane::testing::CaptureRecording("HLVN00000001", 1, 10));
        encrypted = new CapturedStream(halvane::testing::CaptureRecording("HLVI00000002", 1, 2));
    }
    static void TearDownTestSuite()
    {
        delete stream;
        delete encrypted;
    }
    void SetUp() override
    {
        // Later code relies on these: a 40-byte header (SetHeader(..., 40), ParsFor) and 150
        // blocks (frame counts of 150).
        ASSERT_EQ(40u, stream->header.size());
        ASSERT_EQ(150u, stream->blocks.size()); // 10 s at 15 pictures a second
        ASSERT_FALSE(encrypted->blocks.empty());
        // The order matters: reset the shared fake state, rebuild the table, then install its
        // address. fake is a member, so the pointer stays valid until TearDown clears it.
        g_fake.Reset();
        fake = MakeFake();
        ferrow::SetBackendForTest(&fake);
    }
    void TearDown() override
    {
        // Puts back the real converters and the default timing, so one test's settings never reach
        // the next. Test hooks are not reset here; the hooks test clears them itself.
        ferrow::SetBackendForTest(nullptr);
        ferrow::SetTimingForTest(nullptr);
    }
    // Sets four fields; batchMs keeps its default.
    static void SetTiming(int busyTries, int busyPauseMs, int stopPauseMs, int drainLimitMs)
    {
        ferrow::FerrowTiming t;
        t.busyTries = busyTries;
        t.busyPauseMs = busyPauseMs;
        t.stopPauseMs = stopPauseMs;
        t.drainLimitMs = drainLimitMs;
        ferrow::SetTimingForTest(&t);
    }
    // Each test's files live in its own temporary directory, which goes away with the fixture.
    std::string Path(const char *name) const { return dir.path().toStdString() + "/" + name; }

    static CapturedStream *stream;
    static CapturedStream *encrypted;
    // Starts with every function pointer null, until SetUp fills it from MakeFake.
    ferrow::FerrowBackend fake{};
    QTemporaryDir dir;
};
CapturedStream *FerrowTest::stream = nullptr;
CapturedStream *FerrowTest::encrypted = nullptr;

} // namespace

// Every way the two programs drive a writer ends in an MP4 with the whole
// ten seconds, including a queued Stop followed at once by destruction while
// a slow converter still has most of the stream queued.
TEST_F(FerrowTest, TenSecondsReachTheMp4InEveryMode)
{
    // In the queued cases slowMs 3 keeps most blocks queued when Stop and the destruction come
    // right after the last input.
    struct Case {
        CFerrow::EN_PROC_TYPE mode;
        bool watermark;
        bool toFile;
        int slowMs;
    } cases[] = {
        {CFerrow::EN_PROC_DIRECT, false, false, 0}, {CFerrow::EN_PROC_DIRECT, true, false, 0},
        {CFerrow::EN_PROC_DIRECT, false, true, 0},  {CFerrow::EN_PROC_QUEUED, false, false, 3},
        {CFerrow::EN_PROC_QUEUED, true, false, 3},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        // Set after SetUp's Reset, so it holds for this case's writer.
        g_fake.slowMs = c.slowMs;
        Sink sink;
        const std::string path = Path(("out" + std::to_string(n++) + ".mp4").c_str());
        {
            CFerrow writer;
            writer.SetProcType(c.mode);
            // Both callback forms go to the same sink, so the output lands there whichever form
            // the writer calls.
            writer.SetDataCallBack(&Sink::OnConvert, &sink);
            writer.SetDataCallBack(&Sink::OnTransform, &sink);
            ST_FERROW_PARS pars = ParsFor(*stream, nullptr, c.watermark, 5);
            if (c.toFile) {
                pars.strPath = path;
                pars.bToFile = true;
            }
            EXPECT_EQ(0, writer.Start(pars));
            // Data type 1 is the stream header and type 2 is a data block, as throughout these
            // tests.
            EXPECT_EQ(0, writer.InputData(1, stream->header.data(), unsigned(stream->header.size())));
            for (const std::string &b : stream->blocks)
                EXPECT_EQ(0, writer.InputData(2, b.data(), unsigned(b.size())));
            EXPECT_EQ(0, writer.Stop());
        }
        // In file mode the writer wrote path itself; otherwise the callback bytes are saved there
        // for reading.
        if (!c.toFile)
            WriteFile(path, sink.Take());
        const Mp4Info info = ReadMp4(path);
        EXPECT_TRUE(info.opened);
        EXPECT_EQ(150, info.frames);
        // Ten seconds within 0.2 s, so lost or doubled pictures at either end would show.
        EXPECT_NEAR(10.0, info.duration, 0.2);
    }
}

TEST_F(FerrowTest, LiveRecordingAcrossAQualitySwitchStaysWholeAndInOrder)
{
    // A live channel at 640x360 is switched to 1280x720 after two seconds;
    // the recording is watermarked and goes to the callback.
    struct Live {
        std::mutex mutex;
        std::condition_variable cv;
        CapturedStream s;
    } live;
    // Keeps only the first header and appends every other delivery as a block; each arrival wakes
    // waitFor.
    auto onData = [](int type, const char *data, int length, void *user) {
        auto *l = static_cast<Live *>(user);
        std::lock_guard<std::mutex> lock(l->mutex);
        if (type == TESMAR_DATA_HEADER) {
            if (l->s.header.empty())
                l->s.header.assign(data, size_t(length));
        } else {
            l->s.blocks.emplace_back(data, size_t(length));
        }
        l->cv.notify_all();
        return 1;
    };
    // Waits up to 30 seconds for the given number of blocks; false means they did not arrive in
    // time.
    auto waitFor = [&](size_t blocks) {
        std::unique_lock<std::mutex> lock(live.mutex);
        return live.cv.wait_for(lock, std::chrono::seconds(30), [&] { return live.s.blocks.size() >= blocks; });
    };
    const char *serial = "HLVN00000001";
    const int channel = 7;
    TESMAR_SESSION session = nullptr;
    ASSERT_EQ(0, Tesmar_AllocSessionEx(nullptr, nullptr, &session, nullptr));
    // Both levels' clips are made before the recording starts: making one
    // takes longer than a second on a busy machine, and a hold-up that long
    // counts as lost pictures, after which the stream takes up wall time.
    for (int level : {3, 1}) {
        Tesmar_SetVideoLevel(serial, channel, level);
        Tesmar_SetDataCallBack(session, onData, &live);
        ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, serial, channel, ""));
        EXPECT_TRUE(waitFor(1));
        Tesmar_StopRealPlayEx(session);
        // The callback is cleared before live.s is reset, so no late delivery goes into the fresh
        // capture.
        Tesmar_SetDataCallBack(session, nullptr, nullptr);
        std::lock_guard<std::mutex> lock(live.mutex);
        live.s = CapturedStream();
    }
    Tesmar_SetDataCallBack(session, onData, &live);
    ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, serial, channel, ""));
    // 25 blocks at 15 pictures a second come to about 1.7 s before the switch is asked for.
    EXPECT_TRUE(waitFor(25));
    Tesmar_SetVideoLevel(serial, channel, 3); // takes effect at the next key frame
    EXPECT_TRUE(waitFor(105));
    Tesmar_StopRealPlayEx(session);
    Tesmar_SetDataCallBack(session, nullptr, nullptr);
    Tesmar_FreeSession(session);
    // Puts the channel's level back to 0 once the recording is over.
    Tesmar_SetVideoLevel(serial, channel, 0);
    std::vector<std::string> blocks;
    {
        std::lock_guard<std::mutex> lock(live.mutex);
        // Exactly the first 105 blocks are taken, even if more arrived before the stop.
        blocks.assign(live.s.blocks.begin(), live.s.blocks.begin() + 105);
    }
    // The pictures keep their spacing through the switch, catch-up burst or not.
    int64_t last = -1;
    for (const std::string &b : blocks) {
        streamfmt::StreamPacket p;
        uint32_t length = 0;
        ASSERT_TRUE(
            streamfmt::StreamPacket::ParseHeader(reinterpret_cast<const uint8_t *>(b.data()), b.size(), &p, &length));
        if (last >= 0) {
            // 1000 / 15 is 66.67 ms, so the spacing between pictures may round to either 66 or 67.
            EXPECT_TRUE(p.timestampMs - last == 66 || p.timestampMs - last == 67) << p.timestampMs - last;
        }
        last = p.timestampMs;
    }

    Sink sink;
    {
        CFerrow writer;
        writer.SetDataCallBack(&Sink::OnConvert, &sink);
        // The header is taken from the live capture; only the blocks go through InputData.
        ASSERT_EQ(0, writer.Start(ParsFor(live.s, nullptr, true, 5)));
        for (const std::string &b : blocks)
            EXPECT_EQ(0, writer.InputData(2, b.data(), unsigned(b.size())));
        EXPECT_EQ(0, writer.Stop());
    }
    const std::string path = Path("live-switch.mp4");
    WriteFile(path, sink.Take());
    // Decoded: every picture, in order.
    suite::AvPtr<AVFormatContext> fmt = OpenInput(path);
    ASSERT_TRUE(fmt);
    avformat_find_stream_info(fmt.get(), nullptr);
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    suite::AvPtr<AVCodecContext> ctx(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(ctx.get(), fmt->streams[0]->codecpar);
    ASSERT_EQ(0, avcodec_open2(ctx.get(), codec, nullptr));
    suite::AvPtr<AVPacket> p(av_packet_alloc());
    suite::AvPtr<AVFrame> f(av_frame_alloc());
    std::vector<std::pair<int, int>> sizes;
    // INT64_MIN lets the first packet pass the strictly-increasing dts check.
    int64_t lastDts = INT64_MIN;
    int errors = 0;
    auto drain = [&] {
        while (avcodec_receive_frame(ctx.get(), f.get()) == 0) {
            sizes.emplace_back(f->width, f->height);
            av_frame_unref(f.get());
        }
    };
    while (av_read_frame(fmt.get(), p.get()) >= 0) {
        EXPECT_GT(p->dts, lastDts);
        lastDts = p->dts;
        errors += avcodec_send_packet(ctx.get(), p.get()) < 0 ? 1 : 0;
        av_packet_unref(p.get());
        drain();
    }
    // A null packet flushes the decoder, so the pictures it still holds come out in the last
    // drain.
    avcodec_send_packet(ctx.get(), nullptr);
    drain();
    EXPECT_EQ(0, errors);
    // Every one of the 105 blocks decodes to exactly one picture, with no send errors.
    ASSERT_EQ(105u, sizes.size());
    // One picture size per file (one sample description): the large pictures
    // after the switch come scaled to the first size.
    EXPECT_EQ(MKTAG('a', 'v', 'c', '1'), fmt->streams[0]->codecpar->codec_tag);
    for (size_t i = 0; i < sizes.size(); ++i)
        ASSERT_EQ(std::make_pair(640, 360), sizes[i]) << i;
}

TEST_F(FerrowTest, StopReportsAStreamThatGaveNoPicture)
{
    // Only the pictures between key frames: nothing can be decoded or put into MP4.
    for (bool watermark : {false, true}) {
        SCOPED_TRACE(watermark);
        Sink sink;
        CFerrow writer;
        writer.SetDataCallBack(&Sink::OnConvert, &sink);
        ASSERT_EQ(0, writer.Start(ParsFor(*stream, nullptr, watermark, 5)));
        for (const std::string &b : stream->blocks) {
            streamfmt::StreamPacket p;
            uint32_t length = 0;
            streamfmt::StreamPacket::ParseHeader(reinterpret_cast<const uint8_t *>(b.data()), b.size(), &p, &length);
            // Key frames are skipped, so the converter only gets pictures that depend on a missing
            // reference.
            if (!p.IsKey()) {
                EXPECT_EQ(0, writer.InputData(2, b.data(), unsigned(b.size())));
            }
        }
        // Stop reports QN_E_NO_PICTURE, and no bytes reached the sink, with or without a
        // watermark.
        EXPECT_EQ(QN_E_NO_PICTURE, writer.Stop());
        EXPECT_TRUE(sink.Take().empty());
    }
}

TEST_F(FerrowTest, ContainerCopyGoesThroughTheTransformCallback)
{
    Sink sink;
    {
        CFerrow writer;
        writer.SetDataCallBack(&Sink::OnTransform, &sink);
        writer.SetHeader(stream->header.data(), int(stream->header.size()));
        // Target 2 without a watermark copies the container. The checks below expect 150 packets
        // with the header first, from a Hestra start and no Quennel start.
        ASSERT_EQ(0, writer.Start(nullptr, false, false, 2));
        EXPECT_TRUE(writer.IsStart());
        for (const std::string &b : stream->blocks)
            writer.InputData(2, b.data(), unsigned(b.size()));
        EXPECT_EQ(0, writer.Stop());
        EXPECT_FALSE(writer.IsStart());
    }
    bool headerFirst = false;
    EXPECT_EQ(150, ContainerPackets(sink.Take(), &headerFirst));
    EXPECT_TRUE(headerFirst);
    EXPECT_EQ(1, g_fake.hestraStarts);
    EXPECT_EQ(0, g_fake.quennelStarts);
}

// While a stream flows the worker takes its blocks in batches. The batch
// time here is longer than the test: only a wake-up moves blocks, and these
// must wake it: the first block of an idle stream, a full batch, and the
// stop, which takes the rest at once.
TEST_F(FerrowTest, AFlowingStreamIsTakenInBatchesAndAStopTakesTheRest)
{
    ferrow::FerrowTiming t;
    // One hour, far longer than the test. Blocks move only on the three wake-ups listed above,
    // never because the batch time ran out.
    t.batchMs = 3600000;
    t.drainLimitMs = 5000;
    ferrow::SetTimingForTest(&t);
    Sink sink;
    CFerrow writer;
    writer.SetDataCallBack(&Sink::OnTransform, &sink);
    writer.SetHeader(stream->header.data(), int(stream->header.size()));
    ASSERT_EQ(0, writer.Start(nullptr, false, false, 2));
    bool headerFirst = false;
    const auto packets = [&] { return ContainerPackets(sink.Take(), &headerFirst); };
    const auto feed = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            ASSERT_EQ(0, writer.InputData(2, stream->blocks[i].data(), unsigned(stream->blocks[i].size())));
    };
    feed(0, 1);
    // A single block on an idle stream must come out without waiting for a batch.
    EXPECT_TRUE(suite::SpinUntil([&] { return packets() == 1; })) << "first block of an idle stream";
    // Blocks 1 to 32 bring the total to 33, which the test expects to wake the worker as a full
    // batch.
    feed(1, 33);
    EXPECT_TRUE(suite::SpinUntil([&] { return packets() == 33; })) << "a full batch";
    feed(33, 150);
    // Stop must take the remaining 117 blocks at once; the count is checked right after it, with
    // no waiting.
    EXPECT_EQ(0, writer.Stop());
    EXPECT_EQ(150, packets());
    EXPECT_TRUE(headerFirst);
    EXPECT_EQ(0, writer.LostBlocks());
}

// Blocks inside the writer's callback until the latch lets it go, so Stop or destruction meet a
// callback that is still running.
static void HoldTransform(unsigned short, unsigned short, unsigned char *, unsigned int, void *user)
{
    static_cast<streamfmt::testing::CallbackLatch *>(user)->Hold();
}

TEST_F(FerrowTest, StopAndDestructionWaitForTheRunningCallback)
{
    struct Case {
        const char *name;
        bool destroy; // else a direct Stop
    } cases[] = {{"Stop", false}, {"destruction", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        streamfmt::testing::LongWaitLog warnings;
        streamfmt::testing::CallbackLatch held;
        auto writer = std::make_unique<CFerrow>();
        writer->SetDataCallBack(&HoldTransform, &held);
        writer->SetHeader(stream->header.data(), int(stream->header.size()));
        ASSERT_EQ(0, writer->Start(nullptr, false, false, 2));
        // Input results are ignored; the first block to reach the callback is held there.
        for (size_t i = 0; i < 5; ++i)
            writer->InputData(2, stream->blocks[i].data(), unsigned(stream->blocks[i].size()));
        ASSERT_TRUE(held.WaitEntered());
        // The converter under the object reports the wait.
        EXPECT_TRUE(streamfmt::testing::FreeWaitsForTheHeldCallback(
            warnings, held,
            [&] {
                if (c.destroy)
                    writer.reset();
                else
                    writer->Stop();
            },
            "HESTRA_Stop", "Hestra converter"));
        // No callback may run once Stop or destruction has returned; the final reset must not add
        // calls.
        const int calls = held.Calls();
        writer.reset();
        EXPECT_EQ(calls, held.Calls()) << "a callback after the object stopped";
    }
}

TEST_F(FerrowTest, TargetAndWatermarkChooseTheConverter)
{
    struct Case {
        bool watermark;
        unsigned target;
        bool quennel;
    } cases[] = {{false, 2, false}, {false, 5, true}, {true, 2, true}, {true, 5, true}};
    for (const Case &c : cases) {
        g_fake.Reset();
        CFerrow writer;
        writer.SetHeader(stream->header.data(), 40);
        // The watermark text is set before Start, so a start with a watermark has its text.
        writer.SetWatermark("mark", 320, 180);
        EXPECT_EQ(0, writer.Start(nullptr, false, c.watermark, c.target));
        EXPECT_EQ(c.quennel ? 1 : 0, g_fake.quennelStarts);
        EXPECT_EQ(c.quennel ? 0 : 1, g_fake.hestraStarts);
    }
}

// Which converter each start made.
std::string g_made;

QN_HANDLE CountQuennelMade()
{
    g_made += 'Q';
    return QN_CreateHandle();
}

int CountHestraMade(HESTRA_HANDLE *handle, const HESTRA_CREATE_PARAM *param)
{
    g_made += 'H';
    return HESTRA_Create(handle, param);
}

// Without a watermark and for a target other than 2 and 5, the stream's
// header picks the converter: Quennel when its field at byte 10 is 5 or
// its audio code (byte 12) is not 0x2001. A choice stands, across stops,
// until a start with a watermark or for target 2 makes another.
TEST_F(FerrowTest, TheHeaderPicksTheConverterForOtherTargets)
{
    // The fixture installed this table by address, so these changes take effect without installing
    // it again.
    fake.QN_CreateHandle = &CountQuennelMade;
    fake.HESTRA_Create = &CountHestraMade;
    // Copies the stream's header and overwrites the 16-bit value at the given byte offset, in host
    // byte order.
    const auto header = [&](size_t at, uint16_t value) {
        std::string h = stream->header;
        std::memcpy(&h[at], &value, sizeof value);
        return h;
    };
    // Neither 2 nor 5, so neither the watermark nor the target alone decides the converter.
    const unsigned other = 3;
    struct Start {
        bool watermark;
        unsigned target;
    };
    const struct {
        const char *what;
        std::string header;
        std::vector<Start> starts;
        const char *made;
    } cases[] = {
        {"the stream's own header", stream->header, {{false, other}}, "H"},
        {"system format 5", header(10, 5), {{false, other}}, "Q"},
        {"another audio code", header(12, 0x7110), {{false, other}}, "Q"},
        {"system format 4", header(10, 4), {{false, other}}, "H"},
        {"the header's choice stands after a stop", header(10, 5), {{false, other}, {false, other}}, "QQ"},
        {"target 2 makes Hestra, which stands", header(10, 5), {{false, 2}, {false, other}}, "HH"},
        {"a watermark makes Quennel, which stands", stream->header, {{true, other}, {false, other}}, "QQ"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        g_made.clear();
        CFerrow writer;
        writer.SetHeader(c.header.data(), int(c.header.size()));
        writer.SetWatermark("mark", 320, 180);
        for (const Start &start : c.starts) {
            // Start and Stop results are ignored; only the sequence of converters created is
            // checked.
            writer.Start(nullptr, false, start.watermark, start.target);
            writer.Stop();
        }
        EXPECT_EQ(g_made, c.made);
    }
}

// Threads of this process, and those of them named after the worker class.
int ProcessThreads()
{
    // Linux only: each entry in /proc/self/task is one thread of this process.
    return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

int WorkerThreads()
{
    int count = 0;
    for (const QString &task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        // comm holds the thread name with a trailing newline, which trimmed() drops.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "CTransThread")
            ++count;
    }
    return count;
}

// A play window holds writers that most often never convert anything.
TEST_F(FerrowTest, WorkerThreadStartsOnlyWithTheFirstConversion)
{
    for (auto mode : {CFerrow::EN_PROC_DIRECT, CFerrow::EN_PROC_QUEUED}) {
        SCOPED_TRACE(int(mode));
        const int workersBefore = WorkerThreads();
        Sink sink;
        {
            const int threadsBefore = ProcessThreads();
            CFerrow writer;
            writer.SetProcType(mode);
            writer.SetDataCallBack(&Sink::OnTransform, &sink);
            writer.SetHeader(stream->header.data(), int(stream->header.size()));
            // Data before Start is refused, and no thread may have appeared for it.
            EXPECT_EQ(CFerrow::FERROW_E_NOT_STARTED, writer.InputData(2, stream->blocks[0].data(), 10));
            // At most as many as before, since unrelated threads may end meanwhile.
            EXPECT_LE(ProcessThreads(), threadsBefore);
            ASSERT_EQ(0, writer.Start(ParsFor(*stream, nullptr, false, 2)));
            for (const std::string &b : stream->blocks)
                writer.InputData(2, b.data(), unsigned(b.size()));
            // (A converter thread that the worker starts carries its name too.)
            EXPECT_TRUE(suite::SpinUntil([&] { return WorkerThreads() > workersBefore; }));
            EXPECT_EQ(0, writer.Stop());
        }
        bool headerFirst = false;
        EXPECT_EQ(150, ContainerPackets(sink.Take(), &headerFirst));
        // After the writer is gone its workers end, so the count falls back to the earlier number.
        EXPECT_TRUE(suite::SpinUntil([&] { return WorkerThreads() == workersBefore; })) << WorkerThreads();
    }
}

TEST_F(FerrowTest, ResultsOfStartStopAndInput)
{
    // A 20 ms stop pause keeps the queued Stop below short.
    SetTiming(500, 4, 20, 15000);
    CFerrow writer;
    // Nothing runs yet: data is refused, the header never is.
    EXPECT_EQ(CFerrow::FERROW_E_NOT_STARTED, writer.InputData(2, stream->blocks[0].data(), 10));
    EXPECT_EQ(0, writer.InputData(1, stream->header.data(), 40));
    EXPECT_EQ(0, writer.Stop());
    // An empty watermark text is refused with -1.
    EXPECT_EQ(-1, writer.SetWatermark("", 320, 180));

    // Queued: data is taken as soon as the start is queued, and refused as
    // soon as the stop is.
    writer.SetProcType(CFerrow::EN_PROC_QUEUED);
    EXPECT_EQ(0, writer.Start(ParsFor(*stream, nullptr, false, 2)));
    EXPECT_EQ(0, writer.InputData(2, stream->blocks[0].data(), unsigned(stream->blocks[0].size())));
    EXPECT_EQ(0, writer.Stop());
    EXPECT_EQ(CFerrow::FERROW_E_NOT_STARTED, writer.InputData(2, stream->blocks[1].data(), 10));
    EXPECT_EQ(0, writer.InputData(1, stream->header.data(), 40));
}

TEST_F(FerrowTest, StartAfterAFailedStart)
{
    SetTiming(500, 4, 20, 15000);
    for (auto mode : {CFerrow::EN_PROC_DIRECT, CFerrow::EN_PROC_QUEUED}) {
        SCOPED_TRACE(int(mode));
        Sink sink;
        {
            CFerrow writer;
            writer.SetProcType(mode);
            writer.SetDataCallBack(&Sink::OnConvert, &sink);
            const std::string &first = encrypted->blocks[0];
            // A wrong key: direct mode fails at once with QN_E_KEY. Queued mode answers 0, because
            // the start was only queued and its failure shows later.
            const int r = writer.Start(ParsFor(*encrypted, "WRONG", false, 5));
            if (mode == CFerrow::EN_PROC_DIRECT) {
                EXPECT_EQ(QN_E_KEY, r);
                EXPECT_FALSE(writer.IsStart());
            } else {
                EXPECT_EQ(0, r);
                // Once the worker has run the failed start, data is refused.
                const auto until = Clock::now() + std::chrono::seconds(5);
                // Polls for up to 5 seconds until the worker has run the failed start. The blocks
                // offered meanwhile may count as lost.
                while (writer.InputData(2, first.data(), unsigned(first.size())) != CFerrow::FERROW_E_NOT_STARTED &&
                       Clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            EXPECT_EQ(CFerrow::FERROW_E_NOT_STARTED, writer.InputData(2, first.data(), unsigned(first.size())));
            EXPECT_FALSE(writer.IsStart());

            // The right key must start normally after the failure, in both modes.
            EXPECT_EQ(0, writer.Start(ParsFor(*encrypted, "ABCDEF", false, 5)));
            for (size_t i = 0; i < encrypted->blocks.size(); ++i) {
                const int fed = writer.InputData(2, encrypted->blocks[i].data(), unsigned(encrypted->blocks[i].size()));
                // Blocks given while the failed start was on its way were lost and are reported once.
                if (i == 0 && mode == CFerrow::EN_PROC_QUEUED)
                    EXPECT_TRUE(fed == 0 || fed == CFerrow::FERROW_E_DATA_LOST);
                else
                    EXPECT_EQ(0, fed);
            }
            EXPECT_EQ(0, writer.Stop());
        }
        const std::string path = Path("enc.mp4");
        WriteFile(path, sink.Take());
        // Every encrypted block must come out as one frame of the MP4.
        EXPECT_EQ(int(encrypted->blocks.size()), ReadMp4(path).frames);
    }
}

TEST_F(FerrowTest, BusyConverterIsRetriedBoundedWithPauses)
{
    struct Case {
        int busyPerBlock;
        int callsPerBlock;
        bool lost;
    } cases[] = {{3, 4, false}, {-1, 5, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.busyPerBlock);
        // 5 tries with a 3 ms pause between them, and no stop pause.
        SetTiming(5, 3, 0, 15000);
        g_fake.Reset();
        g_fake.busyPerBlock = c.busyPerBlock;
        // busyLeft is set as well, because Reset zeroed it and the first block must also get its
        // busy answers.
        g_fake.busyLeft = c.busyPerBlock;
        CFerrow writer;
        writer.SetHeader(stream->header.data(), 40);
        ASSERT_EQ(0, writer.Start(nullptr, false, false, 5));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(
                0, writer.InputData(2, stream->blocks[size_t(i)].data(), unsigned(stream->blocks[size_t(i)].size())));
        // Waits until the three blocks were fed or given up; with all of them lost there is nothing to show.
        EXPECT_EQ(c.lost ? QN_E_NO_PICTURE : 0, writer.Stop());
        std::lock_guard<std::mutex> lock(g_fake.mutex);
        // Three blocks times the calls each one takes.
        EXPECT_EQ(3 * c.callsPerBlock, g_fake.calls);
        // Only the first block's gaps are checked; a 2 ms floor leaves room for timer slack on the
        // 3 ms pause.
        for (size_t i = 1; i < g_fake.callTimes.size() && i < size_t(c.callsPerBlock); ++i)
            EXPECT_GE(g_fake.callTimes[i] - g_fake.callTimes[i - 1], std::chrono::milliseconds(2));
    }
    // The lost blocks are reported to the next data given.
    SetTiming(5, 1, 0, 15000);
    g_fake.Reset();
    g_fake.busyPerBlock = -1;
    CFerrow writer;
    writer.SetHeader(stream->header.data(), 40);
    ASSERT_EQ(0, writer.Start(nullptr, false, false, 5));
    EXPECT_EQ(0, writer.InputData(2, stream->blocks[0].data(), unsigned(stream->blocks[0].size())));
    const auto until = Clock::now() + std::chrono::seconds(5);
    int r = 0;
    // Offers the same block until an input reports the earlier loss, or 5 seconds pass.
    while ((r = writer.InputData(2, stream->blocks[0].data(), unsigned(stream->blocks[0].size()))) == 0 &&
           Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(CFerrow::FERROW_E_DATA_LOST, r);
}

TEST_F(FerrowTest, DestructionWithAStuckConverterEndsInBoundedTime)
{
    // 1000 tries 2 ms apart keep one block for about 2 s, while the drain limit is 200 ms.
    SetTiming(1000, 2, 1000, 200);
    g_fake.busyPerBlock = -1;
    const auto begin = Clock::now();
    {
        CFerrow writer;
        writer.SetProcType(CFerrow::EN_PROC_QUEUED);
        writer.Start(ParsFor(*stream, nullptr, false, 5));
        for (const std::string &b : stream->blocks)
            writer.InputData(2, b.data(), unsigned(b.size()));
        writer.Stop();
        writer.Drain();
        // The stuck converter took nothing, so some blocks must be reported lost.
        EXPECT_GT(writer.LostBlocks(), 0);
    }
    // Drain limit, plus the block being fed when it ran out.
    EXPECT_LT(Clock::now() - begin, std::chrono::seconds(4));
}

// A converter slower than the stream that still takes blocks is waited for
// past the drain limit: nothing is dropped and the MP4 is whole (one that
// takes nothing is given up, above).
TEST_F(FerrowTest, SlowConverterIsWaitedForPastTheDrainLimit)
{
    // The limit is longer than a busy machine keeps a thread waiting: the
    // converter must be seen to take nothing for all of it to be given up.
    constexpr int kDrainLimitMs = 2000;
    // Fails at compile time if a late thread on a busy machine could outlast the drain limit and
    // be taken for a stuck converter.
    static_assert(kDrainLimitMs > suite::kBusyMachineLateness.count(), "a late worker is no stuck converter");
    SetTiming(500, 4, 0, kDrainLimitMs);
    // 40 ms for each of 150 blocks is 6 s, three times the 2 s limit, yet nothing may be lost.
    g_fake.slowMs = 40; // 150 blocks: three times the limit
    const std::string path = Path("slow.mp4");
    {
        CFerrow writer;
        writer.SetProcType(CFerrow::EN_PROC_QUEUED);
        ST_FERROW_PARS pars = ParsFor(*stream, nullptr, false, 5);
        pars.strPath = path;
        pars.bToFile = true;
        ASSERT_EQ(0, writer.Start(pars));
        for (const std::string &b : stream->blocks)
            EXPECT_EQ(0, writer.InputData(2, b.data(), unsigned(b.size())));
        EXPECT_EQ(0, writer.Stop());
        writer.Drain();
        EXPECT_EQ(0, writer.LostBlocks());
    }
    const Mp4Info info = ReadMp4(path);
    EXPECT_EQ(150, info.frames);
    EXPECT_NEAR(10.0, info.duration, 0.2);
}

// The exported test hooks: a conversion of the hooked target breaks off
// after the given blocks, or takes its latency per block; other targets are
// left alone.
TEST_F(FerrowTest, TestHooksSlowOrBreakOffOnlyTheirTarget)
{
    // Target 5 with hooks {0, 50, 5} loses 100 of 150 blocks. The same hooks on target 2 lose
    // nothing. Hooks {3, -1, 0} lose nothing but take at least 150 × 3 = 450 ms.
    struct Case {
        ferrow::FerrowTestHooks hooks;
        unsigned target;
        long long lost;
        std::chrono::milliseconds atLeast;
    } cases[] = {
        {{0, 50, 5}, 5, 100, std::chrono::milliseconds(0)},
        {{0, 50, 5}, 2, 0, std::chrono::milliseconds(0)},
        {{3, -1, 0}, 5, 0, std::chrono::milliseconds(150 * 3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        ferrow::SetTestHooks(&c.hooks);
        const std::string path = Path("hooked.mp4");
        const auto begin = Clock::now();
        long long lost = -1;
        {
            CFerrow writer;
            // Cleared right after construction: this writer has already taken them, and later
            // writers stay unhooked.
            ferrow::SetTestHooks(nullptr); // taken at construction
            ST_FERROW_PARS pars = ParsFor(*stream, nullptr, false, c.target);
            pars.strPath = path;
            pars.bToFile = true;
            ASSERT_EQ(0, writer.Start(pars));
            for (const std::string &b : stream->blocks)
                writer.InputData(2, b.data(), unsigned(b.size()));
            writer.Stop();
            writer.Drain();
            lost = writer.LostBlocks();
        }
        EXPECT_EQ(c.lost, lost);
        EXPECT_GE(Clock::now() - begin, c.atLeast);
        if (c.target == 5) {
            // The file holds exactly the blocks that were not lost.
            EXPECT_EQ(150 - c.lost, ReadMp4(path).frames);
        }
    }
}

TEST_F(FerrowTest, HeaderAndKeyReachTheConverterCutAndPadded)
{
    // 20 bytes past the 40-byte header, and a 200-byte key, to show both being cut.
    const std::string longHeader = stream->header + std::string(20, 'x');
    const std::string longKey(200, 'k');
    struct Case {
        std::string header;
        const char *key;
        int keyLength;
        std::string wantHeader;
        std::string wantKey;
    } cases[] = {
        // The converter refuses the cut header, so the start ends before the key.
        {stream->header.substr(0, 10), "ABCDEF", 128, stream->header.substr(0, 10) + std::string(30, '\0'), ""},
        {stream->header, "ABCDEF", 128, stream->header, "ABCDEF" + std::string(122, '\0')},
        {longHeader, longKey.c_str(), 200, stream->header, std::string(128, 'k')},
        {stream->header, "AB\0CD", 5, stream->header, "AB" + std::string(126, '\0')},
    };
    for (const Case &c : cases) {
        g_givenHeader.clear();
        g_givenKey.clear();
        CFerrow writer;
        writer.SetHeader(c.header.data(), int(c.header.size()));
        EXPECT_EQ(0, writer.SetSecretKey(c.key, c.keyLength)); // the literals are shorter than 128 bytes
        // The result is ignored; only what the capture functions recorded is checked.
        writer.Start(nullptr, false, false, 5);
        EXPECT_EQ(c.wantHeader, g_givenHeader);
        EXPECT_EQ(c.wantKey, g_givenKey);
    }
}

TEST(WatermarkLayoutTest, GridFollowsThePictureWidth)
{
    struct Case {
        const char *text;
        unsigned width, height;
        int items;
    } cases[] = {
        {"abc", 100, 90, 3},    // narrower than two cells: one column
        {"abc", 200, 90, 9},    // 200 / 66 = 3 columns
        {"abc", 10000, 90, 12}, // at most four columns
        {"", 320, 180, -1},
    };
    for (const Case &c : cases) {
        QN_WATERMARK_ITEM items[ferrow::kMaxWatermarkItems];
        EXPECT_EQ(c.items, ferrow::LayoutWatermark(c.text, c.width, c.height, items)) << c.text << c.width;
    }
    QN_WATERMARK_ITEM items[ferrow::kMaxWatermarkItems];
    ASSERT_EQ(9, ferrow::LayoutWatermark("abc", 200, 90, items));
    // Column 1 (cell width 66): rows at y 15, 45, 75; the middle row half a cell right.
    EXPECT_EQ(66, items[3].nX);
    EXPECT_EQ(15, items[3].nY);
    EXPECT_EQ(99, items[4].nX);
    EXPECT_EQ(45, items[4].nY);
    EXPECT_EQ(66, items[5].nX);
    EXPECT_EQ(75, items[5].nY);
    EXPECT_EQ(20, items[0].nFontSize);
    EXPECT_FLOAT_EQ(0.4f, items[0].fTransparency);
    EXPECT_EQ(255, items[0].byColor[1]);
    EXPECT_STREQ("C:\\Windows\\Fonts\\calibri.ttf", items[0].szFontPath);
    // Item 9 lies past the 9 written and stays zero.
    EXPECT_EQ(0, items[9].nX);
    EXPECT_EQ(0, items[9].szText[0]);

    // UTF-8 text becomes UTF-16; a byte-order mark is dropped; long texts are cut to 127 units.
    ASSERT_EQ(3, ferrow::LayoutWatermark("\xEF\xBB\xBF\xE5\xBA\x97"
                                         "A",
                                         10, 10, items));
    EXPECT_EQ(0x5E97, items[0].szText[0]);
    EXPECT_EQ('A', items[0].szText[1]);
    EXPECT_EQ(0, items[0].szText[2]);
    ASSERT_EQ(3, ferrow::LayoutWatermark(std::string(300, 'x'), 10, 10, items));
    // 300 characters are cut to 127 units: index 126 is the last character and index 127 the
    // terminator.
    EXPECT_EQ('x', items[0].szText[126]);
    EXPECT_EQ(0, items[0].szText[127]);
}

// A download's watermark as drawn on the picture: every text inside it, clear
// of the others, and whole where the picture has room; a text that fits
// keeps the grid's place and size.
TEST(WatermarkLayoutTest, TextsStayInsideThePictureApartAndWhole)
{
    struct Text {
        const char *name;
        std::string utf8;
        bool short_;
    } const texts[] = {
        {"user", "user01", true},
        {"store", "星巴克咖啡（上海浦东新区张江高科技园区碧波路店）", false},
        {"serial", "D7A3F9E2C1B04856A9E3F7D2C8B1A0E5-CH16-AX99", false},
        {"mixed", "王小明 13800138000 华东大区 第三分公司 门店巡检", false},
    };
    const QSize sizes[] = {{320, 180}, {176, 144}, {640, 360}, {1920, 1080}};
    // Each item is painted with this margin on every side, so ink that leaves the picture is still
    // counted.
    constexpr int kMargin = 64; // round the picture, to catch what runs out of it
    for (const QSize size : sizes) {
        for (const Text &text : texts) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " " << text.name);
            QN_WATERMARK_ITEM raw[ferrow::kMaxWatermarkItems];
            const int n = ferrow::LayoutWatermark(text.utf8, unsigned(size.width()), unsigned(size.height()), raw);
            ASSERT_GE(n, 3);
            const std::vector<quennel::WatermarkItem> items = quennel::WatermarkItemsFrom(raw, n);
            ASSERT_EQ(size_t(n), items.size());
            const std::vector<quennel::FittedText> fitted = quennel::FitWatermark(items, size);
            ASSERT_EQ(items.size(), fitted.size());

            // For each pixel, the index of the item that last inked it, or -1. Ink over another
            // item's pixel counts as overlap.
            std::vector<int> owner(size_t(size.width()) * size_t(size.height()), -1);
            QImage frame(size, QImage::Format_RGB32); // every text on one picture, to look at
            frame.fill(QColor(70, 90, 110));
            for (size_t i = 0; i < items.size(); ++i) {
                SCOPED_TRACE(i);
                // Each item gets its own transparent canvas, so its ink is told apart from every
                // other item's.
                QImage canvas(size + QSize(2 * kMargin, 2 * kMargin), QImage::Format_ARGB32_Premultiplied);
                canvas.fill(Qt::transparent);
                {
                    QPainter painter(&canvas);
                    painter.translate(kMargin, kMargin);
                    quennel::PaintFitted(painter, items[i], fitted[i]);
                }
                // The composite frame is only for the saved picture; the checks use the single
                // canvas.
                QPainter(&frame).drawImage(-kMargin, -kMargin, canvas);
                int inked = 0, outside = 0, overlapping = 0;
                for (int y = 0; y < canvas.height(); ++y) {
                    const auto *line = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
                    for (int x = 0; x < canvas.width(); ++x) {
                        // Any pixel with nonzero alpha counts as ink.
                        if (!qAlpha(line[x]))
                            continue;
                        ++inked;
                        const QPoint at(x - kMargin, y - kMargin);
                        if (!QRect(QPoint(0, 0), size).contains(at)) {
                            ++outside;
                            continue;
                        }
                        int &who = owner[size_t(at.y()) * size_t(size.width()) + size_t(at.x())];
                        overlapping += who >= 0 && who != int(i);
                        who = int(i);
                    }
                }
                EXPECT_GT(inked, 0);
                EXPECT_EQ(0, outside);
                EXPECT_EQ(0, overlapping);
                EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(fitted[i].bounds))
                    << fitted[i].bounds.x() << "," << fitted[i].bounds.y();

                QString shown;
                for (const quennel::FittedLine &line : fitted[i].lines)
                    shown += line.text;
                // Spaces are removed on both sides and the source whitespace is simplified, since
                // wrapping may drop or move spaces.
                shown.remove(' ');
                EXPECT_EQ(items[i].text.simplified().remove(' '), shown) << "the whole text";
                // A short text must keep the grid's place and font size on a single line.
                if (text.short_) {
                    ASSERT_EQ(1u, fitted[i].lines.size());
                    EXPECT_EQ(QPoint(items[i].x, items[i].y), fitted[i].lines[0].origin);
                    EXPECT_EQ(items[i].fontSize, fitted[i].pixelSize);
                }
                EXPECT_GE(fitted[i].pixelSize, quennel::kMinFittedPixels);
            }
            // The picture is saved only when SUITE_BIN_DIR is set.
            const QByteArray bin = qgetenv("SUITE_BIN_DIR");
            if (!bin.isEmpty()) {
                const QString dir = QFile::decodeName(bin) + "/../test-artifacts/ferrow";
                QDir().mkpath(dir);
                frame.save(QStringLiteral("%1/watermark-fit-%2x%3-%4.png")
                               .arg(dir)
                               .arg(size.width())
                               .arg(size.height())
                               .arg(QLatin1String(text.name)));
            }
        }
    }
}

int main(int argc, char **argv)
{
    // Created before any test, since the watermark tests paint text with QPainter, which needs a
    // QGuiApplication for fonts.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
