// Server end of a named pipe: many client connections, each with its handle.
#pragma once

#include <functional>

#include "mossen/TransferTypes.h"

namespace ipc {

class ITransferServer {
public:
    virtual ~ITransferServer() = default;
    // True once the pipe is being served.
    virtual bool Start(const char *pipeName, unsigned int bufferSize, int reserved) = 0;
    // Stops serving, closes every connection and joins the layer's threads
    // (except the calling thread when it is one of them). No callback runs
    // after it returns.
    virtual bool Stop(int reserved) = 0;
    virtual bool Send(ConnHandle conn, const char *data, unsigned int length, int reserved) = 0;
    // One send of the pieces joined; the same limits as Send on their total.
    virtual bool SendParts(ConnHandle conn, const TransferPart *parts, unsigned int count, int reserved) = 0;
    virtual void SetConnectCallback(ServerConnectCallback callback, void *user) = 0;
    virtual void SetReceiveCallback(ServerReceiveCallback callback, void *user) = 0;
    // Called on the connection's thread once it has ended.
    virtual void SetDisconnectCallback(ServerDisconnectCallback callback, void *user) = 0;
    // As ITransferClient::SetFramePlacement, for every connection.
    virtual void SetFramePlacement(FramePlacement *placement) { (void)placement; }
    // Accept only this process (0: any process of this user). May change
    // while serving; it applies to connections not yet judged. With
    // kAwaitProcessId a new connection waits (up to 10 s) for the real id, so
    // a host can serve the pipe, start the program, then name its process.
    virtual void SetAllowedProcessId(pid_t pid) = 0;
    // As ITransferClient::ReadFor, for one connection.
    virtual int ReadFor(ConnHandle conn, int timeoutMs, const std::function<bool()> &done)
    {
        (void)conn;
        (void)timeoutMs;
        (void)done;
        return -1;
    }
};

} // namespace ipc
