// Maps pipe names to socket files in a private per-user directory.
#include "mossen/Transfer.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ipc {

namespace {
const char kPipePrefix[] = "\\\\.\\pipe\\";
constexpr size_t kMaxPipeText = 80;

// A directory of ours that nobody else can enter or list.
bool IsPrivateDir(const std::string &dir, bool fixMode)
{
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    if ((st.st_mode & 077) == 0)
        return true;
    return fixMode && chmod(dir.c_str(), 0700) == 0;
}

bool IsSafePipeText(const std::string &text)
{
    if (text.empty() || text.size() > kMaxPipeText || text[0] == '.')
        return false;
    for (char c : text) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '{' ||
                  c == '}' || c == '-' || c == '_' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}
} // namespace

std::string SocketDirectory()
{
    const char *xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && xdg[0] == '/' && IsPrivateDir(xdg, false))
        return xdg;
    std::string dir = "/tmp/vorla-" + std::to_string(geteuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    return IsPrivateDir(dir, true) ? dir : std::string();
}

std::string SocketPathForPipe(const std::string &pipeName)
{
    const std::string prefix = kPipePrefix;
    if (pipeName.compare(0, prefix.size(), prefix) != 0)
        return std::string();
    std::string text = pipeName.substr(prefix.size());
    if (!IsSafePipeText(text))
        return std::string();
    std::string dir = SocketDirectory();
    if (dir.empty())
        return std::string();
    std::string path = dir + "/" + text;
    if (path.size() >= sizeof(sockaddr_un{}.sun_path))
        return std::string();
    return path;
}

bool IsPeerAllowed(const PeerCredentials &peer, uid_t ownUid, pid_t allowedPid)
{
    if (peer.uid != ownUid)
        return false;
    return allowedPid == 0 || peer.pid == allowedPid;
}

} // namespace ipc
