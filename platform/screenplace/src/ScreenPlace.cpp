/*
 * Maps points of a widget to the screen by asking the X server where its top-level window really
 * is, and falls back to Qt's own mapping when that fails. AskXServer translates a point of the
 * top-level from its native window to the root window over the shared connection, scaling by the
 * device-pixel ratio in both directions. The rectangle, centre and centring helpers are all built
 * on the point form of MapToScreen, so they share its fallback.
 */
#include "screenplace/ScreenPlace.h"

#include "XServer.h"

#include <QWidget>

#include <cmath>

namespace screenplace {

namespace {

// `local`, a point of the top-level `top`, as the X server places it.
bool AskXServer(const QWidget &top, const QPoint &local, QPoint &global)
{
    // A top-level with no native window yet has nothing the server could translate, so the caller
    // falls back.
    if (!top.internalWinId())
        return false;
    const XServer *server = Server();
    if (!server)
        return false;
    // X counts device pixels; Qt's points may be scaled.
    const double ratio = top.devicePixelRatioF();
    // With a ratio of 1.5, the local point (10, 15) goes out as (15, 23), because lround rounds
    // 22.5 away from zero; a reply of (300, 150) comes back as (200, 100).
    const xcb_translate_coordinates_cookie_t cookie =
        xcb_translate_coordinates(server->connection, xcb_window_t(top.internalWinId()), server->root,
                                  int16_t(std::lround(local.x() * ratio)), int16_t(std::lround(local.y() * ratio)));
    // A null reply, for instance because the window is gone, gives false rather than a stale
    // point.
    auto reply = Reply(xcb_translate_coordinates_reply(server->connection, cookie, nullptr));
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
    // The server knows only native windows, so the point is first carried through the child
    // offsets into the top-level.
    if (AskXServer(top, widget.mapTo(&top, local), global))
        return global;
    return widget.mapToGlobal(local);
}

QRect MapToScreen(const QWidget &widget, const QRect &local)
{
    // Only the top-left corner is mapped, and the size is kept unscaled.
    return QRect(MapToScreen(widget, local.topLeft()), local.size());
}

QPoint WindowCentre(const QWidget &widget)
{
    const QWidget &top = *widget.window();
    // For a 500x360 window, QRect::center gives (249, 179), because right() is width - 1.
    return MapToScreen(top, top.rect().center());
}

void CentreOver(QWidget &popup, const QWidget &over)
{
    // The frame size is used so that the window's frame, and not only its client area, is centred.
    QRect box(QPoint(), popup.frameGeometry().size());
    box.moveCenter(WindowCentre(over));
    popup.move(box.topLeft());
}

} // namespace screenplace
