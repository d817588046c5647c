// Steps of the video program's start that need no window: the scale factor
// from the screen before the application object exists, and crash reports.
#pragma once

#include <QString>

#include <string>

namespace startup {

// Reads the screen's DPI and width through the screen layer and, when the
// rule gives a value, puts QT_SCALE_FACTOR into the process environment.
// Returns the value set (empty: none).
QString ApplyScaleFactor();

// The program's window icon, in the program's compiled images.
inline const char kProgramIcon[] = ":/action/image/playtool/nor/icon.ico";

// The dump folder, below the user's private state folder (never the current
// folder, which may be another user's or a link to one), and the option
// every start passes.
inline const char kDumpFolder[] = "dumps";
constexpr int kCrashOption = 39783;

// Caps the allocator's pools at kAllocatorPools before any thread starts:
// every live start runs short-lived threads, and with a pool per thread the
// memory they free stays with the process (a burst of starts left the
// resident size near three times its start). A MALLOC_ARENA_MAX in the
// environment decides instead. Returns the cap set (0: none).
constexpr int kAllocatorPools = 4;
int LimitAllocatorPools();

// Fixes the sizes from which the allocator maps a block of its own and gives
// a pool's free top back, before any thread starts. Left to themselves both
// rise as big blocks are freed (up to 32 and 64 MB), and then the decoding
// threads' pools keep megabytes of freed top each, which ReturnFreedMemory
// cannot give back (malloc_trim trims the main pool's top alone). Pictures
// come from pools of their own, so no block is mapped per frame. Thresholds
// in the environment decide instead. True when fixed.
constexpr int kAllocatorBigBlock = 256 * 1024;
bool FixAllocatorThresholds();

// Gives the allocator's free memory back to the system (what a burst of
// work freed but the pools kept). True when some was given back.
bool ReturnFreedMemory();

// Sends the toolkit's messages (qDebug, qWarning, ...) into the log, module
// "Qt", instead of raw to standard error: escaped like every log line, and
// never waiting for a host that reads standard error late or never (a
// message then held the GUI thread).
void RouteQtMessagesToLog();

// Starts the fatal-signal handler, which lets the log writer finish the
// queued lines whatever the switch says; with dumps switched on ([Switch]
// dump "1") it also writes a dump into kDumpFolder. Returns the dump folder
// (empty: no dumps).
std::string StartCrashReports(bool dumpSwitchOn);

} // namespace startup
