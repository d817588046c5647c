#include "ProfileFiles.h"

#include "ProfileWriteLock.h"
#include "tressic/Tressic.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace win32 {

namespace {

void (*g_syncHook)() = nullptr;

ProfileRefusal Refusal(ProfileRefusalKind kind, const std::string &file, std::string why)
{
    return {kind, file, std::move(why)};
}

// Whether a link of another account may be followed: as the system follows
// links in a sticky folder open to all (fs.protected_symlinks, whether it is
// on or not), and beyond that another account's link (root's aside) only in
// its own folder that nobody else may write. Any other could have been
// planted, and the write would add this user's lines to (or create) a file
// of its choosing.
bool MayFollowLink(const std::string &path, const struct stat &link, std::string *why)
{
    if (link.st_uid == ::geteuid())
        return true;
    struct stat folder;
    if (::stat(detail::DirOf(path).c_str(), &folder) != 0) {
        *why = path + " is a link in a folder that cannot be examined";
        return false;
    }
    const bool stickyOpenToAll = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    const bool systemFollows = !stickyOpenToAll || folder.st_uid == link.st_uid;
    const bool onlyItsOwnerCouldPutIt =
        link.st_uid == 0 || (folder.st_uid == link.st_uid && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0);
    if (systemFollows && onlyItsOwnerCouldPutIt)
        return true;
    *why = path + " is a link of " + detail::AccountName(link.st_uid) +
           " in a folder other accounts may write: not followed";
    return false;
}

// Write permission judged on the file opened, not on its name: the kernel's
// own check through the descriptor's /proc entry. Without /proc, by its name
// in its folder, never through a link.
bool MayWriteOpened(int fd, int dirFd, const std::string &base)
{
    if (::faccessat(AT_FDCWD, detail::FdPath(fd).c_str(), W_OK, AT_EACCESS) == 0)
        return true;
    if (errno != ENOENT)
        return false;
    return ::faccessat(dirFd, base.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

// The group's name, its number where it has none here.
std::string GroupName(gid_t gid)
{
    struct group entry;
    struct group *found = nullptr;
    char buf[1024];
    if (::getgrgid_r(gid, &entry, buf, sizeof(buf), &found) == 0 && found && found->gr_name && *found->gr_name)
        return found->gr_name;
    return std::to_string(gid);
}

// Whether the group of a file with this mode may do what others may not, or
// others what it may not: then who the group is decides who uses the file.
bool GroupMatters(mode_t mode)
{
    return ((mode >> 3) & 07) != (mode & 07);
}

// The group and mode of the file `like` given to its next content `fd`,
// made for its owner alone: a member of the group (or root) gives the group
// too, so the file's other members keep using it (a program folder of that
// group without the setgid bit). Where this account cannot give it, the
// file's owner keeps its file with a group of its own that may do no more
// than everyone else; any other account is refused where the group matters.
bool TakeModeOf(int fd, const std::string &target, const struct stat &like, ProfileRefusal *refusal)
{
    struct stat made;
    if (::fstat(fd, &made) != 0) {
        *refusal =
            Refusal(ProfileRefusalKind::Failed, target, std::string("cannot be examined: ") + std::strerror(errno));
        return false;
    }
    const bool groupKept = made.st_gid == like.st_gid || ::fchown(fd, static_cast<uid_t>(-1), like.st_gid) == 0;
    std::string why;
    if (!groupKept && !detail::MayNarrowGroup(like, &why)) {
        *refusal = Refusal(ProfileRefusalKind::GroupShared, target, why);
        return false;
    }
    const mode_t mode = groupKept ? like.st_mode & 07777 : detail::WithoutGroupRights(like.st_mode & 07777);
    if ((made.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0) {
        *refusal = Refusal(ProfileRefusalKind::Failed, target,
                           "its mode " + detail::ModeText(mode) + " cannot be kept: " + std::strerror(errno));
        return false;
    }
    if (groupKept || !GroupMatters(like.st_mode))
        return true;
    const std::string changed = "its group " + GroupName(like.st_gid) +
                                " cannot be kept by its owner: written with group " + GroupName(made.st_gid) +
                                " and mode " + detail::ModeText(mode);
    if (detail::FirstRefusal("group", target, changed))
        TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "settings file %s: %s", target.c_str(), changed.c_str());
    return true;
}

bool WriteAll(int fd, const std::string &content)
{
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

namespace detail {

ProfileRefusalKind KindOfWriteError(int error)
{
    return error == EACCES || error == EPERM || error == EROFS ? ProfileRefusalKind::ReadOnly
                                                               : ProfileRefusalKind::Failed;
}

std::string DirOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool FirstRefusal(const char *kind, const std::string &path, const std::string &why)
{
    static std::mutex mutex;
    static std::set<std::string> said;
    constexpr size_t kMaxRemembered = 512;
    std::lock_guard<std::mutex> lock(mutex);
    if (said.size() >= kMaxRemembered)
        said.clear();
    return said.insert(std::string(kind) + '\n' + path + '\n' + why).second;
}

void LogWriteRefusalOnce(const std::string &path, const std::string &why)
{
    if (FirstRefusal("write", path, why))
        TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "settings file %s: %s; not written", path.c_str(), why.c_str());
}

bool MayKeepGroup(const struct stat &file, std::string *why)
{
    if (!GroupMatters(file.st_mode) || file.st_uid == ::geteuid() || ::geteuid() == 0 || ::getegid() == file.st_gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<size_t>(std::max(count, 0)));
    if (count > 0 && ::getgroups(count, groups.data()) == count &&
        std::find(groups.begin(), groups.end(), file.st_gid) != groups.end())
        return true;
    *why = "its group " + GroupName(file.st_gid) +
           " cannot be kept by this account (not a member): it is shared with that group, and writing would shut "
           "the group out";
    return false;
}

bool MayNarrowGroup(const struct stat &file, std::string *why)
{
    if (!GroupMatters(file.st_mode) || file.st_uid == ::geteuid())
        return true;
    *why = "its group " + GroupName(file.st_gid) + " cannot be given by " + AccountName(::geteuid()) +
           ", who is not its owner: it is shared with that group, and writing would shut the group out";
    return false;
}

std::string FdPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

std::string ModeText(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

mode_t WithoutGroupRights(mode_t mode)
{
    return (mode & ~static_cast<mode_t>(070)) | (mode & 070 & ((mode & 07) << 3));
}

bool ResolveLinks(const std::string &fileName, std::string *target, std::string *why)
{
    constexpr int kMaxLinks = 40; // as the kernel follows
    std::string path = fileName;
    for (int i = 0; i <= kMaxLinks; ++i) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = path;
            return true;
        }
        if (!MayFollowLink(path, st, why))
            return false;
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buf, sizeof(buf));
        if (n <= 0 || static_cast<size_t>(n) >= sizeof(buf))
            break;
        std::string next(buf, static_cast<size_t>(n));
        path = next.front() == '/' ? next : DirOf(path) + "/" + next;
    }
    *why = "is a loop or an endless chain of links";
    return false;
}

SettingsFileRead ReadOpenedSettings(int fd, size_t maxBytes, std::string *content, std::string *why)
{
    content->clear();
    const auto refuse = [why](const char *text) {
        if (why)
            *why = text;
        return SettingsFileRead::Refused;
    };
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return SettingsFileRead::Failed;
    if (!S_ISREG(st.st_mode))
        return refuse(S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file");
    if (static_cast<uint64_t>(st.st_size) > maxBytes)
        return refuse("is larger than settings ever are");
    char buf[16384];
    for (;;) {
        const size_t want = std::min(sizeof(buf), maxBytes + 1 - content->size());
        const ssize_t n = ::read(fd, buf, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return SettingsFileRead::Failed;
        if (n == 0)
            return SettingsFileRead::Whole;
        content->append(buf, static_cast<size_t>(n));
        if (content->size() > maxBytes) {
            content->clear();
            return refuse("is larger than settings ever are");
        }
    }
}

bool OpenSettingsToRewrite(int dirFd, const std::string &target, OpenedSettings *opened, ProfileRefusal *refusal)
{
    using Kind = ProfileRefusalKind;
    const std::string base = BaseOf(target);
    // Without blocking: a FIFO put in its place opens at once, and the read
    // refuses it.
    suite::UniqueFd fd(::openat(dirFd, base.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.IsValid()) {
        const int error = errno;
        if (error == ENOENT)
            return true;
        // Its links were followed and judged before the lock: a link now
        // was put there since, by whoever may write the folder.
        if (error == ELOOP) {
            *refusal = Refusal(Kind::UnsafeLink, target, "was replaced by a link while it was written: not followed");
            return false;
        }
        *refusal = Refusal(Kind::Failed, target, std::string("cannot be read whole (") + std::strerror(error) + ")");
        return false;
    }
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0) {
        *refusal = Refusal(Kind::Failed, target, std::string("cannot be examined: ") + std::strerror(errno));
        return false;
    }
    if (S_ISREG(st.st_mode) && !MayWriteOpened(fd.Get(), dirFd, base)) {
        *refusal =
            Refusal(Kind::ReadOnly, target, std::string("may not be written by this account: ") + std::strerror(errno));
        return false;
    }
    opened->fd = std::move(fd);
    opened->st = st;
    return true;
}

// One whose writer still runs stays: that writer may be about to rename it
// (an older build that takes no lock, or one of another pid namespace's
// processes that looks alive here).
void RemoveStaleTemporaries(int dirFd, const std::string &target)
{
    const std::string prefix = BaseOf(target) + ".tmp";
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR *d = ::fdopendir(listFd);
    if (!d) {
        ::close(listFd);
        return;
    }
    while (dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = name.substr(prefix.size());
        const size_t under = rest.find('_');
        if (under == std::string::npos || under == 0 || under + 1 >= rest.size() ||
            rest.find_first_not_of("0123456789_") != std::string::npos)
            continue;
        const long pid = std::strtol(rest.substr(0, under).c_str(), nullptr, 10);
        if (pid <= 0 || pid == static_cast<long>(::getpid()) || ::kill(static_cast<pid_t>(pid), 0) == 0 ||
            errno != ESRCH)
            continue;
        struct stat st;
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(dirFd, name.c_str(), 0);
    }
    ::closedir(d);
}

bool ReplaceSettings(int dirFd, const std::string &target, const std::string &content, const struct stat *like,
                     ProfileRefusal *refusal)
{
    const std::string tmp = BaseOf(target) + ".tmp" + std::to_string(::getpid()) + "_" +
                            std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()) % 1000000);
    // In place of a file, made for its owner alone and widened to that
    // file's mode: nobody the file is closed to may open its next content.
    suite::UniqueFd fd(
        ::openat(dirFd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, like ? 0600 : 0666));
    if (!fd.IsValid()) {
        const int err = errno;
        *refusal = Refusal(KindOfWriteError(err), target, std::string("cannot be written: ") + std::strerror(err));
        return false;
    }
    if (like && !TakeModeOf(fd.Get(), target, *like, refusal)) {
        fd.Reset();
        ::unlinkat(dirFd, tmp.c_str(), 0);
        return false;
    }
    bool ok = WriteAll(fd.Get(), content);
    // On disk before it takes the old file's name, so a power loss leaves
    // the old or the new settings, never an empty file.
    if (ok && g_syncHook)
        g_syncHook();
    if (ok && ::fsync(fd.Get()) != 0)
        ok = false;
    if (!fd.Close())
        ok = false;
    if (ok && ::renameat(dirFd, tmp.c_str(), dirFd, BaseOf(target).c_str()) != 0)
        ok = false;
    if (!ok) {
        const int err = errno;
        ::unlinkat(dirFd, tmp.c_str(), 0);
        *refusal = Refusal(KindOfWriteError(err), target, std::string("cannot be written: ") + std::strerror(err));
        return false;
    }
    ::fsync(dirFd);
    return true;
}

} // namespace detail

void SetProfileSyncHookForTest(void (*hook)())
{
    g_syncHook = hook;
}

} // namespace win32
