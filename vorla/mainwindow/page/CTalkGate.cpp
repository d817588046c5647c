/*
 * Stays closed until kQuietMs pass; a clock reading earlier than creation keeps it closed.
 */
#include "CTalkGate.h"

#include "win32/Clock.h"

CTalkGate::CTalkGate() : m_createdMs(win32::GetTickCount64()) {}

bool CTalkGate::IsOpen() const
{
    const uint64_t now = win32::GetTickCount64();
    return now >= m_createdMs && now - m_createdMs >= kQuietMs;
}
