/*
 * Tests of the stream transform through its C calls. Recordings captured from the built-in
 * catalogue are fed in blocks, and the output is checked in three ways: as a file that the Davo
 * player reads while it grows, as callback bytes parsed back into header and packets, and as
 * decoded sound. Further cases cover wrong keys, bad calls, and releases made from the callback,
 * from another thread, or behind another thread's stop.
 */
#include "hestra/Hestra.h"
#include "mavro/Mavro.h"
#include "streamfmt/PacketParser.h"
#include "halvane/ChannelTone.h"
#include "halvane/testing/CloudStreamCapture.h"
#include "halvane/testing/SoundCheck.h"
#include "streamfmt/testing/FreeWaitCheck.h"
#include "suite/testing/SpinUntil.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Feeds blocks as the watermark library does: busy answers are retried.
void Feed(HESTRA_HANDLE h, const std::vector<std::string> &blocks, size_t from, size_t to)
{
    // Blocks go in with type 0, which the layer treats as stream data. Each block is retried until
    // the queue takes it. A failing ASSERT_EQ here ends only Feed, not the test.
    for (size_t i = from; i < to; ++i) {
        int r;
        while ((r = HESTRA_InputData(h, 0, blocks[i].data(), unsigned(blocks[i].size()))) == HESTRA_E_BUSY)
            std::this_thread::yield();
        ASSERT_EQ(HESTRA_OK, r);
    }
}

// Collects what the callback delivers. The mutex makes the bytes and counts safe to read after the
// transform's thread has written them.
struct Output {
    std::mutex mutex;
    std::string bytes;
    int headers = 0;
    int packets = 0;
    // Type 1 is counted as a header, and every other type as a packet.
    static void OnData(HESTRA_DETAIL_DATA *d, void *user)
    {
        auto *o = static_cast<Output *>(user);
        std::lock_guard<std::mutex> lock(o->mutex);
        o->bytes.append(d->pData, d->nDataLen);
        (d->nDataType == 1 ? o->headers : o->packets)++;
    }
};

// Creates a transform for a 40-byte header. The key is copied into a zeroed 128-byte buffer with
// at most 127 characters, so it always ends in a zero, and is passed with length 128 as the header
// file says callers do. The capacity call only checks the handle, so its result is ignored.
HESTRA_HANDLE Create(const std::string &header, const char *key)
{
    HESTRA_CREATE_PARAM param{};
    param.pHeader = header.data();
    param.nHeaderLen = 40;
    param.nTargetType = 2;
    HESTRA_HANDLE h = 0;
    EXPECT_EQ(HESTRA_OK, HESTRA_Create(&h, &param));
    if (key) {
        char buf[128] = {};
        std::strncpy(buf, key, 127);
        EXPECT_EQ(HESTRA_OK, HESTRA_SetEncryptKey(h, 1, buf, 128));
    }
    HESTRA_CAPACITY cap{7, 0};
    HESTRA_EnableCapacity(h, &cap);
    return h;
}

} // namespace

