// Small helpers over AF_UNIX stream sockets (also used by the window-message
// link of platform/win32).
#pragma once

#include <string>

#include "mossen/TransferTypes.h"

namespace ipc {

// A path longer than a socket address holds (107 bytes) is reached through
// its folder (/proc/self/fd), so a deep home folder still serves sockets.

// Connected socket, or -1 with the reason in *error.
int ConnectUnixSocket(const std::string &path, std::string *error = nullptr);
// The same without ever blocking past `timeoutMs` (0: one try): a server
// whose queue is full (stopped, or not accepting) is tried again until then,
// and then the call fails with *busy set (the server is there but does not
// take connections). The socket returned blocks as ConnectUnixSocket's does.
int ConnectUnixSocketWithin(const std::string &path, int timeoutMs, std::string *error = nullptr, bool *busy = nullptr);
// Listening socket bound to path, or -1 with the reason in *error. A stale
// socket file (nobody serving it) is replaced; a served one is left alone and
// the call fails. *lockFd gets the lock that marks the pipe as served; close
// it after removing the file.
int ListenUnixSocket(const std::string &path, int *lockFd, std::string *error = nullptr);
bool GetPeerCredentials(int fd, PeerCredentials *out);
// Asks for socket buffers of the given size (the kernel may cap it).
void SetSocketBuffers(int fd, unsigned int size);

} // namespace ipc
