// A writer of a settings file hung while it holds the file's lock, as a
// deadlocked program leaves it: a child process that holds a write lock on
// "<file>.lock" (bound to its open file, as the profile writers take it) and
// sleeps in a read (state S). Its holder record names the child itself, or,
// forged, another running process. The child may run as another account
// (root only): it opens the lock file first, then takes that account and
// the lock. Let go (and reaped) with this object.
#pragma once

#include "suite/testing/ChildWait.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace suite {

// The process and thread a holder record names; 0: the holder itself.
struct LockHolderRecord {
    long pid = 0;
    long tid = 0;
};

class HungLockHolder {
public:
    explicit HungLockHolder(const std::string &lockPath, LockHolderRecord record = LockHolderRecord(),
                            uid_t asUser = uid_t(-1))
    {
        int ready[2], hold[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(hold, O_CLOEXEC) != 0) {
            m_why = std::string("no pipe: ") + std::strerror(errno);
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0)
                ::_exit(3);
            if (asUser != uid_t(-1) && (::setgroups(0, nullptr) != 0 || ::setresgid(asUser, asUser, asUser) != 0 ||
                                        ::setresuid(asUser, asUser, asUser) != 0))
                ::_exit(4);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            // After a write under way, as any writer of the file.
            int locked;
            while ((locked = ::fcntl(fd, F_OFD_SETLKW, &lock)) != 0 && errno == EINTR) {}
            if (locked != 0)
                ::_exit(5);
            char byte = 1;
            if (::write(ready[1], &byte, 1) != 1)
                ::_exit(6);
            // Sleeps until the test lets go (or ends).
            while (::read(hold[0], &byte, 1) < 0 && errno == EINTR) {}
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        m_release = hold[1];
        // A writer of the file lets it go within its own bound.
        struct pollfd readable = {ready[0], POLLIN, 0};
        int polled;
        while ((polled = ::poll(&readable, 1, kTakeLockMs)) < 0 && errno == EINTR) {}
        char byte = 0;
        const ssize_t n = polled == 1 ? ::read(ready[0], &byte, 1) : -1;
        ::close(ready[0]);
        if (m_pid < 0 || n != 1) {
            m_why = "the holder did not take the lock";
            if (m_pid > 0)
                ::kill(m_pid, SIGKILL);
            return;
        }
        // "<pid> <tid>\n" at the start of the lock file, as a writer leaves it.
        const long pid = record.pid ? record.pid : static_cast<long>(m_pid);
        const long tid = record.pid ? record.tid : static_cast<long>(m_pid);
        char text[32];
        std::snprintf(text, sizeof(text), "%11ld %11ld\n", pid, tid);
        const int fd = ::open(lockPath.c_str(), O_WRONLY | O_CLOEXEC);
        m_holding = fd >= 0 && ::pwrite(fd, text, 24, 0) == 24;
        if (fd >= 0)
            ::close(fd);
        if (!m_holding)
            m_why = std::string("the holder record cannot be written: ") + std::strerror(errno);
    }
    ~HungLockHolder() { LetGo(); }
    HungLockHolder(const HungLockHolder &) = delete;
    HungLockHolder &operator=(const HungLockHolder &) = delete;

    bool Holding() const { return m_holding; }
    const std::string &Why() const { return m_why; }
    pid_t Pid() const { return m_pid; }

    // Wakes the child, which ends and so lets the lock go.
    void LetGo()
    {
        if (m_release >= 0)
            ::close(m_release);
        m_release = -1;
        if (m_pid > 0) {
            int status = 0;
            WaitForChild(m_pid, &status);
        }
        m_pid = -1;
        m_holding = false;
    }

private:
    static constexpr int kTakeLockMs = 30000;

    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holding = false;
    std::string m_why;
};

} // namespace suite
