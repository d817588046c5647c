// The wait of one call for its answer. Each call has its own, so an answer
// that comes late can only reach the call it belongs to (which has gone).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace ipc {

class CCallWaiter {
public:
    // Stores the answer (first one wins) and wakes the caller.
    bool Complete(int32_t type, std::string &&message);
    // True when the answer came within the time. Spins a few microseconds
    // first: a quick answer then costs no sleep and wake-up of the caller.
    bool Wait(uint32_t timeoutMs);
    bool Ready() const { return m_ready.load(std::memory_order_acquire); }
    // Runs notify once the answer is there (at once when it is), on the
    // completing thread under the waiter's lock, so it must not call back
    // into this waiter. Replaced by the next call; none runs after
    // SetNotify(nullptr) returns.
    void SetNotify(std::function<void()> notify);
    int32_t Type() const { return m_type; }
    std::string &Message() { return m_message; }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::atomic<bool> m_ready{false};
    bool m_done = false;
    int32_t m_type = 0;
    std::string m_message;
    std::function<void()> m_notify;
};

} // namespace ipc
