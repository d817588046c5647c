// Another program's window on the tests' X server, as a host that embeds a
// window of ours: a connection and a top-level window of its own, which
// reparents our window into itself and moves about without a word to Qt.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace suite {

class ForeignXHost {
public:
    explicit ForeignXHost(const QRect &geometry)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_connection);
        // A ground of its own: nothing left on the screen before shows through.
        const uint32_t ground = screen->white_pixel;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, int16_t(geometry.x()),
                          int16_t(geometry.y()), uint16_t(geometry.width()), uint16_t(geometry.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &ground);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~ForeignXHost()
    {
        if (m_window)
            xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }
    ForeignXHost(const ForeignXHost &) = delete;
    ForeignXHost &operator=(const ForeignXHost &) = delete;

    bool IsValid() const { return m_window != 0; }
    xcb_window_t Window() const { return m_window; }
    void Embed(WId child, const QPoint &at)
    {
        xcb_reparent_window(m_connection, xcb_window_t(child), m_window, int16_t(at.x()), int16_t(at.y()));
        xcb_flush(m_connection);
    }
    // A move of the host's own window (a window manager frames it: a
    // request the manager grants).
    void MoveTo(const QPoint &at)
    {
        const uint32_t values[] = {uint32_t(at.x()), uint32_t(at.y())};
        xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        xcb_flush(m_connection);
    }
    // Sizes a window it holds, as the host control sizes the program's.
    void Resize(WId child, const QSize &size)
    {
        const uint32_t values[] = {uint32_t(size.width()), uint32_t(size.height())};
        xcb_configure_window(m_connection, xcb_window_t(child), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        xcb_flush(m_connection);
    }
    // Where the server has `window`'s origin on the screen now.
    QPoint OriginOf(WId window) const { return ToScreen(window, QPoint()); }
    // `local`, a point of `window`, where the server has it on the screen.
    QPoint ToScreen(WId window, const QPoint &local) const
    {
        auto cookie = xcb_translate_coordinates(m_connection, xcb_window_t(window), m_root, int16_t(local.x()),
                                                int16_t(local.y()));
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
            xcb_translate_coordinates_reply(m_connection, cookie, nullptr), &std::free);
        return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-1, -1);
    }
    // `window` is a child of the host's window.
    bool Holds(WId window) const
    {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, xcb_window_t(window)), nullptr),
            &std::free);
        return tree && tree->parent == m_window;
    }
    // `window` and all its ancestors are mapped.
    bool IsViewable(WId window) const
    {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, xcb_window_t(window)),
                                            nullptr),
            &std::free);
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    // `widget`'s rectangle on the screen, as the server places its window.
    QRect ScreenRect(const QWidget &widget) const
    {
        const QWidget &top = *widget.window();
        return QRect(ToScreen(top.winId(), widget.mapTo(&top, QPoint())), widget.size());
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
};

} // namespace suite
