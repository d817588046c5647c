/*
 * Numbers each arriving command under one mutex. For every barrier it keeps the newest switch that
 * arrived before it, so a query can tell whether a switch after a given turn will still be shown
 * before the next barrier. Arrived appends barriers in turn order, NewerSwitchAfter
 * binary-searches them, and ForgetBefore trims them from the front.
 */
#include "CLayoutSwitchLedger.h"

#include <algorithm>

uint64_t CLayoutSwitchLedger::Arrived(Role role, int layoutKind)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint64_t turn = ++m_turns;
    if (role == Role::Switch) {
        m_newestSwitch = turn;
        m_newestKind = layoutKind;
    } else if (role == Role::Barrier) {
        // Back-to-back barriers with no switch between them answer alike:
        // the later one is enough.
        if (!m_barriers.empty() && m_barriers.back().lastSwitch == m_newestSwitch)
            m_barriers.back().turn = turn;
        else
            m_barriers.push_back({turn, m_newestSwitch, m_newestKind});
    }
    return turn;
}

bool CLayoutSwitchLedger::NewerSwitchAfter(uint64_t turn, int *layoutKind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (turn == 0)
        return false;
    // The switch shown before the first barrier after `turn`, or the newest.
    const auto next = std::upper_bound(m_barriers.begin(), m_barriers.end(), turn,
                                       [](uint64_t t, const Barrier &b) { return t < b.turn; });
    // Example: with barriers at turns 4 and 9 and switches at turns 6 and 8, turn 5 finds the
    // barrier at 9, whose lastSwitch is 8; 8 is later than 5, so the answer is true.
    const uint64_t shown = next == m_barriers.end() ? m_newestSwitch : next->lastSwitch;
    if (shown <= turn)
        return false;
    if (layoutKind)
        *layoutKind = next == m_barriers.end() ? m_newestKind : next->lastKind;
    return true;
}

void CLayoutSwitchLedger::ForgetBefore(uint64_t turn)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A barrier before `turn` can never be the first barrier after any turn that a later query
    // names, so dropping it changes no answer.
    while (!m_barriers.empty() && m_barriers.front().turn < turn)
        m_barriers.pop_front();
}
