#include "CExeProcess.h"

#include "suite/NoSigPipe.h"
#include "suite/UniqueFd.h"
#include "win32/Clock.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool MakePipe(suite::UniqueFd &readEnd, suite::UniqueFd &writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd.Reset(fds[0]);
    writeEnd.Reset(fds[1]);
    return true;
}

ssize_t ReadRetry(int fd, void *buf, size_t len)
{
    ssize_t n;
    do {
        n = ::read(fd, buf, len);
    } while (n < 0 && errno == EINTR);
    return n;
}

} // namespace

CExeProcess::~CExeProcess()
{
    // A still running child is not ended here: its owner decides how long it
    // may take. Reap it if it has already gone so no zombie stays.
    if (m_pid > 0 && !m_bReaped)
        IsRunning();
}

bool CExeProcess::Start(const std::string &strPath, const std::vector<std::string> &args,
                        const std::function<bool(pid_t)> &onSpawned, std::string *pError)
{
    if (m_pid > 0 && !m_bReaped) {
        if (pError)
            *pError = "a process is already running";
        return false;
    }
    m_pid = -1;
    m_bReaped = false;
    m_iWaitStatus = -1;

    // Everything the child needs is prepared before fork: after it only
    // async-signal-safe calls are allowed.
    std::vector<std::string> argStore;
    argStore.reserve(args.size() + 1);
    argStore.push_back(strPath);
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &s : argStore)
        argv.push_back(&s[0]);
    argv.push_back(nullptr);

    suite::UniqueFd gateRead, gateWrite;     // parent -> child: "you may run now"
    suite::UniqueFd reportRead, reportWrite; // child -> parent: errno of a failed exec
    if (!MakePipe(gateRead, gateWrite) || !MakePipe(reportRead, reportWrite)) {
        if (pError)
            *pError = std::string("pipe: ") + std::strerror(errno);
        return false;
    }

    pid_t pid = ::fork();
    if (pid < 0) {
        if (pError)
            *pError = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        gateWrite.Reset();
        reportRead.Reset();
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // The program starts with the default actions whatever the host
        // chose for itself; it sets its own.
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGPIPE, SIG_DFL);
        // None of the host's descriptors (its sockets, its pipe servers) pass
        // to the program; the two gate pipes stay usable until exec.
        ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
        char go = 0;
        if (ReadRetry(gateRead.Get(), &go, 1) != 1)
            _exit(127);
        ::execv(argv[0], argv.data());
        int err = errno;
        ssize_t w = ::write(reportWrite.Get(), &err, sizeof err);
        (void)w;
        _exit(127);
    }

    gateRead.Reset();
    reportWrite.Reset();
    m_pid = pid;
    // The child that never ran is reaped here, with the reason given.
    auto notRun = [&](std::string why) {
        reportRead.Reset();
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        m_bReaped = true;
        m_iWaitStatus = status;
        if (pError)
            *pError = std::move(why);
        return false;
    };
    if (onSpawned && !onSpawned(pid)) {
        // Closing the gate unwritten makes the child leave without running.
        gateWrite.Reset();
        return notRun("start cancelled");
    }
    // A child ended meanwhile (killed before the gate opened) has closed
    // its end: that is no signal for the host, and the program never ran.
    char go = 1;
    ssize_t w;
    do {
        w = suite::WriteWithoutSigPipe(gateWrite.Get(), &go, 1);
    } while (w < 0 && errno == EINTR);
    gateWrite.Reset();
    if (w != 1)
        return notRun("the process ended before it could run " + strPath);

    int childErr = 0;
    ssize_t n = ReadRetry(reportRead.Get(), &childErr, sizeof childErr);
    reportRead.Reset();
    if (n == static_cast<ssize_t>(sizeof childErr)) {
        // The program could not be run: reap the child, which exits at once.
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        m_bReaped = true;
        m_iWaitStatus = status;
        if (pError)
            *pError = std::string("exec ") + strPath + ": " + std::strerror(childErr);
        return false;
    }
    return true;
}

bool CExeProcess::IsRunning()
{
    if (m_pid <= 0 || m_bReaped)
        return false;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(m_pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return true;
    // Ended, or reaped by someone else (ECHILD): either way it is gone.
    m_bReaped = true;
    m_iWaitStatus = r == m_pid ? status : -1;
    return false;
}

bool CExeProcess::Terminate(int iTimeoutMs)
{
    if (!IsRunning())
        return true;
    ::kill(m_pid, SIGTERM);
    const unsigned long long deadline = win32::GetTickCount64() + static_cast<unsigned long long>(iTimeoutMs);
    while (win32::GetTickCount64() < deadline) {
        if (!IsRunning())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!IsRunning())
        return true;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(m_pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    m_bReaped = true;
    m_iWaitStatus = r == m_pid ? status : -1;
    return false;
}
