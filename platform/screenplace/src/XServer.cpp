/*
 * Owns the library's own xcb connection and the queries made on it: whether a window carries a
 * window manager's WM_STATE mark, and which ancestor of a window is the first to carry it. Server
 * opens the connection on its first call under the xcb platform and keeps it for the process.
 * WmState interns the atom once and caches it. IsManaged reads the first 32-bit word of that
 * property. ManagedAncestor walks up through parents with query_tree and calls IsManaged at each
 * step, stopping at the root or after kMaxDepth steps.
 */
#include "XServer.h"

#include <QGuiApplication>

#include <cstring>

namespace screenplace {

namespace {

// Deeper than any program nests windows: a bound on a walk up the tree.
constexpr int kMaxDepth = 64;

xcb_atom_t WmState(const XServer &server)
{
    // The atom is cached on the first call, and later calls ignore the server they are given. If
    // interning fails, NONE stays cached for the process and IsManaged answers false from then on.
    static const xcb_atom_t atom = [&server]() -> xcb_atom_t {
        const char name[] = "WM_STATE";
        auto reply = Reply(xcb_intern_atom_reply(
            server.connection, xcb_intern_atom(server.connection, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }();
    return atom;
}

} // namespace

const XServer *Server()
{
    // This is checked on every call, before the static, so a non-xcb platform never opens a
    // connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    static const std::unique_ptr<XServer> server = []() -> std::unique_ptr<XServer> {
        // The static is initialised only once, so a missing DISPLAY leaves null for the whole
        // process.
        if (!std::getenv("DISPLAY"))
            return nullptr;
        int number = 0;
        // With a null display name, xcb reads DISPLAY and sets number to its screen index.
        xcb_connection_t *connection = xcb_connect(nullptr, &number);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return nullptr;
        }
        xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
        // Steps forward to screen number `number`, so that screen's root is the one kept. If the
        // setup lists fewer screens than that, rem reaches 0 and the connection is dropped.
        for (; screen.rem && number > 0; --number)
            xcb_screen_next(&screen);
        if (!screen.rem) {
            xcb_disconnect(connection);
            return nullptr;
        }
        return std::make_unique<XServer>(connection, screen.data->root);
    }();
    // A connection can break after it was opened; checking here hands callers null rather than a
    // dead connection.
    return server && !xcb_connection_has_error(server->connection) ? server.get() : nullptr;
}

bool IsManaged(const XServer &server, xcb_window_t window)
{
    const xcb_atom_t wmState = WmState(server);
    if (wmState == XCB_ATOM_NONE)
        return false;
    // Asks for one 32-bit word at offset 0, of type WM_STATE; the first word is the state.
    auto state = Reply(xcb_get_property_reply(
        server.connection, xcb_get_property(server.connection, 0, window, wmState, wmState, 0, 1), nullptr));
    // A property of another type, or one shorter than a word, counts as not managed.
    if (!state || state->type != wmState || xcb_get_property_value_length(state.get()) < 4)
        return false;
    uint32_t value = 0;
    // memcpy avoids assuming anything about the alignment of the reply data.
    std::memcpy(&value, xcb_get_property_value(state.get()), sizeof value);
    return value != 0; // 0: withdrawn
}

xcb_window_t ManagedAncestor(const XServer &server, xcb_window_t window)
{
    xcb_window_t at = window;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        // When the parent is the root or none, there is no managed ancestor below the root, and
        // the walk gives 0.
        auto tree = Reply(xcb_query_tree_reply(server.connection, xcb_query_tree(server.connection, at), nullptr));
        if (!tree || tree->parent == XCB_WINDOW_NONE || tree->parent == server.root)
            return 0;
        at = tree->parent;
        // The first check comes after the first step up, so `window` itself is never counted.
        if (IsManaged(server, at))
            return at;
    }
    // Gives 0 after 64 levels without a hit.
    return 0;
}

} // namespace screenplace
