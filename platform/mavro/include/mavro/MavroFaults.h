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
// Sound of every port goes to a capture (on) instead of the system's sound
// output (off, the default); switching clears what was captured.
void CaptureSound(bool on);
// The decoded samples (16-bit mono, after the volume) a port has played
// since capture began or since the last take; the rate of the last ones.
std::vector<short> TakeCapturedSound(int port);
int CapturedSoundRate(int port);
// Clears the injections, the counts, the switch, the call record and the
// sound capture (off).
void Reset();

} // namespace faults
} // namespace mavro
