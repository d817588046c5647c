// Steps of the video program's start that need no window: the scale factor
// from the screen before the application object exists, and crash reports.
#pragma once

#include <QString>

namespace startup {

// Reads the screen's DPI and width through the screen layer and, when the
// rule gives a value, puts QT_SCALE_FACTOR into the process environment.
// Returns the value set (empty: none).
QString ApplyScaleFactor();

// The program's window icon, in the program's compiled images.
inline const char kProgramIcon[] = ":/action/image/playtool/nor/icon.ico";

// The dump folder and option every start passes.
inline const char kDumpFolder[] = "./dump";
constexpr int kCrashOption = 39783;

// Caps the allocator's pools at kAllocatorPools before any thread starts:
// every live start runs short-lived threads, and with a pool per thread the
// memory they free stays with the process (a burst of starts left the
// resident size near three times its start). A MALLOC_ARENA_MAX in the
// environment decides instead. Returns the cap set (0: none).
constexpr int kAllocatorPools = 4;
int LimitAllocatorPools();

// Gives the allocator's free memory back to the system (what a burst of
// work freed but the pools kept). True when some was given back.
bool ReturnFreedMemory();

// Starts crash reports into kDumpFolder and stops them again at once unless
// dumps are switched on ([Switch] dump "1").
void StartCrashReports(bool dumpSwitchOn);

} // namespace startup
