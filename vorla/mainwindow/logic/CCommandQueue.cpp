/*
 * Push and RunOrDefer append to two deques under one mutex and post a queued call to the context
 * object. Each call runs one slice, commands before deferred work, until the slice's time is
 * spent. A turn number makes an older posted call do nothing.
 */
#include "CCommandQueue.h"

#include <QMetaObject>

#include <utility>

void CCommandQueue::Push(Command command)
{
    if (!command)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_commands.push_back(std::move(command));
    }
    PostTurn(false);
}

void CCommandQueue::RunOrDefer(Command work)
{
    if (!work)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Deferred work may not pass anything waiting, so it runs inline only when both deques are
        // empty.
        if (!m_commands.empty() || !m_deferred.empty()) {
            m_deferred.push_back(std::move(work));
            // A moved-from std::function is in an unspecified state, so it is emptied to tell the
            // branch below it was queued.
            work = nullptr;
        }
    }
    if (work)
        work();
    else
        PostTurn(false);
}

std::size_t CCommandQueue::Waiting() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands.size() + m_deferred.size();
}

void CCommandQueue::PostTurn(bool replace)
{
    uint64_t turn = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // With replace, m_turn is bumped, so the turn posted earlier finds a stale number and
        // returns.
        if ((m_commands.empty() && m_deferred.empty()) || (m_bTurnPosted && !replace))
            return;
        m_bTurnPosted = true;
        turn = ++m_turn;
    }
    QMetaObject::invokeMethod(
        m_context, [this, turn] { RunSlice(turn); }, Qt::QueuedConnection);
}

void CCommandQueue::RunSlice(uint64_t turn)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (turn != m_turn)
            return;
        m_bTurnPosted = false;
    }
    const auto end = std::chrono::steady_clock::now() + m_slice;
    for (;;) {
        Command next;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Commands always go first; deferred work runs only while m_commands is empty.
            std::deque<Command> &from = m_commands.empty() ? m_deferred : m_commands;
            if (from.empty())
                return;
            next = std::move(from.front());
            from.pop_front();
        }
        // A local event loop in this command runs the ones after it.
        PostTurn(false);
        next();
        // The clock is checked after each command, so a slice runs at least one and can overrun
        // m_slice by that one's length.
        if (std::chrono::steady_clock::now() >= end) {
            // The rest after what this slice set off.
            PostTurn(true);
            return;
        }
    }
}
