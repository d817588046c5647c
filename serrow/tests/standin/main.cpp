// Stands in for the video program and the sibling in the watchdog's tests.
// Copied under a unique name, it appends one line per start to "<exe>.log"
// (pid, folder, arguments), listens on the port named in "<exe>.port" when
// that file exists, and on SIGTERM appends "term <pid>" and exits 0.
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

void onTerm(int)
{
    g_term = 1;
}

std::string selfPath()
{
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

void appendLine(const std::string &file, const std::string &line)
{
    std::ofstream(file, std::ios::app) << line << '\n';
}

int listenOn(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int main(int argc, char *argv[])
{
    struct sigaction sa = {};
    sa.sa_handler = onTerm;
    ::sigaction(SIGTERM, &sa, nullptr);

    const std::string self = selfPath();
    char cwd[PATH_MAX] = "";
    if (!::getcwd(cwd, sizeof(cwd)))
        cwd[0] = 0;
    std::string line = "start " + std::to_string(::getpid()) + " " + cwd;
    for (int i = 0; i < argc; ++i)
        line += std::string(" ") + argv[i];

    int port = 0;
    std::ifstream(self + ".port") >> port;
    int listener = port > 0 ? listenOn(port) : -1;
    appendLine(self + ".log", line + (port > 0 && listener < 0 ? " listen-failed" : ""));

    // A stand-in that a failed test leaves behind must not outlive the run.
    constexpr int kMaxLifeTicks = 120 * 20;
    for (int tick = 0; !g_term && tick < kMaxLifeTicks; ++tick) {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, listener >= 0 ? 1 : 0, 50) > 0 && (p.revents & POLLIN)) {
            int c = ::accept(listener, nullptr, nullptr);
            if (c >= 0)
                ::close(c);
        }
    }
    appendLine(self + ".log", "term " + std::to_string(::getpid()));
    return 0;
}
