/*
 * Hands out reusable buffers: Acquire takes the most recently freed one or allocates a new one,
 * and Release puts it back on the free list. Both lists sit under one mutex, and the destructor
 * deletes every buffer the pool still tracks, in use or not, so no buffer may be used after the
 * pool is gone.
 */
#include "ipc/CBufferPool.h"

#include <new>

namespace ipc {

CBufferPool::~CBufferPool()
{
    for (Buffer *b : m_inUse)
        delete b;
    for (Buffer *b : m_free)
        delete b;
}

CBufferPool::Buffer *CBufferPool::Acquire()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Buffer *b = nullptr;
    if (!m_free.empty()) {
        b = m_free.back();
        m_free.pop_back();
    } else {
        b = new (std::nothrow) Buffer();
        if (!b)
            return nullptr;
    }
    try {
        m_inUse.insert(b);
    } catch (const std::bad_alloc &) {
        delete b;
        return nullptr;
    }
    // A reused buffer is emptied before it is handed out.
    b->clear();
    return b;
}

void CBufferPool::Release(Buffer *buffer)
{
    if (!buffer)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A pointer that Acquire did not hand out, or one released twice, is ignored, so the free list
    // never holds it twice.
    if (m_inUse.erase(buffer))
        m_free.push_back(buffer);
}

size_t CBufferPool::FreeCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_free.size();
}

size_t CBufferPool::InUseCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inUse.size();
}

} // namespace ipc
