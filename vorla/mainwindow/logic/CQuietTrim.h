// Gives the memory freed by a burst of work back to the system once the burst
// is over: after a flood of layout switches and live starts, or a stop of all
// windows, the allocator keeps the freed blocks (a high-water mark of about
// twice the resident size at rest). Each handled command or result notes
// activity; the release runs once activity has been quiet for a while, so
// never inside a burst and at most once after it.
//
// Thread contract: one thread (the GUI thread); times from one monotonic clock.
#pragma once

#include <cstdint>
#include <functional>

class CQuietTrim {
public:
    using Release = std::function<void()>;

    CQuietTrim(int64_t quietMs, Release release) : m_quietMs(quietMs), m_release(std::move(release)) {}

    // Activity at `nowMs`: a release is due once quietMs have passed since.
    void Note(int64_t nowMs)
    {
        m_lastMs = nowMs;
        m_bPending = true;
    }
    // Runs the release when it is due. Returns the milliseconds until it is
    // due, 0 when it has just run, -1 when nothing is pending.
    int64_t Tick(int64_t nowMs);
    int64_t QuietMs() const { return m_quietMs; }

private:
    int64_t m_quietMs;
    Release m_release;
    int64_t m_lastMs = 0;
    bool m_bPending = false;
};
