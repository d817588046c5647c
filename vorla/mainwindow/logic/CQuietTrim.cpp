#include "CQuietTrim.h"

int64_t CQuietTrim::Tick(int64_t nowMs)
{
    if (!m_bPending)
        return -1;
    const int64_t left = m_lastMs + m_quietMs - nowMs;
    if (left > 0)
        return left;
    m_bPending = false;
    if (m_release)
        m_release();
    return 0;
}