// Decrypts a recording into a file, then plays that file while the rest of the input still
// arrives.
TEST(Hestra, DecryptsToAPlainCopyThatThePlayerReadsWhileItGrows)
{
    const auto stream = halvane::testing::CaptureRecording("HLVI00000002", 1, 4);
    ASSERT_EQ(40u, stream.header.size());
    ASSERT_GE(stream.blocks.size(), 50u);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/copy.qsc";
    HESTRA_HANDLE h = Create(stream.header, "ABCDEF");
    Output out;
    ASSERT_EQ(HESTRA_OK, HESTRA_Start(h, nullptr, path.c_str()));
    ASSERT_EQ(HESTRA_OK, HESTRA_RegisterDetailDataCallBack(h, &Output::OnData, &out));
    const size_t half = stream.blocks.size() / 2;
    Feed(h, stream.blocks, 0, half);
    // The copy grows on disk; the player opens it without a key.
    ASSERT_TRUE(suite::SpinUntil([&] {
        std::ifstream f(path, std::ios::binary | std::ios::ate);
        return f.tellg() > 40 * 1024 / 8;
    }));
    int port = -1;
    ASSERT_TRUE(Davo_GetPort(&port));
    std::atomic<int> ends{0};
    Davo_SetFileEndCallback(
        port, [](int, void *u) { ++*static_cast<std::atomic<int> *>(u); }, &ends);
    ASSERT_TRUE(Davo_OpenFile(port, path.c_str())) << Davo_GetLastError(port);
    // The frame count read while the file still grows must already be above zero.
    const unsigned early = Davo_GetFileTotalFrames(port);
    EXPECT_GT(early, 0u);
    ASSERT_TRUE(Davo_Play(port, 0));
    // Three Fast calls make playback faster, so the whole copy plays within the wait below.
    Davo_Fast(port);
    Davo_Fast(port);
    Davo_Fast(port);
    // The second half arrives while the player reads; Stop writes out whatever is still queued.
    Feed(h, stream.blocks, half, stream.blocks.size());
    ASSERT_EQ(HESTRA_OK, HESTRA_Stop(h));
    // Played fast, up to its last frame.
    EXPECT_TRUE(suite::SpinUntil([&] { return Davo_GetCurrentFrameNum(port) + 1 >= stream.blocks.size(); }, 30000));
    // The test expects one frame per block, so the final count equals the number of fed blocks and
    // the last frame index is one less.
    EXPECT_EQ(stream.blocks.size(), Davo_GetFileTotalFrames(port));
    EXPECT_EQ(stream.blocks.size() - 1, Davo_GetCurrentFrameNum(port));
    int w = 0, hgt = 0;
    ASSERT_TRUE(Davo_GetPictureSize(port, &w, &hgt));
    EXPECT_EQ(320, w);
    Davo_Stop(port);
    Davo_CloseFile(port);
    Davo_FreePort(port);
    // The release comes after the player has closed the file, and it must still find the handle.
    ASSERT_EQ(HESTRA_OK, HESTRA_Release(h));

    // The callback got the same plain copy: one header, every packet, clear.
    std::lock_guard<std::mutex> lock(out.mutex);
    // Exactly one header record and one packet record per input block reached the callback.
    EXPECT_EQ(1, out.headers);
    EXPECT_EQ(int(stream.blocks.size()), out.packets);
    streamfmt::PacketParser parser;
    parser.Push(out.bytes.data(), out.bytes.size());
    streamfmt::StreamHeader hdr;
    streamfmt::StreamPacket pkt;
    // The parsed header and first packet are no longer marked as encrypted.
    ASSERT_EQ(streamfmt::PacketParser::Item::Header, parser.Next(&hdr, &pkt));
    EXPECT_FALSE(hdr.encrypted);
    ASSERT_EQ(streamfmt::PacketParser::Item::Packet, parser.Next(&hdr, &pkt));
    EXPECT_FALSE(pkt.IsEncrypted());
}

TEST(Hestra, WrongKeyAndBadCalls)
{
    const auto stream = halvane::testing::CaptureRecording("HLVI00000002", 1, 1);
    HESTRA_HANDLE h = Create(stream.header, "NOTIT");
    // A wrong key fails at Start, so the worker never runs and input then answers HESTRA_E_ORDER.
    EXPECT_EQ(HESTRA_E_KEY, HESTRA_Start(h, nullptr, nullptr));
    EXPECT_EQ(HESTRA_E_ORDER, HESTRA_InputData(h, 2, "x", 1));
    // The first release frees the handle, so the second finds nothing.
    EXPECT_EQ(HESTRA_OK, HESTRA_Release(h));
    EXPECT_EQ(HESTRA_E_HANDLE, HESTRA_Release(h));
    EXPECT_EQ(HESTRA_E_HANDLE, HESTRA_InputData(12345, 2, "x", 1));
    HESTRA_CREATE_PARAM bad{};
    bad.pHeader = "not a header at all, forty bytes long...";
    bad.nHeaderLen = 40;
    // Forty bytes of text fail header parsing at Create.
    EXPECT_EQ(HESTRA_E_HEADER, HESTRA_Create(&h, &bad));
    // Without a key an encrypted stream passes through as it is.
    h = Create(stream.header, nullptr);
    Output out;
    ASSERT_EQ(HESTRA_OK, HESTRA_Start(h, nullptr, nullptr));
    HESTRA_RegisterDetailDataCallBack(h, &Output::OnData, &out);
    Feed(h, stream.blocks, 0, stream.blocks.size());
    // Release alone drains the queue through the callback before it returns, so out holds every
    // block here.
    HESTRA_Release(h);
    streamfmt::PacketParser parser;
    parser.Push(out.bytes.data(), out.bytes.size());
    streamfmt::StreamHeader hdr;
    streamfmt::StreamPacket pkt;
    ASSERT_EQ(streamfmt::PacketParser::Item::Header, parser.Next(&hdr, &pkt));
    // Without a key the header stays marked as encrypted.
    EXPECT_TRUE(hdr.encrypted);
}

