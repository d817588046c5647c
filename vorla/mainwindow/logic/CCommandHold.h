// Page commands held while the main window initialises: the initialisation
// asks a modal question on a first start, whose local event loop would
// otherwise run the commands queued meanwhile against managers that do not
// exist yet. Held commands run in arrival order once the hold ends.
//
// Thread contract: one thread (the GUI thread).
#pragma once

#include <cstddef>
#include <deque>
#include <functional>

class CCommandHold {
public:
    using Command = std::function<void()>;

    // Commands from now on are held.
    void Begin() { m_bHolding = true; }
    bool IsHolding() const { return m_bHolding; }
    // Runs the command at once unless a hold is on; then it is kept.
    void RunOrHold(Command command);
    // Ends the hold and runs the held commands in order. A command that
    // arrives while they run (through a nested event loop) runs in its turn
    // after them, never before an earlier one.
    void Release();
    std::size_t HeldCount() const { return m_held.size(); }

private:
    std::deque<Command> m_held;
    bool m_bHolding = false;
    bool m_bReleasing = false;
};
