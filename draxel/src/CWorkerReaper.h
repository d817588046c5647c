// Joins retired task workers off the GUI thread. A released control's sender
// may still wait on a call to a program that is being killed, and its ender
// on the kill itself; the GUI thread must not wait with them. The reaper's
// own thread runs only while it has workers to join; what is left when the
// library's statics go (process exit or unload) is joined then.
#pragma once

#include "CTaskWorker.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class CWorkerReaper {
public:
    // The worker runs what is queued, then ends; it is joined and destroyed
    // on the reaper's thread.
    static void Retire(std::unique_ptr<CTaskWorker> worker)
    {
        if (worker)
            Instance().Add(std::move(worker));
    }

private:
    CWorkerReaper() = default;
    ~CWorkerReaper()
    {
        std::thread thread;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            thread.swap(m_thread);
        }
        if (thread.joinable())
            thread.join();
    }

    static CWorkerReaper &Instance()
    {
        static CWorkerReaper reaper;
        return reaper;
    }

    void Add(std::unique_ptr<CTaskWorker> worker)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_workers.push_back(std::move(worker));
        if (m_bRunning)
            return;
        // The last thread has left its loop already; joining it is at once.
        if (m_thread.joinable())
            m_thread.join();
        m_bRunning = true;
        m_thread = std::thread([this] { Run(); });
    }

    void Run()
    {
        for (;;) {
            std::unique_ptr<CTaskWorker> worker;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_workers.empty()) {
                    m_bRunning = false;
                    return;
                }
                worker = std::move(m_workers.front());
                m_workers.pop_front();
            }
            worker->Stop();
        }
    }

    std::mutex m_mutex;
    std::deque<std::unique_ptr<CTaskWorker>> m_workers;
    bool m_bRunning = false;
    std::thread m_thread;
};
