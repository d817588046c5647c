// A folder short to write and long to resolve, for the tests of the folder
// rule: "<root>/deep/L1/L2/cwdlink", where L1 links to the last of 15 nested
// folders of 254-byte names, L2 (in it) to two more below, and cwdlink
// (there) to /proc/self/cwd. Resolved, the path passes PATH_MAX, so a call
// given the resolved text fails; the system itself opens it part by part
// and lands in the current folder. RemoveTree removes such a tree, which
// the usual calls cannot reach whole.
#pragma once

#include "suite/UniqueFd.h"

#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace suite {

namespace detail {

// Makes `name` in `at` and opens it; invalid when either fails.
inline UniqueFd MakeFolderAt(int at, const std::string &name)
{
    if (::mkdirat(at, name.c_str(), 0700) != 0)
        return UniqueFd();
    return UniqueFd(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

inline bool RemoveChildrenAt(int fd)
{
    DIR *dir = ::fdopendir(::dup(fd));
    if (!dir)
        return false;
    bool ok = true;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            ::fchmodat(fd, name.c_str(), 0700, 0);
            const UniqueFd child(::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            ok = child.IsValid() && RemoveChildrenAt(child.Get()) && ok;
            ok = ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0 && ok;
        } else {
            ok = ::unlinkat(fd, name.c_str(), 0) == 0 && ok;
        }
    }
    ::closedir(dir);
    return ok;
}

} // namespace detail

// Removes `path` and all below it, however deep; true when nothing is left.
inline bool RemoveTree(const std::string &path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return true;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(path.c_str()) == 0;
    ::chmod(path.c_str(), 0700);
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const bool emptied = fd.IsValid() && detail::RemoveChildrenAt(fd.Get());
    return ::rmdir(path.c_str()) == 0 && emptied;
}

// Lays the folders and links below the existing folder `root` (shorter than
// 200 bytes) and gives back "<root>/deep/L1/L2/cwdlink"; empty when they
// could not be laid.
inline std::string LayDeepLinks(const std::string &root)
{
    constexpr int kNested = 15, kMore = 2, kNameBytes = 254;
    if (root.size() >= 200)
        return std::string();
    const UniqueFd top(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top.IsValid() || ::mkdirat(top.Get(), "deep", 0700) != 0)
        return std::string();
    UniqueFd at = detail::MakeFolderAt(top.Get(), "n");
    std::string nested = root + "/n";
    for (int i = 0; i < kNested && at.IsValid(); ++i) {
        const std::string name(kNameBytes, static_cast<char>('a' + i));
        at = detail::MakeFolderAt(at.Get(), name);
        nested += "/" + name;
    }
    if (!at.IsValid() || ::symlink(nested.c_str(), (root + "/deep/L1").c_str()) != 0)
        return std::string();
    UniqueFd more(::dup(at.Get()));
    std::string below;
    for (int i = 0; i < kMore && more.IsValid(); ++i) {
        const std::string name(kNameBytes, static_cast<char>('p' + i));
        more = detail::MakeFolderAt(more.Get(), name);
        below += (below.empty() ? "" : "/") + name;
    }
    if (!more.IsValid() || ::symlinkat(below.c_str(), at.Get(), "L2") != 0 ||
        ::symlinkat("/proc/self/cwd", more.Get(), "cwdlink") != 0)
        return std::string();
    return root + "/deep/L1/L2/cwdlink";
}

} // namespace suite
