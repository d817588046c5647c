/*
 * Tracks the threads running an object's callbacks so that a free can wait for the other threads,
 * and logs a warning when such a wait runs past the report period, which tests can shorten.
 */
#include "streamfmt/CallbackGate.h"

#include "tressic/Tressic.h"

#include <algorithm>
#include <atomic>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace streamfmt {
namespace {

constexpr std::chrono::milliseconds kDefaultReportPeriod(5000);
// Atomic so that a test can change the period while other threads wait.
std::atomic<int64_t> g_reportPeriodMs{kDefaultReportPeriod.count()};

} // namespace

void CallbackGate::Leave()
{
    // Removes only one entry, so a thread listed twice stays listed once.
    auto it = std::find(m_running.begin(), m_running.end(), std::this_thread::get_id());
    if (it != m_running.end())
        m_running.erase(it);
    m_cv.notify_all();
}

bool CallbackGate::OnCallbackThread() const
{
    return std::find(m_running.begin(), m_running.end(), std::this_thread::get_id()) != m_running.end();
}

void CallbackGate::WaitOthers(std::unique_lock<std::mutex> &lock, const char *action)
{
    const std::thread::id self = std::this_thread::get_id();
    WaitReporting(
        m_cv, lock,
        [&] { return std::all_of(m_running.begin(), m_running.end(), [&](std::thread::id id) { return id == self; }); },
        m_name, action);
}

void CallbackGate::SetReportPeriodForTest(std::chrono::milliseconds period)
{
    // Zero or a negative period restores the 5000 ms default.
    g_reportPeriodMs = period.count() > 0 ? period.count() : kDefaultReportPeriod.count();
}

std::chrono::milliseconds CallbackGate::ReportPeriod()
{
    return std::chrono::milliseconds(g_reportPeriodMs.load());
}

void CallbackGate::ReportLongWait(const std::string &name, const char *action,
                                  std::chrono::steady_clock::duration waited)
{
    char thread[16] = "?";
    // Thread names are at most 15 characters plus the terminator, which fits the 16-byte buffer.
    pthread_getname_np(pthread_self(), thread, sizeof thread);
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(waited).count();
    // A free that waits this long is most likely a deadlock: the caller holds
    // a lock that the running callback waits for.
    TressicLog(TRESSIC_WARN, "Layers",
               "%s of %s has waited %lld ms for a running callback; waiting thread %ld \"%s\" (deadlock if it holds "
               "a lock the callback takes)",
               action, name.c_str(), ms, long(syscall(SYS_gettid)), thread);
}

} // namespace streamfmt
