// Named-pipe transfer layer: factories and helpers.
#pragma once

#include <string>

#include "mossen/ITransferClient.h"
#include "mossen/ITransferServer.h"

namespace ipc {

// emImpType 0 is the socket implementation; other kinds give null.
ITransferClient *CreateTransferClient(int emImpType);
void DestoryTransferClient(ITransferClient *client);
ITransferServer *CreateTransferServer(int emImpType);
void DestoryTransferServer(ITransferServer *server);

// The acceptance rule of a server: same user, and the allowed process when one
// is given (allowedPid 0 accepts any process of that user).
bool IsPeerAllowed(const PeerCredentials &peer, uid_t ownUid, pid_t allowedPid);

// The socket file of a pipe name, or empty when the name is not of the form
// "\\.\pipe\<text>" with a safe text, or no private directory can be had.
std::string SocketPathForPipe(const std::string &pipeName);
// The private per-user directory the socket files live in (empty on failure).
std::string SocketDirectory();

} // namespace ipc
