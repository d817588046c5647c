/*
 * Keeps process-wide test state behind one mutex: failures queued for named functions,
 * per-function call counts, recorded FEC configurations and a forced answer about the hardware
 * decoder. FailNextCall queues an error that the next TakeInjected for that name uses up, and
 * every TakeInjected call is counted whatever its outcome. Sound capture is passed straight
 * through to SoundOutput. Reset returns all of it to its starting state and also turns capture
 * off.
 */
#include "Faults.h"

#include "HardwareDevice.h"
#include "SoundOutput.h"

#include <atomic>
#include <map>
#include <mutex>

namespace mavro {
namespace faults {
namespace {

// Guards the three containers below; g_hardware is atomic and is read without it.
std::mutex g_mutex;
std::map<std::string, int> g_calls;
std::map<std::string, int> g_counts;
std::vector<std::pair<int, int>> g_fecConfigs;
// -1 the machine decides, 0 no hardware, 1 hardware.
std::atomic<int> g_hardware{-1};

} // namespace

void FailNextCall(const std::string &function, int error)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // A second call before the first is used up overwrites the error, so at most one failure is
    // pending per name.
    g_calls[function] = error;
}

bool TakeInjected(const char *function, int *error)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Counted before the empty check, so CallCount sees every call even when nothing was injected.
    ++g_counts[function];
    if (g_calls.empty())
        return false;
    auto it = g_calls.find(function);
    if (it == g_calls.end())
        return false;
    *error = it->second;
    g_calls.erase(it);
    return true;
}

void SetHardwareDecoder(bool available)
{
    g_hardware = available ? 1 : 0;
}

bool HardwareDecoder()
{
    // Read once into a local so the test and the answer come from the same value.
    const int forced = g_hardware;
    return forced < 0 ? HardwareDevice::Present() : forced == 1;
}

int OpenPortCount()
{
    return CountPorts();
}

void RecordFecConfig(int port, int config)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_fecConfigs.emplace_back(port, config);
}

std::vector<std::pair<int, int>> FecConfigCalls()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_fecConfigs;
}

int CallCount(const std::string &function)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_counts.find(function);
    return it == g_counts.end() ? 0 : it->second;
}

void CaptureSound(bool on)
{
    SoundOutput::SetCapture(on);
}

std::vector<short> TakeCapturedSound(int port)
{
    return SoundOutput::TakeCaptured(port);
}

int CapturedSoundRate(int port)
{
    return SoundOutput::CapturedRate(port);
}

void Reset()
{
    SoundOutput::SetCapture(false);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.clear();
    g_counts.clear();
    g_fecConfigs.clear();
    g_hardware = -1;
}

} // namespace faults
} // namespace mavro
