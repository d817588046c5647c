// The handle map of a C layer: handles its callers hold, objects shared with
// the calls in flight. Thread-safe; lookups return a shared_ptr copied under
// the lock, so an object outlives its removal until the last call using it
// returns, and no call on an object runs under the table's lock.
//
// Handles are either counted (from 1 up, never 0 and never one still in use,
// wrapping around) or slots (0 to slots - 1, the lowest free one first), or
// chosen by the caller (Insert, for keys the object makes itself).
#pragma once

#include <cstddef>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace suite {

template <typename T, typename Handle = unsigned int> class HandleTable {
public:
    using Ptr = std::shared_ptr<T>;

    // Counted handles.
    HandleTable() = default;
    // Slot handles 0 to slots - 1.
    explicit HandleTable(std::size_t slots) : m_slots(slots) {}

    HandleTable(const HandleTable &) = delete;
    HandleTable &operator=(const HandleTable &) = delete;

    // Adds make(handle) under a new handle; make runs under the lock, so it
    // only builds the object. False when no handle is free.
    template <typename Make> bool Add(Make make, Handle *handle)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Handle h;
        if (!NextFree(&h))
            return false;
        m_objects[h] = make(h);
        *handle = h;
        return true;
    }

    // Adds an object under the handle it names itself; false when taken.
    bool Insert(const Handle &handle, Ptr object)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_objects.emplace(handle, std::move(object)).second;
    }

    Ptr Find(const Handle &handle) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_objects.find(handle);
        return it == m_objects.end() ? nullptr : it->second;
    }

    // Removes the handle and hands its object to the caller (null when unknown).
    Ptr Take(const Handle &handle)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_objects.find(handle);
        if (it == m_objects.end())
            return nullptr;
        Ptr object = std::move(it->second);
        m_objects.erase(it);
        return object;
    }

    std::size_t Size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_objects.size();
    }

    // The objects in handle order, for calls made outside the lock.
    std::vector<Ptr> Objects() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Ptr> objects;
        objects.reserve(m_objects.size());
        for (const auto &entry : m_objects)
            objects.push_back(entry.second);
        return objects;
    }

private:
    static constexpr std::size_t kCounted = 0;

    bool NextFree(Handle *handle)
    {
        if (m_slots != kCounted) {
            for (std::size_t slot = 0; slot < m_slots; ++slot)
                if (m_objects.count(Handle(slot)) == 0) {
                    *handle = Handle(slot);
                    return true;
                }
            return false;
        }
        if (m_objects.size() >= std::size_t(std::numeric_limits<Handle>::max()))
            return false;
        do
            *handle = Handle(m_next++);
        while (*handle == Handle(0) || m_objects.count(*handle) != 0);
        return true;
    }

    mutable std::mutex m_mutex;
    std::map<Handle, Ptr> m_objects;
    const std::size_t m_slots = kCounted;
    unsigned long long m_next = 1; // wraps through Handle's range
};

} // namespace suite
