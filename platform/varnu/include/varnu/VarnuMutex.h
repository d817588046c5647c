// Mutex and scope guard of the portable runtime. The mutex is recursive, as
// code written against critical sections expects to re-enter its own lock.
#pragma once

#include <mutex>

class VARNU_Mutex {
public:
    VARNU_Mutex() = default;
    VARNU_Mutex(const VARNU_Mutex &) = delete;
    VARNU_Mutex &operator=(const VARNU_Mutex &) = delete;

    void Lock();
    void Unlock();
    // True when the lock was taken without waiting.
    bool TryLock();

private:
    std::recursive_mutex m_mutex;
};

// Holds a VARNU_Mutex for the life of the scope.
class VARNU_Guard {
public:
    explicit VARNU_Guard(VARNU_Mutex &mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~VARNU_Guard() { m_mutex.Unlock(); }
    VARNU_Guard(const VARNU_Guard &) = delete;
    VARNU_Guard &operator=(const VARNU_Guard &) = delete;

private:
    VARNU_Mutex &m_mutex;
};
