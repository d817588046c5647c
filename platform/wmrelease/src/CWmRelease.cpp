/*
 * Opens an X connection of its own and keeps that screen's root window and the WM_STATE atom; if
 * the platform is not xcb or the connection fails, the connection stays null and every call reads
 * as free or does nothing. Check reads a window's parent and WM_STATE. Withdraw queues the unmap
 * and the synthetic notice. AwaitRelease chains Check calls on timers until the window is no
 * longer Managed or the bound passes.
 */
#include "wmrelease/CWmRelease.h"

#include "suite/XcbReply.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>

namespace {
const int kLookEveryMs = 10;

using suite::Reply;
using suite::XcbReply;
} // namespace

CWmRelease::CWmRelease()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // xcb_connect reports the default screen number, and the loop steps the roots iterator that
    // many times, so 1 lands on the second root; if rem runs out first, the check below
    // disconnects.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return;
    }
    m_root = screens.data->root;
    const char name[] = "WM_STATE";
    auto atom =
        Reply(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr));
    // A failed intern leaves m_wmState at 0, and Check then decides by the parent alone.
    m_wmState = atom ? atom->atom : 0;
    m_pConnection = connection;
}

CWmRelease::~CWmRelease()
{
    if (m_pConnection)
        xcb_disconnect(m_pConnection);
}

CWmRelease::EState CWmRelease::Check(uint32_t wid)
{
    if (!m_pConnection)
        return EState::Free;
    auto tree = Reply(xcb_query_tree_reply(m_pConnection, xcb_query_tree(m_pConnection, wid), nullptr));
    if (!tree)
        return EState::Gone;
    if (tree->parent != m_root)
        return EState::Managed; // a top-level window's only other parent is a manager's frame
    if (!m_wmState)
        return EState::Free;
    // A manager that does not reparent still marks what it manages; a
    // withdrawn window (state 0) is free.
    auto state = Reply(xcb_get_property_reply(
        m_pConnection, xcb_get_property(m_pConnection, 0, wid, m_wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 2), nullptr));
    // At most two 32-bit units are asked for; fewer than 4 bytes leaves no state word to read.
    if (!state || state->type == XCB_NONE || xcb_get_property_value_length(state.get()) < 4)
        return EState::Free;
    uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(state.get()), sizeof value);
    return value == 0 ? EState::Free : EState::Managed;
}

void CWmRelease::Withdraw(uint32_t wid)
{
    if (!m_pConnection)
        return;
    xcb_unmap_window(m_pConnection, wid);
    // The synthetic notice a manager acts on even when the window was
    // unmapped already.
    xcb_unmap_notify_event_t notice{};
    notice.response_type = XCB_UNMAP_NOTIFY;
    notice.event = m_root;
    notice.window = wid;
    notice.from_configure = 0;
    // The substructure masks on the root reach a manager that selected redirect there; the flush
    // sends it at once because Withdraw waits for no reply.
    xcb_send_event(m_pConnection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&notice));
    xcb_flush(m_pConnection);
}

void CWmRelease::AwaitRelease(uint32_t wid, QObject *context, std::function<bool()> wanted,
                              std::function<void(EState)> done)
{
    // The deadline is kept as it is: rebuilt from its number, Qt would read
    // that as a time from now.
    LookAgain(wid, context, QDeadlineTimer(kReleaseWaitMs), std::move(wanted), std::move(done));
}

void CWmRelease::LookAgain(uint32_t wid, QObject *context, const QDeadlineTimer &deadline, std::function<bool()> wanted,
                           std::function<void(EState)> done)
{
    // Each look is a new single-shot timer owned by context, so the chain stops when context is
    // destroyed; at 10 ms a step and a 1000 ms bound that makes about 100 looks at most.
    QTimer::singleShot(kLookEveryMs, context, [this, wid, context, deadline, wanted, done] {
        if (!wanted())
            return;
        const EState state = Check(wid);
        // Free and Gone end the wait at once; Managed ends it only once the deadline has expired.
        if (state == EState::Managed && !deadline.hasExpired()) {
            LookAgain(wid, context, deadline, wanted, done);
            return;
        }
        done(state);
    });
}
