#include "suite/NoSigPipe.h"
#include "suite/testing/ChildWait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum Result { kDone = 0, kNoPipe = 10, kWritten, kNotEpipe, kMaskChanged, kOwnSignalLeft, kEarlierSignalTaken };

bool SigPipePending()
{
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

bool SigPipeBlocked()
{
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&mask, SIGPIPE) == 1;
}

// Runs in a forked child with SIGPIPE's default action: a signal left for
// the thread would end it.
Result WriteToAGoneReader(bool callerBlocks, bool pendingBefore)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return kNoPipe;
    ::close(ends[0]);
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    if (callerBlocks)
        pthread_sigmask(SIG_BLOCK, &pipeOnly, nullptr);
    if (pendingBefore)
        pthread_kill(pthread_self(), SIGPIPE);
    const ssize_t n = suite::WriteWithoutSigPipe(ends[1], "x", 1);
    if (n >= 0)
        return kWritten;
    if (errno != EPIPE)
        return kNotEpipe;
    if (SigPipeBlocked() != callerBlocks)
        return kMaskChanged;
    if (SigPipePending() != pendingBefore)
        return pendingBefore ? kEarlierSignalTaken : kOwnSignalLeft;
    return kDone;
}

} // namespace

// A write to a pipe whose reader has gone fails with EPIPE and leaves the
// thread's signals as the caller had them: its mask, and a SIGPIPE it had
// pending before, which is not the write's to take.
TEST(NoSigPipe, AGoneReaderFailsTheWriteAndLeavesTheCallersSignals)
{
    const struct {
        const char *name;
        bool callerBlocks;
        bool pendingBefore;
    } cases[] = {
        {"caller leaves SIGPIPE open", false, false},
        {"caller blocks SIGPIPE", true, false},
        {"caller blocks SIGPIPE, one pending", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGPIPE, SIG_DFL);
            _exit(WriteToAGoneReader(c.callerBlocks, c.pendingBefore));
        }
        int status = 0;
        ASSERT_TRUE(suite::WaitForChild(child, &status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kDone)
            << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                    : "result " + std::to_string(WEXITSTATUS(status)));
    }
}
