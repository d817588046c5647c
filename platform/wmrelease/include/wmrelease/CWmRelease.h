// Gets a window back from a window manager before another window takes it in.
//
// A window mapped as a top-level window is managed by a reparenting window
// manager: in a frame of the manager's. Reparented into another window
// while the manager still holds it, it is unmapped or kept by the manager,
// or handed back to the root window when the manager lets go of it late
// (the host control embedding the video program's window, the video
// program taking its full-screen play area back). The ICCCM's withdrawal
// (unmap, and a synthetic UnmapNotify to the root window) makes the manager
// let go: it drops its frame and WM_STATE and hands the window back to the
// root, from where it can be taken. A manager that does not let go is waited
// for no longer than kReleaseWaitMs. Works on a connection of its own to the
// display Qt uses; without one everything reads as free. GUI thread.
#pragma once

#include <cstdint>
#include <functional>

class QDeadlineTimer;
class QObject;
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

    // A manager lets go within milliseconds; past this the window is taken
    // anyway, so no way in or back waits on a manager that does not answer.
    static constexpr int kReleaseWaitMs = 1000;
    // Looks at the window every few milliseconds, from the event loop, until
    // no manager holds it, it is gone, or kReleaseWaitMs have passed, and
    // then calls `done` with what it saw last (Managed: the bound passed).
    // `wanted` is asked before each look; a wait no longer wanted ends
    // without a call, as does one whose context goes. The context owns this
    // object (or this object outlives it).
    void AwaitRelease(uint32_t wid, QObject *context, std::function<bool()> wanted, std::function<void(EState)> done);

private:
    void LookAgain(uint32_t wid, QObject *context, const QDeadlineTimer &deadline, std::function<bool()> wanted,
                   std::function<void(EState)> done);

    xcb_connection_t *m_pConnection = nullptr;
    uint32_t m_root = 0;
    uint32_t m_wmState = 0; // the WM_STATE atom
};
