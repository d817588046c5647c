/*
 * Gives millisecond ticks from the monotonic steady clock, or from a function installed for tests.
 * The installed source sits in a shared pointer under a mutex, and an atomic flag lets the usual
 * no-source path skip the lock.
 */
#include "win32/Clock.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace win32 {

namespace {
std::mutex g_sourceMutex;
std::shared_ptr<std::function<uint64_t()>> g_source;
std::atomic<bool> g_hasSource{false};
} // namespace

uint64_t GetTickCount64()
{
    if (g_hasSource.load(std::memory_order_acquire)) {
        // The pointer is copied under the lock, so the source stays alive while it runs unlocked,
        // even if a test replaces or clears it meanwhile.
        std::shared_ptr<std::function<uint64_t()>> s;
        {
            std::lock_guard<std::mutex> lock(g_sourceMutex);
            s = g_source;
        }
        if (s && *s)
            return (*s)();
    }
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t GetTickCount()
{
    // The low 32 bits wrap about every 49.7 days of ticks.
    return static_cast<uint32_t>(GetTickCount64());
}

void SetTickSourceForTest(std::function<uint64_t()> source)
{
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    if (source) {
        g_source = std::make_shared<std::function<uint64_t()>>(std::move(source));
        g_hasSource.store(true, std::memory_order_release);
    } else {
        g_source.reset();
        g_hasSource.store(false, std::memory_order_release);
    }
}

} // namespace win32