TEST(Hestra, PlainCopyDecryptsTheSoundToo)
{
    // A recording with sound: the audio in the plain copy must decode to the channel's tone.
    const auto stream = halvane::testing::CaptureRecording("HLVI00000003", 1, 3);
    HESTRA_HANDLE h = Create(stream.header, "QWERTY");
    Output out;
    ASSERT_EQ(HESTRA_OK, HESTRA_Start(h, nullptr, nullptr));
    HESTRA_RegisterDetailDataCallBack(h, &Output::OnData, &out);
    Feed(h, stream.blocks, 0, stream.blocks.size());
    ASSERT_EQ(HESTRA_OK, HESTRA_Stop(h));
    HESTRA_Release(h);
    streamfmt::PacketParser parser;
    parser.Push(out.bytes.data(), out.bytes.size());
    streamfmt::StreamHeader hdr;
    streamfmt::StreamPacket pkt;
    std::vector<std::string> frames;
    for (auto item = parser.Next(&hdr, &pkt); item != streamfmt::PacketParser::Item::None;
         item = parser.Next(&hdr, &pkt)) {
        // Every header must announce audio and be marked plain; every audio packet must be plain.
        if (item == streamfmt::PacketParser::Item::Header) {
            EXPECT_TRUE(hdr.audio);
            EXPECT_FALSE(hdr.encrypted);
        } else if (pkt.IsAudio()) {
            EXPECT_FALSE(pkt.IsEncrypted());
            frames.push_back(pkt.payload);
        }
    }
    ASSERT_GE(frames.size(), 20u);
    // The decoded AAC must carry channel 1's tone at kTonePeak, within 10 percent.
    const auto samples = halvane::testing::DecodeAac(frames);
    EXPECT_NEAR(halvane::kTonePeak, halvane::testing::ToneAmplitude(samples, halvane::ChannelToneHz(1), 2048),
                halvane::kTonePeak * 0.1);
}

TEST(Hestra, ReleasedFromItsOwnCallback)
{
    const auto stream = halvane::testing::CaptureRecording("HLVN00000001", 10, 1);
    // HESTRA_OK is 0 and every error code is negative, so 1 can only mean the release has not
    // returned yet.
    constexpr int kNotReturned = 1; // no HESTRA_ result
    struct Ctx {
        HESTRA_HANDLE h;
        std::atomic<int> calls{0};
        std::atomic<int> released{kNotReturned}; // the release's result once it returned
    } ctx;
    ctx.h = Create(stream.header, nullptr);
    ASSERT_EQ(HESTRA_OK, HESTRA_Start(ctx.h, nullptr, nullptr));
    HESTRA_RegisterDetailDataCallBack(
        ctx.h,
        [](HESTRA_DETAIL_DATA *, void *u) {
            auto *c = static_cast<Ctx *>(u);
            // The counter is read before it is incremented, so the fourth call (value 3) releases
            // its own handle.
            if (c->calls++ == 3)
                c->released = HESTRA_Release(c->h);
        },
        &ctx);
    // Input stops once the handle is gone, since blocks may still be left to feed.
    for (const std::string &b : stream.blocks)
        if (HESTRA_InputData(ctx.h, 0, b.data(), unsigned(b.size())) == HESTRA_E_HANDLE)
            break;
    // The count goes up before the release starts: wait for the release itself.
    ASSERT_TRUE(suite::SpinUntil([&] { return ctx.released != kNotReturned; }));
    EXPECT_EQ(HESTRA_OK, ctx.released);
    // The handle was freed from inside the callback, so Stop no longer finds it.
    EXPECT_EQ(HESTRA_E_HANDLE, HESTRA_Stop(ctx.h));
    // Four calls means no block went out after the release inside the fourth.
    EXPECT_EQ(4, ctx.calls) << "no block goes out after the release";
}

