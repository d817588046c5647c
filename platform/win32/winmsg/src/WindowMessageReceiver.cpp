/*
 * Serves a widget's window title as a Unix socket and turns each request read from it into a
 * WM_COPYDATA call of the widget's nativeEvent. Attach makes one receiver per widget, which
 * watches title changes through an event filter; Serve withdraws the old Listener, refuses a title
 * whose socket another program still holds, and then listens under the title's lock. Readability
 * of the listening socket triggers AcceptPending, which checks each peer's uid and per-process
 * count and hands the connection to a Connection. The Connection feeds bytes to a
 * WindowMessageReader under an idle, then a request, time-out; on a whole request it calls
 * Dispatch, writes the reply and closes. Connections share m_openByPeer and the drop counters with
 * the receiver, which reports drops as one delayed summary line.
 */
#include "win32/WindowMessageReceiver.h"

#include "suite/UniqueFd.h"
#include "win32/WindowMessage.h"
#include "win32/WindowMessageWire.h"

#include "mossen/UnixSocket.h"
#include "tressic/Tressic.h"

#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace win32 {

namespace {
using suite::UniqueFd;
// Module tag passed to every TressicLog call in this file.
const char kModule[] = "win32";

// nativeEvent is protected in QWidget; a pointer to it taken through a
// subclass calls the widget's own override.
struct NativeEventAccess : QWidget {
    using QWidget::nativeEvent;
};
} // namespace

// The served socket and the lock that marks it ours.
struct WindowMessageReceiver::Listener {
    QString title;
    std::string path;
    UniqueFd socket;
    UniqueFd lock;
    std::unique_ptr<QSocketNotifier> notifier;

    // Members are destroyed only after this body, in reverse order of declaration.
    ~Listener()
    {
        // The notifier goes first so it stops watching the socket descriptor before that
        // descriptor is closed.
        notifier.reset();
        // Remove the names while the lock is still held, so that no starting
        // program sees a half-withdrawn title.
        if (!path.empty()) {
            ::unlink(path.c_str());
            ::unlink((path + ".lock").c_str());
        }
    }
};

// One accepted connection: reads one request through the event loop.
class WindowMessageReceiver::Connection : public QObject {
public:
    // Parented to the receiver, so a connection still open when the receiver is destroyed goes
    // with it.
    Connection(WindowMessageReceiver *owner, UniqueFd fd, pid_t peer, int idleTimeoutMs, int requestTimeoutMs)
        : QObject(owner), m_owner(owner), m_fd(std::move(fd)), m_notifier(m_fd.Get(), QSocketNotifier::Read),
          m_peer(peer), m_requestTimeoutMs(requestTimeoutMs)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Nothing received means an idle connection; it is only counted for the burst summary.
            // A partial request gets its own log line instead.
            if (m_reader.Received() == 0) {
                m_owner->NoteDropped(true);
            } else {
                TressicLog(TRESSIC_WARN, kModule, "window messages: no whole request within the time-out; closed");
            }
            Close();
        });
        // Nothing sent yet: the short idle time-out; the request's own once
        // its first bytes came.
        m_timer.start(std::min(idleTimeoutMs, requestTimeoutMs));
    }

