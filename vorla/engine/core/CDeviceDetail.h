// Background fetch of device capabilities for one play engine. The engine
// adds tasks; the worker fetches each through the engine's SDK wrapper,
// checks that the device reports the level that was asked for (re-fetching up
// to three times), and keeps the parsed records for the engine's report timer
// to pop; the result hook tells the engine that one is held.
//
// Threads: AddTask and PopResult from any thread; the fetch runs on the
// worker's own thread. The task mutex is taken before the result mutex. The
// hook runs on the thread that pushed the result, with no lock of the worker
// held other than, for a speed re-apply, the task mutex.
#pragma once

#include "stDevDetailInfo.h"

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class CTesmarWapper;

class CDeviceDetail : public QThread {
    Q_OBJECT
public:
    // Kind of a task that only re-applies the playback speed.
    static constexpr int kKindSpeedReapply = 3;
    // Waiting tasks beyond which the oldest is dropped (so at most 4 wait).
    static constexpr size_t kMaxWaitingTasks = 3;
    // Held results beyond which the oldest is dropped (so at most 6 are held).
    static constexpr size_t kMaxHeldResults = 5;
    // Re-fetches while the reported level differs from the asked one.
    static constexpr int kMaxRetries = 3;
    static constexpr int kRetryWaitMs = 100;
    static constexpr int kIdleWaitMs = 30;

    explicit CDeviceDetail(CTesmarWapper *wrapper);
    ~CDeviceDetail() override;

    // Clearing it ends the loop (and wakes it).
    void SetRunning(bool running);
    bool IsRunning() const;
    void AddTask(stDevDetailInfo task);
    bool PopResult(stDevDetailInfo &result);
    // Called after each result is held; set before the worker starts.
    void SetResultHook(std::function<void()> hook);
    size_t WaitingTasks() const;
    size_t HeldResults() const;

    // Fetches one task into a result; false (logged) on an SDK, parse or
    // level-check failure and for device classes other than 0 and 1.
    bool GetDevDetail(stDevDetailInfo task);
    // The fetch-and-check loop on the record itself: fetches and parses the
    // capabilities until the device reports the record's level, re-fetching
    // up to kMaxRetries times (the record's count goes up). False (logged) on
    // an SDK or parse failure or when the level never matched.
    static bool FetchDetail(CTesmarWapper *wrapper, stDevDetailInfo &record);

protected:
    void run() override;

private:
    void pushResult(const stDevDetailInfo &result);

    mutable std::mutex m_taskMutex;
    std::condition_variable m_taskWake;
    std::deque<stDevDetailInfo> m_tasks;
    mutable std::mutex m_resultMutex;
    std::deque<stDevDetailInfo> m_results;
    CTesmarWapper *m_wrapper = nullptr;
    std::function<void()> m_resultHook;
    std::atomic<bool> m_running{false};
};
