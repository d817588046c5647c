// The X server as this library asks it: one connection of our own to the
// display Qt uses, kept for the process (Qt's own is not reachable through
// its public headers). xcb answers an error, a window gone for instance,
// with an empty reply, not a process-wide handler. GUI thread.
#pragma once

#include "suite/XcbReply.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace screenplace {

using suite::Reply;
using suite::XcbReply;

struct XServer {
    XServer(xcb_connection_t *c, xcb_window_t r) : connection(c), root(r) {}
    ~XServer() { xcb_disconnect(connection); }
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    xcb_connection_t *const connection;
    const xcb_window_t root;
};

// Null without an X server (or with a broken connection); only where Qt
// itself runs on X.
const XServer *Server();

// The window is a window manager's client (WM_STATE normal or iconic).
bool IsManaged(const XServer &server, xcb_window_t window);
// The nearest ancestor of `window` (itself not counted) that a window manager
// manages: the top-level window of the program that holds `window`; 0 when
// none does (no manager, or not inside another window).
xcb_window_t ManagedAncestor(const XServer &server, xcb_window_t window);

} // namespace screenplace