private:
    // Reads until the socket would block, so one activation drains everything queued. recv
    // returning 0 (end of stream) or an error other than EINTR or EAGAIN ends the connection.
    void OnReadable()
    {
        uint8_t buffer[16384];
        for (;;) {
            ssize_t n = ::recv(m_fd.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n <= 0) {
                // A probe (connect and close) sent nothing: not a message.
                if (m_reader.Received() > 0)
                    Refuse(WindowMessageReader::State::NeedMore);
                else
                    Close();
                return;
            }
            // The first bytes restart the timer with the request time-out, counted from now. For
            // example, idle 2000 ms and request 30000 ms: a peer must send within 2 s and then
            // finish within 30 s of its first byte.
            if (m_reader.Received() == 0)
                m_timer.start(m_requestTimeoutMs);
            // The reader keeps partial headers between calls, so chunk boundaries do not matter.
            WindowMessageReader::State state = m_reader.Feed(buffer, static_cast<size_t>(n));
            if (state == WindowMessageReader::State::Complete) {
                // Nothing more is read from this connection after a complete request.
                Answer();
                return;
            }
            if (state != WindowMessageReader::State::NeedMore) {
                Refuse(state);
                return;
            }
        }
    }

    // Stopping the notifier and timer first keeps the time spent in the handler from counting
    // against the request time-out. It also keeps them from closing the connection while the reply
    // is pending.
    void Answer()
    {
        m_notifier.setEnabled(false);
        m_timer.stop();
        if (SenderGaveUp()) {
            // It has reported the message as not delivered: acting on it now
            // would do what the sender said did not happen.
            TressicLog(TRESSIC_WARN, kModule,
                       "window messages: the sender stopped waiting before its message was read; dropped");
            Close();
            return;
        }
        const WindowMessageRequest &request = m_reader.Request();
        // The reader refuses payloads over 4 MiB, so the size fits the int that QByteArray takes.
        QByteArray payload(reinterpret_cast<const char *>(request.payload.data()),
                           static_cast<int>(request.payload.size()));
        // Taken before Dispatch so the code can tell afterwards whether this object still exists.
        QPointer<Connection> self(this);
        const long result = m_owner->Dispatch(request.wParam, request.dwData, payload);
        // The handler may have destroyed the window, and with it this object.
        if (!self)
            return;
        const std::string reply = EncodeWindowMessageReply(result);
        // Twelve bytes always fit an empty socket buffer.
        if (::send(m_fd.Get(), reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
            static_cast<ssize_t>(reply.size()))
            TressicLog(TRESSIC_WARN, kModule, "window messages: the reply could not be written");
        // Emitted only for messages that reached the handler, not for dropped or refused ones.
        emit m_owner->messageHandled(request.dwData, result);
        Close();
    }

    // Closed for good (not only its writing side): a sender past its bound.
    bool SenderGaveUp() const
    {
        // Uses a zero time-out, so it only samples the current state. A peer that shut just its
        // writing side and waits for the reply does not raise POLLHUP and is still answered.
        pollfd p{m_fd.Get(), POLLOUT, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
    }

    void Refuse(WindowMessageReader::State state)
    {
        // Describe names the state, for example a bad magic or too large.
        TressicLog(TRESSIC_WARN, kModule, "window messages: %s after %zu bytes; closed without a reply",
                   WindowMessageReader::Describe(state), m_reader.Received());
        Close();
    }

    // Several paths can reach Close (the timer, end of stream, Answer). The descriptor's validity
    // makes any call after the first do nothing, so the per-peer count drops once.
    void Close()
    {
        if (!m_fd.IsValid())
            return;
        m_notifier.setEnabled(false);
        m_timer.stop();
        m_fd.Reset();
        m_owner->ConnectionClosed(m_peer);
        // Deferred because Close runs inside this object's own slots.
        deleteLater();
    }

    WindowMessageReceiver *m_owner;
    UniqueFd m_fd;
    QSocketNotifier m_notifier;
    QTimer m_timer;
    WindowMessageReader m_reader;
    pid_t m_peer;
    int m_requestTimeoutMs;
};

// Only direct children are searched, so each widget has at most one receiver. Later calls return
// the existing one and do not serve again.
WindowMessageReceiver *WindowMessageReceiver::Attach(QWidget *window)
{
    if (!window)
        return nullptr;
    if (auto *existing = window->findChild<WindowMessageReceiver *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new WindowMessageReceiver(window);
}

// The event filter is installed before the first Serve so that later title changes are seen.
WindowMessageReceiver::WindowMessageReceiver(QWidget *window) : QObject(window), m_window(window)
{
    m_summaryTimer.setSingleShot(true);
    connect(&m_summaryTimer, &QTimer::timeout, this, [this] { LogSummary(); });
    window->installEventFilter(this);
    Serve(window->windowTitle());
}

// Pending drop counts are logged now, because the summary timer dies with this object.
WindowMessageReceiver::~WindowMessageReceiver()
{
    Withdraw();
    if (m_idleClosed > 0 || m_overCap > 0)
        LogSummary();
}

bool WindowMessageReceiver::IsServing() const
{
    return m_listener != nullptr;
}

QString WindowMessageReceiver::ServedTitle() const
{
    return m_listener ? m_listener->title : QString();
}

void WindowMessageReceiver::SetRequestTimeout(int ms)
{
    m_requestTimeoutMs = ms;
}

void WindowMessageReceiver::SetIdleTimeout(int ms)
{
    m_idleTimeoutMs = ms;
}

// A peer's entry is erased at zero so the map holds only peers with open connections; an unknown
// pid is ignored.
void WindowMessageReceiver::ConnectionClosed(pid_t peer)
{
    auto it = m_openByPeer.find(peer);
    if (it != m_openByPeer.end() && --it->second <= 0)
        m_openByPeer.erase(it);
}

// The timer starts only on the first drop of a burst. Every drop within the next 5000 ms lands in
// that one summary line; for example, 12 drops in 1 s give one line, not twelve.
void WindowMessageReceiver::NoteDropped(bool idle)
{
    ++(idle ? m_idleClosed : m_overCap);
    if (!m_summaryTimer.isActive())
        m_summaryTimer.start(kSummaryDelayMs);
}

// Counters are reset so the next burst starts from zero.
void WindowMessageReceiver::LogSummary()
{
    TressicLog(TRESSIC_WARN, kModule,
               "window messages: %lld connections closed idle, %lld refused over %d per peer in %d ms", m_idleClosed,
               m_overCap, kMaxConnectionsPerPeer, kSummaryDelayMs);
    m_idleClosed = m_overCap = 0;
}

// A re-set of the same title does not reopen the socket. A title that failed to be served is tried
// again on its next change. An empty title withdraws.
bool WindowMessageReceiver::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowTitleChange && m_window->windowTitle() != ServedTitle())
        Serve(m_window->windowTitle());
    // The event is passed on, never consumed.
    return QObject::eventFilter(watched, event);
}

