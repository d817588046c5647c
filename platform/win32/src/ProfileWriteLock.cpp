#include "ProfileWriteLock.h"

#include "ProcFile.h"

#include "win32/Profile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace win32 {
namespace detail {

namespace {

using Clock = std::chrono::steady_clock;

// How often a waiter looks at the holder.
constexpr auto kJudgeEvery = std::chrono::milliseconds(50);
// "<pid> <tid>\n" of the holder, blanks and zeros when nobody holds it.
constexpr size_t kHolderRecordBytes = 24;

void (*g_heldHook)() = nullptr;

// Who may write the file may open its lock, nobody else: read permission
// only where write permission is, since a read lock taken through a
// descriptor opened for reading would stall the writers as well.
mode_t LockModeFor(mode_t fileMode)
{
    mode_t mode = 0;
    for (int shift : {6, 3, 0})
        if ((fileMode >> shift) & 02)
            mode |= static_cast<mode_t>(06) << shift;
    return mode;
}

// The lock file, made with the settings file's permissions (and group) when
// missing; invalid with the reason in *why when it cannot be opened for
// writing or is no regular file.
suite::UniqueFd OpenLockFile(const std::string &target, std::string *why)
{
    const std::string path = LockPathOf(target);
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool made = false;
        suite::UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd.IsValid() && errno == ENOENT) {
            fd.Reset(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
            if (!fd.IsValid() && errno == EEXIST)
                continue;
            made = fd.IsValid();
        }
        if (!fd.IsValid()) {
            *why = std::string("its lock file cannot be opened for writing: ") + std::strerror(errno);
            return suite::UniqueFd();
        }
        struct stat lockStat;
        if (::fstat(fd.Get(), &lockStat) != 0 || !S_ISREG(lockStat.st_mode)) {
            *why = "its lock file is not a regular file";
            return suite::UniqueFd();
        }
        if (lockStat.st_uid == ::geteuid()) {
            // A new file got the umask's mode, which the settings file shares
            // when it is made too.
            struct stat fileStat;
            const bool hasFile = ::stat(target.c_str(), &fileStat) == 0;
            const mode_t wanted = LockModeFor(hasFile ? fileStat.st_mode : lockStat.st_mode);
            if (made && hasFile && fileStat.st_gid != lockStat.st_gid &&
                ::fchown(fd.Get(), static_cast<uid_t>(-1), fileStat.st_gid) != 0) {
                // Not a member of that group: the file's other writers of it
                // are refused with a line in their log.
            }
            if ((lockStat.st_mode & 07777) != wanted)
                ::fchmod(fd.Get(), wanted);
        }
        return fd;
    }
    *why = "its lock file keeps being replaced";
    return suite::UniqueFd();
}

int SetWriteLock(int fd, bool wait)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    int r;
    do
        r = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
    while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

void PutHolder(int fd, long pid, long tid)
{
    char record[kHolderRecordBytes + 1];
    std::snprintf(record, sizeof(record), "%11ld %11ld\n", pid, tid);
    // Only a hint for waiters: without it they wait the shorter bound.
    if (::pwrite(fd, record, kHolderRecordBytes, 0) != static_cast<ssize_t>(kHolderRecordBytes))
        return;
}

std::string StatusField(const std::string &status, const char *name)
{
    const std::string key = std::string("\n") + name + ":";
    const size_t at = ("\n" + status).find(key);
    if (at == std::string::npos)
        return std::string();
    size_t from = at + key.size() - 1;
    while (from < status.size() && (status[from] == ' ' || status[from] == '\t'))
        ++from;
    return status.substr(from, status.find('\n', from) - from);
}

// True when the holder named in the lock file is a thread of a process of
// this user that runs or waits for the disk: not stopped, ended or unknown,
// and not another account's.
bool HolderGetsOn(int fd)
{
    char record[kHolderRecordBytes + 1] = {};
    if (::pread(fd, record, kHolderRecordBytes, 0) <= 0)
        return false;
    char *end = nullptr;
    const long pid = std::strtol(record, &end, 10);
    const long tid = std::strtol(end, nullptr, 10);
    if (pid <= 0 || tid <= 0)
        return false;
    const std::string status =
        ReadSmallFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/status");
    if (status.empty())
        return false;
    // "Uid:" gives real, effective, saved and file-system ids.
    const std::string uids = StatusField(status, "Uid");
    const char *p = uids.c_str();
    std::strtol(p, &end, 10);
    const long effective = std::strtol(end, &end, 10);
    if (end == uids.c_str() || effective != static_cast<long>(::geteuid()))
        return false;
    const std::string state = StatusField(status, "State");
    return !state.empty() && std::strchr("RSD", state[0]) != nullptr;
}

// Waits that gave up while their worker still waits for the kernel: each
// keeps a descriptor and a thread until the holder goes on or ends.
constexpr int kMaxAbandonedWaits = 4;
std::atomic<int> g_abandonedWaits{0};

// One blocking lock run on a worker, so the kernel queues this writer with
// the others (polling would rarely find the lock free while another
// program writes on and on); the caller judges the holder meanwhile and
// leaves the wait to the worker when it gives up, which then lets the lock
// go once it has it.
struct LockWait {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int error = 0;
    bool abandoned = false;
    suite::UniqueFd fd;

