/*
 * Carries one call's answer from the reading thread to the waiting caller. Complete stores the
 * type and message once and wakes the waiter. Wait spins for about 50 microseconds before blocking
 * on the condition variable. SetNotify adds a callback that runs under the lock when the answer
 * arrives, or at once if it already has.
 */
#include "ipc/CCallWaiter.h"

#include <chrono>

namespace ipc {

bool CCallWaiter::Complete(int32_t type, std::string &&message)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the first answer counts; a later one returns false and leaves the stored answer as
        // it is.
        if (m_done)
            return false;
        m_done = true;
        m_type = type;
        m_message = std::move(message);
        m_ready.store(true, std::memory_order_release);
        if (m_notify)
            m_notify();
    }
    m_cv.notify_one();
    return true;
}

void CCallWaiter::SetNotify(std::function<void()> notify)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_notify = std::move(notify);
    if (m_done && m_notify)
        m_notify();
}

bool CCallWaiter::Wait(uint32_t timeoutMs)
{
    constexpr auto kSpin = std::chrono::microseconds(50);
    const auto spinEnd = std::chrono::steady_clock::now() + kSpin;
    do {
        for (int i = 0; i < 64; ++i) {
            if (m_ready.load(std::memory_order_acquire)) {
                // Taking the lock waits until Complete has left its locked section, notify
                // callback included.
                std::lock_guard<std::mutex> lock(m_mutex);
                return true;
            }
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    } while (std::chrono::steady_clock::now() < spinEnd);
    std::unique_lock<std::mutex> lock(m_mutex);
    // steady clock: the wait does not move with wall-clock changes
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_done; });
}

} // namespace ipc
