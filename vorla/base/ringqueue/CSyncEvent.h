// Manual-reset event on portable primitives, with a wait on several events
// at once (any of them), as the event sender waits on "data" and "stop".
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <vector>

class CSyncEvent {
public:
    CSyncEvent() = default;
    CSyncEvent(const CSyncEvent &) = delete;
    CSyncEvent &operator=(const CSyncEvent &) = delete;

    void Set()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bSignalled = true;
        for (Waiter *w : m_waiters)
            w->Wake();
    }

    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bSignalled = false;
    }

    bool IsSet() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bSignalled;
    }

    // True when the event is (or becomes) signalled within the time-out.
    bool Wait(int iTimeoutMs) { return WaitAny({this}, iTimeoutMs) == 0; }

    // Index of the first signalled event, or -1 after the time-out.
    static int WaitAny(std::initializer_list<CSyncEvent *> events, int iTimeoutMs)
    {
        std::vector<CSyncEvent *> list(events);
        Waiter waiter;
        for (CSyncEvent *e : list)
            e->AddWaiter(&waiter);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, iTimeoutMs));
        int result = -1;
        for (;;) {
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i]->IsSet()) {
                    result = static_cast<int>(i);
                    break;
                }
            if (result >= 0 || !waiter.WaitUntil(deadline))
                break;
        }
        for (CSyncEvent *e : list)
            e->RemoveWaiter(&waiter);
        return result;
    }

private:
    struct Waiter {
        std::mutex mutex;
        std::condition_variable cv;
        bool woken = false;
        void Wake()
        {
            std::lock_guard<std::mutex> lock(mutex);
            woken = true;
            cv.notify_all();
        }
        // False once the deadline has passed without a wake-up.
        bool WaitUntil(std::chrono::steady_clock::time_point deadline)
        {
            std::unique_lock<std::mutex> lock(mutex);
            bool ok = cv.wait_until(lock, deadline, [this] { return woken; });
            woken = false;
            return ok;
        }
    };

    void AddWaiter(Waiter *w)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waiters.push_back(w);
    }
    void RemoveWaiter(Waiter *w)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waiters.erase(std::remove(m_waiters.begin(), m_waiters.end(), w), m_waiters.end());
    }

    mutable std::mutex m_mutex;
    bool m_bSignalled = false;
    std::vector<Waiter *> m_waiters;
};
