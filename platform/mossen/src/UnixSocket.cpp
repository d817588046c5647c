/*
 * Opens, connects and guards the Unix stream sockets that carry the pipes. SocketAddress turns a
 * path into a socket address, going through an opened folder when the path is too long to fit.
 * ConnectUnixSocket connects in blocking mode, while ConnectUnixSocketWithin retries a
 * non-blocking connect until a deadline. ListenUnixSocket takes an exclusive lock file first, then
 * replaces any leftover socket file and binds. Those three return -1 on failure and put text in
 * the optional error string. GetPeerCredentials and SetSocketBuffers read the peer's identity and
 * size the kernel buffers.
 */
#include "mossen/UnixSocket.h"
#include "suite/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ipc {

namespace {

// Reads errno when called, so it must run before any other call can change errno.
std::string ErrnoText(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

// A null error pointer means the caller wants no text.
void SetError(std::string *error, const std::string &text)
{
    if (error)
        *error = text;
}

// The address of a socket file. A socket address holds 107 bytes of path;
// a longer path (a deep home folder) is reached through its folder, opened
// here without following a link, as "/proc/self/fd/<n>/<name>", so the
// socket stays in its private folder whatever that folder's length.
class SocketAddress {
public:
    bool Set(const std::string &path, std::string *error)
    {
        // Zeroing first leaves a terminating zero after any path copied into sun_path, since each
        // copy below is shorter than sun_path.
        std::memset(&m_addr, 0, sizeof m_addr);
        m_addr.sun_family = AF_UNIX;
        if (path.empty()) {
            SetError(error, "no socket path");
            return false;
        }
        // Short enough to fit directly with room for the terminating zero; no folder descriptor is
        // opened in this case.
        if (path.size() < sizeof m_addr.sun_path) {
            std::memcpy(m_addr.sun_path, path.data(), path.size());
            return true;
        }
        const size_t slash = path.rfind('/');
        // A path with no slash, or one ending in a slash such as "/a/b/", has no file name to bind
        // or connect to.
        if (slash == std::string::npos || slash + 1 == path.size()) {
            SetError(error, "socket path " + path + " names no file");
            return false;
        }
        // For "/sock" the slash is at 0, so the folder is "/" itself; otherwise it is everything
        // before the last slash.
        const std::string folder = path.substr(0, slash == 0 ? 1 : slash);
        // The descriptor stays in m_folder for as long as the address is used, because the /proc
        // route only resolves while it is open.
        m_folder.Reset(open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!m_folder.IsValid()) {
            SetError(error, ErrnoText("socket folder " + folder));
            return false;
        }
        // With the folder on descriptor 5 and a path ending in "/sock", this gives
        // "/proc/self/fd/5/sock"; substr(slash) keeps the slash.
        const std::string viaFolder = "/proc/self/fd/" + std::to_string(m_folder.Get()) + path.substr(slash);
        // Only the file name still counts against the limit: with a one-digit descriptor, the
        // prefix "/proc/self/fd/5/" takes 16 bytes, so the name must stay under 92.
        if (viaFolder.size() >= sizeof m_addr.sun_path) {
            SetError(error, "socket name " + path.substr(slash + 1) + " is too long for a socket address");
            return false;
        }
        std::memcpy(m_addr.sun_path, viaFolder.data(), viaFolder.size());
        return true;
    }
    const sockaddr *Get() const { return reinterpret_cast<const sockaddr *>(&m_addr); }
    // This is the full structure size, not the path length; the zero padding after the path leaves
    // the same name bound or reached.
    socklen_t Size() const { return sizeof m_addr; }
    // Said after a failed bind or connect through the folder: /proc may be
    // missing.
    std::string Explain(const std::string &path) const
    {
        // Empty when the path fit directly, so only failures that went through the folder get the
        // note.
        return m_folder.IsValid()
                   ? " (socket path " + std::to_string(path.size()) + " bytes long, reached through /proc/self/fd)"
                   : std::string();
    }

private:
    sockaddr_un m_addr{};
    suite::UniqueFd m_folder;
};

} // namespace

int ConnectUnixSocket(const std::string &path, std::string *error)
{
    SocketAddress addr;
    if (!addr.Set(path, error))
        return -1;
    suite::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.IsValid()) {
        SetError(error, ErrnoText("socket"));
        return -1;
    }
    int rc;
    // A signal arriving during the connect makes it try again.
    do {
        rc = connect(fd.Get(), addr.Get(), addr.Size());
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        SetError(error, ErrnoText("connect to " + path) + addr.Explain(path));
        return -1;
    }
    // Release hands the descriptor to the caller, who must close it; on every earlier return,
    // UniqueFd closes it.
    return fd.Release();
}

