// The folder rule over paths built from the parts of a small world of
// folders and links (links to /proc/self/cwd and /dev/fd, loops, a chain
// whose resolved text passes PATH_MAX, names too long): no crash, and no
// folder it accepts, once made as Qt's mkpath makes it, lies on /proc, in
// the program's current folder, or in a folder only /dev/fd reaches. The
// world lies deeper than the parts of one input can climb, so whatever is
// made stays in it; it goes when the program ends.
#include "win32/Folder.h"

#include "suite/UniqueFd.h"
#include "suite/testing/DeepLinks.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/magic.h>
#include <string>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kMaxParts = 20;
constexpr int kDepth = 24; // more than kMaxParts: ".." and "up" cannot leave the world

struct World {
    std::string top;
    std::string sandbox;
    suite::UniqueFd secret; // reached only through /dev/fd/N
    struct stat cwd {};
    struct stat secretAt {};
    std::vector<std::string> starts;
    std::vector<std::string> parts;
};

World *g_world = nullptr;

void RemoveWorld()
{
    if (g_world)
        suite::RemoveTree(g_world->top);
}

bool Fail(const char *what)
{
    std::fprintf(stderr, "folder fuzz world: %s failed (errno %d)\n", what, errno);
    std::abort();
}

World &TheWorld()
{
    if (g_world)
        return *g_world;
    g_world = new World;
    World &w = *g_world;
    const char *tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/w32folderfuzz-XXXXXX";
    if (!::mkdtemp(&templ[0]))
        Fail("mkdtemp");
    w.top = templ;
    std::atexit(RemoveWorld);
    std::string base = w.top;
    for (int i = 0; i < kDepth; ++i) {
        base += "/w";
        if (::mkdir(base.c_str(), 0700) != 0)
            Fail("mkdir");
    }
    // The current folder and the secret one have names no part spells.
    std::string cwd = base + "/c-XXXXXX", secret = base + "/k-XXXXXX";
    if (!::mkdtemp(&cwd[0]) || !::mkdtemp(&secret[0]) || ::chdir(cwd.c_str()) != 0 ||
        ::stat(cwd.c_str(), &w.cwd) != 0 || ::stat(secret.c_str(), &w.secretAt) != 0)
        Fail("the current and secret folders");
    w.secret.Reset(::open(secret.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::string fd = std::to_string(w.secret.Get());
    w.sandbox = base + "/s";
    const std::string s = w.sandbox;
    if (::mkdir(s.c_str(), 0700) != 0 || ::mkdir((s + "/real").c_str(), 0700) != 0 ||
        ::mkdir((s + "/real/sub").c_str(), 0700) != 0)
        Fail("the sandbox");
    const std::pair<const char *, std::string> links[] = {
        {"to-cwd", "/proc/self/cwd"}, {"to-fd", "/dev/fd"}, {"to-secret", "/dev/fd/" + fd},
        {"rel", "real/sub"},          {"up", ".."},         {"loop-a", "loop-b"},
        {"loop-b", "loop-a"},         {"abs", s + "/real"}};
    for (const auto &link : links)
        if (::symlink(link.second.c_str(), (s + "/" + link.first).c_str()) != 0)
            Fail("a link");
    const suite::UniqueFd file(::open((s + "/file").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    // Left out where the temporary folder's name is too long for it.
    suite::LayDeepLinks(s);
    w.starts = {s, "/proc/self/cwd", "/dev/fd/" + fd, "/proc/self/fd/" + fd, ""};
    w.parts = {".",
               "..",
               "real",
               "sub",
               "to-cwd",
               "to-fd",
               "to-secret",
               "rel",
               "up",
               "loop-a",
               "file",
               "deep",
               "L1",
               "L2",
               "cwdlink",
               "n",
               "new",
               "other",
               "proc",
               "self",
               "cwd",
               "fd",
               "",
               "abs",
               "self-root",
               std::string(254, 'a'),
               std::string(300, 'x')};
    return w;
}

// Qt's QDir::mkpath on Linux: mkdir, and on ENOENT the text before the last
// slash first. Each folder made is added to `made`.
bool MakePath(const std::string &path, std::vector<std::string> *made)
{
    const auto isDir = [&path] {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    };
    if (::mkdir(path.c_str(), 0700) == 0) {
        made->push_back(path);
        return true;
    }
    if (errno == EEXIST)
        return isDir();
    if (errno != ENOENT)
        return false;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash < 1 || !MakePath(path.substr(0, slash), made))
        return false;
    if (::mkdir(path.c_str(), 0700) == 0) {
        made->push_back(path);
        return true;
    }
    return errno == EEXIST && isDir();
}

bool Same(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Where the folder the system opens for `path` lies: on /proc, in or below
// the current or the secret folder, or else nullptr.
const char *Forbidden(const World &w, const std::string &path)
{
    suite::UniqueFd at(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!at.IsValid())
        return nullptr; // nothing there to write into
    struct statfs fs;
    if (::fstatfs(at.Get(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC)
        return "/proc";
    for (int up = 0; up < 4096; ++up) {
        struct stat here;
        if (::fstat(at.Get(), &here) != 0)
            return nullptr;
        if (Same(here, w.cwd))
            return "the current folder";
        if (Same(here, w.secretAt))
            return "a folder reached through /dev/fd";
        suite::UniqueFd parent(::openat(at.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat above;
        if (!parent.IsValid() || ::fstat(parent.Get(), &above) != 0 || Same(above, here))
            return nullptr;
        at = std::move(parent);
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    World &w = TheWorld();
    // The bytes themselves: any text is judged without harm.
    win32::JudgeFolder(std::string(reinterpret_cast<const char *>(data), size));
    if (size == 0)
        return 0;
    std::string path = w.starts[data[0] % w.starts.size()];
    for (size_t i = 1; i < size && i <= kMaxParts; ++i)
        path += (i == 1 && path.empty() ? "" : "/") + w.parts[data[i] % w.parts.size()];
    if (win32::JudgeFolder(path) != win32::FolderVerdict::Proper)
        return 0;
    std::vector<std::string> made;
    const bool madeAll = MakePath(path, &made);
    const char *forbidden = madeAll ? Forbidden(w, path) : nullptr;
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        ::rmdir(it->c_str());
    if (forbidden) {
        std::fprintf(stderr, "accepted folder %s lies in %s\n", path.substr(0, 600).c_str(), forbidden);
        std::abort();
    }
    return 0;
}
