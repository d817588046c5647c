/*
 * A GoogleTest suite that drives the simulated cloud through its Tesmar_ C API and the
 * halvane::faults test hooks. HalvaneTest resets faults and the catalogue, initialises the library
 * and opens one session whose callbacks record into a Received. Tests wait on that record's
 * condition variable and read it under its mutex. Streams are parsed with PacketParser, pictures
 * decoded with libavcodec to check PTZ views, and AAC decoded to check tones. Fixture-less tests
 * check that freeing or detaching a session during callbacks neither deadlocks nor lets a callback
 * run afterwards.
 */
#include "halvane/Catalogue.h"
#include "halvane/ChannelTone.h"
#include "halvane/Halvane.h"
#include "halvane/HalvaneFaults.h"
#include "halvane/HalvaneSettings.h"
#include "halvane/PtzScene.h"
#include "halvane/testing/SoundCheck.h"
#include "streamfmt/AudioTrack.h"
#include "streamfmt/PacketParser.h"
#include "streamfmt/testing/FreeWaitCheck.h"
#include "streamfmt/PayloadCipher.h"
#include "streamfmt/TimeSei.h"
#include "suite/AvOwners.h"
#include "suite/testing/SpinUntil.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const char *kNvr = "HLVN00000001";

// Shared by the library's callback threads and the test thread. Every field is read or written
// under mutex, and every change notifies cv.
struct Received {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<int, int>> messages; // type, code
    std::vector<std::string> infos;
    int headers = 0;
    std::vector<streamfmt::StreamPacket> packets;
    std::vector<std::chrono::steady_clock::time_point> arrivals; // of packets, in step
    streamfmt::StreamHeader header;
    // One parser serves the whole session. Tests that start a new stream on the same Received call
    // Reset on it first.
    streamfmt::PacketParser parser;

    // The predicate runs under the lock. The result is false when the limit, 10 s by default,
    // passes first.
    template <class Pred> bool WaitFor(Pred pred, std::chrono::milliseconds limit = 10s)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, limit, [&] { return pred(); });
    }
    // Takes no lock, so callers must already hold mutex, as they do inside WaitFor predicates.
    bool HasMessage(int type)
    {
        for (auto &m : messages)
            if (m.first == type)
                return true;
        return false;
    }
    // The media time from first to last packet, or 0 with fewer than two packets. The caller holds
    // mutex.
    int64_t MediaSpanMs() { return packets.size() < 2 ? 0 : packets.back().timestampMs - packets.front().timestampMs; }
};

void OnMessage(const char *, int type, int code, const char *info, void *user)
{
    auto *r = static_cast<Received *>(user);
    std::lock_guard<std::mutex> lock(r->mutex);
    r->messages.push_back({type, code});
    // A null info is stored as empty, keeping infos index for index with messages.
    r->infos.push_back(info ? info : "");
    r->cv.notify_all();
}

int OnData(int type, const char *data, int length, void *user)
{
    auto *r = static_cast<Received *>(user);
    std::lock_guard<std::mutex> lock(r->mutex);
    // Header blocks are counted and parsed into header. Every other block is fed to the parser,
    // and each whole packet it yields is stamped with this block's arrival time.
    if (type == TESMAR_DATA_HEADER) {
        ++r->headers;
        streamfmt::StreamHeader::Parse(reinterpret_cast<const uint8_t *>(data), size_t(length), &r->header);
    } else {
        const auto now = std::chrono::steady_clock::now();
        r->parser.Push(data, size_t(length));
        streamfmt::StreamPacket p;
        streamfmt::StreamHeader h;
        while (r->parser.Next(&h, &p) == streamfmt::PacketParser::Item::Packet) {
            r->packets.push_back(p);
            r->arrivals.push_back(now);
        }
    }
    r->cv.notify_all();
    return 1;
}

// Goes back whole days of 86400 s from now and prints the local date with the given clock text, so
// Day(1, "10:20:07") is yesterday at 10:20:07.
std::string Day(int daysAgo, const char *clock)
{
    time_t t = time(nullptr) - time_t(daysAgo) * 86400;
    struct tm tm;
    localtime_r(&t, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %s", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, clock);
    return buf;
}

// A past day on which the channel has recordings (or none when want is false).
int FindDay(const halvane::ChannelInfo &ch, bool want)
{
    auto cat = halvane::Catalogue::Current();
    // Checks days 1 to 29 back and returns -1 when no day matches. Callers assert a positive day.
    for (int d = 1; d < 30; ++d)
        if (cat->HasRecordingOn(ch, time(nullptr) - time_t(d) * 86400) == want)
            return d;
    return -1;
}

// Looks a quiet stream gets before a test counts what came: a stalled stream
// is looked at every 50 ms, so this spans several of the 100 ms time-outs the
// tests set.
constexpr uint64_t kQuietSteps = 6;

// The session's worker takes n more looks at its open stream.
bool StreamStepsPass(TESMAR_SESSION session, uint64_t n)
{
    // Reads the step counter first, so the wait counts steps from now. Waiting on the worker's own
    // progress keeps a slow machine from passing the check early.
    halvane::faults::WorkerState state;
    if (!halvane::faults::SessionWorker(session, &state))
        return false;
    const uint64_t until = state.streamSteps + n;
    return suite::SpinUntil(
        [&] { return halvane::faults::SessionWorker(session, &state) && state.streamSteps >= until; });
}

// The session's worker has nothing left to do until it is called.
bool WorkerGoesIdle(TESMAR_SESSION session)
{
    // SpinUntil gives up with false if the worker never reports idle.
    halvane::faults::WorkerState state;
    return suite::SpinUntil([&] { return halvane::faults::SessionWorker(session, &state) && state.idle; });
}

class HalvaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Faults left by an earlier test are cleared before the catalogue and library are set up
        // again.
        halvane::faults::Reset();
        halvane::Catalogue::UseBuiltIn();
        ASSERT_EQ(0, Tesmar_InitLib("auth", "plat", "appkey"));
        ASSERT_EQ(0, Tesmar_SetAccessToken("token"));
        ASSERT_EQ(0, Tesmar_AllocSessionEx(OnMessage, &rx, &session, nullptr));
        ASSERT_EQ(0, Tesmar_SetDataCallBack(session, OnData, &rx));
    }
    // Freeing the session here, before rx is destroyed, keeps any callback from writing into a
    // dead Received.
    void TearDown() override
    {
        // The session stays null when SetUp failed before the allocation.
        if (session)
            Tesmar_FreeSession(session);
        halvane::faults::Reset();
    }
    Received rx;
    TESMAR_SESSION session = nullptr;
};

} // namespace

