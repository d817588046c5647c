#include "win32/Folder.h"

#include <climits>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace win32 {

namespace {

// As many links as the system follows in one path.
constexpr int kMaxLinks = 40;

bool UnderProc(const std::string &path)
{
    return path == "/proc" || path.compare(0, 6, "/proc/") == 0;
}

bool OnProcFileSystem(const std::string &path)
{
    struct statfs fs;
    return ::statfs(path.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// Appends the parts of `path` to `pending`, last part first, so that
// pending.back() is the next to take.
void PushParts(const std::string &path, std::vector<std::string> *pending)
{
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        const size_t slash = path.find('/', pos);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > pos)
            parts.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    pending->insert(pending->end(), parts.rbegin(), parts.rend());
}

} // namespace

FolderVerdict JudgeFolder(const std::string &path)
{
    if (path.empty())
        return FolderVerdict::Empty;
    if (path.find('\0') != std::string::npos || path.size() >= PATH_MAX)
        return FolderVerdict::Malformed;
    if (path.front() != '/')
        return FolderVerdict::Relative;
    std::vector<std::string> pending;
    PushParts(path, &pending);
    std::string at; // resolved so far; empty is the root
    bool exists = true;
    int links = 0;
    while (!pending.empty()) {
        const std::string part = pending.back();
        pending.pop_back();
        if (part == ".")
            continue;
        if (part == "..") {
            at.erase(at.empty() ? 0 : at.rfind('/'));
            continue;
        }
        const std::string next = at + "/" + part;
        if (UnderProc(next))
            return FolderVerdict::ProcessBound;
        struct stat st;
        if (exists && ::lstat(next.c_str(), &st) != 0)
            exists = false; // the rest is made later: its text is all there is
        if (exists && S_ISLNK(st.st_mode)) {
            if (++links > kMaxLinks)
                return FolderVerdict::Malformed;
            char target[PATH_MAX];
            const ssize_t n = ::readlink(next.c_str(), target, sizeof(target));
            if (n <= 0 || n >= static_cast<ssize_t>(sizeof(target)))
                return FolderVerdict::Malformed;
            const std::string to(target, static_cast<size_t>(n));
            if (to.front() == '/')
                at.clear();
            PushParts(to, &pending);
            continue;
        }
        if (exists && OnProcFileSystem(next))
            return FolderVerdict::ProcessBound;
        at = next;
    }
    return FolderVerdict::Proper;
}

const char *FolderVerdictText(FolderVerdict verdict)
{
    switch (verdict) {
    case FolderVerdict::Proper:
        return "an absolute folder";
    case FolderVerdict::Empty:
        return "empty";
    case FolderVerdict::Relative:
        return "not an absolute folder";
    case FolderVerdict::ProcessBound:
        return "reaches through /proc";
    case FolderVerdict::Malformed:
        return "not a folder name";
    }
    return "?";
}

} // namespace win32
