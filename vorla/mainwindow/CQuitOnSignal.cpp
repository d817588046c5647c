/*
 * Turns SIGTERM and SIGINT into an orderly quit of the Qt event loop. The signal handler only
 * writes the signal number as one byte into one end of a process-wide socket pair. A
 * QSocketNotifier on the other end wakes the GUI thread. There, OnReadable logs and emits each
 * byte read, then quits the application. The destructor puts the default handlers back before it
 * closes both ends.
 */
#include "CQuitOnSignal.h"

#include "tressic/Tressic.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Both ends of the socket pair, or -1 while no handlers are installed; the handler writes to [0]
// and the notifier reads [1].
int g_fds[2] = {-1, -1};
}

bool CQuitOnSignal::InstallHandlers()
{
    // Already installed: a second call keeps the existing pair and handlers.
    if (g_fds[0] >= 0)
        return true;
    // Non-blocking, so the handler's write never stalls it and the read loop in OnReadable stops
    // once the pair is drained.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0) {
        g_fds[0] = g_fds[1] = -1;
        return false;
    }
    struct sigaction sa = {};
    sa.sa_handler = &CQuitOnSignal::Handler;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART restarts system calls the signal interrupts instead of failing them with EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    return true;
}

CQuitOnSignal::CQuitOnSignal(QObject *parent) : QObject(parent)
{
    if (!InstallHandlers()) {
        TRESSIC_LOGF(TRESSIC_ERROR, "CVorla", "quit signal watcher not installed");
        return;
    }
    m_pNotifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CQuitOnSignal::OnReadable);
}

CQuitOnSignal::~CQuitOnSignal()
{
    if (!m_pNotifier)
        return;
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    delete m_pNotifier;
    m_pNotifier = nullptr;
    // Plain descriptors: the signal handler writes to them.
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    // Reset so a later InstallHandlers makes a new pair.
    g_fds[0] = g_fds[1] = -1;
}

void CQuitOnSignal::Handler(int signalNumber)
{
    const char byte = static_cast<char>(signalNumber);
    ssize_t n = ::write(g_fds[0], &byte, 1);
    (void)n;
}

void CQuitOnSignal::OnReadable()
{
    char byte = 0;
    while (::read(g_fds[1], &byte, 1) == 1) {
        TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "signal %d: quitting", static_cast<int>(byte));
        emit SigQuitRequested(byte);
    }
    QCoreApplication::quit();
}
