#include "screenplace/ScreenPlace.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace screenplace {

namespace {

// A connection of our own to Qt's X server, kept for the process (Qt's own
// is not reachable through its public headers). xcb answers an error, a
// window gone for instance, with an empty reply, not a process-wide handler.
struct XServer {
    XServer(xcb_connection_t *c, xcb_window_t r) : connection(c), root(r) {}
    ~XServer() { xcb_disconnect(connection); }
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    xcb_connection_t *const connection;
    const xcb_window_t root;
};

const XServer *Server()
{
    static const std::unique_ptr<XServer> server = []() -> std::unique_ptr<XServer> {
        if (!std::getenv("DISPLAY"))
            return nullptr;
        int number = 0;
        xcb_connection_t *connection = xcb_connect(nullptr, &number);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return nullptr;
        }
        xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (; screen.rem && number > 0; --number)
            xcb_screen_next(&screen);
        if (!screen.rem) {
            xcb_disconnect(connection);
            return nullptr;
        }
        return std::make_unique<XServer>(connection, screen.data->root);
    }();
    return server && !xcb_connection_has_error(server->connection) ? server.get() : nullptr;
}

// `local`, a point of the top-level `top`, as the X server places it.
bool AskXServer(const QWidget &top, const QPoint &local, QPoint &global)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !top.internalWinId())
        return false;
    const XServer *server = Server();
    if (!server)
        return false;
    // X counts device pixels; Qt's points may be scaled.
    const double ratio = top.devicePixelRatioF();
    const xcb_translate_coordinates_cookie_t cookie =
        xcb_translate_coordinates(server->connection, xcb_window_t(top.internalWinId()), server->root,
                                  int16_t(std::lround(local.x() * ratio)), int16_t(std::lround(local.y() * ratio)));
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
        xcb_translate_coordinates_reply(server->connection, cookie, nullptr), &std::free);
    if (!reply)
        return false;
    global = QPoint(int(std::lround(reply->dst_x / ratio)), int(std::lround(reply->dst_y / ratio)));
    return true;
}

} // namespace

QPoint MapToScreen(const QWidget &widget, const QPoint &local)
{
    const QWidget &top = *widget.window();
    QPoint global;
    if (AskXServer(top, widget.mapTo(&top, local), global))
        return global;
    return widget.mapToGlobal(local);
}

QRect MapToScreen(const QWidget &widget, const QRect &local)
{
    return QRect(MapToScreen(widget, local.topLeft()), local.size());
}

QPoint WindowCentre(const QWidget &widget)
{
    const QWidget &top = *widget.window();
    return MapToScreen(top, top.rect().center());
}

void CentreOver(QWidget &popup, const QWidget &over)
{
    QRect box(QPoint(), popup.frameGeometry().size());
    box.moveCenter(WindowCentre(over));
    popup.move(box.topLeft());
}

} // namespace screenplace
