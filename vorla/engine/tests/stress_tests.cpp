// Concurrency of the wrappers' locks: session calls against allocation and
// free, and stream input against stop and free of the player port. Meant to
// run under the sanitizers as well.
#include "CDavoCtrl.h"
#include "CTesmarWapper.h"
#include "EngineTestEnv.h"

#include "halvane/HalvaneFaults.h"
#include "mavro/MavroFaults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

void NoMessages(const char *, int, int, const char *, void *) {}

// Three threads keep calling session methods while the main thread allocates and frees the session
// 200 times; every result is either kNoSession or some other answer.
TEST(EngineStress, SessionCallsRaceAllocationAndFree)
{
    ASSERT_EQ(0, CTesmarWapper::Tesmar_InitLib_SDK("a", "b", "c"));
    ASSERT_EQ(0, Tesmar_SetAccessToken("token"));
    // Taken before the loop and compared at the end, so that any session left open by the races
    // shows up as a difference.
    const int sessions = halvane::faults::OpenSessionCount();
    CTesmarWapper wrapper;
    std::atomic<bool> done{false};
    std::atomic<int> refused{0}, answered{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t)
        callers.emplace_back([&, t] {
            while (!done) {
                // Output buffer for the six OSD time values; its contents are never checked.
                int time6[6];
                const int result = t == 0   ? wrapper.Tesmar_GetOSDTime_SDK(time6)
                                   : t == 1 ? wrapper.Tesmar_PlayBackPause_SDK()
                                            : wrapper.Tesmar_SetSessionConfig_SDK(10, 1);
                // The conditional picks one of the two counters by reference, then increments that
                // counter.
                ++(result == CTesmarWapper::kNoSession ? refused : answered);
            }
        });
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(0, wrapper.Tesmar_AllocSessionEx_SDK(&NoMessages, nullptr));
        // Yields while the session exists, so the callers get a chance to reach it between
        // allocation and free.
        std::this_thread::yield();
        ASSERT_EQ(0, wrapper.Tesmar_FreeSession_SDK());
    }
    done = true;
    for (auto &t : callers)
        t.join();
    EXPECT_EQ(sessions, halvane::faults::OpenSessionCount());
    // Shows that the caller threads actually ran at least once before done was set.
    EXPECT_GT(refused + answered, 0);
}

// A header and some blocks of a live stream, recorded once.
struct Recording {
    // Guards header and blocks, because Record writes them from the data callback while the test
    // polls blocks.size().
    std::mutex mutex;
    std::string header;
    std::vector<std::string> blocks;
};

// Type 1 replaces the stored header each time it arrives; any other type is appended until 40
// blocks are held, and later blocks are dropped.
int Record(int type, const char *data, int length, void *user)
{
    auto *r = static_cast<Recording *>(user);
    std::lock_guard<std::mutex> lock(r->mutex);
    if (type == 1)
        r->header.assign(data, size_t(length));
    else if (r->blocks.size() < 40)
        r->blocks.emplace_back(data, size_t(length));
    return 0;
}

TEST(EngineStress, StreamInputRacesStopAndFree)
{
    ASSERT_EQ(0, CTesmarWapper::Tesmar_InitLib_SDK("a", "b", "c"));
    Recording recording;
    {
        CTesmarWapper wrapper;
        ASSERT_EQ(0, wrapper.Tesmar_SetAccessToken_SDK("token"));
        ASSERT_EQ(0, wrapper.Tesmar_AllocSessionEx_SDK(&NoMessages, nullptr));
        ASSERT_EQ(0, wrapper.Tesmar_SetDataCallBack_SDK(&Record, &recording));
        ASSERT_EQ(0, wrapper.Tesmar_StartRealPlayEx_SDK(0, "ENG00000001", 1, ""));
        ASSERT_TRUE(SpinUntil([&] {
            std::lock_guard<std::mutex> lock(recording.mutex);
            return recording.blocks.size() >= 40;
        }));
        // The feeder below reads the recording without the mutex, so the callback is cleared and
        // the session freed first.
        wrapper.Tesmar_SetDataCallBack_SDK(nullptr, nullptr);
        ASSERT_EQ(0, wrapper.Tesmar_FreeSession_SDK());
    }
    // Open port count before CDavoCtrl exists; it is compared after davo is destroyed to show that
    // no port was left open.
    const int ports = mavro::faults::OpenPortCount();
    {
        CDavoCtrl davo;
        std::atomic<bool> done{false};
        std::thread feeder([&] {
            while (!done) {
                // Every round replays the header as type 1, then all recorded blocks as type 2,
                // racing the stops and frees below.
                davo.ReceiveStreamData(1, recording.header.data(), int(recording.header.size()), false, false);
                for (const std::string &block : recording.blocks)
                    davo.ReceiveStreamData(2, block.data(), int(block.size()), false, false);
            }
        });
        std::thread controls([&] {
            while (!done) {
                davo.PausePlay();
                davo.RefusePlay();
                davo.SetPlaybackSpeed(1);
            }
        });
        for (int i = 0; i < 150; ++i) {
            davo.StopPlay();
            // Frees the port on i = 0, 3, 6, …, so 50 of the 150 stops are followed by a free.
            if (i % 3 == 0)
                davo.FreePlayPort();
            std::this_thread::yield();
        }
        done = true;
        feeder.join();
        controls.join();
    }
    EXPECT_EQ(ports, mavro::faults::OpenPortCount());
}

} // namespace
