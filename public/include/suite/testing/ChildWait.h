// Waits up to a minute for a forked child; kills it when it does not end, so
// a hung child never outlives its test.
#pragma once

#include <chrono>
#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>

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

} // namespace suite
