// Process and path helpers: the application folder, free disk space, starting
// a program, and finding and ending processes by name (over POSIX and /proc).
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace win32 {

// Folder of the running program file as the process started, without a
// trailing '/'.
std::string GetAppDir();
// Tests point the application folder elsewhere; an empty text restores it.
void SetAppDirForTest(const std::string &dir);

// Free bytes for the caller, total and free bytes of the file system holding
// `path`; false when it cannot be queried. Any output may be null.
bool GetDiskFreeSpaceEx(const std::string &path, uint64_t *freeForCaller, uint64_t *totalBytes, uint64_t *totalFree);

// Starts `program` with `args` (no shell is involved) in `workDir` (empty:
// the current folder). Returns the process id, or -1. The child is reaped in
// the background when it ends; `ended` (optional) then runs on the reaping
// thread with its wait status.
pid_t StartProcess(const std::string &program, const std::vector<std::string> &args = {},
                   const std::string &workDir = {}, std::function<void(int waitStatus)> ended = {});

// Live processes of the current user whose program name matches `name`
// (case-insensitive; a ".exe" suffix on either side is ignored).
std::vector<pid_t> FindProcessesByName(const std::string &name);
bool IsProcessRunning(const std::string &name);

// Asks the process to quit (SIGTERM) and kills it (SIGKILL) when it is still
// there after `graceMs`. True when it is gone.
bool EndProcess(pid_t pid, uint32_t graceMs = 3000);
// EndProcess for every match of FindProcessesByName except this process;
// returns how many were ended.
int EndProcessesByName(const std::string &name, uint32_t graceMs = 3000);

// Exact matching for callers that must not confuse programs: the base name of
// /proc/<pid>/exe (a trailing " (deleted)" stripped), compared whole and
// case-sensitively, for the current user's live processes only.

// A list that cannot be read is Unknown, never "not running": acting on it
// would end or start programs that may well be running.
enum class ProcessPresence { Running, NotRunning, Unknown };

// nullopt when /proc cannot be read.
std::optional<std::vector<pid_t>> FindProcessesByExactName(const std::string &name);
ProcessPresence QueryProcessByExactName(const std::string &name);

struct EndResult {
    int terminated = 0; // gone after SIGTERM
    int killed = 0;     // needed SIGKILL after the grace time
    int remaining = 0;  // still there even after SIGKILL
};

// SIGTERM to every exact match except this process, SIGKILL to those still
// alive after `graceMs`. Blocks the caller meanwhile.
EndResult EndProcessesByExactName(const std::string &name, uint32_t graceMs = 3000);
// The same on a worker thread. `done` (optional) runs on that thread with the
// result before the future becomes ready; the future's destructor waits for
// the end, so its owner decides how long the work may outlive it.
std::future<EndResult> EndProcessesByExactNameAsync(const std::string &name, uint32_t graceMs,
                                                    std::function<void(const EndResult &)> done = {});

// Matching by the program file itself: processes of the current user whose
// /proc/<pid>/exe (a trailing " (deleted)" stripped) is the file at `path`
// once both are resolved. A copy of the same name in another folder never
// matches. nullopt when the process list cannot be read.
std::optional<std::vector<pid_t>> FindProcessesByExePath(const std::string &path);
ProcessPresence QueryProcessByExePath(const std::string &path);
// SIGTERM to every such process except this one, SIGKILL after `graceMs`.
EndResult EndProcessesByExePath(const std::string &path, uint32_t graceMs = 3000);

// Tests point the process list at another folder (one that cannot be read
// gives Unknown); an empty text restores /proc.
void SetProcRootForTest(const std::string &root);

} // namespace win32
