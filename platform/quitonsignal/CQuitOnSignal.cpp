/*
 * Turns SIGTERM and SIGINT into a quit of the Qt event loop: the handler writes the signal number
 * as one byte into a shared nonblocking socket pair, and a notifier on the other end runs
 * OnReadable in the event loop, which drains the bytes and quits. InstallHandlers must set up the
 * pair and handlers before the constructor creates the notifier, and the destructor restores the
 * default actions and closes both ends.
 */
#include "CQuitOnSignal.h"

#include "suite/UniqueFd.h"
#include "tressic/Tressic.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The handler writes to the first, the notifier reads the second.
suite::UniqueFd g_signalEnd;
suite::UniqueFd g_readEnd;
} // namespace

bool CQuitOnSignal::InstallHandlers()
{
    // An open pair marks the handlers as installed, so later calls change nothing.
    if (g_signalEnd.Get() >= 0)
        return true;
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return false;
    g_signalEnd.Reset(fds[0]);
    g_readEnd.Reset(fds[1]);
    struct sigaction sa = {};
    sa.sa_handler = &CQuitOnSignal::Handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    return true;
}

CQuitOnSignal::CQuitOnSignal(QObject *parent) : QObject(parent)
{
    if (!InstallHandlers()) {
        TRESSIC_LOGF(TRESSIC_ERROR, "CVorla", "quit signal watcher not installed");
        return;
    }
    m_pNotifier = new QSocketNotifier(g_readEnd.Get(), QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CQuitOnSignal::OnReadable);
}

CQuitOnSignal::~CQuitOnSignal()
{
    // A watcher whose install failed owns nothing and leaves the handlers alone.
    if (!m_pNotifier)
        return;
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    delete m_pNotifier;
    m_pNotifier = nullptr;
    g_signalEnd.Reset();
    g_readEnd.Reset();
}

void CQuitOnSignal::Handler(int signalNumber)
{
    const char byte = static_cast<char>(signalNumber);
    ssize_t n = ::write(g_signalEnd.Get(), &byte, 1);
    (void)n;
}

void CQuitOnSignal::OnReadable()
{
    char byte = 0;
    // The read end is nonblocking, so the loop ends once drained: signals queued before the loop
    // ran each emit once, then a single quit follows.
    while (::read(g_readEnd.Get(), &byte, 1) == 1) {
        TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "signal %d: quitting", static_cast<int>(byte));
        emit SigQuitRequested(byte);
    }
    QCoreApplication::quit();
}