TEST(Hestra, ReleaseWaitsForTheRunningCallbackAlsoBehindAnotherThreadsStop)
{
    const auto stream = halvane::testing::CaptureRecording("HLVN00000001", 10, 1);
    struct Case {
        const char *name;
        bool otherStop; // another thread's stop is draining when the release comes
    } cases[] = {{"release while the callback runs", false}, {"release behind another thread's stop", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Collects the long-wait warnings, whose converter name follows the format SetHandle
        // builds.
        streamfmt::testing::LongWaitLog warnings;
        streamfmt::testing::CallbackLatch held;
        const HESTRA_HANDLE h = Create(stream.header, nullptr);
        const std::string name = "Hestra converter " + std::to_string(h);
        ASSERT_EQ(HESTRA_OK, HESTRA_Start(h, nullptr, nullptr));
        HESTRA_RegisterDetailDataCallBack(
            h, [](HESTRA_DETAIL_DATA *, void *u) { static_cast<streamfmt::testing::CallbackLatch *>(u)->Hold(); },
            &held);
        // Five blocks are queued; the first callback is held inside the latch.
        Feed(h, stream.blocks, 0, 5);
        ASSERT_TRUE(held.WaitEntered());
        std::thread stopper;
        if (c.otherStop) {
            stopper = std::thread([h] { HESTRA_Stop(h); });
            // Waits for the warning that the other thread's stop is waiting on the held callback.
            ASSERT_TRUE(warnings.WaitFor("HESTRA_Stop", name));
        }
        // The helper runs the release, lets the held callback go, and checks that the release
        // waited for it and was reported as HESTRA_Release for this converter.
        EXPECT_TRUE(streamfmt::testing::FreeWaitsForTheHeldCallback(
            warnings, held, [h] { HESTRA_Release(h); }, "HESTRA_Release", name));
        if (stopper.joinable())
            stopper.join();
        // More than one call means the queued blocks were delivered after the latch opened.
        EXPECT_GT(held.Calls(), 1) << "the queued blocks went out before the release returned";
    }
}

// Converters started and released from another thread while their callback
// runs; with the sanitizer build a callback that outlived its release shows.
TEST(Hestra, StartAndReleaseCyclesWithCallbacksRunning)
{
    const auto stream = halvane::testing::CaptureRecording("HLVN00000001", 10, 1);
    // Each cycle releases on another thread and joins it before the output is freed. With 500
    // cycles, a callback that ran after its release would touch freed memory under the sanitizer.
    for (int i = 0; i < 500; ++i) {
        auto out = std::make_unique<Output>();
        const HESTRA_HANDLE h = Create(stream.header, nullptr);
        ASSERT_EQ(HESTRA_OK, HESTRA_Start(h, nullptr, nullptr));
        HESTRA_RegisterDetailDataCallBack(h, &Output::OnData, out.get());
        Feed(h, stream.blocks, 0, 3);
        std::thread([h] { HESTRA_Release(h); }).join();
        out.reset(); // a callback still running would now use freed memory
    }
}

int main(int argc, char **argv)
{
    // The QApplication is created before the tests run and lives until RUN_ALL_TESTS returns.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
