#include "CQuitOnSignal.h"

#include "suite/testing/ChildWait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A program's standard error whose reader has gone, written as the toolkit
// and the libraries write it (stdio, unbuffered), and as a pipe to a child
// is: the writes fail, the program goes on.
TEST(QuitOnSignal, AGoneReaderFailsTheWriteInsteadOfEndingTheProgram)
{
    enum Result { kDone = 0, kNoPipe = 10, kNotInstalled, kStdioWritten, kWritten };
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        std::signal(SIGPIPE, SIG_DFL); // as a program starts
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0 || dup2(ends[1], STDERR_FILENO) < 0)
            _exit(kNoPipe);
        ::close(ends[0]);
        if (!CQuitOnSignal::InstallHandlers())
            _exit(kNotInstalled);
        if (std::fprintf(stderr, "a warning nobody reads\n") >= 0)
            _exit(kStdioWritten);
        if (::write(ends[1], "x", 1) >= 0 || errno != EPIPE)
            _exit(kWritten);
        _exit(kDone);
    }
    int status = 0;
    ASSERT_TRUE(suite::WaitForChild(program, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kDone)
        << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                : "result " + std::to_string(WEXITSTATUS(status)));
}

} // namespace
