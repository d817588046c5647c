// Gets a window back from a window manager before the control embeds it.
//
// A program's window mapped as a top-level window before the control takes
// it in is managed by a reparenting window manager: in a frame of the
// manager's, which unmaps it or keeps it when the control reparents it, and
// the host's area stays empty. The ICCCM's withdrawal (unmap, and a
// synthetic UnmapNotify to the root window) makes the manager let go: it
// drops its frame and WM_STATE and hands the window back to the root, from
// where the control takes it. Works on a connection of its own to the
// display Qt uses; without one everything reads as free.
#pragma once

#include <cstdint>

struct xcb_connection_t;

class CWmRelease {
public:
    CWmRelease();
    ~CWmRelease();
    CWmRelease(const CWmRelease &) = delete;
    CWmRelease &operator=(const CWmRelease &) = delete;

    enum class EState {
        Free,    // no manager holds it (or no X display to ask)
        Managed, // WM_STATE set, or in a frame of the manager's
        Gone,    // no such window
    };
    EState Check(uint32_t wid);
    // Asks the manager to let go of the window (returns at once).
    void Withdraw(uint32_t wid);

private:
    xcb_connection_t *m_pConnection = nullptr;
    uint32_t m_root = 0;
    uint32_t m_wmState = 0; // the WM_STATE atom
};
