#include "portprobe/PortProbe.h"

#include "suite/UniqueFd.h"
#include "suite/testing/SpinUntil.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kBindWaitMs = 2000;

// A listener on 127.0.0.1; port 0 picks a free one. No SO_REUSEADDR, so a
// left-over connection on the port would make the bind fail.
struct Listener {
    suite::UniqueFd fd;
    uint16_t port = 0;
    int bindError = 0;

    explicit Listener(uint16_t wanted)
    {
        fd.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(wanted);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd.Get(), reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0 || ::listen(fd.Get(), 16) != 0) {
            bindError = errno;
            return;
        }
        socklen_t len = sizeof(a);
        ::getsockname(fd.Get(), reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
    }
};

} // namespace

TEST(PortProbe, ListenerAnswersInUseAndNoListenerNot)
{
    uint16_t port;
    {
        Listener l(0);
        ASSERT_EQ(l.bindError, 0);
        port = l.port;
        EXPECT_TRUE(portprobe::IsLocalPortInUse(port));
    }
    EXPECT_FALSE(portprobe::IsLocalPortInUse(port));
}

// The probe must never take the port from the program that is starting to
// listen there, whether the port is free or already served.
TEST(PortProbe, ProbingNeverBlocksAServerFromBinding)
{
    uint16_t port;
    {
        Listener l(0);
        port = l.port;
    }
    std::atomic<bool> stop{false};
    std::atomic<int> probes{0};
    std::thread prober([&] {
        while (!stop) {
            portprobe::IsLocalPortInUse(port, 50);
            ++probes;
        }
    });
    int failures = 0;
    for (int round = 0; round < 200; ++round) {
        // The connections the probes left queued at the last listener go
        // with its close, a moment later in the kernel: a bind right after
        // it may have to try again. A connection of a probe that stayed
        // (one in TIME_WAIT) would keep the port for a minute.
        std::unique_ptr<Listener> served;
        if (!suite::SpinUntil(
                [&] {
                    served = std::make_unique<Listener>(port);
                    return served->bindError == 0;
                },
                kBindWaitMs))
            ++failures;
        // Let a few probes reach the served port before it closes again.
        int seen = probes.load();
        while (probes.load() < seen + 2)
            std::this_thread::yield();
    }
    stop = true;
    prober.join();
    EXPECT_EQ(failures, 0);
    EXPECT_GT(probes.load(), 200);
}
