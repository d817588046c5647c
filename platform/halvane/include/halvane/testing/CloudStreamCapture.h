// Test helper: downloads a few seconds of a channel's recording from the
// simulated cloud and keeps the blocks as they arrived (header first).
// For tests of the layers that consume the cloud's streams.
#pragma once

#include "halvane/Halvane.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace halvane {
namespace testing {

struct CapturedStream {
    std::string header;
    std::vector<std::string> blocks; // stream data blocks (one packet each)
    bool ended = false;
};

// Tries playback from noon of each of the last 29 days, newest first, and waits up to 30 s for
// archive end; what arrived is returned even if the wait timed out, with ended left false. seconds
// becomes the seconds field of the end time, so only 0 to 59 give a valid range.
inline CapturedStream CaptureRecording(const char *serial, int channel, int seconds)
{
    struct State {
        std::mutex m;
        std::condition_variable cv;
        CapturedStream s;
    } state;
    Tesmar_InitLib("a", "b", "app");
    Tesmar_SetAccessToken("token");
    TESMAR_SESSION session = nullptr;
    auto onMsg = [](const char *, int type, int, const char *, void *u) {
        auto *st = static_cast<State *>(u);
        std::lock_guard<std::mutex> lock(st->m);
        if (type == TESMAR_MSG_PLAY_ARCHIVE_END)
            st->s.ended = true;
        st->cv.notify_all();
    };
    auto onData = [](int type, const char *data, int length, void *u) {
        auto *st = static_cast<State *>(u);
        std::lock_guard<std::mutex> lock(st->m);
        if (type == TESMAR_DATA_HEADER) {
            // Only the first header is kept, so a later header cannot replace it.
            if (st->s.header.empty())
                st->s.header.assign(data, size_t(length));
        } else {
            st->s.blocks.emplace_back(data, size_t(length));
        }
        return 1;
    };
    if (Tesmar_AllocSessionEx(onMsg, &state, &session, nullptr) != 0)
        return state.s;
    // Download mode delivers the range faster than real time, so the wait is shorter than the
    // span.
    Tesmar_SetSessionConfig(session, TESMAR_SESSION_DOWNLOAD, 1);
    Tesmar_SetDataCallBack(session, onData, &state);
    // Days without recordings fail to start. If none starts, the wait below runs its full 30 s.
    for (int d = 1; d < 30; ++d) {
        time_t day = time(nullptr) - time_t(d) * 86400;
        struct tm tm;
        localtime_r(&day, &tm);
        char a[64], b[64];
        std::snprintf(a, sizeof a, "%04d-%02d-%02d 12:00:00", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
        std::snprintf(b, sizeof b, "%04d-%02d-%02d 12:00:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, seconds);
        if (Tesmar_StartPlayBackEx(session, 0, serial, channel, "", a, b) == 0)
            break;
    }
    {
        std::unique_lock<std::mutex> lock(state.m);
        state.cv.wait_for(lock, std::chrono::seconds(30), [&] { return state.s.ended; });
    }
    // Detaching and freeing return only once no callback runs, so the callbacks never touch state
    // after this function returns.
    Tesmar_SetDataCallBack(session, nullptr, nullptr);
    Tesmar_FreeSession(session);
    std::lock_guard<std::mutex> lock(state.m);
    return state.s;
}

} // namespace testing
} // namespace halvane
