// Fault state read by the SDK functions and the stream threads.
#pragma once

#include "halvane/HalvaneFaults.h"

#include <string>

namespace halvane {
namespace faults {

// True (with code and description) when a failure was injected for this
// function's next call; the injection is used up.
bool TakeInjected(const char *function, int *code, std::string *description);
StreamFault StreamFaultFor(const std::string &serial, int channelNo);
bool TakeSearchFailure(int *code);
bool TakeTalkFailure(int *code);
int LatencyMs();
void TalkSource(double *hz, int *peak);
int RecoveryDelayMs();
int ArchiveTimeoutMs();
// Once per process: the file named by HALVANE_FAULT_FILE, if any.
void LoadStartupFaultFile();

} // namespace faults
} // namespace halvane
