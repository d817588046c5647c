// Keeps the main window off the desktop until its host has taken it in.
//
// A top-level window that is mapped before the host reparents it is taken by
// a reparenting window manager first, which then keeps it from the host (the
// host's area stays empty). So with a host the window gets its native id at
// once (the host embeds by that id) but is shown only when the X server
// reports it reparented, that is, inside the host's container; a host that
// never embeds it (or one too slow) still gets it shown after a bound, so the
// program is never a hidden process. It never consumes an event.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>

class QWidget;

class CHostEmbedWait : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit CHostEmbedWait(QWidget *window);
    ~CHostEmbedWait() override;

    // Makes the window's native id and starts watching for its reparenting,
    // for at most iTimeoutMs.
    void Start(int iTimeoutMs);
    bool IsWaiting() const { return m_bWaiting; }
    // Runs the event loop until the wait has ended (bounded by its time-out).
    void WaitUntilEnded();

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

signals:
    // bEmbedded: reparented by the host; else the time-out ended the wait.
    void SigEnded(bool bEmbedded);

private:
    void End(bool bEmbedded);

    QWidget *m_pWindow;
    quintptr m_wid = 0;
    bool m_bWaiting = false;
    QTimer m_timer;
};
