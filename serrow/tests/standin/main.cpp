// Stands in for the video program and the sibling in the watchdog's tests.
// Copied under a unique name, it appends one line per start to "<exe>.log"
// (pid, folder, arguments), listens on the port named in "<exe>.port" when
// that file exists, and on SIGTERM appends "term <pid>" and exits 0.
#include "suite/UniqueFd.h"

#include <arpa/inet.h>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_term = 0;

void OnTerm(int)
{
    g_term = 1;
}

std::string SelfPath()
{
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

void AppendLine(const std::string &file, const std::string &line)
{
    std::ofstream(file, std::ios::app) << line << '\n';
}

suite::UniqueFd ListenOn(int port)
{
    suite::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    int one = 1;
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd.Get(), reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0 || ::listen(fd.Get(), 16) != 0)
        return suite::UniqueFd();
    return fd;
}

} // namespace

int main(int argc, char *argv[])
{
    struct sigaction sa = {};
    sa.sa_handler = OnTerm;
    ::sigaction(SIGTERM, &sa, nullptr);

    const std::string self = SelfPath();
    char cwd[PATH_MAX] = "";
    if (!::getcwd(cwd, sizeof(cwd)))
        cwd[0] = 0;
    std::string line = "start " + std::to_string(::getpid()) + " " + cwd;
    for (int i = 0; i < argc; ++i)
        line += std::string(" ") + argv[i];

    int port = 0;
    std::ifstream(self + ".port") >> port;
    const suite::UniqueFd listener = port > 0 ? ListenOn(port) : suite::UniqueFd();
    AppendLine(self + ".log", line + (port > 0 && !listener.IsValid() ? " listen-failed" : ""));

    // A stand-in that a failed test leaves behind must not outlive the run.
    constexpr int kMaxLifeTicks = 120 * 20;
    for (int tick = 0; !g_term && tick < kMaxLifeTicks; ++tick) {
        pollfd p{listener.Get(), POLLIN, 0};
        if (::poll(&p, listener.IsValid() ? 1 : 0, 50) > 0 && (p.revents & POLLIN)) {
            // Closed at once: a connection is all a caller looks for.
            const suite::UniqueFd accepted(::accept(listener.Get(), nullptr, nullptr));
        }
    }
    AppendLine(self + ".log", "term " + std::to_string(::getpid()));
    return 0;
}
