// Client end of a named pipe.
#pragma once

#include <functional>

#include "mossen/TransferTypes.h"

namespace ipc {

class ITransferClient {
public:
    virtual ~ITransferClient() = default;
    // True once connected to the named pipe; false when it is not served.
    virtual bool Connect(const char *pipeName, unsigned int bufferSize, int reserved) = 0;
    // Closes the connection and joins the receiving thread (not when called
    // on that thread itself). No callback runs after it returns.
    virtual bool Disconnect(int reserved) = 0;
    // True when the bytes were handed over whole.
    virtual bool Send(const char *data, unsigned int length, int reserved) = 0;
    // One send of the pieces joined; the same limits as Send on their total.
    virtual bool SendParts(const TransferPart *parts, unsigned int count, int reserved) = 0;
    // Null function clears.
    virtual void SetReceiveCallback(ClientReceiveCallback callback, void *user) = 0;
    // Called on the receiving thread once the server has closed the
    // connection (or it broke); not for a Disconnect. Sends fail from then on.
    virtual void SetDisconnectCallback(ClientDisconnectCallback callback, void *user) = 0;
    // Large frames go where the placement says (null: none); their receive
    // callback is the placement's Placed. Cleared as the callbacks are.
    virtual void SetFramePlacement(FramePlacement *placement) { (void)placement; }
    virtual bool IsConnected() const = 0;
    // Lets a thread that waits for an answer read it itself: when no other
    // thread is reading the connection, reads for at most timeoutMs and
    // hands one received chunk to the receive callback on the calling
    // thread. 1: a chunk was handed over; 0: time is up; -1: another thread
    // reads (or the connection ended): wait for the receiving thread instead.
    // done is asked once the connection is this thread's to read: true (the
    // answer came meanwhile through another thread) reads nothing and gives 0.
    virtual int ReadFor(int timeoutMs, const std::function<bool()> &done)
    {
        (void)timeoutMs;
        (void)done;
        return -1;
    }
};

} // namespace ipc
