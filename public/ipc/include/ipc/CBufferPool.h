// Reusable byte buffers: a buffer keeps its capacity between uses, so steady
// traffic packs and reads without growing buffers again.
#pragma once

#include <mutex>
#include <set>
#include <vector>

namespace ipc {

class CBufferPool {
public:
    using Buffer = std::vector<char>;

    CBufferPool() = default;
    ~CBufferPool();
    CBufferPool(const CBufferPool &) = delete;
    CBufferPool &operator=(const CBufferPool &) = delete;

    // An empty buffer (its capacity kept), or null when none can be made.
    Buffer *Acquire();
    // Gives a buffer back; null is ignored.
    void Release(Buffer *buffer);

    size_t FreeCount() const;
    size_t InUseCount() const;

private:
    mutable std::mutex m_mutex;
    std::set<Buffer *> m_inUse;
    std::vector<Buffer *> m_free;
};

// Holds a pool buffer for one operation and gives it back on every path.
class CBufferGuard {
public:
    explicit CBufferGuard(CBufferPool &pool) : m_pool(pool), m_buffer(pool.Acquire()) {}
    ~CBufferGuard() { m_pool.Release(m_buffer); }
    CBufferGuard(const CBufferGuard &) = delete;
    CBufferGuard &operator=(const CBufferGuard &) = delete;
    CBufferPool::Buffer *get() const { return m_buffer; }

private:
    CBufferPool &m_pool;
    CBufferPool::Buffer *m_buffer;
};

} // namespace ipc
