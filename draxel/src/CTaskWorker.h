// One thread that runs posted tasks first in, first out. Used so the GUI
// thread never waits on the pipe or on a process ending, while the work still
// happens in the order it was asked for.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class CTaskWorker {
public:
    CTaskWorker() = default;
    ~CTaskWorker() { Stop(); }
    CTaskWorker(const CTaskWorker &) = delete;
    CTaskWorker &operator=(const CTaskWorker &) = delete;

    // Queues a task; the thread starts on first use. False after Stop.
    bool Post(std::function<void()> task)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bStopping)
            return false;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
        m_tasks.push_back(std::move(task));
        m_cv.notify_one();
        return true;
    }

    // Runs every task already queued, then ends the thread.
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStopping = true;
            m_cv.notify_one();
        }
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
    }

private:
    void Run()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cv.wait(lock, [this] { return m_bStopping || !m_tasks.empty(); });
                if (m_tasks.empty())
                    return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_tasks;
    bool m_bStopping = false;
    std::thread m_thread;
};
