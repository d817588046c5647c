/*
 * Waits for the X server to report that a given window was reparented, with a time limit. Start
 * takes the native id, installs this object as an application-wide native event filter and starts
 * a single-shot timer. A matching reparent event queues End(true), and the timer calls End(false).
 * End acts only once per Start: it removes the filter, stops the timer and emits SigEnded.
 * WaitUntilEnded runs a local event loop until that signal.
 */
#include "CHostEmbedWait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>

#include <xcb/xproto.h>

CHostEmbedWait::CHostEmbedWait(QWidget *window) : m_pWindow(window)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { End(false); });
}

CHostEmbedWait::~CHostEmbedWait()
{
    if (m_bWaiting)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void CHostEmbedWait::Start(int iTimeoutMs)
{
    if (m_bWaiting)
        return;
    // winId() creates the native window if needed, so the id is known before the window is shown.
    m_wid = static_cast<quintptr>(m_pWindow->winId());
    m_bWaiting = true;
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_timer.start(iTimeoutMs);
}

void CHostEmbedWait::WaitUntilEnded()
{
    // Without this check, a wait that had already ended would leave the loop with no signal to
    // quit it.
    if (!m_bWaiting)
        return;
    QEventLoop loop;
    connect(this, &CHostEmbedWait::SigEnded, &loop, &QEventLoop::quit);
    loop.exec();
}

bool CHostEmbedWait::nativeEventFilter(const QByteArray &eventType, void *message, long *)
{
    if (!m_bWaiting || !message || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Masking with 0x7f drops the bit that marks a sent event, so those compare by type too.
    if ((event->response_type & 0x7f) != XCB_REPARENT_NOTIFY)
        return false;
    // Unmapped, the window is no window manager's: whoever reparents it is
    // the host putting it into its container.
    const auto *reparent = static_cast<const xcb_reparent_notify_event_t *>(message);
    if (reparent->window == xcb_window_t(m_wid)) {
        // Shown after this event's own handling, not inside it.
        QMetaObject::invokeMethod(
            this, [this] { End(true); }, Qt::QueuedConnection);
    }
    return false;
}

void CHostEmbedWait::End(bool bEmbedded)
{
    if (!m_bWaiting)
        return;
    m_bWaiting = false;
    m_timer.stop();
    QCoreApplication::instance()->removeNativeEventFilter(this);
    emit SigEnded(bEmbedded);
}
