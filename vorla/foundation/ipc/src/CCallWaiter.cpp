#include "ipc/CCallWaiter.h"

#include <chrono>

namespace ipc {

bool CCallWaiter::Complete(int32_t type, std::string &&message)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_done)
            return false;
        m_done = true;
        m_type = type;
        m_message = std::move(message);
    }
    m_cv.notify_one();
    return true;
}

bool CCallWaiter::Wait(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // steady clock: the wait does not move with wall-clock changes
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_done; });
}

} // namespace ipc