int ConnectUnixSocketWithin(const std::string &path, int timeoutMs, std::string *error, bool *busy)
{
    using Clock = std::chrono::steady_clock;
    // A full queue cannot be waited on with poll: the connect is tried again
    // after a pause that grows to this.
    constexpr std::chrono::milliseconds kLongestPause(20);
    // Cleared first, so a failure for any other reason reports false.
    if (busy)
        *busy = false;
    SocketAddress addr;
    if (!addr.Set(path, error))
        return -1;
    // Non-blocking, so a full listen queue gives EAGAIN at once instead of blocking past the
    // deadline.
    suite::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.IsValid()) {
        SetError(error, ErrnoText("socket"));
        return -1;
    }
    // A negative time-out counts as zero: one attempt, and if the queue is full, the busy failure
    // follows at once.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    // Pauses run 1, 2, 4, 8, 16, then 20 ms each time after that.
    std::chrono::milliseconds pause(1);
    for (;;) {
        if (connect(fd.Get(), addr.Get(), addr.Size()) == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno == EINPROGRESS) {
            // Not what local sockets do today; waited for all the same.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd p{fd.Get(), POLLOUT, 0};
            int soError = 0;
            socklen_t len = sizeof soError;
            // Polls only for the time left, never less than 0 ms.
            const bool ready = poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count()))) == 1;
            if (ready && getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0)
                break;
            // When ready, errno reports the socket's own error; otherwise it is set to EAGAIN. If
            // time is left or the socket was ready, this fails now. A poll that ran out of time
            // falls through to the EAGAIN path below, where no time is left, so it ends as busy.
            errno = ready ? soError : EAGAIN;
            if (ready || Clock::now() < deadline) {
                SetError(error, ErrnoText("connect to " + path) + addr.Explain(path));
                return -1;
            }
        }
        // Any error other than a full queue fails at once, for example no socket file or nobody
        // listening.
        if (errno != EAGAIN) {
            SetError(error, ErrnoText("connect to " + path) + addr.Explain(path));
            return -1;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            if (busy)
                *busy = true;
            SetError(error, "connect to " + path + ": the server takes no connections within " +
                                std::to_string(timeoutMs) + " ms");
            // Set after the text is built, so callers that check errno see a time-out.
            errno = ETIMEDOUT;
            return -1;
        }
        std::this_thread::sleep_for(std::min(pause, left));
        pause = std::min(pause * 2, kLongestPause);
    }
    // Put back to blocking mode for the caller's reads and writes.
    fcntl(fd.Get(), F_SETFL, fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return fd.Release();
}

int ListenUnixSocket(const std::string &path, int *lockFd, std::string *error)
{
    // *lockFd is -1 on every failure. On success the caller owns both descriptors, and while the
    // lock descriptor stays open, another call for the same path fails.
    SocketAddress addr;
    *lockFd = -1;
    if (!addr.Set(path, error))
        return -1;
    // The lock file marks a live server; it is released when its process ends,
    // so a socket file left by a dead server is replaced.
    std::string lockPath = path + ".lock";
    suite::UniqueFd lock;
    // A clean-up of stale files may remove the lock file between our open and
    // our flock: then the lock we hold is on a file nobody else sees; retry.
    for (int attempt = 0; attempt < 8 && !lock.IsValid(); ++attempt) {
        // O_NOFOLLOW refuses a link in the lock file's place; the file is created owner-only.
        lock.Reset(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!lock.IsValid()) {
            SetError(error, ErrnoText("lock file " + lockPath));
            return -1;
        }
        // LOCK_NB fails at once when another process holds the lock, rather than waiting for that
        // server to end.
        if (flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
            SetError(error, path + " is served already");
            return -1;
        }
        struct stat held {
        }, named{};
        // Checks that the name still leads to the file that is locked; if not, the loop tries
        // again, up to 8 times.
        if (fstat(lock.Get(), &held) != 0 || lstat(lockPath.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
            held.st_dev != named.st_dev)
            lock.Reset();
    }
    if (!lock.IsValid()) {
        SetError(error, "lock file " + lockPath + " keeps being removed");
        return -1;
    }
    struct stat st {};
    // Only a socket is replaced, and the lock held above means no live server is using it.
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            SetError(error, path + " is in the way and not a socket");
            return -1;
        }
        // Removed because bind fails while a file already has the name.
        unlink(path.c_str());
    }
    suite::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.IsValid()) {
        SetError(error, ErrnoText("socket"));
        return -1;
    }
    if (bind(fd.Get(), addr.Get(), addr.Size()) != 0) {
        SetError(error, ErrnoText("bind to " + path) + addr.Explain(path));
        return -1;
    }
    // Connecting needs write permission on the socket file, so 0600 leaves only its owner. The
    // listen queue holds 16 waiting connections.
    if (chmod(path.c_str(), 0600) != 0 || listen(fd.Get(), 16) != 0) {
        SetError(error, ErrnoText("listen on " + path));
        return -1;
    }
    *lockFd = lock.Release();
    return fd.Release();
}

bool GetPeerCredentials(int fd, PeerCredentials *out)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    // A short answer counts as failure, like an error.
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
    // Capped at 1 << 30 so the unsigned value fits in an int; for example, 5242880 passes
    // unchanged.
    int v = size > (1u << 30) ? (1 << 30) : static_cast<int>(size);
    // Results are not checked: a refused size leaves the system's default.
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &v, sizeof v);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &v, sizeof v);
}

} // namespace ipc
