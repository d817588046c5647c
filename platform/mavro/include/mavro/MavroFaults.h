// Test-only interface of the player library: injected failures, a switch for
// the hardware decoding engine, and counters that show what is still open.
// Programs do not use it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mavro {
namespace faults {

// The next call of the named function (e.g. "Davo_Fast") fails with this
// error (Davo_GetLastError of its port answers it).
void FailNextCall(const std::string &function, int error);
// Makes the hardware decoding engine available (decoding runs in software
// underneath when the machine has no device) or unavailable, whatever the
// machine has; Reset returns to the machine's own answer. Reported in
// Davo_GetEngineSupport.
void SetHardwareDecoder(bool available);
bool HardwareDecoder();
// Ports taken and not yet freed.
int OpenPortCount();
// Every Davo_FEC_SetConfig call since the last Reset: (port, config).
std::vector<std::pair<int, int>> FecConfigCalls();
// Calls of a port function (one taking a port first) since the last Reset.
int CallCount(const std::string &function);
// Clears the injections, the counts, the switch and the call record.
void Reset();

} // namespace faults
} // namespace mavro