// The old title is withdrawn first, so a failure below leaves nothing served, never the stale
// title.
void WindowMessageReceiver::Serve(const QString &title)
{
    Withdraw();
    if (title.isEmpty())
        return;
    const std::string utf8 = title.toStdString();
    std::string why;
    const std::string path = WindowMessageSocketPath(utf8, &why);
    if (path.empty()) {
        TressicLog(TRESSIC_WARN, kModule, "window messages: title not served: %s", why.c_str());
        return;
    }
    // Another program serving this title keeps it, also one that takes no
    // connections now (stopped): never waited for.
    bool busy = false;
    // A zero wait makes the check immediate. The probe descriptor is closed at once, and the other
    // side sees it as a connection that sent nothing. busy covers a server whose queue is full.
    if (UniqueFd(ipc::ConnectUnixSocketWithin(path, 0, nullptr, &busy)).IsValid() || busy) {
        TressicLog(TRESSIC_WARN, kModule, "window messages: another program serves this title; not taken over");
        return;
    }
    auto listener = std::make_unique<Listener>();
    int lockFd = -1;
    // The lock descriptor is owned even if listening fails, and is closed together with the
    // listener.
    listener->socket = UniqueFd(ipc::ListenUnixSocket(path, &lockFd));
    listener->lock = UniqueFd(lockFd);
    if (!listener->socket.IsValid()) {
        TressicLog(TRESSIC_WARN, kModule, "window messages: cannot serve the title (busy or not a socket)");
        return;
    }
    // Accepting drains the queue until it would block.
    ::fcntl(listener->socket.Get(), F_SETFL, ::fcntl(listener->socket.Get(), F_GETFL) | O_NONBLOCK);
    listener->title = title;
    listener->path = path;
    // Title and path are set before the notifier exists, so the destructor can unlink them on any
    // later withdrawal.
    listener->notifier = std::make_unique<QSocketNotifier>(listener->socket.Get(), QSocketNotifier::Read);
    connect(listener->notifier.get(), &QSocketNotifier::activated, this, [this] { AcceptPending(); });
    // Assigned only on success, so IsServing is false after any failure above.
    m_listener = std::move(listener);
}

void WindowMessageReceiver::Withdraw()
{
    m_listener.reset();
}

// Accepts until accept4 fails, which includes would-block on the non-blocking listener.
void WindowMessageReceiver::AcceptPending()
{
    if (!m_listener)
        return;
    for (;;) {
        UniqueFd fd(::accept4(m_listener->socket.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd.IsValid())
            return;
        ipc::PeerCredentials peer;
        if (!ipc::GetPeerCredentials(fd.Get(), &peer) || peer.uid != WindowMessageOwnUid()) {
            TressicLog(TRESSIC_WARN, kModule, "window messages: connection of user %u refused unread",
                       static_cast<unsigned>(peer.uid));
            // The connection is closed here, since fd goes out of scope without a byte read.
            continue;
        }
        // operator[] starts a new peer at zero.
        int &open = m_openByPeer[peer.pid];
        // Over the cap, the connection is closed right after accepting. With the cap at 8, a
        // process's 9th concurrent connection is dropped and counted.
        if (open >= kMaxConnectionsPerPeer) {
            NoteDropped(false);
            continue;
        }
        ++open;
        // Owned by its parent (this receiver); it deletes itself when done.
        new Connection(this, std::move(fd), peer.pid, m_idleTimeoutMs, m_requestTimeoutMs);
    }
}

// Builds the message on the stack, so the pointers in it are valid only during the call. An empty
// payload is passed as a null lpData with size 0.
long WindowMessageReceiver::Dispatch(quint64 wParam, quint64 code, const QByteArray &payload)
{
    COPYDATASTRUCT data{static_cast<ULONG_PTR>(code), static_cast<DWORD>(payload.size()),
                        payload.isEmpty() ? nullptr : const_cast<char *>(payload.constData())};
    MSG msg{reinterpret_cast<HWND>(m_window->winId()), WM_COPYDATA, static_cast<WPARAM>(wParam),
            reinterpret_cast<LPARAM>(&data),           0,           {0, 0}};
    // Stays 0 if the widget leaves it untouched. The bool that nativeEvent returns is not used.
    long result = 0;
    auto nativeEvent = &NativeEventAccess::nativeEvent;
    (m_window->*nativeEvent)(QByteArrayLiteral("windows_generic_MSG"), &msg, &result);
    return result;
}

} // namespace win32
