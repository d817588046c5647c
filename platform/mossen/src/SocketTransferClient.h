// Pipe client over an AF_UNIX stream socket, with one receiving thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "PlacementSlot.h"
#include "SharedReader.h"
#include "suite/CallbackSlot.h"
#include "suite/UniqueFd.h"
#include "mossen/ITransferClient.h"

namespace ipc {

// Each Connect makes a new Link and receiving thread; the object itself only keeps the current
// pair and the shared callback slots.
class SocketTransferClient : public ITransferClient {
public:
    SocketTransferClient();
    ~SocketTransferClient() override;

    bool Connect(const char *pipeName, unsigned int bufferSize, int reserved) override;
    bool Disconnect(int reserved) override;
    bool Send(const char *data, unsigned int length, int reserved) override;
    bool SendParts(const TransferPart *parts, unsigned int count, int reserved) override;
    void SetReceiveCallback(ClientReceiveCallback callback, void *user) override;
    void SetDisconnectCallback(ClientDisconnectCallback callback, void *user) override;
    void SetFramePlacement(FramePlacement *placement) override;
    bool IsConnected() const override;
    int ReadFor(int timeoutMs, const std::function<bool()> &done) override;

private:
    // Shared with the receiving thread, which may outlive this object when it
    // disconnects from inside its own callback.
    struct Link {
        // socket, fd and reader are declared in this order, so fd is read from the socket before
        // the reader is built with it.
        Link(suite::UniqueFd f, std::shared_ptr<PlacementSlot> p)
            : socket(std::move(f)), fd(socket.Get()), reader(fd, kMaxTransferSize), placement(std::move(p))
        {
            reader.SetPlacement(placement.get(), nullptr);
        }
        suite::UniqueFd socket;
        const int fd;
        SharedReader reader;
        // Keeps the slot alive as long as the reader's raw pointer to it, even after the client
        // object is gone.
        const std::shared_ptr<PlacementSlot> placement;
        std::mutex sendMutex;
        // stopping is set by Disconnect; alive is cleared by the receiving thread once its loop
        // ends.
        std::atomic<bool> stopping{false};
        std::atomic<bool> alive{true};
    };
    using Slot = suite::CallbackSlot<ClientReceiveCallback>;
    using DisconnectSlot = suite::CallbackSlot<ClientDisconnectCallback>;

    static void ReadLoop(std::shared_ptr<Link> link, std::shared_ptr<Slot> slot,
                         std::shared_ptr<DisconnectSlot> disconnectSlot);

    // Guards m_link and m_thread; mutable so IsConnected can lock it.
    mutable std::mutex m_stateMutex;
    std::shared_ptr<Link> m_link;
    std::thread m_thread;
    // Held by shared_ptr so a detached receiving thread can still use the slots after this object
    // is destroyed.
    std::shared_ptr<Slot> m_slot;
    std::shared_ptr<DisconnectSlot> m_disconnectSlot;
    std::shared_ptr<PlacementSlot> m_placement;
};

} // namespace ipc
