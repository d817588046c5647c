// A write to a pipe whose reader may have gone, without SIGPIPE: the write
// fails with EPIPE instead, as a socket's send with MSG_NOSIGNAL does. For
// code that may run in another's process (the host control inside its
// host), whose signal dispositions are not ours to change: SIGPIPE is
// blocked for the calling thread only, around the one write, and the signal
// that write raised is taken back; one that was pending before is left as
// it was.
#pragma once

#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace suite {

// write(2) on fd, without a signal when the reader has gone.
inline ssize_t WriteWithoutSigPipe(int fd, const void *data, size_t size)
{
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t callers;
    if (const int error = pthread_sigmask(SIG_BLOCK, &pipeOnly, &callers)) {
        errno = error;
        return -1;
    }
    sigset_t pending;
    sigemptyset(&pending);
    const bool pendingBefore = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    const ssize_t written = ::write(fd, data, size);
    const int error = errno;
    if (written < 0 && error == EPIPE && !pendingBefore) {
        // The kernel raised it for this thread: taken back before the
        // caller's mask returns.
        const timespec now{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &now) < 0 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &callers, nullptr);
    errno = error;
    return written;
}

} // namespace suite
