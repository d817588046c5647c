/*
 * Commands wait in a deque while a hold or a release is on, and Release runs them front to back.
 */
#include "CCommandHold.h"

void CCommandHold::RunOrHold(Command command)
{
    if (!command)
        return;
    if (m_bHolding || m_bReleasing) {
        m_held.push_back(std::move(command));
        return;
    }
    command();
}

void CCommandHold::Release()
{
    m_bHolding = false;
    // A nested Release, reached from a held command's event loop, leaves the draining to the outer
    // one so arrival order holds.
    if (m_bReleasing)
        return;
    m_bReleasing = true;
    while (!m_held.empty()) {
        Command next = std::move(m_held.front());
        m_held.pop_front();
        next();
    }
    m_bReleasing = false;
}
