// Types of the named-pipe transfer layer over AF_UNIX stream sockets.
//
// A pipe name "\\.\pipe\<text>" maps to a socket file <dir>/<text>, where
// <dir> is the private per-user folder of SocketDirectory (Transfer.h).
// Every Send is framed with a 32-bit length, so each send of the peer reaches
// the receiver as exactly one receive callback. Callbacks run on the layer's own threads and get the user value
// given at registration.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <sys/uio.h>
#include <vector>

namespace ipc {

// Opaque value naming one client connection of a server; never null for a
// live connection. It is an id, not a pointer: a stale handle is harmless.
using ConnHandle = void *;

// Allowed-process value that holds new connections until the id is known.
constexpr pid_t kAwaitProcessId = -1;

// One send gathered from several pieces (iovec, as for writev): the peer gets
// the pieces joined, as one received chunk, just as for one Send of the same
// bytes. Lets a caller send framing and payload without first copying them
// into one buffer.
using TransferPart = iovec;

// Largest single send: a message of 8 MiB cut into 1024 framed fragments.
constexpr uint32_t kMaxTransferSize = 8413184;

typedef void (*ClientReceiveCallback)(const char *data, unsigned int length, void *user);
typedef void (*ClientDisconnectCallback)(void *user);
typedef void (*ServerConnectCallback)(ConnHandle conn, void *user);
typedef void (*ServerReceiveCallback)(ConnHandle conn, const char *data, unsigned int length, void *user);
typedef void (*ServerDisconnectCallback)(ConnHandle conn, void *user);

// Lets the receiver of large frames name where their bytes go, so that they
// are received straight into their final place rather than into the
// reader's buffer and copied from there. Both calls run on the thread that
// reads the connection, in place of the frame's receive callback.
class FramePlacement {
public:
    virtual ~FramePlacement() = default;
    // The first headLength bytes of a frame of length bytes are in (head):
    // fills rest with where the others go, in order, length - headLength
    // bytes in all. False leaves the frame to the usual receive callback.
    virtual bool Place(ConnHandle conn, const char *head, size_t headLength, uint32_t length,
                       std::vector<iovec> *rest) = 0;
    // The placed frame is whole: head as given to Place, the rest where Place
    // put it. A frame cut by the end of the connection is not reported.
    virtual void Placed(ConnHandle conn, const char *head, size_t headLength, uint32_t length) = 0;
};

// Credentials of a connected peer (SO_PEERCRED).
struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

} // namespace ipc
