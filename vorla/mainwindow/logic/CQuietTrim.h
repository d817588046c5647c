// Gives the memory freed by a burst of work back to the system once the burst
// is over: after a flood of layout switches and live starts, or a stop of all
// windows, the allocator keeps the freed blocks (a high-water mark of about
// twice the resident size at rest). Each handled command or result notes
// activity; the release runs once activity has been quiet for a while, so
// never inside a burst, and once more a little later for what the engine's
// threads free as they wind down after their last result.
//
// Thread contract: one thread (the GUI thread); times from one monotonic clock.
#pragma once

#include <cstdint>
#include <functional>

class CQuietTrim {
public:
    using Release = std::function<void()>;

    CQuietTrim(int64_t quietMs, int64_t followUpMs, Release release)
        : m_quietMs(quietMs), m_followUpMs(followUpMs), m_release(std::move(release))
    {}

    // Activity at `nowMs`: a release is due once quietMs have passed since.
    void Note(int64_t nowMs)
    {
        m_dueMs = nowMs + m_quietMs;
        m_state = State::Burst;
    }
    // Runs the release when it is due. Returns the milliseconds until the
    // next release is due, -1 when none is.
    int64_t Tick(int64_t nowMs);
    int64_t QuietMs() const { return m_quietMs; }

private:
    enum class State { Idle, Burst, FollowUp };

    int64_t m_quietMs;
    int64_t m_followUpMs;
    Release m_release;
    int64_t m_dueMs = 0;
    State m_state = State::Idle;
};
