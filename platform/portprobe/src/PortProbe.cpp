#include "portprobe/PortProbe.h"

#include "suite/UniqueFd.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace portprobe {

namespace {

// Owns one socket; closes it with a reset, so the probe leaves no TIME_WAIT
// entry on either side that could get in the listener's way.
class ProbeSocket {
public:
    ProbeSocket() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~ProbeSocket()
    {
        if (!m_fd.IsValid())
            return;
        linger l{1, 0};
        ::setsockopt(m_fd.Get(), SOL_SOCKET, SO_LINGER, &l, sizeof(l));
    }
    int fd() const { return m_fd.Get(); }

private:
    suite::UniqueFd m_fd;
};

bool WaitConnected(int fd, int timeoutMs)
{
    pollfd p{fd, POLLOUT, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    if (rc <= 0)
        return false;
    int err = 0;
    socklen_t len = sizeof(err);
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
}

} // namespace

bool IsLocalPortInUse(uint16_t port, int timeoutMs)
{
    ProbeSocket s;
    if (s.fd() < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s.fd(), reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0)
        return true;
    return errno == EINPROGRESS && WaitConnected(s.fd(), timeoutMs);
}

} // namespace portprobe
