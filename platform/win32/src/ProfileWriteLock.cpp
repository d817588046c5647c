#include "ProfileWriteLock.h"

#include "ProcFile.h"
#include "ProfileFiles.h"

#include "win32/Profile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace win32 {
namespace detail {

namespace {

using Clock = std::chrono::steady_clock;

// How often a waiter looks at the holder.
constexpr auto kJudgeEvery = std::chrono::milliseconds(50);
// How often a write opens the lock again when it was made, mended or
// replaced meanwhile.
constexpr int kOpenAttempts = 3;
// "<pid> <tid>\n" of the holder, blanks and zeros when nobody holds it.
constexpr size_t kHolderRecordBytes = 24;

void (*g_heldHook)() = nullptr;

// Who may write the file may open its lock, nobody else: read permission
// only where write permission is, since a read lock taken through a
// descriptor opened for reading would stall the writers as well. Its owner
// keeps both whatever the file's mode: a lock its owner cannot open would
// refuse every later write, also once the file may be written again.
mode_t LockModeFor(mode_t fileMode)
{
    mode_t mode = 0600;
    for (int shift : {3, 0})
        if ((fileMode >> shift) & 02)
            mode |= static_cast<mode_t>(06) << shift;
    return mode;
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

// The mode a settings file made now gets: 0666 less the umask, read without
// changing it (other threads may be making files).
mode_t NewFileMode()
{
    const std::string umask = StatusField(ReadSmallFile("/proc/self/status"), "Umask");
    char *end = nullptr;
    const unsigned long mask = std::strtoul(umask.c_str(), &end, 8);
    // Unknown: as narrow as it gets.
    return umask.empty() || *end != '\0' ? 0600 : static_cast<mode_t>(0666 & ~mask);
}

// "its lock file <path>", with its owner where that is another account: a
// lock only its owner (or root, in a sticky folder) can remove is what the
// user must be told of.
std::string LockNamed(const std::string &path, uid_t owner)
{
    std::string named = "its lock file " + path;
    if (owner != ::geteuid())
        named += " (owned by " + AccountName(owner) + ")";
    return named;
}

uid_t OwnerOf(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 ? st.st_uid : ::geteuid();
}

// The same for the lock `name` in the folder dirFd, by what the name holds.
std::string LockNamed(int dirFd, const std::string &name, const std::string &path)
{
    struct stat st;
    return LockNamed(path, ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? st.st_uid : ::geteuid());
}

// The settings file's own status when its name holds a regular file (never
// through a link).
bool SettingsFileStat(int dirFd, const std::string &target, struct stat *st)
{
    return ::fstatat(dirFd, BaseOf(target).c_str(), st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st->st_mode);
}

// Whether no account but this one can be in the group `gid`: this user's
// primary group (a private group, as under umask 002), with no member listed
// in the group database and no other account's primary group in the
// account database. A group that is not in the database is judged alike;
// one that cannot be read, or an account database too long to walk, is
// taken as shared.
bool GroupOfThisUserAlone(gid_t gid)
{
    constexpr size_t kMostEntryBytes = 1 << 20;
    constexpr int kMostAccounts = 100000;
    if (gid != ::getegid())
        return false;
    std::vector<char> buf(16384);
    struct group group;
    struct group *listed = nullptr;
    int error;
    while ((error = ::getgrgid_r(gid, &group, buf.data(), buf.size(), &listed)) == ERANGE &&
           buf.size() < kMostEntryBytes)
        buf.resize(buf.size() * 2);
    if (error != 0 || (listed && listed->gr_mem && listed->gr_mem[0]))
        return false;
    // The walk's place is the process's own: one walk at a time.
    static std::mutex walking;
    std::lock_guard<std::mutex> lock(walking);
    ::setpwent();
    struct passwd account;
    struct passwd *next = nullptr;
    for (int walked = 0; walked < kMostAccounts; ++walked) {
        error = ::getpwent_r(&account, buf.data(), buf.size(), &next);
        if (error != 0 || !next || (account.pw_gid == gid && account.pw_uid != ::geteuid()))
            break;
    }
    ::endpwent();
    // Walked to its end.
    return error == ENOENT;
}

// Whether an account but this one (and root) may put names in the folder:
// link a file of this user's in as the lock, or move one there. In a folder
// only this user may write, whatever a lock holds its writers left there;
// its group counts as this user alone where it is that (GroupOfThisUserAlone).
bool OthersMayAddNames(int dirFd)
{
    struct stat st;
    return ::fstat(dirFd, &st) != 0 || (st.st_mode & S_IWOTH) != 0 || (st.st_uid != ::geteuid() && st.st_uid != 0) ||
           ((st.st_mode & S_IWGRP) != 0 && !GroupOfThisUserAlone(st.st_gid));
}

// One number of a holder record: right-aligned in its field.
bool IsRecordField(std::string_view field)
{
    const size_t digits = field.find_first_not_of(' ');
    if (digits == std::string_view::npos)
        return false;
    field.remove_prefix(digits);
    if (field.front() == '-')
        field.remove_prefix(1);
    return !field.empty() && field.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether a lock holds what its writers leave: a holder record, or zero
// bytes up to a record's size (its maker ended, or the system went down,
// before its first record reached the disk). Only those who may write a
// file can make it hold a record, so a file of the user's that another
// account moved in as the lock is told apart. `st`: its status.
bool HoldsWhatWritersLeave(int fd, const struct stat &st)
{
    char record[kHolderRecordBytes];
    if (st.st_size > static_cast<off_t>(kHolderRecordBytes) || ::pread(fd, record, kHolderRecordBytes, 0) != st.st_size)
        return false;
    const std::string_view text(record, static_cast<size_t>(st.st_size));
    if (text.find_first_not_of('\0') == std::string_view::npos)
        return true;
    // "%11ld %11ld\n"
    return text.size() == kHolderRecordBytes && text[11] == ' ' && text[23] == '\n' &&
           IsRecordField(text.substr(0, 11)) && IsRecordField(text.substr(12, 11));
}

// What `/proc/self/fd/<fd>` names: the path the file was opened by as it is
// now, " (deleted)" after it where that name was taken away; empty without
// /proc.
std::string OpenedPath(int fd)
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink(FdPath(fd).c_str(), path, sizeof(path));
    return n > 0 && static_cast<size_t>(n) < sizeof(path) ? std::string(path, static_cast<size_t>(n)) : std::string();
}

enum class Named {
    Alone,  // the name leads to it, its one link
    Gone,   // the name leads elsewhere now, or nowhere
    Linked, // it has other names
};

// Whether `name` in the folder dirFd, by which `fd` was opened, is the one
// link of the file opened (*st its status). Its links are counted first,
// then the name it was opened by is asked for: a name taken away never
// comes back to an open file (one made again is another), so a file linked
// in and taken away again around the open cannot pass, however often it is.
// A link or unlink in the folder counts its link some time before its name
// comes or goes, while it holds the folder's own lock: the name renamed to
// itself, which changes nothing, takes that lock, so one under way at the
// count has ended before the name is asked for. Without /proc, by what the
// name leads to.
Named NameOf(int fd, int dirFd, const std::string &name, struct stat *st)
{
    if (::fstat(fd, st) != 0)
        return Named::Gone;
    ::renameat(dirFd, name.c_str(), dirFd, name.c_str());
    const std::string opened = OpenedPath(fd);
    const std::string folder = OpenedPath(dirFd);
    if (!opened.empty() && !folder.empty()) {
        if (opened != (folder == "/" ? folder : folder + "/") + name)
            return Named::Gone;
    } else {
        struct stat named;
        if (::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != st->st_dev ||
            named.st_ino != st->st_ino)
            return Named::Gone;
    }
    return st->st_nlink == 1 ? Named::Alone : Named::Linked;
}

std::string LinksOf(const struct stat &st)
{
    return "has " + std::to_string(st.st_nlink) + " links: another file may have been linked in as the lock";
}

enum class Mend {
    Done,
    NotNeeded, // not this user's, or its owner may open it
    Planted,   // not what may be a lock: linked elsewhere too, or another file
};

// A lock of this user's that its owner may no longer open (left at mode
// 0000 by an earlier version for a read-only settings file) gets the
// owner's read and write back. Judged on what the name holds, never through
// a link, and in a folder others may put names in, only for what may be a
// lock: a file alone, of a lock's size.
Mend MendOwnersBits(int dirFd, const std::string &name, bool othersAddNames, std::string *why)
{
    const suite::UniqueFd fd(::openat(dirFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!fd.IsValid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 0600) == 0600)
        return Mend::NotNeeded;
    const Named named = NameOf(fd.Get(), dirFd, name, &st);
    if (named == Named::Gone)
        return Mend::NotNeeded;
    if (named == Named::Linked && othersAddNames) {
        *why = LinksOf(st);
        return Mend::Planted;
    }
    if (othersAddNames && st.st_size != 0 && st.st_size != static_cast<off_t>(kHolderRecordBytes)) {
        *why = "is larger than a lock: another file may have been moved in as the lock";
        return Mend::Planted;
    }
    return ::chmod(FdPath(fd.Get()).c_str(), (st.st_mode & 07777) | 0600) == 0 ? Mend::Done : Mend::NotNeeded;
}

// A lock of this user's follows the settings file's group (where this user
// may give it: one made before the file had it would shut the group's other
// writers out) and mode; where it cannot have that group, its group may do
// no more than everyone else, as the file's next content may (only the
// file's owner's). One this writer has just made was made for its owner
// alone, so nobody else could open it before it has its final mode; made
// before the file exists, it takes the mode a new file gets. False with
// *why when its group (*kind GroupShared) or mode cannot be set: the file's
// other writers would be shut out, or others let in.
bool FollowFileMode(int fd, int dirFd, const std::string &target, bool made, std::string *why, ProfileRefusalKind *kind)
{
    struct stat lockStat;
    struct stat fileStat;
    if (::fstat(fd, &lockStat) != 0 || lockStat.st_uid != ::geteuid())
        return true;
    const bool hasFile = SettingsFileStat(dirFd, target, &fileStat);
    if (!hasFile && !made)
        return true;
    const bool groupKept =
        !hasFile || lockStat.st_gid == fileStat.st_gid || ::fchown(fd, static_cast<uid_t>(-1), fileStat.st_gid) == 0;
    if (!groupKept && !MayNarrowGroup(fileStat, why)) {
        *kind = ProfileRefusalKind::GroupShared;
        return false;
    }
    const mode_t fileMode = hasFile ? fileStat.st_mode : NewFileMode();
    const mode_t wanted = LockModeFor(groupKept ? fileMode : WithoutGroupRights(fileMode));
    if ((lockStat.st_mode & 07777) == wanted || ::fchmod(fd, wanted) == 0)
        return true;
    *why = "cannot be given mode " + ModeText(wanted) + ": " + std::strerror(errno);
    return false;
}

// What keeps a lock file from being opened for writing, for the user.
ProfileRefusalKind UnopenedKind(int dirFd, const std::string &name, int error)
{
    struct stat st;
    // A link, a folder: nothing the user's writers made.
    if (error == ELOOP || error == EISDIR)
        return ProfileRefusalKind::StrayLock;
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_uid != ::geteuid())
        return ProfileRefusalKind::HeldByOtherAccount;
    return KindOfWriteError(error);
}

enum class Opening {
    Opened,
    Again, // made or mended meanwhile: open it again
    Refused,
};

// The lock file `path`, made when missing (*made), opened for writing.
Opening OpenLockFile(int dirFd, const std::string &path, bool othersAddNames, suite::UniqueFd *fd, bool *made,
                     std::string *why, ProfileRefusalKind *kind)
{
    const std::string name = BaseOf(path);
    fd->Reset(::openat(dirFd, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd->IsValid())
        return Opening::Opened;
    if (errno == ENOENT) {
        fd->Reset(::openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
        *made = fd->IsValid();
        if (*made || errno == EEXIST)
            return *made ? Opening::Opened : Opening::Again;
    } else if (errno == EACCES) {
        std::string judged;
        const Mend mend = MendOwnersBits(dirFd, name, othersAddNames, &judged);
        if (mend == Mend::Done)
            return Opening::Again;
        if (mend == Mend::Planted) {
            *why = LockNamed(dirFd, name, path) + " " + judged;
            *kind = ProfileRefusalKind::StrayLock;
            return Opening::Refused;
        }
        errno = EACCES;
    }
    const int error = errno;
    *why = LockNamed(dirFd, name, path) + " cannot be opened for writing: " + std::strerror(error);
    *kind = UnopenedKind(dirFd, name, error);
    return Opening::Refused;
}

enum class HeldLock {
    Named,    // its name leads to it alone: the lock all writers take
    Replaced, // its name leads elsewhere now: another writer's, or none
    Stray,    // not what its writers leave there
};

// A lock once held, judged before anything is changed through it: its name
// must still lead to what was locked. In a folder others may put names in,
// that name must be its one link (a file linked in as the lock and taken
// away again around the open has a name of its own elsewhere) and, unless
// this writer made it, it must hold what its writers leave. In a folder only
// this user may write, nobody else can have put it there: links another
// account made to it elsewhere do not make it another file.
HeldLock JudgeHeldLock(int fd, int dirFd, const std::string &name, bool othersAddNames, bool made, std::string *why)
{
    struct stat held;
    const Named named = NameOf(fd, dirFd, name, &held);
    if (named == Named::Gone)
        return HeldLock::Replaced;
    if (named == Named::Linked && othersAddNames) {
        *why = LinksOf(held);
        return HeldLock::Stray;
    }
    if (!S_ISREG(held.st_mode)) {
        *why = "is not a regular file";
        return HeldLock::Stray;
    }
    if (othersAddNames && !made && !HoldsWhatWritersLeave(fd, held)) {
        *why = "holds no lock's record, in a folder other accounts may write: another file may have been moved "
               "in as the lock";
        return HeldLock::Stray;
    }
    return HeldLock::Named;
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

// A record only this user can have written: in a lock file another account
// owns or may write, anyone could name a running process of this user in
// it and so make every write wait for the longer bounds.
bool RecordBelieved(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

// The holder's record ("<pid> <tid>") when it names a thread of a process of
// this user that runs, sleeps or waits for the disk, and can be believed;
// empty when the holder is stopped, ended, unknown, another account's, or
// its record cannot be believed.
std::string HolderGettingOn(int fd)
{
    char record[kHolderRecordBytes + 1] = {};
    if (!RecordBelieved(fd) || ::pread(fd, record, kHolderRecordBytes, 0) <= 0)
        return std::string();
    char *end = nullptr;
    const long pid = std::strtol(record, &end, 10);
    const long tid = std::strtol(end, nullptr, 10);
    if (pid <= 0 || tid <= 0)
        return std::string();
    const std::string status =
        ReadSmallFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/status");
    if (status.empty())
        return std::string();
    // "Uid:" gives real, effective, saved and file-system ids.
    const std::string uids = StatusField(status, "Uid");
    const char *p = uids.c_str();
    std::strtol(p, &end, 10);
    const long effective = std::strtol(end, &end, 10);
    if (end == uids.c_str() || effective != static_cast<long>(::geteuid()))
        return std::string();
    const std::string state = StatusField(status, "State");
    if (state.empty() || std::strchr("RSD", state[0]) == nullptr)
        return std::string();
    return std::to_string(pid) + " " + std::to_string(tid);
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

std::string AccountName(uid_t uid)
{
    struct passwd entry;
    struct passwd *found = nullptr;
    char buf[1024];
    if (::getpwuid_r(uid, &entry, buf, sizeof(buf), &found) == 0 && found && found->pw_name && *found->pw_name)
        return found->pw_name;
    return "uid " + std::to_string(uid);
}

ProfileWriteLock::ProfileWriteLock(int dirFd, const std::string &target)
{
    const std::string path = LockPathOf(target);
    const std::string name = BaseOf(path);
    const bool othersAddNames = OthersMayAddNames(dirFd);
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        suite::UniqueFd fd;
        bool made = false;
        const Opening opening = OpenLockFile(dirFd, path, othersAddNames, &fd, &made, &m_why, &m_kind);
        if (opening == Opening::Again)
            continue;
        if (opening == Opening::Refused)
            return;
        Take(std::move(fd), path);
        if (m_state != Held)
            return;
        std::string judged;
        const HeldLock held = JudgeHeldLock(m_fd.Get(), dirFd, name, othersAddNames, made, &judged);
        if (held == HeldLock::Replaced) {
            Refuse(ProfileRefusalKind::StrayLock, std::string());
            continue;
        }
        if (held == HeldLock::Stray) {
            Refuse(ProfileRefusalKind::StrayLock, LockNamed(path, OwnerOf(m_fd.Get())) + " " + judged);
            return;
        }
        ProfileRefusalKind kind = ProfileRefusalKind::Failed;
        if (!FollowFileMode(m_fd.Get(), dirFd, target, made, &judged, &kind)) {
            // Left as it was made, it would shut the file's other writers out.
            if (made)
                ::unlinkat(dirFd, name.c_str(), 0);
            // The group is the file's to tell of.
            Refuse(kind,
                   kind == ProfileRefusalKind::GroupShared ? judged : LockNamed(path, ::geteuid()) + " " + judged);
            return;
        }
        // The record, then leftovers after it cut: nothing makes the lock
        // longer than what is written in it, so a first write cut off here
        // leaves it empty or with a record.
        PutHolder(m_fd.Get(), static_cast<long>(::getpid()), static_cast<long>(::syscall(SYS_gettid)));
        const int cut = ::ftruncate(m_fd.Get(), static_cast<off_t>(kHolderRecordBytes));
        (void)cut; // a hint for waiters, as the record is
        if (g_heldHook)
            g_heldHook();
        return;
    }
    m_why = LockNamed(dirFd, name, path) + " keeps being replaced";
    m_kind = ProfileRefusalKind::StrayLock;
}

ProfileWriteLock::~ProfileWriteLock()
{
    if (m_state == Held)
        PutHolder(m_fd.Get(), 0, 0);
}

void ProfileWriteLock::Take(suite::UniqueFd fd, const std::string &path)
{
    const int error = SetWriteLock(fd.Get(), false);
    if (error == 0) {
        m_fd = std::move(fd);
        m_state = Held;
    } else if (error == EAGAIN || error == EACCES) {
        Wait(std::move(fd), path);
    } else {
        m_state = NoLock;
        m_kind = ProfileRefusalKind::Failed;
        m_why = LockNamed(path, OwnerOf(fd.Get())) + " cannot be locked: " + std::strerror(error);
    }
}

void ProfileWriteLock::Refuse(ProfileRefusalKind kind, std::string why)
{
    m_fd.Reset();
    m_state = NoLock;
    m_kind = kind;
    m_why = std::move(why);
}

void ProfileWriteLock::Wait(suite::UniqueFd fd, const std::string &path)
{
    m_state = Busy;
    m_kind = ProfileRefusalKind::HeldByOwnProgram;
    const uid_t owner = OwnerOf(fd.Get());
    if (g_abandonedWaits.load() >= kMaxAbandonedWaits) {
        m_why = "its other waits still hang on a stopped or hung writer of " + LockNamed(path, owner);
        return;
    }
    if (owner != ::geteuid())
        m_kind = ProfileRefusalKind::HeldByOtherAccount;
    const int raw = fd.Get();
    auto wait = std::make_shared<LockWait>();
    wait->fd = std::move(fd);
    try {
        std::thread(LockWait::Run, wait).detach();
    } catch (const std::system_error &) {
        m_why = "no thread to wait on";
        m_kind = ProfileRefusalKind::Failed;
        return;
    }
    const auto start = Clock::now();
    const auto longest = start + std::chrono::milliseconds(kProfileBusyWaitMs);
    const auto stalledBound = std::chrono::milliseconds(kProfileLockWaitMs);
    const auto hungBound = std::chrono::milliseconds(kProfileHungWriterMs);
    std::string holder; // the last one seen getting on
    Clock::time_point holderSince = start;
    std::optional<Clock::time_point> stalledSince;
    std::unique_lock<std::mutex> lock(wait->mutex);
    while (!wait->finished) {
        const auto now = Clock::now();
        const std::string gettingOn = HolderGettingOn(raw);
        if (!gettingOn.empty()) {
            stalledSince.reset();
            if (gettingOn != holder) {
                holder = gettingOn;
                holderSince = now;
            }
        } else if (!stalledSince) {
            stalledSince = now;
        }
        // A writer that gets on still ends within a write's time: one that
        // holds the lock far longer hangs (a deadlocked program), whatever
        // its state says.
        const auto until = std::min(longest, stalledSince ? *stalledSince + stalledBound : holderSince + hungBound);
        if (now >= until) {
            wait->abandoned = true;
            ++g_abandonedWaits;
            const long ms =
                static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
            const char *judged = stalledSince                     ? " (stopped, gone, or not known to be this user's)"
                                 : now >= holderSince + hungBound ? " (hung: held far longer than a write takes)"
                                                                  : "";
            m_why =
                "another writer kept " + LockNamed(path, owner) + " locked for " + std::to_string(ms) + " ms" + judged;
            return;
        }
        wait->done.wait_until(lock, std::min(until, now + kJudgeEvery), [&] { return wait->finished; });
    }
    if (wait->error != 0) {
        m_state = NoLock;
        m_kind = ProfileRefusalKind::Failed;
        m_why = LockNamed(path, owner) + " cannot be locked: " + std::strerror(wait->error);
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
