// Crash reports. Between start() and stop() a fatal signal (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT) writes one dump file into the dump folder, when
// one is set, named "crash-<unix time>-<pid>.dmp": time, signal, thread and
// backtrace, written with async-signal-safe calls only. Then the last step
// runs (with or without a dump) and the signal takes its usual course (the
// handler that was there before runs, or the default action).
//
// The dump folder must be a real folder of this user: a link in its place or
// another user's folder gets no dump, and an existing file is never
// overwritten.
//
// Thread contract: start, stop and the setters from one thread (the
// program's main thread), before and after the threads that may crash.
#pragma once

#include <string>

namespace rellik {

// Installs the handlers; true when they are in place (also when already).
bool start();
// Restores the handlers that were there before start.
void stop();
bool isStarted();

// The folder dumps go to, at most 3800 bytes; empty (until set): no dumps.
void setDumpFolder(const std::string &path);
std::string dumpFolder();

// Runs in the handler after the dump is written, before the signal takes its
// course (e.g. to let a log writer finish); must be async-signal-safe.
// nullptr for none.
void setLastStep(void (*step)());

// An option word of the caller's (the programs pass 39783); recorded only.
void setOption(int option);
int option();

} // namespace rellik
