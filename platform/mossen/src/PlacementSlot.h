// The frame placement a transfer object was given, changeable while its
// threads read: copied under the lock and called without it, as CallbackSlot.
#pragma once

#include <mutex>

#include "mossen/TransferTypes.h"

namespace ipc {

class PlacementSlot : public FramePlacement {
public:
    void Set(FramePlacement *placement)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_placement = placement;
    }
    bool Place(ConnHandle conn, const char *head, size_t headLength, uint32_t length, std::vector<iovec> *rest) override
    {
        FramePlacement *placement = Get();
        return placement && placement->Place(conn, head, headLength, length, rest);
    }
    void Placed(ConnHandle conn, const char *head, size_t headLength, uint32_t length) override
    {
        if (FramePlacement *placement = Get())
            placement->Placed(conn, head, headLength, length);
    }

private:
    FramePlacement *Get() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_placement;
    }

    mutable std::mutex m_mutex;
    FramePlacement *m_placement = nullptr;
};

} // namespace ipc
