#include "CLayoutSwitchLedger.h"

uint64_t CLayoutSwitchLedger::Arrived(Role role, int layoutKind)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint64_t turn = ++m_turns;
    if (role == Role::Switch) {
        m_newestSwitch = turn;
        m_newestKind = layoutKind;
    } else if (role == Role::Barrier) {
        m_newestBarrier = turn;
    }
    return turn;
}

bool CLayoutSwitchLedger::NewerSwitchAfter(uint64_t turn, int *layoutKind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (turn == 0 || m_newestSwitch <= turn || m_newestBarrier > turn)
        return false;
    if (layoutKind)
        *layoutKind = m_newestKind;
    return true;
}