TEST(HalvaneCatalogue, BuiltInHasStoresChannelsAndRoundTrips)
{
    auto cat = halvane::Catalogue::BuiltIn();
    EXPECT_GE(cat->Stores().size(), 2u);
    EXPECT_GE(cat->Channels().size(), 40u);
    int encrypted = 0, classOne = 0;
    for (const auto &ch : cat->Channels()) {
        encrypted += ch.encrypted;
        classOne += ch.deviceClass == 1;
        EXPECT_FALSE(ch.levels.empty());
    }
    EXPECT_GT(encrypted, 0);
    EXPECT_GT(classOne, 0);
    std::string error;
    // A successful load replaces the current catalogue, which is why its channel count is compared
    // afterwards.
    ASSERT_TRUE(halvane::Catalogue::LoadJson(cat->ToJson(), &error)) << error;
    EXPECT_EQ(cat->Channels().size(), halvane::Catalogue::Current()->Channels().size());
    // The shipped sample file describes the same catalogue.
    const char *source = getenv("SUITE_SOURCE_DIR");
    // The sample file is found through the SUITE_SOURCE_DIR environment variable.
    ASSERT_NE(nullptr, source);
    ASSERT_TRUE(halvane::SetCatalogueFile(std::string(source) + "/platform/halvane/catalogue/builtin.json", &error))
        << error;
    EXPECT_EQ(cat->ToJson(), halvane::Catalogue::Current()->ToJson());
    EXPECT_FALSE(halvane::SetCatalogueFile("/nonexistent/catalogue.json", &error));
    EXPECT_FALSE(halvane::Catalogue::LoadJson("{\"stores\": 3}", &error));
    EXPECT_FALSE(halvane::Catalogue::LoadJson("not json", &error));
    // The built-in catalogue is restored so the capability checks below see it.
    halvane::Catalogue::UseBuiltIn();

    // Capability JSON carries the level last set.
    ASSERT_EQ(0, Tesmar_SetVideoLevel(kNvr, 3, 2));
    char *json = nullptr;
    int len = 0;
    ASSERT_EQ(0, Tesmar_Data_GetDevDetailInfo(kNvr, 3, 1, &json, &len));
    Json::Value v;
    std::istringstream in(std::string(json, size_t(len)));
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &v, nullptr));
    EXPECT_EQ(2, v["videoLevel"].asInt());
    // The device reports four quality entries for this channel.
    EXPECT_EQ(4u, v["videoQualityInfos"].size());
    Tesmar_Data_Free(json);
    EXPECT_EQ(HALVANE_ERR_BAD_LEVEL, Tesmar_SetVideoLevel(kNvr, 3, 9));
    EXPECT_EQ(HALVANE_ERR_DEVICE_NOT_FOUND, Tesmar_Data_GetDevDetailInfo("NOPE", 1, 0, &json, &len));
    // Set back to level 0 so later tests see the default picture size.
    Tesmar_SetVideoLevel(kNvr, 3, 0);
}

TEST_F(HalvaneTest, LiveViewDeliversHeaderThenPacketsInRealTime)
{
    ASSERT_EQ(0, Tesmar_SetVideoLevel(kNvr, 1, 0));
    // An empty code is used because this channel is not encrypted.
    ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kNvr, 1, ""));
    ASSERT_TRUE(rx.WaitFor([&] { return rx.packets.size() >= 8; }));
    {
        std::lock_guard<std::mutex> lock(rx.mutex);
        EXPECT_TRUE(rx.HasMessage(TESMAR_MSG_PLAY_START));
        EXPECT_EQ(1, rx.headers);
        // Level 0 of this channel is expected to stream 320x180.
        EXPECT_EQ(320, rx.header.width);
        EXPECT_EQ(180, rx.header.height);
        EXPECT_TRUE(rx.packets.front().IsKey());
        EXPECT_FALSE(rx.header.encrypted);
    }
    ASSERT_EQ(0, Tesmar_StopRealPlayEx(session));
    EXPECT_TRUE(rx.WaitFor([&] { return rx.HasMessage(TESMAR_MSG_PLAY_STOP); }));
    // A second stop fails and also records the same code as the thread's last error.
    EXPECT_EQ(HALVANE_ERR_NOT_PLAYING, Tesmar_StopRealPlayEx(session));
    EXPECT_EQ(HALVANE_ERR_NOT_PLAYING, Tesmar_GetLastErrorCode());
}

TEST_F(HalvaneTest, LivePicturesKeepTheirSpacingAfterAShortStall)
{
    // The receiver holds the stream up for half a second once; the pictures
    // that pile up meanwhile come in a burst, stamped when they were taken.
    struct Stalling {
        Received *rx = nullptr;
        // Counts data blocks, not headers. Arrivals are written only by the callback thread and
        // read after the stop.
        std::atomic<int> blocks{0};
        std::vector<std::chrono::steady_clock::time_point> arrivals;
    } stalling;
    stalling.rx = &rx;
    auto onData = [](int type, const char *data, int length, void *user) {
        auto *s = static_cast<Stalling *>(user);
        if (type != TESMAR_DATA_HEADER) {
            s->arrivals.push_back(std::chrono::steady_clock::now());
            // The fifth block (arrivals index 4) sleeps after its arrival is recorded, so
            // arrivals[5] comes at least 500 ms later.
            if (++s->blocks == 5)
                std::this_thread::sleep_for(500ms);
        }
        return OnData(type, data, length, s->rx);
    };
    ASSERT_EQ(0, Tesmar_SetDataCallBack(session, onData, &stalling));
    ASSERT_EQ(0, Tesmar_SetVideoLevel(kNvr, 1, 0));
    ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kNvr, 1, ""));
    ASSERT_TRUE(rx.WaitFor([&] { return rx.packets.size() >= 20; }));
    ASSERT_EQ(0, Tesmar_StopRealPlayEx(session));
    EXPECT_TRUE(rx.WaitFor([&] { return rx.HasMessage(TESMAR_MSG_PLAY_STOP); }));
    std::lock_guard<std::mutex> lock(rx.mutex);
    // The burst came: pictures after the stall arrived closer together than
    // their spacing. Its least gap counts: a loaded machine may hold up one
    // picture or another of it, not every one.
    auto least = stalling.arrivals[6] - stalling.arrivals[5];
    for (size_t i = 6; i < 11; ++i)
        least = std::min(least, stalling.arrivals[i + 1] - stalling.arrivals[i]);
    EXPECT_LT(least, 30ms);
    for (size_t i = 1; i < 20; ++i) {
        // Timestamps keep capture spacing despite the burst: 1000 / 15 rounds to 66 or 67 ms.
        const int64_t step = rx.packets[i].timestampMs - rx.packets[i - 1].timestampMs;
        EXPECT_TRUE(step == 66 || step == 67) << i << ": " << step;
    }
}

TEST_F(HalvaneTest, EncryptedChannelCarriesEncryptedPayloads)
{
    ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, "HLVI00000002", 1, "ABCDEF"));
    ASSERT_TRUE(rx.WaitFor([&] { return rx.packets.size() >= 2; }));
    std::lock_guard<std::mutex> lock(rx.mutex);
    EXPECT_TRUE(rx.header.encrypted);
    // The header carries the cipher's key check for the code, so a player can test a code before
    // decrypting.
    EXPECT_EQ(streamfmt::PayloadCipher(std::string("ABCDEF")).KeyCheck(), rx.header.keyCheck);
    EXPECT_TRUE(rx.packets[0].IsEncrypted());
}

