/*
 * Makes and checks folders that only the expected user can reach. EnsurePrivateDir walks a
 * relative path below an existing absolute base, making each missing part with mode 0700, and
 * refuses links, non-folders, parts owned by another uid and "..". It then removes group and other
 * bits from the last folder only. EnsureUserStateDir and EnsureUserRuntimeDir choose the base from
 * XDG_STATE_HOME, HOME or XDG_RUNTIME_DIR before calling it. The expected owner is the effective
 * uid unless SetExpectedOwnerForTest set a nonzero one.
 */
#include "tressic/PrivateDir.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tressic {

namespace {

// Read only when g_hasFakeOwner is true; the two atomics are stored and loaded separately.
std::atomic<uid_t> g_fakeOwner{0};
std::atomic<bool> g_hasFakeOwner{false};

uid_t ExpectedOwner()
{
    return g_hasFakeOwner.load() ? g_fakeOwner.load() : geteuid();
}

// A null pointer counts as not absolute, so an unset variable falls through to the next choice.
bool IsAbsolute(const char *p)
{
    return p && p[0] == '/';
}

// Checks one part of the path; makes it first when it is missing.
bool CheckPart(const std::string &path, bool make, std::string *error)
{
    // lstat rather than stat, so a link at this name is reported as a link instead of being
    // followed.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        // Fails unless the part is missing, making is allowed, mkdir succeeds or finds it already
        // made by a racing caller, and the second lstat succeeds; errno comes from whichever call
        // failed.
        if (errno != ENOENT || !make || (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) ||
            lstat(path.c_str(), &st) != 0) {
            *error = "cannot make folder " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    if (S_ISLNK(st.st_mode)) {
        *error = path + " is a symbolic link";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *error = path + " is not a folder";
        return false;
    }
    if (st.st_uid != ExpectedOwner()) {
        *error = path + " is owned by another user (uid " + std::to_string(st.st_uid) + ")";
        return false;
    }
    return true;
}

// Makes the missing folders of an absolute path, each 0700, as a base
// folder named by the environment is made when it is not there yet.
void MakeMissingBase(const std::string &base)
{
    // The search starts at index 1 to skip the leading slash, and each pass takes the prefix
    // before the next slash. For "/a/b" it visits "/a", then "/a/b" once find returns npos. A
    // failed mkdir is ignored here and is reported later by EnsurePrivateDir.
    for (size_t slash = base.find('/', 1);; slash = base.find('/', slash + 1)) {
        const std::string part = base.substr(0, slash);
        struct stat st {};
        if (!part.empty() && lstat(part.c_str(), &st) != 0 && errno == ENOENT)
            mkdir(part.c_str(), 0700);
        if (slash == std::string::npos)
            return;
    }
}

} // namespace

std::string EnsureUserStateDir(const std::string &relative, std::string *error)
{
    if (const char *s = std::getenv("XDG_STATE_HOME"); IsAbsolute(s)) {
        // A state home that is named but not made yet is made, as for any
        // program that writes there first.
        MakeMissingBase(s);
        return EnsurePrivateDir(s, "vorla-suite/" + relative, error);
    }
    if (const char *h = std::getenv("HOME"); IsAbsolute(h))
        return EnsurePrivateDir(h, ".local/state/vorla-suite/" + relative, error);
    if (error)
        *error = "neither XDG_STATE_HOME nor HOME is set";
    return std::string();
}

std::string EnsureUserRuntimeDir(const std::string &relative, std::string *error)
{
    // Either empty or "/" plus relative, so "run" + below is just "run" when relative is empty.
    const std::string below = relative.empty() ? std::string() : "/" + relative;
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    // The runtime folder is used only if it is already a private folder; otherwise the lines go to
    // "run" below the state folder.
    if (IsAbsolute(xdg) && IsPrivateDir(xdg))
        return EnsurePrivateDir(xdg, "vorla-suite" + below, error);
    return EnsureUserStateDir("run" + below, error);
}

std::string EnsurePrivateDir(const std::string &base, const std::string &relative, std::string *error)
{
    std::string ignored;
    if (!error)
        error = &ignored;
    if (base.empty() || base[0] != '/') {
        *error = "no absolute base folder";
        return std::string();
    }
    struct stat st {};
    // stat follows links, so the base itself may be a link to a folder; only the parts below it
    // are checked with lstat.
    if (stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = base + " is not an existing folder";
        return std::string();
    }
    std::string path = base;
    // Trailing slashes are dropped, but a lone "/" is kept; "/var/x//" becomes "/var/x".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t pos = 0;
    while (pos < relative.size()) {
        size_t slash = relative.find('/', pos);
        if (slash == std::string::npos)
            slash = relative.size();
        const std::string part = relative.substr(pos, slash - pos);
        pos = slash + 1;
        // Empty and "." parts are skipped, so "a//./b" makes the same folders as "a/b".
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            *error = "folder name with \"..\"";
            return std::string();
        }
        // Adds no separator after a root base, which avoids a "//" prefix.
        path += (path == "/" ? "" : "/") + part;
        if (!CheckPart(path, true, error))
            return std::string();
    }
    // A relative path with no usable part leaves the base, which is never returned or made
    // private.
    if (path == base) {
        *error = "no folder below " + base;
        return std::string();
    }
    // Only the final folder is tightened to 0700; existing parts above it keep their mode and were
    // checked only for type and owner.
    if (lstat(path.c_str(), &st) != 0 || ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0)) {
        *error = "cannot make " + path + " private: " + std::strerror(errno);
        return std::string();
    }
    return path;
}

// Private means reached without a link, a folder, owned by the expected uid, and with no group or
// other bits.
bool IsPrivateDir(const std::string &dir)
{
    struct stat st {};
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ExpectedOwner() &&
           (st.st_mode & 077) == 0;
}

void SetExpectedOwnerForTest(uid_t uid)
{
    g_fakeOwner.store(uid);
    // Passing 0 clears the override, so uid 0 cannot itself be faked.
    g_hasFakeOwner.store(uid != 0);
}

} // namespace tressic
