// The page's commands as they arrive from the host, numbered in arrival
// order (turns from 1) on the link's thread, ahead of the GUI thread that
// runs them in the same order. It tells a command whether a newer layout
// switch is already on its way: a switch that a newer one replaces is not
// built.
// A command that needs the layout of its own turn (a mode change, a pool
// start, ...) is a barrier: nothing before it counts as replaced across it,
// but switches between two barriers still replace each other.
//
// Thread contract: Arrived from one thread (the link's), the queries and
// Forget from any thread.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

class CLayoutSwitchLedger {
public:
    enum class Role {
        Switch,  // a layout switch to a kind the grid can show
        Free,    // needs no layout of its own turn (a start, a layout query)
        Barrier, // needs the layout of its turn built
    };

    // The command's turn.
    uint64_t Arrived(Role role, int layoutKind = 0);
    // True when a switch arrived after `turn` and before the first barrier
    // after `turn`; *layoutKind gets the kind of the last such switch (the
    // one that is shown). Turn 0 (a command that did not come through the
    // ledger) never has one.
    bool NewerSwitchAfter(uint64_t turn, int *layoutKind = nullptr) const;
    // No query will name a turn before `turn` any more: the barriers before
    // it are let go.
    void ForgetBefore(uint64_t turn);

private:
    // A barrier with the newest switch that arrived before it.
    struct Barrier {
        uint64_t turn;
        uint64_t lastSwitch;
        int lastKind;
    };

    mutable std::mutex m_mutex;
    uint64_t m_turns = 0;
    uint64_t m_newestSwitch = 0;
    int m_newestKind = 0;
    std::deque<Barrier> m_barriers; // in turn order
};