TEST_F(HalvaneTest, RecordSearchWithAndWithoutRecordings)
{
    auto cat = halvane::Catalogue::Current();
    const auto *ch = cat->FindChannel(kNvr, 2);
    ASSERT_NE(nullptr, ch);
    const int withDay = FindDay(*ch, true), withoutDay = FindDay(*ch, false);
    ASSERT_GT(withDay, 0);
    ASSERT_GT(withoutDay, 0);
    struct Case {
        int day;
        bool expectFiles;
    } cases[] = {{withDay, true}, {withoutDay, false}};
    for (const Case &c : cases) {
        {
            std::lock_guard<std::mutex> lock(rx.mutex);
            // Messages are cleared before each search so HasMessage sees only this search's
            // answer.
            rx.messages.clear();
            rx.infos.clear();
        }
        ASSERT_EQ(0, Tesmar_StartSearchExtend(session, kNvr, 2, Day(c.day, "00:00:00").c_str(),
                                              Day(c.day, "23:59:59").c_str(), 1));
        ASSERT_TRUE(rx.WaitFor([&] { return rx.HasMessage(TESMAR_MSG_RECORD_FILE); }));
        std::lock_guard<std::mutex> lock(rx.mutex);
        Json::Value v;
        std::istringstream in(rx.infos.back());
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &v, nullptr));
        EXPECT_EQ(c.expectFiles, v["FileSize"].asInt() > 0) << c.day;
        if (c.expectFiles) {
            EXPECT_EQ(Day(c.day, "00:00:00"), v["FileList"][0]["StartTime"].asString());
            // A whole recorded day comes back as 24 hourly files starting at midnight.
            EXPECT_EQ(24u, v["FileList"].size());
        }
    }
    // The start call still succeeds; the injected failure arrives later as a message.
    halvane::faults::FailNextSearch(-777);
    ASSERT_EQ(0, Tesmar_StartSearchExtend(session, kNvr, 2, Day(1, "00:00:00").c_str(), Day(1, "23:59:59").c_str(), 1));
    ASSERT_TRUE(rx.WaitFor([&] { return rx.HasMessage(TESMAR_MSG_RECORD_SEARCH_FAILED); }));
    // Unparsable times are refused at once with a negative code.
    EXPECT_LT(Tesmar_StartSearchExtend(session, kNvr, 2, "yesterday", "today", 1), 0);
}

TEST_F(HalvaneTest, SeekLandsOnTheAskedTimeAndSpeedScalesMediaTime)
{
    const auto *ch = halvane::Catalogue::Current()->FindChannel(kNvr, 1);
    const int day = FindDay(*ch, true);
    const std::string start = Day(day, "10:20:07");
    ASSERT_EQ(0, Tesmar_StartPlayBackEx(session, 0, kNvr, 1, "", start.c_str(), Day(day, "23:59:59").c_str()));
    ASSERT_TRUE(rx.WaitFor([&] { return rx.packets.size() >= 2; }));
    struct tm tm = {};
    strptime(start.c_str(), "%Y-%m-%d %H:%M:%S", &tm);
    tm.tm_isdst = -1;
    // The asked time is converted in local time, as the library parses it, to compare with packet
    // timestamps in ms.
    const int64_t asked = int64_t(mktime(&tm)) * 1000;
    {
        std::lock_guard<std::mutex> lock(rx.mutex);
        EXPECT_TRUE(rx.packets.front().IsKey());
        EXPECT_LE(rx.packets.front().timestampMs, asked);
        EXPECT_GT(rx.packets.front().timestampMs, asked - 1000); // within one GOP (1 s)
    }
    int osd[6] = {};
    ASSERT_EQ(0, Tesmar_GetOSDTime(session, osd));
    // The OSD time reports the hour and minute of the playback position, 10:20.
    EXPECT_EQ(10, osd[3]);
    EXPECT_EQ(20, osd[4]);

    // Media time delivered per wall second at normal speed and at x4, over
    // 0.8 s of media per speed from the change on. A paced stream is never
    // early: a packet made after the change comes no sooner than its media
    // time from there at the new speed, so a loaded machine makes a measure
    // lower, never much higher.
    auto measure = [&](int scale) {
        const auto change = std::chrono::steady_clock::now();
        EXPECT_EQ(0, Tesmar_SetPlayBackScale(session, scale, "20240101T000000Z", 0));
        size_t from;
        {
            std::lock_guard<std::mutex> lock(rx.mutex);
            from = rx.packets.size() + 1; // the one being made may be of the old pace
        }
        // Media spans are 800 ms at x1 and 3200 ms at x4.
        const int64_t span = 800 * scale;
        EXPECT_TRUE(rx.WaitFor([&] {
            return rx.packets.size() > from && rx.packets.back().timestampMs - rx.packets[from].timestampMs >= span;
        }));
        std::lock_guard<std::mutex> lock(rx.mutex);
        // Wall time runs from the change to the last arrival, so it includes the wait for the
        // first new packet. For example, 3.2 s of media in 0.9 s gives 3.56, inside the x4 bounds.
        const double wall = std::chrono::duration<double>(rx.arrivals.back() - change).count();
        return double(rx.packets.back().timestampMs - rx.packets[from].timestampMs) / 1000.0 / wall;
    };
    const double normal = measure(1);
    const double fast = measure(4);
    EXPECT_GT(normal, 0.5);
    EXPECT_LT(normal, 1.25);
    EXPECT_GT(fast, 2.0);
    EXPECT_LT(fast, 5.0);
    EXPECT_EQ(0, Tesmar_PlayBackPause(session));
    EXPECT_EQ(0, Tesmar_StopPlayBackEx(session));
}

TEST_F(HalvaneTest, DownloadOfSixtySecondsIsFastAndEndsWithMessage5)
{
    const auto *ch = halvane::Catalogue::Current()->FindChannel(kNvr, 3);
    const int day = FindDay(*ch, true);
    // Turns on the session's download mode.
    ASSERT_EQ(0, Tesmar_SetSessionConfig(session, TESMAR_SESSION_DOWNLOAD, 1));
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(
        0, Tesmar_StartPlayBackEx(session, 0, kNvr, 3, "", Day(day, "09:00:00").c_str(), Day(day, "09:01:00").c_str()));
    ASSERT_TRUE(rx.WaitFor([&] { return rx.HasMessage(TESMAR_MSG_PLAY_ARCHIVE_END); }, 30s));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Download mode must deliver 60 s of media in under 15 s of wall time.
    EXPECT_LT(took, 15.0);
    std::lock_guard<std::mutex> lock(rx.mutex);
    // The span allows one second either side of the asked minute.
    EXPECT_GE(rx.MediaSpanMs(), 59000);
    EXPECT_LT(rx.MediaSpanMs(), 61000);
}

TEST_F(HalvaneTest, PlaybackWithoutRecordingIsRefused)
{
    const auto *ch = halvane::Catalogue::Current()->FindChannel(kNvr, 2);
    const int day = FindDay(*ch, false);
    EXPECT_EQ(HALVANE_ERR_NO_RECORDING, Tesmar_StartPlayBackEx(session, 0, kNvr, 2, "", Day(day, "00:00:00").c_str(),
                                                               Day(day, "23:59:59").c_str()));
    EXPECT_EQ(HALVANE_ERR_NO_RECORDING, Tesmar_GetLastErrorCode());
    // This device is offline, so live view is refused.
    EXPECT_LT(Tesmar_StartRealPlayEx(session, 0, "HLVI00000006", 1, ""), 0); // offline device
}

