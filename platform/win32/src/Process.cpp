/*
 * Finds, starts and ends processes on Linux through /proc, posix_spawn and signals. Searches list
 * only live processes of the current user, in pid order. They match by a loose name (executable
 * name, argv[0] or the kernel's short name), by exact executable base name, or by resolved
 * executable path. Ending sends SIGTERM, polls until the grace time is over, then sends SIGKILL
 * and waits up to 2000 ms more. The app folder override and the /proc root used by the exact-name
 * and path searches share one mutex and are set only by the test hooks.
 */
#include "win32/Process.h"
#include "ProcFile.h"

#include "suite/UniqueFd.h"
#include "win32/Clock.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to the spawn calls, so the child inherits this process's environment.
extern char **environ;

namespace win32 {

namespace {

std::mutex g_appDirMutex;
// Empty means no override.
std::string g_appDirOverride;
std::string g_procRoot = "/proc"; // guarded by g_appDirMutex

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// "Tool.EXE" becomes "tool". A bare ".exe" stays as it is, because the name must be longer than
// the suffix.
std::string StripExe(std::string s)
{
    s = Lower(std::move(s));
    if (s.size() > 4 && s.compare(s.size() - 4, 4, ".exe") == 0)
        s.resize(s.size() - 4);
    return s;
}

std::string BaseName(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

using detail::ReadSmallFile;

// State letter of /proc/<pid>/stat ('Z' for zombies), 0 when unreadable.
char ProcessState(pid_t pid)
{
    std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
    // The name in parentheses may itself hold spaces or ')', so the last ')' is taken; the state
    // letter is two bytes after it. "42 (a b) S 1" gives 'S'.
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return 0;
    return stat[close + 2];
}

bool Alive(pid_t pid)
{
    // Signal 0 only probes. EPERM still means the process exists, so only ESRCH counts as gone. An
    // existing process may be a zombie or dead, hence the state check.
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    char st = ProcessState(pid);
    return st != 0 && st != 'Z' && st != 'X';
}

// Path of the process's executable, "" when it cannot be read (kernel
// threads, processes that ended meanwhile).
std::string ExePath(const std::string &procDir)
{
    char buf[4096];
    // readlink does not terminate its output, so the returned length builds the string. The kernel
    // appends " (deleted)" to the link of a removed or replaced file; it is stripped so the path
    // still compares.
    ssize_t n = ::readlink((procDir + "/exe").c_str(), buf, sizeof(buf) - 1);
    if (n <= 0)
        return {};
    std::string exe(buf, static_cast<size_t>(n));
    const std::string deleted = " (deleted)";
    if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
        exe.resize(exe.size() - deleted.size());
    return exe;
}

std::string ExeBaseName(const std::string &procDir)
{
    return BaseName(ExePath(procDir));
}

// The kernel shows the resolved path; a path that does not resolve (the file
// is gone) is compared as given.
std::string ResolvedPath(const std::string &path)
{
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

// Tries, in turn, the executable's base name, argv[0]'s base name and /proc/<pid>/comm. Each is
// lowercased and stripped of ".exe", the same form wanted must already have.
bool NameMatches(pid_t pid, const std::string &wanted)
{
    std::string dir = "/proc/" + std::to_string(pid);
    std::string exe = ExeBaseName(dir);
    if (!exe.empty() && StripExe(exe) == wanted)
        return true;
    std::string cmdline = ReadSmallFile(dir + "/cmdline");
    std::string argv0 = cmdline.substr(0, cmdline.find('\0'));
    if (!argv0.empty() && StripExe(BaseName(argv0)) == wanted)
        return true;
    std::string comm = ReadSmallFile(dir + "/comm");
    while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\r'))
        comm.pop_back();
    comm = StripExe(comm);
    // The kernel keeps only the first 15 bytes of the name.
    if (comm.size() == 15)
        return wanted.compare(0, 15, comm) == 0;
    return !comm.empty() && comm == wanted;
}

std::string ProcRoot()
{
    std::lock_guard<std::mutex> lock(g_appDirMutex);
    return g_procRoot;
}

// Calls `visit` for each live process of the current user, in pid order;
// false when the process folder cannot be read.
bool ForEachOwnProcess(const std::string &root, const std::function<void(pid_t, const std::string &)> &visit)
{
    DIR *proc = ::opendir(root.c_str());
    if (!proc)
        return false;
    std::vector<pid_t> pids;
    uid_t me = ::getuid();
    while (dirent *e = ::readdir(proc)) {
        char *end = nullptr;
        long v = std::strtol(e->d_name, &end, 10);
        // Only all-digit entries are process folders; "self" and the other entries fail here.
        if (!end || *end || v <= 0)
            continue;
        struct stat st;
        // Processes of other users are skipped, judged by the owner of their folder.
        if (::stat((root + "/" + e->d_name).c_str(), &st) != 0 || st.st_uid != me)
            continue;
        auto pid = static_cast<pid_t>(v);
        char state = ProcessState(pid);
        if (state != 0 && state != 'Z' && state != 'X')
            pids.push_back(pid);
    }
    ::closedir(proc);
    // readdir order is unspecified, so the pids are sorted. visit runs only after the folder is
    // closed.
    std::sort(pids.begin(), pids.end());
    for (pid_t pid : pids)
        visit(pid, root + "/" + std::to_string(pid));
    return true;
}

// SIGTERM to all first, so their grace times run side by side.
EndResult EndAll(const std::vector<pid_t> &pids, uint32_t graceMs)
{
    EndResult result;
    std::vector<pid_t> waiting;
    for (pid_t pid : pids) {
        // Non-positive pids, which kill would send to whole groups, and this process are skipped
        // and counted nowhere.
        if (pid <= 0 || pid == ::getpid())
            continue;
        // A pid already gone when signalled counts as terminated; EPERM and other errors still go
        // to the waiting list.
        if (::kill(pid, SIGTERM) != 0 && errno == ESRCH) {
            ++result.terminated;
            continue;
        }
        waiting.push_back(pid);
    }
    uint64_t deadline = GetTickCount64() + graceMs;
    while (!waiting.empty()) {
        auto gone = [&](pid_t pid) {
            if (Alive(pid))
                return false;
            ++result.terminated;
            return true;
        };
        waiting.erase(std::remove_if(waiting.begin(), waiting.end(), gone), waiting.end());
        if (waiting.empty() || GetTickCount64() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Every survivor of the grace time gets SIGKILL at once, and all share one 2000 ms bound. Each
    // one still alive after it counts as remaining.
    for (pid_t pid : waiting)
        ::kill(pid, SIGKILL);
    uint64_t hard = GetTickCount64() + 2000;
    for (pid_t pid : waiting) {
        while (Alive(pid) && GetTickCount64() < hard)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (Alive(pid))
            ++result.remaining;
        else
            ++result.killed;
    }
    return result;
}

// The program file's folder as the process started: the settings read it
// for every value, and reading the link each time was a third of that read.
std::string ReadExeDir()
{
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return ".";
    std::string exe(buf, static_cast<size_t>(n));
    size_t slash = exe.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // A program directly in the root gives "/", not an empty string; any read failure gives ".".
    return slash == 0 ? "/" : exe.substr(0, slash);
}

} // namespace

std::string GetAppDir()
{
    {
        std::lock_guard<std::mutex> lock(g_appDirMutex);
        if (!g_appDirOverride.empty())
            return g_appDirOverride;
    }
    // Read once on first use; an override set later still wins because it is checked first.
    static const std::string exeDir = ReadExeDir();
    return exeDir;
}

void SetAppDirForTest(const std::string &dir)
{
    std::lock_guard<std::mutex> lock(g_appDirMutex);
    g_appDirOverride = dir;
    // Trailing slashes are trimmed, but a lone "/" stays, so "/tmp/app//" becomes "/tmp/app". An
    // empty dir turns the override off.
    while (g_appDirOverride.size() > 1 && g_appDirOverride.back() == '/')
        g_appDirOverride.pop_back();
}

bool GetDiskFreeSpaceEx(const std::string &path, uint64_t *freeForCaller, uint64_t *totalBytes, uint64_t *totalFree)
{
    struct statvfs vfs;
    if (::statvfs(path.empty() ? "." : path.c_str(), &vfs) != 0)
        return false;
    // The block counts are in units of f_frsize, and f_bsize is used when that is zero. f_bavail
    // counts only blocks an unprivileged caller may use; f_bfree also counts reserved ones.
    uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    if (freeForCaller)
        *freeForCaller = static_cast<uint64_t>(vfs.f_bavail) * unit;
    if (totalBytes)
        *totalBytes = static_cast<uint64_t>(vfs.f_blocks) * unit;
    if (totalFree)
        *totalFree = static_cast<uint64_t>(vfs.f_bfree) * unit;
    return true;
}

// Returns the pid, or -1. A program without '/' is searched on PATH; one with '/' is taken as a
// path. argv points into `all`, which outlives the spawn call. A detached thread reaps the child
// and passes its wait status to ended on that thread.
pid_t StartProcess(const std::string &program, const std::vector<std::string> &args, const std::string &workDir,
                   std::function<void(int waitStatus)> ended)
{
    if (program.empty())
        return -1;
    std::vector<std::string> all;
    all.push_back(program);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
    // The chdir action exists only from glibc 2.29 on; with older libraries workDir is ignored.
    if (!workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
#endif
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts with default signal handling and its own group, so
    // ending this program does not take it along.
    sigset_t all_signals;
    sigfillset(&all_signals);
    posix_spawnattr_setsigdefault(&attr, &all_signals);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    // Without these flags, the signal and group attributes set above would have no effect.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    int rc = program.find('/') == std::string::npos
                 ? posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                 : posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return -1;
    std::thread([pid, ended = std::move(ended)] {
        int status = 0;
        // waitpid is retried when a signal interrupts it. Reaping also keeps the child from
        // lingering as a zombie.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        if (ended)
            ended(status);
    }).detach();
    return pid;
}

std::vector<pid_t> FindProcessesByName(const std::string &name)
{
    std::vector<pid_t> found;
    // Put in the form NameMatches compares. A name that reduces to empty finds nothing.
    std::string wanted = StripExe(BaseName(name));
    if (wanted.empty())
        return found;
    // Lists /proc itself, not the root set for tests.
    ForEachOwnProcess("/proc", [&](pid_t pid, const std::string &) {
        if (NameMatches(pid, wanted))
            found.push_back(pid);
    });
    return found;
}

bool IsProcessRunning(const std::string &name)
{
    return !FindProcessesByName(name).empty();
}

bool EndProcess(pid_t pid, uint32_t graceMs)
{
    if (pid <= 0 || pid == ::getpid())
        return false;
    // A process already gone or a zombie counts as ended.
    if (!Alive(pid))
        return true;
    if (::kill(pid, SIGTERM) != 0 && errno == ESRCH)
        return true;
    uint64_t deadline = GetTickCount64() + graceMs;
    while (Alive(pid)) {
        if (GetTickCount64() >= deadline) {
            ::kill(pid, SIGKILL);
            uint64_t hard = GetTickCount64() + 2000;
            while (Alive(pid) && GetTickCount64() < hard)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // True only if the process is gone within 2000 ms of SIGKILL.
            return !Alive(pid);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

int EndProcessesByName(const std::string &name, uint32_t graceMs)
{
    int ended = 0;
    for (pid_t pid : FindProcessesByName(name))
        if (pid != ::getpid() && EndProcess(pid, graceMs))
            ++ended;
    return ended;
}

// The executable's base name must match exactly, with case and ".exe" kept. nullopt means the
// process folder could not be listed, which the callers turn into Unknown or an empty EndResult.
std::optional<std::vector<pid_t>> FindProcessesByExactName(const std::string &name)
{
    std::vector<pid_t> found;
    bool readable = ForEachOwnProcess(ProcRoot(), [&](pid_t pid, const std::string &dir) {
        if (!name.empty() && ExeBaseName(dir) == name)
            found.push_back(pid);
    });
    if (!readable)
        return std::nullopt;
    return found;
}

ProcessPresence QueryProcessByExactName(const std::string &name)
{
    auto found = FindProcessesByExactName(name);
    if (!found)
        return ProcessPresence::Unknown;
    return found->empty() ? ProcessPresence::NotRunning : ProcessPresence::Running;
}

EndResult EndProcessesByExactName(const std::string &name, uint32_t graceMs)
{
    auto found = FindProcessesByExactName(name);
    return found ? EndAll(*found, graceMs) : EndResult{};
}

std::future<EndResult> EndProcessesByExactNameAsync(const std::string &name, uint32_t graceMs,
                                                    std::function<void(const EndResult &)> done)
{
    // The name is copied into the task, so the caller's string need not outlive the call. done
    // runs on the task's thread before the future is ready. A std::async future blocks in its
    // destructor, so dropping it waits for the ending.
    return std::async(std::launch::async, [name, graceMs, done = std::move(done)] {
        EndResult result = EndProcessesByExactName(name, graceMs);
        if (done)
            done(result);
        return result;
    });
}

std::optional<std::vector<pid_t>> FindProcessesByExePath(const std::string &path)
{
    std::vector<pid_t> found;
    // Resolved so it compares with the kernel's resolved link. An empty path matches nothing but
    // still lists processes, so only an unreadable folder gives nullopt.
    const std::string wanted = path.empty() ? std::string() : ResolvedPath(path);
    bool readable = ForEachOwnProcess(ProcRoot(), [&](pid_t pid, const std::string &dir) {
        if (!wanted.empty() && ExePath(dir) == wanted)
            found.push_back(pid);
    });
    if (!readable)
        return std::nullopt;
    return found;
}

ProcessPresence QueryProcessByExePath(const std::string &path)
{
    auto found = FindProcessesByExePath(path);
    if (!found)
        return ProcessPresence::Unknown;
    return found->empty() ? ProcessPresence::NotRunning : ProcessPresence::Running;
}

EndResult EndProcessesByExePath(const std::string &path, uint32_t graceMs)
{
    auto found = FindProcessesByExePath(path);
    return found ? EndAll(*found, graceMs) : EndResult{};
}

void SetProcRootForTest(const std::string &root)
{
    std::lock_guard<std::mutex> lock(g_appDirMutex);
    // An empty root restores "/proc".
    g_procRoot = root.empty() ? "/proc" : root;
}

} // namespace win32