    static void Run(const std::shared_ptr<LockWait> &wait)
    {
        const int error = SetWriteLock(wait->fd.Get(), true);
        std::lock_guard<std::mutex> lock(wait->mutex);
        wait->finished = true;
        wait->error = error;
        if (wait->abandoned) {
            wait->fd.Reset();
            --g_abandonedWaits;
        }
        wait->done.notify_all();
    }
};

} // namespace

std::string LockPathOf(const std::string &target)
{
    return target + ".lock";
}

ProfileWriteLock::ProfileWriteLock(const std::string &target)
{
    suite::UniqueFd fd = OpenLockFile(target, &m_why);
    if (!fd.IsValid())
        return;
    const int error = SetWriteLock(fd.Get(), false);
    if (error == 0) {
        m_fd = std::move(fd);
        m_state = Held;
    } else if (error == EAGAIN || error == EACCES) {
        Wait(std::move(fd));
    } else {
        m_why = std::string("its lock file cannot be locked: ") + std::strerror(error);
    }
    if (m_state != Held)
        return;
    PutHolder(m_fd.Get(), static_cast<long>(::getpid()), static_cast<long>(::syscall(SYS_gettid)));
    if (g_heldHook)
        g_heldHook();
}

ProfileWriteLock::~ProfileWriteLock()
{
    if (m_state == Held)
        PutHolder(m_fd.Get(), 0, 0);
}

void ProfileWriteLock::Wait(suite::UniqueFd fd)
{
    m_state = Busy;
    if (g_abandonedWaits.load() >= kMaxAbandonedWaits) {
        m_why = "its other waits still hang on a stopped writer";
        return;
    }
    const int raw = fd.Get();
    auto wait = std::make_shared<LockWait>();
    wait->fd = std::move(fd);
    try {
        std::thread(LockWait::Run, wait).detach();
    } catch (const std::system_error &) {
        m_why = "no thread to wait on";
        return;
    }
    const auto start = Clock::now();
    const auto longest = start + std::chrono::milliseconds(kProfileBusyWaitMs);
    const auto stalledBound = std::chrono::milliseconds(kProfileLockWaitMs);
    std::optional<Clock::time_point> stalledSince;
    std::unique_lock<std::mutex> lock(wait->mutex);
    while (!wait->finished) {
        const auto now = Clock::now();
        if (HolderGetsOn(raw))
            stalledSince.reset();
        else if (!stalledSince)
            stalledSince = now;
        const auto until = stalledSince ? std::min(longest, *stalledSince + stalledBound) : longest;
        if (now >= until) {
            wait->abandoned = true;
            ++g_abandonedWaits;
            const long ms =
                static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
            m_why = std::string("another writer kept it locked for ") + std::to_string(ms) + " ms" +
                    (stalledSince ? " (stopped, gone or another account's)" : "");
            return;
        }
        wait->done.wait_until(lock, std::min(until, now + kJudgeEvery), [&] { return wait->finished; });
    }
    if (wait->error != 0) {
        m_state = NoLock;
        m_why = std::string("its lock file cannot be locked: ") + std::strerror(wait->error);
        return;
    }
    m_state = Held;
    m_fd = std::move(wait->fd);
}

} // namespace detail

void SetProfileLockHeldHookForTest(void (*hook)())
{
    detail::g_heldHook = hook;
}

} // namespace win32
