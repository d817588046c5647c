#include "screenplace/CKeepAboveHost.h"

#include "XServer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace screenplace {

namespace {

// A window a manager frames: no pop-up menu or tip (override-redirect), no
// full-screen window (nothing to stand above).
bool IsFramed(const QWindow &window)
{
    if (!window.isTopLevel() || (window.flags() & Qt::BypassWindowManagerHint) ||
        (window.windowStates() & Qt::WindowFullScreen))
        return false;
    switch (window.type()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
    case Qt::ForeignWindow:
        return false;
    default:
        return true;
    }
}

// Qt writes WM_TRANSIENT_FOR from the transient parent at each show only
// for these kinds; a window-modal one is blocked through its parent, which
// stays then.
bool QtWritesTransientFor(const QWindow &window)
{
    switch (window.type()) {
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
    case Qt::SplashScreen:
    case Qt::Drawer:
        return window.modality() != Qt::WindowModal;
    default:
        return false;
    }
}

bool HasNativeWindow(const QWindow *window)
{
    return window && window->handle();
}

// The parent Qt gives a window of a widget: its parent widget's window.
QWindow *OwnParent(const QWindow &window)
{
    const QWidget *widget = HasNativeWindow(&window) ? QWidget::find(window.winId()) : nullptr;
    const QWidget *parent = widget ? widget->parentWidget() : nullptr;
    return parent ? parent->window()->windowHandle() : nullptr;
}

void SetTransientFor(const XServer &server, xcb_window_t window, xcb_window_t parent)
{
    xcb_change_property(server.connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                        32, 1, &parent);
    xcb_flush(server.connection);
}

// Kept on each QWindow made to stand on another window (gone with it): that
// window's X id, and whether it still waits for its first exposure to be
// written.
const char kStandsOn[] = "_screenplace_stands_on";
const char kPending[] = "_screenplace_stands_on_pending";

uint32_t StandsOn(const QWindow &window)
{
    return window.property(kStandsOn).value<quint32>();
}

} // namespace

CKeepAboveHost::CKeepAboveHost(QWidget &embedded) : m_embedded(&embedded)
{
    if (QGuiApplication *app = qGuiApp)
        app->installEventFilter(this);
}

CKeepAboveHost::~CKeepAboveHost()
{
    // Windows standing on the host's window get Qt's own parent back.
    if (m_host)
        for (QWindow *window : QGuiApplication::topLevelWindows())
            if (window->transientParent() == m_host.get())
                window->setTransientParent(OwnParent(*window));
}

void CKeepAboveHost::BringToFront(QWidget &window)
{
    if (window.isMinimized())
        window.showNormal();
    else
        window.show();
    window.raise();
    window.activateWindow();
}

bool CKeepAboveHost::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWindowType())
        return false;
    auto *window = static_cast<QWindow *>(watched);
    switch (event->type()) {
    case QEvent::Show: // before Qt writes the parent and maps the window
        Adopt(*window);
        break;
    case QEvent::Expose:
        WritePending(*window);
        break;
    case QEvent::Hide: // once unmapped
        window->setProperty(kPending, QVariant());
        PassOnFrom(*window);
        break;
    default:
        break;
    }
    return false;
}

void CKeepAboveHost::Adopt(QWindow &window)
{
    if (!IsFramed(window) || &window == EmbeddedWindow() || !HasNativeWindow(&window))
        return;
    QWindow *anchor = AnchorFor(window);
    if (!anchor) {
        // Not embedded (any more): a host's window set before goes.
        if (window.transientParent() && window.transientParent()->type() == Qt::ForeignWindow)
            window.setTransientParent(OwnParent(window));
        window.setProperty(kStandsOn, QVariant());
        return;
    }
    window.setProperty(kStandsOn, QVariant::fromValue(quint32(anchor->winId())));
    if (QtWritesTransientFor(window))
        window.setTransientParent(anchor);
    else
        // Qt deletes the property of other kinds as it shows them, on a
        // connection of its own: written once the server has shown the
        // window, so after Qt's requests of the show.
        window.setProperty(kPending, true);
}

void CKeepAboveHost::WritePending(QWindow &window)
{
    const XServer *server = Server();
    if (!window.property(kPending).toBool() || !window.isExposed() || !server || !HasNativeWindow(&window))
        return;
    window.setProperty(kPending, QVariant());
    SetTransientFor(*server, xcb_window_t(window.winId()), xcb_window_t(StandsOn(window)));
}

void CKeepAboveHost::PassOnFrom(const QWindow &hidden)
{
    const XServer *server = Server();
    if (hidden.type() == Qt::ForeignWindow || !HasNativeWindow(&hidden) || !server)
        return;
    const auto hiddenId = uint32_t(hidden.winId());
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        const bool onHidden = window->transientParent() == &hidden || StandsOn(*window) == hiddenId;
        if (!onHidden || !window->isVisible() || !IsFramed(*window) || !HasNativeWindow(window))
            continue;
        QWindow *anchor = AnchorFor(*window);
        if (!anchor)
            continue;
        window->setProperty(kStandsOn, QVariant::fromValue(quint32(anchor->winId())));
        if (QtWritesTransientFor(*window))
            window->setTransientParent(anchor);
        SetTransientFor(*server, xcb_window_t(window->winId()), xcb_window_t(anchor->winId()));
    }
}

QWindow *CKeepAboveHost::AnchorFor(const QWindow &window)
{
    const XServer *server = Server();
    if (!server)
        return nullptr;
    // A parent of the program's own that a manager frames holds.
    const QWindow *own = window.transientParent();
    if (own && own->type() != Qt::ForeignWindow && own->isVisible() && HasNativeWindow(own) &&
        IsManaged(*server, xcb_window_t(own->winId())))
        return nullptr;
    // The user is in the program's full-screen window.
    for (QWindow *shown : QGuiApplication::topLevelWindows())
        if (shown != &window && shown->type() != Qt::ForeignWindow && shown->isVisible() &&
            (shown->windowStates() & Qt::WindowFullScreen) && HasNativeWindow(shown) &&
            IsManaged(*server, xcb_window_t(shown->winId())))
            return shown;
    const QWindow *embedded = EmbeddedWindow();
    if (!HasNativeWindow(embedded))
        return nullptr;
    const xcb_window_t host = ManagedAncestor(*server, xcb_window_t(embedded->winId()));
    return host ? WindowFor(host) : nullptr;
}

QWindow *CKeepAboveHost::WindowFor(uint32_t xWindow)
{
    // The host may be a window of this process.
    for (QWindow *window : QGuiApplication::allWindows())
        if (window->type() != Qt::ForeignWindow && HasNativeWindow(window) && uint32_t(window->winId()) == xWindow)
            return window;
    if (!m_host || m_hostId != xWindow) {
        m_host.reset(QWindow::fromWinId(WId(xWindow)));
        m_hostId = xWindow;
    }
    return m_host.get();
}

QWindow *CKeepAboveHost::EmbeddedWindow() const
{
    return m_embedded ? m_embedded->window()->windowHandle() : nullptr;
}

} // namespace screenplace
