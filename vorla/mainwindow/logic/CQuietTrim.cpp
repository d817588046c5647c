/*
 * Tick moves Burst to FollowUp to Idle, running the release at each due time.
 */
#include "CQuietTrim.h"

int64_t CQuietTrim::Tick(int64_t nowMs)
{
    if (m_state == State::Idle)
        return -1;
    // Not due yet: e.g. due 500, now 420 returns 80.
    if (m_dueMs > nowMs)
        return m_dueMs - nowMs;
    if (m_release)
        m_release();
    if (m_state == State::FollowUp) {
        m_state = State::Idle;
        return -1;
    }
    m_state = State::FollowUp;
    m_dueMs = nowMs + m_followUpMs;
    return m_followUpMs;
}