TEST_F(HalvaneTest, InjectedFaults)
{
    // Only the next call of that name fails, returning the code and setting the thread's last
    // error and description.
    halvane::faults::FailNextCall("Tesmar_StartRealPlayEx", -4242, "injected failure");
    EXPECT_EQ(-4242, Tesmar_StartRealPlayEx(session, 0, kNvr, 4, ""));
    EXPECT_EQ(-4242, Tesmar_GetLastErrorCode());
    EXPECT_STREQ("injected failure", Tesmar_GetLastErrorDesc());
    // The last error is per thread.
    std::thread([] { EXPECT_EQ(0, Tesmar_GetLastErrorCode()); }).join();

    // Stalled stream: no data until the stall is lifted.
    halvane::faults::SetStreamFault(kNvr, 4, halvane::faults::StreamFault::Stall);
    ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kNvr, 4, ""));
    // Counts worker steps instead of sleeping, then checks that nothing arrived.
    ASSERT_TRUE(StreamStepsPass(session, kQuietSteps));
    {
        std::lock_guard<std::mutex> lock(rx.mutex);
        EXPECT_TRUE(rx.packets.empty());
    }
    halvane::faults::SetStreamFault(kNvr, 4, halvane::faults::StreamFault::None);
    // Lifting the stall lets packets flow again on the same play.
    ASSERT_TRUE(rx.WaitFor([&] { return rx.packets.size() >= 2; }));

    // Broken stream: an exception message and no more data.
    halvane::faults::SetStreamFault(kNvr, 4, halvane::faults::StreamFault::Break);
    // A break produces the exception message.
    ASSERT_TRUE(rx.WaitFor([&] { return rx.HasMessage(TESMAR_MSG_PLAY_EXCEPTION); }));

    // Talk: supported channel answers 16 then 17; a failed talk answers 18.
    ASSERT_EQ(0, Tesmar_StartVoiceTalkEx(session, kNvr, 1));
    ASSERT_TRUE(rx.WaitFor([&] { return rx.HasMessage(TESMAR_MSG_VOICETALK_START); }));
    ASSERT_EQ(0, Tesmar_StopVoiceTalk(session));
    ASSERT_TRUE(rx.WaitFor([&] { return rx.HasMessage(TESMAR_MSG_VOICETALK_STOP); }));
    halvane::faults::FailNextTalk(-55);
    ASSERT_EQ(0, Tesmar_StartVoiceTalkEx(session, kNvr, 1));
    ASSERT_TRUE(rx.WaitFor([&] { return rx.HasMessage(TESMAR_MSG_VOICETALK_EXCEPTION); }));
    // Channel 5 does not support talk.
    EXPECT_EQ(HALVANE_ERR_NOT_SUPPORTED, Tesmar_StartVoiceTalkEx(session, kNvr, 5));
    EXPECT_EQ(0, Tesmar_PTZCtrlEx(session, kNvr, 1, 2, 0, 4));
    // The last PTZ command is recorded per device and channel.
    EXPECT_EQ(2, halvane::LastPtz(kNvr, 1).command);
    EXPECT_EQ(HALVANE_ERR_NOT_SUPPORTED, Tesmar_PTZCtrlEx(session, kNvr, 9, 2, 0, 4));
}

TEST(HalvaneSessions, FreeFromInsideTheCallbackDoesNotDeadlock)
{
    ASSERT_EQ(0, Tesmar_InitLib("a", "b", "c"));
    ASSERT_EQ(0, Tesmar_SetAccessToken("t"));
    struct Ctx {
        TESMAR_SESSION session = nullptr;
        std::mutex callerLock;
        std::atomic<int> calls{0};
        std::atomic<bool> freed{false};
    };
    // 1. Free from inside the data callback.
    {
        Ctx ctx;
        ASSERT_EQ(0, Tesmar_AllocSessionEx(nullptr, nullptr, &ctx.session, nullptr));
        auto cb = [](int, const char *, int, void *user) {
            auto *c = static_cast<Ctx *>(user);
            // exchange lets only the first callback free the session. Later calls, if any, would
            // only count.
            if (!c->freed.exchange(true))
                Tesmar_FreeSession(c->session);
            ++c->calls;
            return 1;
        };
        ASSERT_EQ(0, Tesmar_SetDataCallBack(ctx.session, cb, &ctx));
        ASSERT_EQ(0, Tesmar_StartRealPlayEx(ctx.session, 0, kNvr, 5, ""));
        // Wait until the callback, and so the free inside it, has run.
        ASSERT_TRUE(suite::SpinUntil([&] { return ctx.calls > 0; }));
        // A second session on the same channel is the clock: once it has had
        // a run of blocks, the freed one would have had more too.
        std::atomic<int> witnessed{0};
        TESMAR_SESSION witness = nullptr;
        ASSERT_EQ(0, Tesmar_AllocSessionEx(nullptr, nullptr, &witness, nullptr));
        auto count = [](int, const char *, int, void *user) {
            ++*static_cast<std::atomic<int> *>(user);
            return 1;
        };
        ASSERT_EQ(0, Tesmar_SetDataCallBack(witness, count, &witnessed));
        ASSERT_EQ(0, Tesmar_StartRealPlayEx(witness, 0, kNvr, 5, ""));
        EXPECT_TRUE(suite::SpinUntil([&] { return witnessed >= 10; }));
        ASSERT_EQ(0, Tesmar_FreeSession(witness));
        // Exactly one call, the one that freed the session. The witness's ten blocks show the
        // stream kept producing, so a still-running freed session would have called again.
        EXPECT_EQ(1, ctx.calls.load());
    }
    // A null session is refused with an error code.
    EXPECT_EQ(HALVANE_ERR_INVALID_SESSION, Tesmar_FreeSession(nullptr));
}

TEST(HalvaneSessions, FreeAndDetachWaitForTheRunningCallbackAndReportALongWait)
{
    ASSERT_EQ(0, Tesmar_InitLib("a", "b", "c"));
    ASSERT_EQ(0, Tesmar_SetAccessToken("t"));
    struct Case {
        const char *name;
        const char *call;
        bool detach; // else free
    } cases[] = {{"free", "Tesmar_FreeSession", false}, {"detach", "Tesmar_SetDataCallBack", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        streamfmt::testing::LongWaitLog warnings;
        streamfmt::testing::CallbackLatch held;
        TESMAR_SESSION session = nullptr;
        ASSERT_EQ(0, Tesmar_AllocSessionEx(nullptr, nullptr, &session, nullptr));
        // The name is copied while the session is alive, for the text the wait warning must
        // contain.
        const std::string name = session;
        auto onData = [](int, const char *, int, void *user) {
            static_cast<streamfmt::testing::CallbackLatch *>(user)->Hold();
            return 1;
        };
        ASSERT_EQ(0, Tesmar_SetDataCallBack(session, onData, &held));
        ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kNvr, 5, ""));
        // The callback is now parked inside Hold, so the free or detach below must wait for it.
        ASSERT_TRUE(held.WaitEntered());

        // The wait is reported with the session and the call, and goes on.
        EXPECT_TRUE(streamfmt::testing::FreeWaitsForTheHeldCallback(
            warnings, held,
            [&] {
                if (c.detach)
                    Tesmar_SetDataCallBack(session, nullptr, nullptr);
                else
                    Tesmar_FreeSession(session);
            },
            c.call, "Halvane session " + name));
        // No call may come after free or detach returns. In the detach case the following free
        // also joins the worker.
        const int calls = held.Calls();
        if (c.detach)
            Tesmar_FreeSession(session); // joins the worker: nothing more can come
        EXPECT_EQ(calls, held.Calls());
    }
}

