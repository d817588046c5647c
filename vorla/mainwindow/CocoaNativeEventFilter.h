// Makes the program's free-standing dialogs follow the main window: the host
// hides the embedded window by unmapping it, so the filter watches the X
// server's map and unmap notifications of the window's own id and shows or
// hides the dialogs. It never consumes an event.
#pragma once

#include <QAbstractNativeEventFilter>

class CMainWindow;

class CocoaNativeEventFilter : public QAbstractNativeEventFilter {
public:
    explicit CocoaNativeEventFilter(CMainWindow *window) : m_pWindow(window) {}
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

private:
    CMainWindow *m_pWindow;
};
