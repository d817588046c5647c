// The download rate of each running task over the last few seconds, from
// which the table shows the remaining time. One progress report's rate
// swings with every burst of the network (the time left jumped 36, 24, 22,
// 28 s); the bytes gained over a window of reports do not.
// Thread contract: GUI thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

class CRemainingTime {
public:
    static constexpr int64_t kWindowMs = 10000;

    // A progress report of `index` at `nowMs` (monotonic) with `doneBytes`.
    void AddSample(const std::string &index, int64_t nowMs, uint64_t doneBytes);
    // Bytes per second over the window; 0 until two reports span some time.
    double Rate(const std::string &index) const;
    // A task that stopped or finished starts afresh.
    void Forget(const std::string &index);

private:
    struct Sample {
        int64_t ms;
        uint64_t bytes;
    };
    std::map<std::string, std::deque<Sample>> m_samples;
};
