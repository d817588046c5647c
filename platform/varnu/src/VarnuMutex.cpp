/*
 * Forwards each call to the recursive mutex; every Lock needs one Unlock.
 */
#include "varnu/VarnuMutex.h"

void VARNU_Mutex::Lock()
{
    m_mutex.lock();
}

void VARNU_Mutex::Unlock()
{
    m_mutex.unlock();
}

bool VARNU_Mutex::TryLock()
{
    return m_mutex.try_lock();
}
