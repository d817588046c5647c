// Test-only fault injection of the simulated cloud. Programs do not use it.
#pragma once

#include "halvane/ChannelTone.h"

#include <cstdint>
#include <string>

namespace halvane {
namespace faults {

// The next call of the named function (e.g. "Tesmar_StartRealPlayEx") fails
// with this code and description (code must be negative).
void FailNextCall(const std::string &function, int code, const std::string &description);

enum class StreamFault { None, Stall, Break };
// Applies to running and later streams of the channel (channelNo -1: all of
// the device; serial "": every channel).
void SetStreamFault(const std::string &serial, int channelNo, StreamFault fault);
// The next record search answers message 22 with this code.
void FailNextSearch(int code);
// The next talk start is answered with message 18 with this code.
void FailNextTalk(int code);
// Delay added before every answer and before the first stream data.
void SetLatencyMs(int ms);
// Sets the faults that a fault file names (see FaultFile.cpp for its form);
// false, and nothing set, when it cannot be read. A program reads the file
// named by HALVANE_FAULT_FILE once, at its first Tesmar_InitLib.
bool LoadFaultFile(const std::string &path);
// The sound a talk sends: a steady tone (hz, peak in 16-bit units). The
// default is 1000 Hz at a quarter of full scale.
void SetTalkSource(double hz, int peak);
// What the channel's device received of talks since the last Reset.
TalkReceived TalkReceivedBy(const std::string &serial, int channelNo);
// Sound switch and volume of the open sessions (Tesmar_OpenSound and
// Tesmar_SetVolume): how many have their sound on, and the volume of an
// open session that changed it (0xFFFF when none did).
int SessionsWithSound();
int SessionVolume();
// Clears every fault, the talk source and what the devices heard, and
// points every PTZ camera home.
void Reset();
// Sessions allocated and not yet freed.
int OpenSessionCount();
// The value an open session holds for a configuration key (e.g. 10, the
// talk mode); -1 when no open session set it.
int SessionConfig(int key);

// What a session's worker has done, for tests that show nothing more comes
// without waiting for a pause: the looks it took at the open stream (a
// stalled stream is looked at every 50 ms, whether or not anything goes
// out), and whether it waits with nothing to do (no stream to run, no task
// due) until it is called.
struct WorkerState {
    uint64_t streamSteps = 0;
    bool idle = false;
};
// False when no open session has this handle.
bool SessionWorker(const char *session, WorkerState *state);

// Sends a message (type, code) to every session that plays the channel
// (channelNo -1: any of the device); answers how many it reached.
int SendMessage(const std::string &serial, int channelNo, int type, int code);
// A broken stream tries to recover after this delay: message 1 when the break
// was lifted by then, else 2 (default 500 ms).
void SetRecoveryDelayMs(int ms);
// A stalled playback reports message 28 after this time (default 1000 ms).
void SetArchiveTimeoutMs(int ms);

} // namespace faults
} // namespace halvane
