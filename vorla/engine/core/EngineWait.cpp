/*
 * Routes every wait through a replaceable function kept under a mutex. Wait copies the function
 * out before calling it, so a slow test wait holds no lock and a swap meanwhile cannot destroy the
 * copy being run.
 */
#include "EngineWait.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace engine {
namespace {

std::mutex g_mutex;
std::function<void(int)> g_wait;

} // namespace

void Wait(int ms)
{
    std::function<void(int)> wait;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        wait = g_wait;
    }
    if (wait) {
        wait(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetWaitForTest(std::function<void(int)> wait)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_wait = std::move(wait);
}

} // namespace engine
