/*
 * Keeps the injected faults that tests set: per-function failure codes, per-stream stall or break
 * faults, single-shot search and talk failures, and latency, talk-tone and timeout values. The
 * setters and the readers the layer consults share one mutex. Take* readers consume their fault,
 * so each injection fires once. Reset also clears the PTZ views and talk-device state kept
 * elsewhere.
 */
#include "Faults.h"

#include "TalkDevice.h"

#include "halvane/PtzScene.h"

#include <map>
#include <mutex>

namespace halvane {
namespace faults {
namespace {

struct Injected {
    int code;
    std::string description;
};

std::mutex g_mutex;
// At most one pending failure per function name; a second FailNextCall for the same name replaces
// the first.
std::map<std::string, Injected> g_calls;
// Keys select one channel, a whole device (channel -1), or every stream ("/-1").
std::map<std::string, StreamFault> g_streams; // "serial/channel", "serial/-1", "/-1"
bool g_searchFails = false;
int g_searchCode = 0;
bool g_talkFails = false;
int g_talkCode = 0;
int g_latency = 0;
constexpr int kRecoveryDelayMs = 500;
constexpr int kArchiveTimeoutMs = 1000;
int g_recoveryDelay = kRecoveryDelayMs;
int g_archiveTimeout = kArchiveTimeoutMs;

} // namespace

void FailNextCall(const std::string &function, int code, const std::string &description)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Non-negative codes become negative: 0 gives -1 and 7 gives -8, so the stored code is always
    // below zero.
    g_calls[function] = {code < 0 ? code : -code - 1, description};
}

void SetStreamFault(const std::string &serial, int channelNo, StreamFault fault)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // An empty serial always stores the every-stream key "/-1", whatever channelNo is. Setting
    // StreamFault::None removes the entry.
    const std::string key = serial + "/" + std::to_string(serial.empty() ? -1 : channelNo);
    if (fault == StreamFault::None)
        g_streams.erase(key);
    else
        g_streams[key] = fault;
}

void FailNextSearch(int code)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_searchFails = true;
    g_searchCode = code;
}

void FailNextTalk(int code)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_talkFails = true;
    g_talkCode = code;
}

void SetLatencyMs(int ms)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_latency = ms < 0 ? 0 : ms;
}

namespace {
constexpr double kTalkHz = 1000.0;
constexpr int kTalkPeak = 8192;
double g_talkHz = kTalkHz;
int g_talkPeak = kTalkPeak;
} // namespace

void SetTalkSource(double hz, int peak)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_talkHz = hz;
    g_talkPeak = peak;
}

void TalkSource(double *hz, int *peak)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    *hz = g_talkHz;
    *peak = g_talkPeak;
}

TalkReceived TalkReceivedBy(const std::string &serial, int channelNo)
{
    return TalkDevice::Query(serial, channelNo);
}

// The PTZ views and talk device are reset before g_mutex is taken, so that lock is not held while
// they run. The search and talk codes are not reset, but their flags are, so those codes are no
// longer read.
void Reset()
{
    ptz::ResetViews();
    TalkDevice::Reset();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.clear();
    g_streams.clear();
    g_searchFails = g_talkFails = false;
    g_latency = 0;
    g_talkHz = kTalkHz;
    g_talkPeak = kTalkPeak;
    g_recoveryDelay = kRecoveryDelayMs;
    g_archiveTimeout = kArchiveTimeoutMs;
}

// Consumes the entry, so the next call to the same function succeeds unless another failure is
// injected.
bool TakeInjected(const char *function, int *code, std::string *description)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_calls.find(function);
    if (it == g_calls.end())
        return false;
    *code = it->second.code;
    *description = it->second.description;
    g_calls.erase(it);
    return true;
}

StreamFault StreamFaultFor(const std::string &serial, int channelNo)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_streams.empty())
        return StreamFault::None;
    // The most specific match wins: the exact channel, then the device, then every stream.
    for (const std::string &key : {serial + "/" + std::to_string(channelNo), serial + "/-1", std::string("/-1")}) {
        auto it = g_streams.find(key);
        if (it != g_streams.end())
            return it->second;
    }
    return StreamFault::None;
}

// Single-shot: the flag is cleared here, so only the first search after FailNextSearch fails.
bool TakeSearchFailure(int *code)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_searchFails)
        return false;
    g_searchFails = false;
    *code = g_searchCode;
    return true;
}

bool TakeTalkFailure(int *code)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_talkFails)
        return false;
    g_talkFails = false;
    *code = g_talkCode;
    return true;
}

int LatencyMs()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_latency;
}

// Negative delays and timeouts are stored as 0.
void SetRecoveryDelayMs(int ms)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_recoveryDelay = ms < 0 ? 0 : ms;
}

void SetArchiveTimeoutMs(int ms)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_archiveTimeout = ms < 0 ? 0 : ms;
}

int RecoveryDelayMs()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_recoveryDelay;
}

int ArchiveTimeoutMs()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_archiveTimeout;
}

} // namespace faults
} // namespace halvane
