/*
 * Tests for CExeProcess, which starts a program in a child process. Start can call an optional
 * hook with the child's pid before the program may run. A hook returning false refuses the start,
 * and Start then returns false with a reason in the error string. IsRunning, Pid and WaitStatus
 * report on the child, with WaitStatus read through the wait macros. Terminate(ms) sends SIGTERM,
 * returns true if the child ends within ms, and otherwise ends it with SIGKILL and returns false.
 * The /bin/sh scripts take the argument after the script as $0.
 */
#include "CExeProcess.h"

#include "suite/UniqueFd.h"
#include "suite/testing/ChildWait.h"
#include "suite/testing/SpinUntil.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>

namespace {

TEST(ExeProcess, MissingProgramFileIsReportedAtStart)
{
    CExeProcess process;
    std::string error;
    // The failing exec is reported by Start itself, not discovered later.
    EXPECT_FALSE(process.Start("/nonexistent/Vorla", {"{X}:"}, nullptr, &error));
    EXPECT_NE(error.find("exec"), std::string::npos) << error;
    EXPECT_FALSE(process.IsRunning());
}

TEST(ExeProcess, ProgramRunsOnlyAfterTheSpawnHookAgrees)
{
    QTemporaryDir dir;
    const std::string marker = (dir.path() + "/ran").toStdString();
    CExeProcess refused;
    std::string error;
    pid_t seen = -1;
    // The script creates the marker file named by $0, so the marker's existence shows whether the
    // program ran.
    EXPECT_FALSE(refused.Start(
        "/bin/sh", {"-c", ": > \"$0\"", marker},
        [&](pid_t pid) {
            seen = pid;
            return false;
        },
        &error));
    // The hook still received a real pid, although it refused.
    EXPECT_GT(seen, 0);
    EXPECT_FALSE(refused.IsRunning());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(marker)));

    CExeProcess accepted;
    bool markerBeforeHook = true;
    ASSERT_TRUE(accepted.Start(
        "/bin/sh", {"-c", ": > \"$0\"; exit 3", marker},
        [&](pid_t pid) {
            seen = pid;
            // The child waits at the gate: it cannot have run yet.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            markerBeforeHook = QFileInfo::exists(QString::fromStdString(marker));
            return true;
        },
        &error))
        << error;
    EXPECT_EQ(accepted.Pid(), seen);
    EXPECT_FALSE(markerBeforeHook);
    ASSERT_TRUE(suite::SpinUntil([&] { return !accepted.IsRunning(); }));
    EXPECT_TRUE(WIFEXITED(accepted.WaitStatus()));
    // The script's exit 3 must be visible through WaitStatus once the child is collected.
    EXPECT_EQ(WEXITSTATUS(accepted.WaitStatus()), 3);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(marker)));
}

// A child that ends before the program may run (killed at the gate) is
// reported as not started; the host, which keeps SIGPIPE's default action,
// lives on.
TEST(ExeProcess, AChildGoneBeforeTheGateIsNoStartAndNoSignalForTheHost)
{
    // Each failed check has its own exit code, so the parent can report which one failed. Codes
    // start at 10, away from kDone.
    enum Result { kDone = 0, kStarted = 10, kNoReason, kStillRunning, kNotTheKill };
    // The test runs in a forked host, so a signal that ends the host ends only the fork, and the
    // parent sees it as a signal status.
    const pid_t host = fork();
    ASSERT_GE(host, 0);
    if (host == 0) {
        // The default action is set explicitly, so a SIGPIPE would end the host rather than being
        // ignored through an inherited disposition.
        std::signal(SIGPIPE, SIG_DFL);
        CExeProcess process;
        std::string error;
        const bool started = process.Start(
            "/bin/sh", {"-c", "exit 0"},
            [](pid_t pid) {
                ::kill(pid, SIGKILL);
                // WNOWAIT waits until the child is dead but leaves it unreaped, so CExeProcess can
                // still collect its status.
                siginfo_t info{};
                ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT); // gone, not reaped
                return true;
            },
            &error);
        if (started)
            _exit(kStarted);
        if (error.find("ended before") == std::string::npos)
            _exit(kNoReason);
        if (process.IsRunning())
            _exit(kStillRunning);
        // The collected status must be the SIGKILL sent from the hook.
        if (!WIFSIGNALED(process.WaitStatus()) || WTERMSIG(process.WaitStatus()) != SIGKILL)
            _exit(kNotTheKill);
        // _exit leaves without running atexit handlers or flushing stdio buffers inherited from
        // the test process.
        _exit(kDone);
    }
    int status = 0;
    ASSERT_TRUE(suite::WaitForChild(host, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kDone)
        << (WIFSIGNALED(status) ? "host ended by signal " + std::to_string(WTERMSIG(status))
                                : "result " + std::to_string(WEXITSTATUS(status)));
}

TEST(ExeProcess, HostDescriptorsDoNotPassToTheProgram)
{
    suite::UniqueFd devNull(::open("/dev/null", O_RDONLY)); // deliberately inheritable
    const int fd = devNull.Get();
    // Descriptors 0 to 2 are excluded because the child would have those anyway.
    ASSERT_GE(fd, 3);
    CExeProcess process;
    std::string error;
    // The shell exits 1 if the host's descriptor number is open in its own /proc descriptor table.
    ASSERT_TRUE(process.Start("/bin/sh", {"-c", "[ -e /proc/$$/fd/$0 ] && exit 1; exit 0", std::to_string(fd)}, nullptr,
                              &error))
        << error;
    ASSERT_TRUE(suite::SpinUntil([&] { return !process.IsRunning(); }));
    // The descriptor is closed only after the child has ended.
    devNull.Reset();
    ASSERT_TRUE(WIFEXITED(process.WaitStatus()));
    EXPECT_EQ(WEXITSTATUS(process.WaitStatus()), 0);
}

TEST(ExeProcess, TerminateAsksFirst)
{
    CExeProcess process;
    std::string error;
    ASSERT_TRUE(process.Start("/bin/sleep", {"30"}, nullptr, &error)) << error;
    EXPECT_TRUE(process.IsRunning());
    // sleep dies to SIGTERM, so Terminate returns true within the 5000 ms.
    EXPECT_TRUE(process.Terminate(5000));
    EXPECT_FALSE(process.IsRunning());
    EXPECT_TRUE(WIFSIGNALED(process.WaitStatus()));
    EXPECT_EQ(WTERMSIG(process.WaitStatus()), SIGTERM);
    EXPECT_TRUE(process.Terminate(10)) << "ending an ended process is harmless";
}

TEST(ExeProcess, TerminateKillsAfterTheTimeOut)
{
    QTemporaryDir dir;
    const QString marker = dir.path() + "/trapped";
    CExeProcess process;
    std::string error;
    ASSERT_TRUE(process.Start("/bin/sh",
                              {"-c", "trap '' TERM; : > \"$0\"; while :; do sleep 0.05; done", marker.toStdString()},
                              nullptr, &error))
        << error;
    // Waiting for the marker ensures the TERM trap is set; a SIGTERM arriving earlier would end
    // the shell.
    ASSERT_TRUE(suite::SpinUntil([&] { return QFileInfo::exists(marker); }));
    // false means SIGTERM did not end the child within 200 ms, so SIGKILL was used.
    EXPECT_FALSE(process.Terminate(200));
    EXPECT_FALSE(process.IsRunning());
    EXPECT_TRUE(WIFSIGNALED(process.WaitStatus()));
    EXPECT_EQ(WTERMSIG(process.WaitStatus()), SIGKILL);
}

} // namespace
