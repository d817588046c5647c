#include "mossen/UnixSocket.h"
#include "suite/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ipc {

namespace {
bool MakeAddress(const std::string &path, sockaddr_un *addr)
{
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr->sun_path)
        return false;
    std::memcpy(addr->sun_path, path.data(), path.size());
    return true;
}
} // namespace

int ConnectUnixSocket(const std::string &path)
{
    sockaddr_un addr;
    if (!MakeAddress(path, &addr))
        return -1;
    suite::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.IsValid())
        return -1;
    int rc;
    do {
        rc = connect(fd.Get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? fd.Release() : -1;
}

int ListenUnixSocket(const std::string &path, int *lockFd)
{
    sockaddr_un addr;
    *lockFd = -1;
    if (!MakeAddress(path, &addr))
        return -1;
    // The lock file marks a live server; it is released when its process ends,
    // so a socket file left by a dead server is replaced.
    std::string lockPath = path + ".lock";
    suite::UniqueFd lock;
    // A clean-up of stale files may remove the lock file between our open and
    // our flock: then the lock we hold is on a file nobody else sees; retry.
    for (int attempt = 0; attempt < 8 && !lock.IsValid(); ++attempt) {
        lock.Reset(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!lock.IsValid())
            return -1;
        if (flock(lock.Get(), LOCK_EX | LOCK_NB) != 0)
            return -1; // someone serves this pipe already
        struct stat held {
        }, named{};
        if (fstat(lock.Get(), &held) != 0 || lstat(lockPath.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
            held.st_dev != named.st_dev)
            lock.Reset();
    }
    if (!lock.IsValid())
        return -1;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return -1;
        unlink(path.c_str());
    }
    suite::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.IsValid())
        return -1;
    if (bind(fd.Get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || chmod(path.c_str(), 0600) != 0 ||
        listen(fd.Get(), 16) != 0)
        return -1;
    *lockFd = lock.Release();
    return fd.Release();
}

bool GetPeerCredentials(int fd, PeerCredentials *out)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    out->pid = cred.pid;
    out->uid = cred.uid;
    out->gid = cred.gid;
    return true;
}

void SetSocketBuffers(int fd, unsigned int size)
{
    if (size == 0)
        return;
    int v = size > (1u << 30) ? (1 << 30) : static_cast<int>(size);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &v, sizeof v);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &v, sizeof v);
}

} // namespace ipc
