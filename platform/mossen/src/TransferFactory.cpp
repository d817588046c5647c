/*
 * Builds the socket client or server for kind 0 and gives null for any other kind; each object is
 * freed through its matching Destory function.
 */
#include "SocketTransferClient.h"
#include "SocketTransferServer.h"
#include "mossen/Transfer.h"

namespace ipc {

ITransferClient *CreateTransferClient(int emImpType)
{
    return emImpType == 0 ? new SocketTransferClient() : nullptr;
}

void DestoryTransferClient(ITransferClient *client)
{
    delete client;
}

ITransferServer *CreateTransferServer(int emImpType)
{
    return emImpType == 0 ? new SocketTransferServer() : nullptr;
}

void DestoryTransferServer(ITransferServer *server)
{
    delete server;
}

} // namespace ipc
