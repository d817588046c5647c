// The host's commands on their way to the GUI thread: queued by the link's
// thread as they arrive, run on the context object's thread in arrival order,
// a slice of them at a time. Between slices the event loop runs as usual
// (paints, window-system events): a flood queued as one event per command
// kept those waiting for the whole flood, and a command after the flood
// waited for all of them.
// Beside the commands, the work they and the engine set off (selection
// reports, play results): it runs at once while no command waits, else after
// every command waiting, in its own order, as it did behind a flood queued as
// events; a command that arrives meanwhile runs before the rest of it. So a
// flood's results are still handled once its starts are all made, and a
// command after the flood waits for one slice's backlog, not the flood's.
//
// Thread contract: Push from any thread; RunOrDefer on the context's thread;
// everything runs on the context's thread. A command that runs a local event
// loop lets the commands after it run in that loop, in their order, as
// queued events would.
#pragma once

#include <QObject>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

class CCommandQueue {
public:
    using Command = std::function<void()>;

    CCommandQueue(QObject *context, std::chrono::milliseconds slice) : m_context(context), m_slice(slice) {}

    void Push(Command command);
    // Runs `work` now while nothing waits, else queues it after the commands.
    void RunOrDefer(Command work);
    // Commands and deferred work not yet run.
    std::size_t Waiting() const;

private:
    void RunSlice(uint64_t turn);
    // Asks for a turn of the event loop while commands wait, unless one is
    // asked for already; `replace` gives that one up for a turn after what
    // has been queued since.
    void PostTurn(bool replace);

    QObject *const m_context;
    const std::chrono::milliseconds m_slice;
    mutable std::mutex m_mutex; // guards the four below
    std::deque<Command> m_commands;
    std::deque<Command> m_deferred; // runs when no command waits
    bool m_bTurnPosted = false;
    uint64_t m_turn = 0; // the turn asked for last; an older one does nothing
};
