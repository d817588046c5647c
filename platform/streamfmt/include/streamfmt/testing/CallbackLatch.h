// For tests of the layers' callback rule: a callback body that holds its
// first call until the test opens the latch, and notes whether it returned.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace streamfmt {
namespace testing {

class CallbackLatch {
public:
    // The callback's body: the first call waits for Open, later ones count.
    void Hold()
    {
        ++m_calls;
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_entered)
            return;
        m_entered = true;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_open; });
        m_returned = true;
    }
    bool WaitEntered(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, limit, [this] { return m_entered; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    // The held call has returned.
    bool Returned()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_returned;
    }
    int Calls() const { return m_calls.load(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_entered = false, m_open = false, m_returned = false;
    std::atomic<int> m_calls{0};
};

} // namespace testing
} // namespace streamfmt