// Sessions started and freed from another thread while their callbacks run;
// with the sanitizer build a callback that outlived its free shows.
TEST(HalvaneSessions, StartAndFreeCyclesWithCallbacksRunning)
{
    ASSERT_EQ(0, Tesmar_InitLib("a", "b", "c"));
    ASSERT_EQ(0, Tesmar_SetAccessToken("t"));
    struct Sink {
        std::atomic<int> calls{0};
        std::atomic<bool> freed{false};
        std::atomic<int> afterFree{0};
    };
    // Many short cycles give a late callback repeated chances to show up, under the sanitizer as
    // well.
    for (int i = 0; i < 500; ++i) {
        auto sink = std::make_unique<Sink>();
        TESMAR_SESSION session = nullptr;
        ASSERT_EQ(0, Tesmar_AllocSessionEx(nullptr, nullptr, &session, nullptr));
        auto cb = [](int, const char *, int, void *user) {
            auto *s = static_cast<Sink *>(user);
            if (s->freed)
                ++s->afterFree;
            ++s->calls;
            return 1;
        };
        ASSERT_EQ(0, Tesmar_SetDataCallBack(session, cb, sink.get()));
        ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kNvr, 5, ""));
        while (sink->calls == 0)
            std::this_thread::yield();
        // Joining the thread ensures the free has returned before freed is set. A callback that
        // then sees freed ran after the free.
        std::thread([session] { Tesmar_FreeSession(session); }).join();
        sink->freed = true;
        // Any non-zero count means a callback ran after the free returned.
        ASSERT_EQ(0, sink->afterFree.load()) << "cycle " << i;
        sink.reset(); // a callback still running would now use freed memory
    }
}

// The download program's order: process-wide download mode, search, then
// one playback per found file on the same session, each ending with 5.
TEST_F(HalvaneTest, DownloadProgramFlowOverTwoFilesAndAClassOneDevice)
{
    halvane::SetDownloadProcess(true);
    const auto *ch = halvane::Catalogue::Current()->FindChannel("HLVG00000005", 2);
    ASSERT_NE(nullptr, ch);
    const int day = FindDay(*ch, true);
    ASSERT_EQ(0, Tesmar_SetConfigInfo(1, 1));
    ASSERT_EQ(0, Tesmar_SetConfigInfo(2, 0));
    ASSERT_EQ(0, Tesmar_SetConfigInfo(13, 1));
    // A 20 s window across the hour boundary should give two files: the end of one hourly file and
    // the start of the next.
    ASSERT_GE(Tesmar_StartSearchExtend(session, ch->serial.c_str(), 2, Day(day, "10:59:50").c_str(),
                                       Day(day, "11:00:10").c_str(), 1),
              0);
    ASSERT_TRUE(rx.WaitFor([&] { return rx.HasMessage(TESMAR_MSG_RECORD_FILE); }));
    Json::Value v;
    {
        std::lock_guard<std::mutex> lock(rx.mutex);
        std::istringstream in(rx.infos.back());
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &v, nullptr));
    }
    ASSERT_EQ(2, v["FileSize"].asInt());
    int ends = 0;
    for (const auto &file : v["FileList"]) {
        // Start time at offset 0 and end time at offset 32, each copied with at most 31 bytes so
        // its terminating zero stays; byte 64 is set to 1.
        char record[68] = {};
        std::strncpy(record, file["StartTime"].asCString(), 31);
        std::strncpy(record + 32, file["EndTime"].asCString(), 31);
        record[64] = 1;
        ASSERT_EQ(
            0, Tesmar_StartPlayBackNoCheck(session, 1234, ch->serial.c_str(), ch->channelCode.c_str(), 2, "", record));
        // The count is raised before waiting, so each file waits for one more archive-end message
        // than the last.
        ++ends;
        ASSERT_TRUE(rx.WaitFor([&] {
            int n = 0;
            for (auto &m : rx.messages)
                n += m.first == TESMAR_MSG_PLAY_ARCHIVE_END;
            return n >= ends;
        }));
    }
    halvane::SetDownloadProcess(false);
    std::lock_guard<std::mutex> lock(rx.mutex);
    // Both 10 s pieces together span at least 19 s of media.
    EXPECT_GE(rx.MediaSpanMs(), 19000);
    // Each playback sends its own header.
    EXPECT_EQ(2, rx.headers);
    // The finish: stop, then free, without a crash after the range ended.
    EXPECT_EQ(0, Tesmar_StopPlayBackEx(session));
}

TEST_F(HalvaneTest, BrokenStreamRecoversOrReportsTheFailedRecovery)
{
    // A short recovery delay keeps the test quick.
    halvane::faults::SetRecoveryDelayMs(100);
    ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kNvr, 4, ""));
    ASSERT_TRUE(rx.WaitFor([&] { return rx.packets.size() >= 2; }));

    // Lifted before the recovery: message 1, then the stream starts again.
    halvane::faults::SetStreamFault(kNvr, 4, halvane::faults::StreamFault::Break);
    ASSERT_TRUE(rx.WaitFor([&] { return rx.HasMessage(TESMAR_MSG_PLAY_EXCEPTION); }));
    // The fault is lifted before the 100 ms recovery, so it reconnects.
    halvane::faults::SetStreamFault(kNvr, 4, halvane::faults::StreamFault::None);
    ASSERT_TRUE(rx.WaitFor([&] { return rx.HasMessage(TESMAR_MSG_PLAY_RECONNECT); }));
    size_t packets = 0;
    {
        std::lock_guard<std::mutex> lock(rx.mutex);
        packets = rx.packets.size();
        EXPECT_FALSE(rx.HasMessage(TESMAR_MSG_PLAY_RECONNECT_EXCEPTION));
    }
    // Packets resume after the reconnect.
    ASSERT_TRUE(rx.WaitFor([&] { return rx.packets.size() >= packets + 2; }));

    // Still broken at the recovery: message 2 and no more data.
    halvane::faults::SetStreamFault(kNvr, 4, halvane::faults::StreamFault::Break);
    ASSERT_TRUE(rx.WaitFor([&] { return rx.HasMessage(TESMAR_MSG_PLAY_RECONNECT_EXCEPTION); }));
    {
        std::lock_guard<std::mutex> lock(rx.mutex);
        packets = rx.packets.size();
    }
    // No stream left and no retry due: nothing more can come.
    ASSERT_TRUE(WorkerGoesIdle(session));
    std::lock_guard<std::mutex> lock(rx.mutex);
    EXPECT_EQ(packets, rx.packets.size());
}

TEST_F(HalvaneTest, StalledPlaybackReportsTheTimeoutOnce)
{
    // Playback reports a stall after 100 ms.
    halvane::faults::SetArchiveTimeoutMs(100);
    const auto *ch = halvane::Catalogue::Current()->FindChannel(kNvr, 1);
    const int day = FindDay(*ch, true);
    ASSERT_EQ(
        0, Tesmar_StartPlayBackEx(session, 0, kNvr, 1, "", Day(day, "10:00:00").c_str(), Day(day, "23:59:59").c_str()));
    ASSERT_TRUE(rx.WaitFor([&] { return rx.packets.size() >= 2; }));
    halvane::faults::SetStreamFault(kNvr, 1, halvane::faults::StreamFault::Stall);
    ASSERT_TRUE(rx.WaitFor([&] { return rx.HasMessage(TESMAR_MSG_PLAY_ARCHIVE_EXCEPTION); }));
    // Several more stalled steps pass, and each could repeat the message; exactly one must arrive.
    ASSERT_TRUE(StreamStepsPass(session, kQuietSteps));
    std::lock_guard<std::mutex> lock(rx.mutex);
    EXPECT_EQ(1, std::count_if(rx.messages.begin(), rx.messages.end(), [](const std::pair<int, int> &m) {
                  return m.first == TESMAR_MSG_PLAY_ARCHIVE_EXCEPTION;
              }));
}

