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

// The socket file of a pipe name, or empty (with the reason in *error) when
// the name is not of the form "\\.\pipe\<text>" with a safe text or no private
// directory can be had. A path longer than a socket address holds is fine:
// the socket calls reach it through its folder (UnixSocket.h).
std::string SocketPathForPipe(const std::string &pipeName, std::string *error = nullptr);
// The private per-user directory the pipe sockets live in (empty on failure):
// "$XDG_RUNTIME_DIR/vorla-suite" when the runtime folder is private, else
// "<state>/vorla-suite/run" below $XDG_STATE_HOME or ~/.local/state, each
// made 0700; a part owned by another user, a symbolic link or a non-folder is
// refused. Every per-user socket of the suite lives here: other kinds of
// socket take a `subfolder` of it (a safe name).
std::string SocketDirectory();
std::string SocketDirectory(const std::string &subfolder, std::string *error);
// Removes the socket and lock files that dead servers left in `dir` (a lock
// nobody holds); returns how many pipes were cleared.
int RemoveStaleSockets(const std::string &dir);

} // namespace ipc
