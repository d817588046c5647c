// Keeps the windows a program opens above the program that embeds its
// window. A window embedded in another program's window (the video
// program's main window in the host's) is no window manager's client, so a
// dialog transient for it (WM_TRANSIENT_FOR, which Qt takes from the
// dialog's parent) has no managed parent to stay above: a click on the
// host's frame brings the host over it. While this lives, each top-level
// window of the program that a manager frames (dialogs, message boxes, tool
// and notice windows; not pop-up menus or tips, which no manager handles)
// is made transient, each time it is shown, for the window the manager
// manages around the embedded one: the host's top-level window, found on
// the X server as the nearest ancestor with WM_STATE, given to Qt as the
// transient parent (a foreign QWindow), so Qt writes it before it maps the
// window; kinds Qt writes no parent for get it written at their first
// exposure. A window whose own parent is a managed window (a dialog opened
// from a dialog) keeps it; while the program shows a full-screen window of
// its own, windows are made transient for that one, and when a window
// others stand on is hidden they are passed on. Outside X, or with no
// manager, Qt's choice stays. GUI thread.
#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>

class QWidget;
class QWindow;

namespace screenplace {

class CKeepAboveHost : public QObject {
public:
    // `embedded`: the program's window that another program may take in.
    explicit CKeepAboveHost(QWidget &embedded);
    ~CKeepAboveHost() override;
    CKeepAboveHost(const CKeepAboveHost &) = delete;
    CKeepAboveHost &operator=(const CKeepAboveHost &) = delete;

    // An open window asked for again: to the front and given the keyboard
    // (show alone does neither for a window already shown).
    static void BringToFront(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Adopt(QWindow &window);
    void WritePending(QWindow &window);
    void PassOnFrom(const QWindow &hidden);
    // What `window` is to be transient for; null: what Qt chose stays.
    QWindow *AnchorFor(const QWindow &window);
    QWindow *WindowFor(uint32_t xWindow);
    QWindow *EmbeddedWindow() const;

    QPointer<QWidget> m_embedded;
    // The host's window as Qt knows another program's window.
    std::unique_ptr<QWindow> m_host;
    uint32_t m_hostId = 0;
};

} // namespace screenplace
