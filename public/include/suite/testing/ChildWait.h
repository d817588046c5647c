// Waits up to a minute for a forked child; kills it when it does not end, so
// a hung child never outlives its test. RunInChild runs a step that may
// block or never end (a read of a FIFO, of a device) in such a child.
#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace suite {

inline bool WaitForChild(pid_t child, int *status)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pid_t ended = 0;
    while ((ended = waitpid(child, status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ended == child)
        return true;
    kill(child, SIGKILL);
    waitpid(child, status, 0);
    return false;
}

// Runs `body` in a forked child and gives back what it returned, "<hung>"
// when it did not end within `timeoutMs` (it is killed then) or
// "<failed: …>" when it could not hand its text over. The text must fit the
// pipe (a few KiB): the child writes it before it ends.
inline std::string RunInChild(const std::function<std::string()> &body, int timeoutMs = 10000)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "<no pipe>";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const std::string out = body();
        const ssize_t n = ::write(fds[1], out.data(), out.size());
        ::_exit(n == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool ended = false;
    while (!(ended = ::waitpid(child, &status, WNOHANG) == child) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof(buf))) > 0)
        out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    if (!ended)
        return "<hung>";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "<failed: " + out + ">";
}

} // namespace suite
