// holding-wm: a window manager that never lets go (test tool).
//
// It frames every window mapped on the root window and marks it managed
// (WM_STATE normal), as a reparenting manager does, and then keeps it: the
// ICCCM's withdrawal (an unmap, the synthetic UnmapNotify to the root)
// changes nothing, the frame and the mark stay until the window is
// destroyed. Size and place requests are granted. It names itself on the
// root window (_NET_SUPPORTING_WM_CHECK) once it holds the screen; exit code
// 1 when another manager holds it. Ends on SIGTERM; the X server then hands
// the framed windows back to the root (save set).
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : XCB_NONE;
}

class HoldingManager {
public:
    HoldingManager(xcb_connection_t *c, xcb_screen_t *screen) : m_c(c), m_screen(screen), m_wmState(Atom(c, "WM_STATE"))
    {}

    bool TakeScreen()
    {
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        Reply<xcb_generic_error_t> error(
            xcb_request_check(m_c, xcb_change_window_attributes_checked(m_c, m_screen->root, XCB_CW_EVENT_MASK, &mask)),
            &std::free);
        if (error)
            return false;
        NameSelf();
        xcb_flush(m_c);
        return true;
    }

    void Run()
    {
        while (xcb_generic_event_t *event = xcb_wait_for_event(m_c)) {
            Handle(event);
            std::free(event);
            xcb_flush(m_c);
        }
    }

private:
    // What tests look for to know a manager runs.
    void NameSelf()
    {
        const xcb_window_t check = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, check, m_screen->root, -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t supporting = Atom(m_c, "_NET_SUPPORTING_WM_CHECK");
        for (xcb_window_t on : {m_screen->root, check})
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, on, supporting, XCB_ATOM_WINDOW, 32, 1, &check);
    }

    void Handle(const xcb_generic_event_t *event)
    {
        switch (event->response_type & 0x7f) {
        case XCB_MAP_REQUEST:
            Manage(reinterpret_cast<const xcb_map_request_event_t *>(event)->window);
            break;
        case XCB_CONFIGURE_REQUEST:
            Configure(*reinterpret_cast<const xcb_configure_request_event_t *>(event));
            break;
        case XCB_DESTROY_NOTIFY:
            Forget(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window);
            break;
        default:
            break; // an unmap, real or synthetic, lets nothing go
        }
    }

    void Manage(xcb_window_t client)
    {
        if (!m_frames.count(client)) {
            Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, client), nullptr), &std::free);
            if (!geometry)
                return; // gone already
            const xcb_window_t frame = xcb_generate_id(m_c);
            const uint32_t values[] = {m_screen->black_pixel,
                                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT};
            xcb_create_window(m_c, XCB_COPY_FROM_PARENT, frame, m_screen->root, geometry->x, geometry->y,
                              geometry->width, geometry->height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                              XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
            xcb_change_save_set(m_c, XCB_SET_MODE_INSERT, client);
            xcb_reparent_window(m_c, client, frame, 0, 0);
            m_frames[client] = frame;
        }
        const uint32_t normal[] = {1, XCB_NONE}; // NormalState, no icon window
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, client, m_wmState, m_wmState, 32, 2, normal);
        xcb_map_window(m_c, client);
        xcb_map_window(m_c, m_frames[client]);
    }

    void Configure(const xcb_configure_request_event_t &request)
    {
        const auto framed = m_frames.find(request.window);
        uint16_t mask = 0;
        uint32_t values[4];
        int n = 0;
        const auto add = [&](uint16_t bit, int32_t value) {
            if (request.value_mask & bit) {
                mask |= bit;
                values[n++] = uint32_t(value);
            }
        };
        add(XCB_CONFIG_WINDOW_X, request.x);
        add(XCB_CONFIG_WINDOW_Y, request.y);
        add(XCB_CONFIG_WINDOW_WIDTH, request.width);
        add(XCB_CONFIG_WINDOW_HEIGHT, request.height);
        if (framed == m_frames.end() || request.parent != framed->second) {
            xcb_configure_window(m_c, request.window, mask, values);
            return;
        }
        // The frame takes the place, the window inside it the size.
        xcb_configure_window(m_c, framed->second, mask, values);
        uint16_t sizeMask = 0;
        uint32_t size[2];
        int k = 0;
        if (request.value_mask & XCB_CONFIG_WINDOW_WIDTH) {
            sizeMask |= XCB_CONFIG_WINDOW_WIDTH;
            size[k++] = request.width;
        }
        if (request.value_mask & XCB_CONFIG_WINDOW_HEIGHT) {
            sizeMask |= XCB_CONFIG_WINDOW_HEIGHT;
            size[k++] = request.height;
        }
        if (sizeMask)
            xcb_configure_window(m_c, request.window, sizeMask, size);
    }

    void Forget(xcb_window_t client)
    {
        const auto framed = m_frames.find(client);
        if (framed == m_frames.end())
            return;
        xcb_destroy_window(m_c, framed->second);
        m_frames.erase(framed);
    }

    xcb_connection_t *m_c;
    xcb_screen_t *m_screen;
    xcb_atom_t m_wmState;
    std::map<xcb_window_t, xcb_window_t> m_frames; // client, its frame
};

} // namespace

int main()
{
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "holding-wm: no X display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (; screenNumber > 0 && screens.rem; --screenNumber)
        xcb_screen_next(&screens);
    HoldingManager manager(c, screens.data);
    if (!manager.TakeScreen()) {
        std::fprintf(stderr, "holding-wm: another window manager holds the screen\n");
        return 1;
    }
    manager.Run();
    xcb_disconnect(c);
    return 0;
}
