// A callback with its user value, changeable while the layer's threads read it.
#pragma once

#include <mutex>

namespace suite {

template <typename Fn> class CallbackSlot {
public:
    void Set(Fn fn, void *user)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fn = fn;
        m_user = fn ? user : nullptr;
    }
    // Copies both under the lock; the caller calls without it.
    bool Get(Fn *fn, void **user) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *fn = m_fn;
        *user = m_user;
        return m_fn != nullptr;
    }

private:
    mutable std::mutex m_mutex;
    Fn m_fn = nullptr;
    void *m_user = nullptr;
};

} // namespace suite
