#include "win32/Folder.h"

#include "suite/UniqueFd.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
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

bool OnProcFileSystem(int fd)
{
    struct statfs fs;
    return ::fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

suite::UniqueFd OpenFolderAt(int at, const char *name)
{
    return suite::UniqueFd(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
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

void DropLastPart(std::string *text)
{
    text->erase(text->empty() ? 0 : text->rfind('/'));
}

} // namespace

// The parts are taken one at a time from an open folder, as the system takes
// them, never as one resolved text: links can make that text longer than any
// call accepts while the path given stays short, and a part the system
// resolves must not be judged by its name alone.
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
    suite::UniqueFd at = OpenFolderAt(AT_FDCWD, "/");
    if (!at.IsValid())
        return FolderVerdict::Unexamined;
    std::string text;   // where `at` is, then the parts still to make; empty is the root
    size_t missing = 0; // parts at the end of `text` that do not exist yet
    int links = 0;
    while (!pending.empty()) {
        const std::string part = pending.back();
        pending.pop_back();
        if (part == ".")
            continue;
        if (part == "..") {
            DropLastPart(&text);
            if (missing > 0) {
                --missing; // a folder made later: its parent is the one before it
                continue;
            }
            at = OpenFolderAt(at.Get(), "..");
            if (!at.IsValid())
                return FolderVerdict::Unexamined;
            if (OnProcFileSystem(at.Get()))
                return FolderVerdict::ProcessBound;
            continue;
        }
        const std::string next = text + "/" + part;
        if (UnderProc(next))
            return FolderVerdict::ProcessBound;
        struct stat st;
        if (missing == 0 && ::fstatat(at.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // Only a part that is not there yet is judged by its name; any
            // other error (no access, a name too long, a file on the way)
            // hides where the system would go.
            if (errno != ENOENT)
                return FolderVerdict::Unexamined;
            missing = 1;
            text = next;
            continue;
        }
        if (missing > 0) {
            ++missing;
            text = next;
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            if (++links > kMaxLinks)
                return FolderVerdict::Malformed;
            char target[PATH_MAX];
            const ssize_t n = ::readlinkat(at.Get(), part.c_str(), target, sizeof(target));
            if (n <= 0 || n >= static_cast<ssize_t>(sizeof(target)))
                return FolderVerdict::Malformed;
            const std::string to(target, static_cast<size_t>(n));
            if (to.front() == '/') {
                at = OpenFolderAt(AT_FDCWD, "/");
                if (!at.IsValid())
                    return FolderVerdict::Unexamined;
                text.clear();
            }
            PushParts(to, &pending);
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            // A file as the last part is the caller's to refuse when it
            // opens it; before other parts the system stops at it.
            if (pending.empty())
                return FolderVerdict::Proper;
            return FolderVerdict::Unexamined;
        }
        suite::UniqueFd inner = OpenFolderAt(at.Get(), part.c_str());
        if (!inner.IsValid())
            return FolderVerdict::Unexamined;
        if (OnProcFileSystem(inner.Get()))
            return FolderVerdict::ProcessBound;
        at = std::move(inner);
        text = next;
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
    case FolderVerdict::Unexamined:
        return "has a part that cannot be examined";
    }
    return "?";
}

} // namespace win32