TEST_F(HalvaneTest, InjectedMessagesReachTheChannelsRunningSessions)
{
    // Nothing runs yet.
    EXPECT_EQ(0, halvane::faults::SendMessage(kNvr, 4, TESMAR_MSG_PLAY_STOP, 0));
    ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kNvr, 4, ""));
    // Channel 3 has no running session and channel 4 has this one.
    EXPECT_EQ(0, halvane::faults::SendMessage(kNvr, 3, TESMAR_MSG_PLAY_RECONNECT, -7));
    EXPECT_EQ(1, halvane::faults::SendMessage(kNvr, 4, TESMAR_MSG_PLAY_RECONNECT, -7));
    // Channel -1 reaches the device's running sessions on any channel.
    EXPECT_EQ(1, halvane::faults::SendMessage(kNvr, -1, TESMAR_MSG_PTZ_FAILED, -8));
    ASSERT_TRUE(rx.WaitFor([&] { return rx.HasMessage(TESMAR_MSG_PTZ_FAILED); }));
    std::lock_guard<std::mutex> lock(rx.mutex);
    EXPECT_NE(rx.messages.end(),
              std::find(rx.messages.begin(), rx.messages.end(), std::make_pair(int(TESMAR_MSG_PLAY_RECONNECT), -7)));
    EXPECT_NE(rx.messages.end(),
              std::find(rx.messages.begin(), rx.messages.end(), std::make_pair(int(TESMAR_MSG_PTZ_FAILED), -8)));
}

TEST_F(HalvaneTest, SearchAnswersTheAskedSourceOnly)
{
    const auto *ch = halvane::Catalogue::Current()->FindChannel(kNvr, 1);
    const int day = FindDay(*ch, true);
    auto search = [&](int type) {
        const size_t before = rx.infos.size();
        EXPECT_EQ(0, Tesmar_StartSearchExtend(session, kNvr, 1, Day(day, "00:00:00").c_str(),
                                              Day(day, "23:59:59").c_str(), type));
        EXPECT_TRUE(rx.WaitFor([&] { return rx.infos.size() > before; }));
        std::lock_guard<std::mutex> lock(rx.mutex);
        Json::Value root;
        std::istringstream(rx.infos.back()) >> root;
        return root;
    };
    // Source 2 answers only its own files.
    const Json::Value second = search(2);
    // 09:00-11:00 and 14:00-15:30 in files of an hour.
    ASSERT_EQ(4, second["FileSize"].asInt());
    for (const auto &file : second["FileList"])
        EXPECT_EQ(2, file["FileSource"].asInt());
    EXPECT_EQ(Day(day, "09:00:00"), second["FileList"][0]["StartTime"].asString());
    EXPECT_EQ(Day(day, "15:30:00"), second["FileList"][3]["EndTime"].asString());
    const Json::Value first = search(1);
    ASSERT_GT(first["FileSize"].asInt(), 4);
    for (const auto &file : first["FileList"])
        EXPECT_EQ(1, file["FileSource"].asInt());
    // Source 3 has no files.
    EXPECT_EQ(0, search(3)["FileSize"].asInt());
}

TEST_F(HalvaneTest, PlaybackPicturesCarryTheirRecordingTime)
{
    const auto *ch = halvane::Catalogue::Current()->FindChannel(kNvr, 1);
    const int day = FindDay(*ch, true);
    ASSERT_EQ(
        0, Tesmar_StartPlayBackEx(session, 0, kNvr, 1, "", Day(day, "10:20:07").c_str(), Day(day, "23:59:59").c_str()));
    ASSERT_TRUE(rx.WaitFor([&] { return rx.packets.size() >= 20; }));
    std::lock_guard<std::mutex> lock(rx.mutex);
    for (const auto &packet : rx.packets) {
        int64_t pictureMs = 0;
        // Every packet carries its picture time in an SEI, and that time equals the packet
        // timestamp.
        ASSERT_TRUE(streamfmt::TimeSei::Find(packet.payload.data(), packet.payload.size(), &pictureMs));
        EXPECT_EQ(packet.timestampMs, pictureMs);
    }
}

TEST_F(HalvaneTest, FaultFileSetsTheFaultsOfTheTestInterface)
{
    const std::string path = ::testing::TempDir() + "/halvane-faults-" + std::to_string(getpid()) + ".json";
    {
        std::ofstream out(path);
        // Combines a one-time call failure with a stall on channel 4.
        out << R"({"latencyMs": 0, "failNextCall": [{"function": "Tesmar_StartRealPlayEx", "code": -4343,
                   "description": "from the file"}],
                   "streams": [{"serial": ")"
            << kNvr << R"(", "channel": 4, "fault": "stall"}]})";
    }
    ASSERT_TRUE(halvane::faults::LoadFaultFile(path));
    // The first start takes the file's failure, and the second succeeds under the stall.
    EXPECT_EQ(-4343, Tesmar_StartRealPlayEx(session, 0, kNvr, 4, ""));
    EXPECT_STREQ("from the file", Tesmar_GetLastErrorDesc());
    ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kNvr, 4, ""));
    ASSERT_TRUE(StreamStepsPass(session, kQuietSteps));
    {
        std::lock_guard<std::mutex> lock(rx.mutex);
        EXPECT_TRUE(rx.packets.empty());
    }
    // Reset lifts the file's stall too, so data starts flowing.
    halvane::faults::Reset();
    ASSERT_TRUE(rx.WaitFor([&] { return rx.packets.size() >= 2; }));

    // A file that is not JSON sets nothing.
    {
        std::ofstream out(path);
        out << "latencyMs: 5";
    }
    EXPECT_FALSE(halvane::faults::LoadFaultFile(path));
    // A missing file also sets nothing and returns false.
    EXPECT_FALSE(halvane::faults::LoadFaultFile(path + ".missing"));
    // Removes the temporary file.
    std::remove(path.c_str());
}

