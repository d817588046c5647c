// Whether a local TCP port is taken, asked by connecting to it. Binding the
// port instead would, for a moment, take it from the program that is about
// to listen there.
// Thread contract: none; each call uses its own socket.
#pragma once

#include <cstdint>

namespace portprobe {

// Long enough for a loopback handshake on a loaded machine, short enough for a GUI tick.
constexpr int kDefaultTimeoutMs = 200;

// True when something accepts connections on 127.0.0.1:port within
// `timeoutMs`; anything else (refused, timed out, no socket) is false.
bool IsLocalPortInUse(uint16_t port, int timeoutMs = kDefaultTimeoutMs);

} // namespace portprobe
