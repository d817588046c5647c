// A byte block that keeps its capacity and is never zero-filled: large
// messages are written into it without a first pass over fresh memory.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace ipc {

class CByteBuffer {
public:
    // Sets the size, growing the capacity when needed; false when it cannot.
    // Bytes beyond what was there before are not initialised.
    bool Resize(size_t size)
    {
        if (size > m_capacity) {
            std::unique_ptr<char[]> bigger(new (std::nothrow) char[size]);
            if (!bigger)
                return false;
            m_data = std::move(bigger);
            m_capacity = size;
        }
        m_size = size;
        return true;
    }
    char *data() { return m_data.get(); }
    const char *data() const { return m_data.get(); }
    size_t size() const { return m_size; }
    size_t Capacity() const { return m_capacity; }

private:
    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

} // namespace ipc
