/*
 * Keeps what init records in one process-wide State, a function-local static built on first use.
 * Every reader and writer takes its mutex, so each getter returns a copy made under the lock, and
 * ResetForTest puts the state back to how it starts.
 */
#include "stelk/Stelk.h"

#include "tressic/Tressic.h"

#include <mutex>

namespace stelk {

namespace {
struct State {
    std::mutex lock;
    bool initialised = false;
    std::string module;
    std::string address;
};

State &Shared()
{
    static State s;
    return s;
}
} // namespace

bool init(const std::string &moduleName, const std::string &collectorAddress)
{
    State &s = Shared();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // An earlier call won, so nothing is stored and nothing is logged.
        if (s.initialised)
            return false;
        s.initialised = true;
        s.module = moduleName;
        s.address = collectorAddress;
    }
    // The log line is written after the lock is released, so logging never runs while the mutex is
    // held.
    TressicLog(TRESSIC_INFO, "stelk", "tracing for module %s, collector %s (nothing is sent)", moduleName.c_str(),
               collectorAddress.c_str());
    return true;
}

bool isInitialised()
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    return Shared().initialised;
}

std::string module()
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    // Returns a copy, so the caller holds no reference into the shared state once the lock is
    // released.
    return Shared().module;
}

std::string address()
{
    std::lock_guard<std::mutex> guard(Shared().lock);
    return Shared().address;
}

void ResetForTest()
{
    State &s = Shared();
    std::lock_guard<std::mutex> guard(s.lock);
    s.initialised = false;
    s.module.clear();
    s.address.clear();
}

} // namespace stelk