namespace {

// What the last picture of the packets shows: its mean red and blue
// chroma, and the wraps of its luma ramp in the band between the top text
// and the moving box (fewer when the picture is enlarged).
struct Look {
    double red = 0;
    double blue = 0;
    int wraps = 0;
};

// Decodes from the last key packet to the end and measures each decoded picture, so look holds the
// last one. It returns false when no key packet exists or decoding fails.
bool LookOf(const std::vector<streamfmt::StreamPacket> &packets, Look *look)
{
    size_t first = packets.size();
    while (first > 0 && !packets[first - 1].IsKey())
        --first;
    if (first == 0)
        return false;
    // The walk stops just past the key packet, so one step back lands on it.
    --first;
    suite::AvPtr<AVCodecContext> decoder(avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264)));
    suite::AvPtr<AVPacket> packet(av_packet_alloc());
    suite::AvPtr<AVFrame> frame(av_frame_alloc());
    if (!decoder || avcodec_open2(decoder.get(), decoder->codec, nullptr) < 0)
        return false;
    bool have = false;
    auto measure = [&] {
        const AVFrame *f = frame.get();
        Look seen;
        // Counts drops of more than 20 between neighbouring luma samples in rows h/8 to h/3. At
        // each ramp wrap the luma falls from about 103 to 40.
        for (int r = f->height / 8; r < f->height / 3; ++r)
            for (int c = 1; c < f->width; ++c)
                seen.wraps += f->data[0][r * f->linesize[0] + c - 1] - f->data[0][r * f->linesize[0] + c] > 20;
        double red = 0, blue = 0;
        for (int r = 0; r < f->height / 2; ++r)
            for (int c = 0; c < f->width / 2; ++c) {
                blue += f->data[1][r * f->linesize[1] + c];
                red += f->data[2][r * f->linesize[2] + c];
            }
        // Means are over the half-size chroma planes.
        const double count = double(f->height / 2) * (f->width / 2);
        seen.red = red / count;
        seen.blue = blue / count;
        *look = seen;
        have = true;
    };
    for (size_t i = first; i < packets.size(); ++i) {
        // The packet points into the payload without a copy; the decoder reads it during send.
        packet->data = reinterpret_cast<uint8_t *>(const_cast<char *>(packets[i].payload.data()));
        packet->size = int(packets[i].payload.size());
        if (avcodec_send_packet(decoder.get(), packet.get()) < 0)
            return false;
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0)
            measure();
    }
    // Flushes out pictures the decoder still holds.
    avcodec_send_packet(decoder.get(), nullptr);
    while (avcodec_receive_frame(decoder.get(), frame.get()) == 0)
        measure();
    return have;
}

} // namespace

TEST_F(HalvaneTest, PtzCameraTurnsAndZoomsTheLivePicture)
{
    namespace ptz = halvane::ptz;
    ASSERT_TRUE(halvane::Catalogue::Current()->FindChannel(kNvr, 1)->ptz);
    // Movement is timed by this test clock, so adding 1000 to now counts as one second of motion.
    std::atomic<int64_t> now{1000};
    ptz::SetClockForTest([&] { return now.load(); });
    // Restores the real clock even when an ASSERT returns early.
    struct ClockBack {
        ~ClockBack() { halvane::ptz::SetClockForTest({}); }
    } clockBack;
    ASSERT_EQ(0, Tesmar_SetVideoLevel(kNvr, 1, 0));
    ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kNvr, 1, ""));
    // The look of the first picture sent from the next key frame on.
    auto lookAfterNextKey = [&](Look *look) {
        size_t from = 0;
        {
            std::lock_guard<std::mutex> lock(rx.mutex);
            from = rx.packets.size();
        }
        bool keySeen = false;
        if (!rx.WaitFor([&] {
                for (size_t i = from; i < rx.packets.size(); ++i)
                    if (rx.packets[i].IsKey() && i + 1 < rx.packets.size())
                        return keySeen = true;
                return false;
            }))
            return false;
        std::lock_guard<std::mutex> lock(rx.mutex);
        return keySeen && LookOf(rx.packets, look);
    };
    Look home;
    ASSERT_TRUE(lookAfterNextKey(&home));

    // Each command runs for one second at its speed, then stops.
    const struct {
        const char *what;
        int command, speed;
        ptz::View view;
    } steps[] = {
        {"right", 3, 4, {4, 0, 0}},
        {"down-left", 5, 2, {2, 2, 0}},
        {"zoom in", 8, 4, {2, 2, 2}},
        {"zoom out", 9, 7, {2, 2, 0}},
    };
    Look before = home;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_EQ(0, Tesmar_PTZCtrlEx(session, kNvr, 1, step.command, 0, step.speed));
        now += 1000;
        ASSERT_EQ(0, Tesmar_PTZCtrlEx(session, kNvr, 1, step.command, 1, step.speed));
        now += 1000; // stopped: no further movement
        EXPECT_EQ(step.view, ptz::CurrentView(kNvr, 1));
        Look after;
        ASSERT_TRUE(lookAfterNextKey(&after));
        if (step.command == 3) {
            EXPECT_GT(after.red, before.red + 15); // redder to the right
        }
        if (step.command == 5) {
            EXPECT_LT(after.red, before.red - 7);   // less red to the left
            EXPECT_GT(after.blue, before.blue + 7); // bluer further down
        }
        if (step.command == 8) {
            // Zooming in spreads the ramp, so fewer wraps fall in the band.
            EXPECT_LT(after.wraps, before.wraps * 0.7); // the ramp spread wider
        }
        if (step.command == 9) {
            EXPECT_GT(after.wraps, before.wraps * 1.3);
        }
        before = after;
    }

    // A preset keeps a view and brings the camera back to it.
    ptz::SetPreset(kNvr, 1, 2);
    // Three seconds at speed 7 would move further than the range allows.
    ASSERT_EQ(0, Tesmar_PTZCtrlEx(session, kNvr, 1, 0, 0, 7));
    now += 3000;
    ASSERT_EQ(0, Tesmar_PTZCtrlEx(session, kNvr, 1, 0, 1, 7));
    EXPECT_EQ((ptz::View{2, -4, 0}), ptz::CurrentView(kNvr, 1)); // stops at the end of its range
    EXPECT_TRUE(ptz::CallPreset(kNvr, 1, 2));
    EXPECT_EQ((ptz::View{2, 2, 0}), ptz::CurrentView(kNvr, 1));
    EXPECT_FALSE(ptz::CallPreset(kNvr, 1, 9));
    Look back;
    ASSERT_TRUE(lookAfterNextKey(&back));
    // Back at the preset, the colour matches the view saved earlier within 4.
    EXPECT_NEAR(before.red, back.red, 4.0);
    EXPECT_NEAR(before.blue, back.blue, 4.0);
}

