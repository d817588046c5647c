// Maps pipe names to socket files in a private per-user directory.
#include "mossen/Transfer.h"

#include "suite/UniqueFd.h"
#include "tressic/PrivateDir.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ipc {

namespace {
// The prefix a pipe name must start with; only the text after it names the socket file, so
// `\\.\pipe\abc` becomes "abc" in the socket folder.
const char kPipePrefix[] = "\\\\.\\pipe\\";
constexpr size_t kMaxPipeText = 80;

// Accepts only ASCII letters, digits, braces, '-', '_' and '.', 1 to maxSize characters, and no
// leading dot. No '/' can get through, so the name stays one entry inside the folder, and "." and
// ".." are refused: "{a-1}.x" passes, while "a/b" and ".x" fail.
bool IsSafeName(const std::string &text, size_t maxSize)
{
    if (text.empty() || text.size() > maxSize || text[0] == '.')
        return false;
    for (char c : text) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '{' || c == '}' ||
                  c == '-' || c == '_' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

// Callers that want no message pass a null error.
void SetError(std::string *error, const std::string &text)
{
    if (error)
        *error = text;
}
} // namespace

// An empty subfolder means the base folder itself. On failure the result is empty and error says
// why.
std::string SocketDirectory(const std::string &subfolder, std::string *error)
{
    if (!subfolder.empty() && !IsSafeName(subfolder, kMaxPipeText)) {
        SetError(error, "bad socket subfolder name");
        return std::string();
    }
    std::string why;
    // The same private folder the suite's other short-lived files use.
    const std::string dir = tressic::EnsureUserRuntimeDir(subfolder, &why);
    if (dir.empty())
        SetError(error, "no private socket folder: " + why);
    return dir;
}

std::string SocketDirectory()
{
    return SocketDirectory(std::string(), nullptr);
}

// Turns "\\.\pipe\abc" into "<folder>/abc". Returns an empty string on a missing prefix, an unsafe
// name, no folder, or an over-long path.
std::string SocketPathForPipe(const std::string &pipeName, std::string *error)
{
    const std::string prefix = kPipePrefix;
    if (pipeName.compare(0, prefix.size(), prefix) != 0) {
        SetError(error, "pipe name without the \\\\.\\pipe\\ prefix");
        return std::string();
    }
    std::string text = pipeName.substr(prefix.size());
    if (!IsSafeName(text, kMaxPipeText)) {
        SetError(error, "unsafe pipe name");
        return std::string();
    }
    std::string dir = SocketDirectory(std::string(), error);
    if (dir.empty())
        return std::string();
    // A path longer than a socket address holds is reached through its
    // folder (UnixSocket.h); only one the system cannot name is refused.
    std::string path = dir + "/" + text;
    // The lock file's path is this path plus ".lock", and sizeof counts its terminating NUL, so
    // both paths are checked against PATH_MAX at once.
    if (path.size() + sizeof ".lock" > PATH_MAX) {
        SetError(error,
                 "socket path " + path + " is longer than the " + std::to_string(PATH_MAX) + " bytes a path may have");
        return std::string();
    }
    return path;
}

// A server keeps "<name>.lock" beside its socket "<name>". A lock file that no one holds marks a
// server that is gone, so its socket and lock file are deleted. Returns how many pairs were
// removed, or 0 when the folder cannot be opened.
int RemoveStaleSockets(const std::string &dir)
{
    DIR *d = opendir(dir.c_str());
    if (!d)
        return 0;
    int removed = 0;
    const std::string suffix = ".lock";
    while (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        // Also skips a bare ".lock", which would leave an empty pipe name.
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string pipe = name.substr(0, name.size() - suffix.size());
        if (!IsSafeName(pipe, kMaxPipeText))
            continue;
        const std::string lockPath = dir + "/" + name;
        const std::string sockPath = dir + "/" + pipe;
        suite::UniqueFd fd(open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (!fd.IsValid())
            continue;
        struct stat st {};
        // A held lock is a live server; a free one is left by a dead server.
        if (fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) && flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) {
            struct stat sock {};
            // Only a real socket is unlinked; any other file with that name is left alone.
            if (lstat(sockPath.c_str(), &sock) == 0 && S_ISSOCK(sock.st_mode))
                unlink(sockPath.c_str());
            unlink(lockPath.c_str());
            ++removed;
        }
    }
    closedir(d);
    return removed;
}

// The peer must run as ownUid; an allowedPid of 0 lets any process of that user through.
bool IsPeerAllowed(const PeerCredentials &peer, uid_t ownUid, pid_t allowedPid)
{
    if (peer.uid != ownUid)
        return false;
    return allowedPid == 0 || peer.pid == allowedPid;
}

} // namespace ipc
