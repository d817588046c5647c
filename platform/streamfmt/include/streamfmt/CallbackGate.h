// The callbacks of one layer object (an SDK session, a player port, a
// converter) that are running, so that freeing, stopping or detaching the
// object can wait until none of the callbacks it cuts off still runs.
//
// The rule of the layers that use it:
// - Callbacks run without the layer's own locks held.
// - A free, stop or detach returns only once no callback it cut off runs on
//   another thread, however long that takes. From inside a callback of the
//   same object it does not wait for that callback: the object goes once the
//   callback has returned, and nothing of it is called after that.
// - So a caller must not hold, while freeing, a lock its own callback takes:
//   that is a deadlock. A wait longer than the report period (5 s) is logged
//   as a warning naming the object and the waiting thread, and goes on.
//
// Every member runs under the owner's mutex, which the waits release while
// they wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace streamfmt {

class CallbackGate {
public:
    explicit CallbackGate(std::string name = std::string()) : m_name(std::move(name)) {}
    CallbackGate(const CallbackGate &) = delete;
    CallbackGate &operator=(const CallbackGate &) = delete;

    // What the reports call the object ("Mavro port 3").
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string &Name() const { return m_name; }

    // The calling thread is about to call a callback of the object.
    void Enter() { m_running.push_back(std::this_thread::get_id()); }
    // That callback has returned.
    void Leave();
    // True while the calling thread is inside a callback of the object.
    bool OnCallbackThread() const;
    // Waits until no callback of the object runs on another thread. action
    // names the call that waits ("Davo_FreePort").
    void WaitOthers(std::unique_lock<std::mutex> &lock, const char *action);

    // Waits on cv until done() holds, without a bound, reporting every
    // period that it still waits.
    template <typename Done>
    static void WaitReporting(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, Done done,
                              const std::string &name, const char *action)
    {
        const auto start = std::chrono::steady_clock::now();
        while (!cv.wait_for(lock, ReportPeriod(), done))
            ReportLongWait(name, action, std::chrono::steady_clock::now() - start);
    }

    // How long a wait goes before it is reported (5 s); zero restores it.
    static void SetReportPeriodForTest(std::chrono::milliseconds period);
    static std::chrono::milliseconds ReportPeriod();

private:
    static void ReportLongWait(const std::string &name, const char *action, std::chrono::steady_clock::duration waited);

    std::string m_name;
    std::condition_variable m_cv;
    std::vector<std::thread::id> m_running;
};

// Enter on construction, Leave on destruction, both under the owner's mutex
// (the guard re-takes the given lock to leave).
class CallbackGateScope {
public:
    CallbackGateScope(CallbackGate &gate, std::unique_lock<std::mutex> &lock) : m_gate(gate), m_lock(lock)
    {
        m_gate.Enter();
        m_lock.unlock();
    }
    ~CallbackGateScope()
    {
        m_lock.lock();
        m_gate.Leave();
    }
    CallbackGateScope(const CallbackGateScope &) = delete;
    CallbackGateScope &operator=(const CallbackGateScope &) = delete;

private:
    CallbackGate &m_gate;
    std::unique_lock<std::mutex> &m_lock;
};

} // namespace streamfmt
