// Receiving side of the window-message link (sending side and wire format:
// win32/WindowMessage.h, win32/WindowMessageWire.h).
//
// A top-level widget attaches itself under its window title: its socket is
// served while the title stands, served anew when the title changes, and
// withdrawn when the widget is destroyed. Each message is handed to the
// widget's own nativeEvent with the type "windows_generic_MSG" and a MSG*
// (hwnd the widget's window id, WM_COPYDATA, wParam the sender's window id,
// lParam a COPYDATASTRUCT*); the result it leaves becomes the sender's.
//
// A live socket of another program (also a stopped one's) is never taken
// over; a stale one is replaced under the title's lock. A request whose
// sender stopped waiting (past its time-out, so it reported the message as
// not delivered) is dropped unanswered and logged. Peers of another user
// are closed unread; a malformed or truncated request is closed without a
// reply and logged.
// A connection that sends nothing within the idle time-out is closed, and a
// peer process holds at most kMaxConnectionsPerPeer at once (more are closed
// at once): idle connections cannot hold the receiver at its descriptor
// limit. Both are logged as one summary line per burst.
//
// Thread contract: GUI thread only. Requests are read through the event
// loop without blocking it; the handler runs on the GUI thread and the reply
// is written after it has returned.
#pragma once

#include <QObject>
#include <QString>

#include <QTimer>

#include <map>
#include <memory>
#include <sys/types.h>

class QWidget;

namespace win32 {

class WindowMessageReceiver : public QObject {
    Q_OBJECT
public:
    // The receiver of `window` (made on the first call, a child of the
    // widget). It serves the current title when there is one.
    static WindowMessageReceiver *Attach(QWidget *window);
    ~WindowMessageReceiver() override;

    bool IsServing() const;
    QString ServedTitle() const;
    static constexpr int kMaxConnectionsPerPeer = 8;
    static constexpr int kIdleTimeoutMs = 2000;
    static constexpr int kSummaryDelayMs = 5000;

    // A connection that has sent no whole request by then is closed.
    void SetRequestTimeout(int ms);
    // A connection that has sent nothing by then is closed (tests).
    void SetIdleTimeout(int ms);

signals:
    // After each dispatched message, with its code (tests and logs).
    void messageHandled(quint64 code, qint64 result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowMessageReceiver(QWidget *window);
    void Serve(const QString &title);
    void Withdraw();
    void AcceptPending();
    // Hands one message to the window's nativeEvent; returns its result.
    long Dispatch(quint64 wParam, quint64 code, const QByteArray &payload);
    void ConnectionClosed(pid_t peer);
    // Counts a connection closed for idling or over the cap; the summary
    // goes to the log once the burst has passed.
    void NoteDropped(bool idle);
    void LogSummary();

    class Connection;
    struct Listener;
    QWidget *m_window;
    std::unique_ptr<Listener> m_listener;
    int m_requestTimeoutMs = 30000;
    int m_idleTimeoutMs = kIdleTimeoutMs;
    std::map<pid_t, int> m_openByPeer;
    long long m_idleClosed = 0;
    long long m_overCap = 0;
    QTimer m_summaryTimer;
};

} // namespace win32
