/*
 * Follows X map and unmap notifications for the main window's own id and shows or hides its popups
 * to match. It only looks at events when Qt runs on XCB. It returns false for every event, so Qt
 * still handles each one.
 */
#include "CocoaNativeEventFilter.h"

#include "CMainWindow.h"

#include <xcb/xproto.h>

bool CocoaNativeEventFilter::nativeEventFilter(const QByteArray &eventType, void *message, long *)
{
    if (!m_pWindow || !message || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The high bit only marks an event sent by another client; masking it also matches sent
    // notifications.
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_MAP_NOTIFY) {
        const auto *map = static_cast<const xcb_map_notify_event_t *>(message);
        if (map->window == xcb_window_t(m_pWindow->winId()))
            m_pWindow->SetPopupsVisible(true);
    } else if (type == XCB_UNMAP_NOTIFY) {
        const auto *unmap = static_cast<const xcb_unmap_notify_event_t *>(message);
        if (unmap->window == xcb_window_t(m_pWindow->winId()))
            m_pWindow->SetPopupsVisible(false);
    }
    return false;
}