TEST_F(HalvaneTest, ChannelsWithSoundSendTheirToneAsAnAudioTrack)
{
    struct Case {
        const char *serial;
        const char *code;
        bool sound;
    };
    const Case cases[] = {{"HLVA00000008", "", true}, {"HLVI00000003", "QWERTY", true}, {kNvr, "", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serial);
        {
            std::lock_guard<std::mutex> lock(rx.mutex);
            rx.packets.clear();
            // Resetting the parser drops any bytes left from the previous channel's stream.
            rx.parser.Reset();
            rx.messages.clear();
        }
        ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, c.serial, 1, c.code));
        // 45 pictures are three seconds: room for 20 audio frames of 128 ms.
        ASSERT_TRUE(rx.WaitFor([&] {
            return std::count_if(rx.packets.begin(), rx.packets.end(),
                                 [](const streamfmt::StreamPacket &p) { return p.IsVideo(); }) >= 45;
        }));
        ASSERT_EQ(0, Tesmar_StopRealPlayEx(session));
        // The stop message comes after any block the worker was handing over.
        ASSERT_TRUE(rx.WaitFor([&] { return rx.HasMessage(TESMAR_MSG_PLAY_STOP); }));
        std::lock_guard<std::mutex> lock(rx.mutex);
        EXPECT_EQ(c.sound, rx.header.audio);
        // An empty code gives a cipher with no key, so those packets must arrive unencrypted.
        const streamfmt::PayloadCipher cipher{std::string(c.code)};
        std::vector<std::string> frames;
        int64_t lastAudio = -1, lastVideo = -1;
        for (streamfmt::StreamPacket p : rx.packets) {
            if (!p.IsAudio()) {
                lastVideo = p.timestampMs;
                continue;
            }
            // Each frame follows the picture it sounds with and goes on from the last one.
            EXPECT_GE(p.timestampMs, lastVideo);
            EXPECT_LT(p.timestampMs, lastVideo + 67);
            if (lastAudio >= 0) {
                // Consecutive audio frames are exactly one frame length, 128 ms, apart.
                EXPECT_EQ(lastAudio + streamfmt::kAudioFrameMs, p.timestampMs);
            }
            lastAudio = p.timestampMs;
            EXPECT_EQ(cipher.HasKey(), p.IsEncrypted());
            if (p.IsEncrypted())
                cipher.Apply(&p);
            streamfmt::AdtsInfo info;
            ASSERT_TRUE(streamfmt::ParseAdts(p.payload.data(), p.payload.size(), &info));
            EXPECT_EQ(8000, info.sampleRate);
            EXPECT_EQ(1, info.channels);
            frames.push_back(p.payload);
        }
        if (!c.sound) {
            EXPECT_TRUE(frames.empty());
            continue;
        }
        // 45 pictures span about 3 s, room for at least 18 frames.
        ASSERT_GE(frames.size(), 18u);
        const auto samples = halvane::testing::DecodeAac(frames);
        ASSERT_GE(samples.size(), 16u * 1024u);
        // Past the decoder's first frame: the channel's tone at half scale, nothing else.
        const double hz = halvane::ChannelToneHz(1);
        const double peak = halvane::testing::ToneAmplitude(samples, hz, 2048);
        EXPECT_NEAR(halvane::kTonePeak, peak, halvane::kTonePeak * 0.1);
        EXPECT_NEAR(halvane::kTonePeak / std::sqrt(2.0), halvane::testing::Rms(samples, 2048),
                    halvane::kTonePeak * 0.1);
        // The neighbouring channel's tone must be absent.
        EXPECT_LT(halvane::testing::ToneAmplitude(samples, halvane::ChannelToneHz(2), 2048), 500.0);
    }
}

TEST_F(HalvaneTest, TalkSendsTheSourceToTheDeviceUntilItStops)
{
    const char *kAi = "HLVA00000008";
    // The talk source is a 1000 Hz tone with peak 8192.
    halvane::faults::SetTalkSource(1000.0, 8192);
    ASSERT_EQ(0, Tesmar_SetSessionConfig(session, TESMAR_SESSION_TALK_MODE, 1));
    EXPECT_EQ(1, halvane::faults::SessionConfig(TESMAR_SESSION_TALK_MODE));
    ASSERT_EQ(0, Tesmar_StartVoiceTalkEx(session, kAi, 1));
    ASSERT_TRUE(rx.WaitFor([&] { return rx.HasMessage(TESMAR_MSG_VOICETALK_START); }));
    ASSERT_TRUE(suite::SpinUntil([&] { return halvane::faults::TalkReceivedBy(kAi, 1).packets >= 6; }));
    halvane::TalkReceived heard = halvane::faults::TalkReceivedBy(kAi, 1);
    EXPECT_EQ(1, heard.talkMode);
    // The RMS of a sine is its peak divided by √2, about 5793 here.
    EXPECT_NEAR(8192 / std::sqrt(2.0), heard.rms, 8192 * 0.1);
    // Channel 2 of the same device hears nothing.
    EXPECT_EQ(0, halvane::faults::TalkReceivedBy(kAi, 2).packets);

    ASSERT_EQ(0, Tesmar_StopVoiceTalk(session));
    // The stop message comes from the thread that sends the sound: nothing is on its way after it.
    ASSERT_TRUE(rx.WaitFor([&] { return rx.HasMessage(TESMAR_MSG_VOICETALK_STOP); }));
    // Twenty stream packets later the device count must not have grown, showing nothing was sent
    // after the stop.
    const int packets = halvane::faults::TalkReceivedBy(kAi, 1).packets;
    ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kAi, 1, ""));
    ASSERT_TRUE(rx.WaitFor([&] { return rx.packets.size() >= 20; })); // well over 128 ms of the same thread's work
    EXPECT_EQ(packets, halvane::faults::TalkReceivedBy(kAi, 1).packets);

    // The session's own sound switch and volume.
    EXPECT_EQ(0xFFFF, Tesmar_GetVolume(session));
    ASSERT_EQ(0, Tesmar_SetVolume(session, 1234));
    EXPECT_EQ(1234, Tesmar_GetVolume(session));
    EXPECT_EQ(1234, halvane::faults::SessionVolume());
    ASSERT_EQ(0, Tesmar_OpenSound(session));
    EXPECT_EQ(1, halvane::faults::SessionsWithSound());
    ASSERT_EQ(0, Tesmar_CloseSound(session));
    EXPECT_EQ(0, halvane::faults::SessionsWithSound());
    halvane::faults::Reset();
    // Reset also clears what the devices received.
    EXPECT_EQ(0, halvane::faults::TalkReceivedBy(kAi, 1).packets);
}

TEST_F(HalvaneTest, InTheAnsweringTalkModeTheDevicesVoiceComesBackInTheStream)
{
    const char *kAi = "HLVA00000008";
    struct Case {
        int mode;
        double heard, notHeard;
    };
    const double own = halvane::ChannelToneHz(1);
    // In mode 1 the stream carries the device's answer tone instead of the channel's own; mode 0
    // carries its own tone.
    for (const Case &c : {Case{1, halvane::kTalkAnswerHz, own}, Case{0, own, halvane::kTalkAnswerHz}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(0, Tesmar_SetSessionConfig(session, TESMAR_SESSION_TALK_MODE, c.mode));
        ASSERT_EQ(0, Tesmar_StartRealPlayEx(session, 0, kAi, 1, ""));
        ASSERT_EQ(0, Tesmar_StartVoiceTalkEx(session, kAi, 1));
        {
            std::lock_guard<std::mutex> lock(rx.mutex);
            // Packets from before the talk started are discarded.
            rx.packets.clear();
        }
        auto audio = [&] {
            std::vector<std::string> frames;
            for (const auto &p : rx.packets)
                if (p.IsAudio())
                    frames.push_back(p.payload);
            return frames;
        };
        // Fourteen audio frames are about 1.8 s of sound.
        ASSERT_TRUE(rx.WaitFor([&] { return audio().size() >= 14; }));
        ASSERT_EQ(0, Tesmar_StopVoiceTalk(session));
        ASSERT_EQ(0, Tesmar_StopRealPlayEx(session));
        std::vector<short> samples;
        {
            // The first frames may have been queued before the talk began.
            std::lock_guard<std::mutex> lock(rx.mutex);
            const std::vector<std::string> frames = audio();
            samples = halvane::testing::DecodeAac(std::vector<std::string>(frames.begin() + 2, frames.end()));
        }
        EXPECT_NEAR(halvane::kTonePeak, halvane::testing::ToneAmplitude(samples, c.heard, 2048),
                    halvane::kTonePeak * 0.1);
        EXPECT_LT(halvane::testing::ToneAmplitude(samples, c.notHeard, 2048), 500.0);
    }
}
