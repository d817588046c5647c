// Fixed-capacity ring queue between one producer and one consumer thread,
// with a "data" event set while elements are held and a "stop" event the
// consumer waits on together with it. The data event changes only under the
// queue's lock: set after the element is stored, it could otherwise outlive
// a pop of that element and leave a waiting consumer spinning on an empty
// queue.
#pragma once

#include "CSyncEvent.h"

#include <cassert>
#include <chrono>
#include <mutex>
#include <new>
#include <utility>

template <typename T> class CRingQueue {
public:
    CRingQueue() : m_hMutex(new std::timed_mutex), m_hDataEvent(new CSyncEvent), m_hStopEvent(new CSyncEvent) {}
    CRingQueue(const CRingQueue &) = delete;
    CRingQueue &operator=(const CRingQueue &) = delete;

    ~CRingQueue()
    {
        // Bounded wait: a consumer still inside Pop holds the lock only for one copy.
        if (m_hMutex) {
            bool locked = m_hMutex->try_lock_for(std::chrono::milliseconds(kLockWaitMs));
            delete[] m_pBuffer;
            m_pBuffer = nullptr;
            if (locked)
                m_hMutex->unlock();
        }
        delete m_hMutex;
        m_hMutex = nullptr;
        delete m_hDataEvent;
        m_hDataEvent = nullptr;
        delete m_hStopEvent;
        m_hStopEvent = nullptr;
    }

    bool Init(int n)
    {
        if (n <= 0)
            return false;
        std::unique_lock<std::timed_mutex> lock(*m_hMutex, std::chrono::milliseconds(kLockWaitMs));
        if (!lock.owns_lock())
            return false;
        delete[] m_pBuffer;
        m_pBuffer = new (std::nothrow) T[n];
        m_iRead = 0;
        m_iWrite = 0;
        m_bFull = false;
        m_bEmpty = true;
        m_hDataEvent->Reset();
        if (!m_pBuffer)
            return false;
        m_iCapacity = n;
        return true;
    }

    bool Push(T element)
    {
        std::unique_lock<std::timed_mutex> lock(*m_hMutex, std::chrono::milliseconds(kLockWaitMs));
        if (!lock.owns_lock() || !m_pBuffer || m_bFull)
            return false;
        m_pBuffer[m_iWrite] = std::move(element);
        m_iWrite = (m_iWrite + 1) % m_iCapacity;
        m_bEmpty = false;
        if (m_iWrite == m_iRead)
            m_bFull = true;
        m_hDataEvent->Set();
        return true;
    }

    bool Pop(T &element)
    {
        std::unique_lock<std::timed_mutex> lock(*m_hMutex, std::chrono::milliseconds(kLockWaitMs));
        if (!lock.owns_lock())
            return false;
        if (!m_pBuffer || m_bEmpty) {
            // Nothing to wake a consumer for, whoever set it.
            m_hDataEvent->Reset();
            return false;
        }
        // The slot lets go of what it held: a popped element is not kept
        // alive (an event text of megabytes) until its slot is written again.
        element = std::move(m_pBuffer[m_iRead]);
        m_pBuffer[m_iRead] = T();
        m_iRead = (m_iRead + 1) % m_iCapacity;
        if (m_iRead == m_iWrite) {
            m_hDataEvent->Reset();
            m_bEmpty = true;
        }
        m_bFull = false;
        return true;
    }

    void Clear()
    {
        std::lock_guard<std::timed_mutex> lock(*m_hMutex);
        delete[] m_pBuffer;
        m_pBuffer = nullptr;
        m_bFull = false;
        m_bEmpty = true;
        m_hDataEvent->Reset();
    }

    CSyncEvent *GetDataEvent() const { return m_hDataEvent; }
    CSyncEvent *GetStopEvent() const { return m_hStopEvent; }
    void ResetStopEvent()
    {
        if (m_hStopEvent)
            m_hStopEvent->Reset();
    }

    bool IsEmpty() const
    {
        std::lock_guard<std::timed_mutex> lock(*m_hMutex);
        return m_bEmpty;
    }
    bool IsFull() const
    {
        std::lock_guard<std::timed_mutex> lock(*m_hMutex);
        return m_bFull;
    }
    int Capacity() const { return m_iCapacity; }

    // The queue's rules while no other call runs (asserted in debug builds;
    // tests check the result after every operation): never full and empty
    // at once; positions inside the buffer; equal positions exactly when full
    // or empty; no buffer holds nothing; the data event is set exactly while
    // elements are held.
    bool CheckInvariants() const
    {
        std::lock_guard<std::timed_mutex> lock(*m_hMutex);
        bool ok = !(m_bFull && m_bEmpty);
        if (m_pBuffer) {
            ok = ok && m_iCapacity > 0 && m_iRead >= 0 && m_iRead < m_iCapacity && m_iWrite >= 0 &&
                 m_iWrite < m_iCapacity && (m_iRead == m_iWrite) == (m_bFull || m_bEmpty);
        } else {
            ok = ok && m_bEmpty;
        }
        ok = ok && m_hDataEvent->IsSet() == !m_bEmpty;
        assert(ok);
        return ok;
    }

private:
    static constexpr int kLockWaitMs = 1000;

    T *m_pBuffer = nullptr;
    int m_iRead = 0;
    int m_iWrite = 0;
    int m_iCapacity = 1024;
    bool m_bFull = false;
    bool m_bEmpty = true;
    std::timed_mutex *m_hMutex = nullptr;
    CSyncEvent *m_hDataEvent = nullptr;
    CSyncEvent *m_hStopEvent = nullptr;
};
