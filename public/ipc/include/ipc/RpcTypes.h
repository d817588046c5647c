// Types shared by the pipe framing, the RPC framework and the pipe frames.
#pragma once

#include <cstdint>
#include <functional>

#include "mossen/TransferTypes.h"

namespace ipc {

// Values of ipc_transfer.type.
enum EnvelopeType : int32_t {
    kEnvelopeRequest = 0,
    kEnvelopeResponse = 1,
    kEnvelopeAck = 2,
    // The call failed at the serving end; message holds the error text. Ends
    // that do not know this type ignore it, and their caller times out as
    // before.
    kEnvelopeError = 3,
};

// Buffer size both programs hand to the transfer layer.
constexpr uint32_t kPipeBufferSize = 5242880;
// How long a call waits for its answer.
constexpr uint32_t kDefaultCallTimeoutMs = 30000;

// Send function of a channel: (bytes, length, connection).
using ChannelSendFunction = std::function<bool(const char *, uint32_t, ConnHandle)>;
// Gathered send function of a channel: (pieces, piece count, length in all,
// connection). The pieces make one message, as one buffer would.
using ChannelSendPartsFunction = std::function<bool(const iovec *, unsigned int, uint32_t, ConnHandle)>;
// Lets a waiting caller read its own answer: (connection, time-out in ms,
// whether the answer is there); 1 something was read, 0 time is up or the
// answer is there, -1 another thread reads (wait for it).
using ChannelReadFunction = std::function<int(ConnHandle, int, const std::function<bool()> &)>;
// Send function of a service: (connection, bytes, length).
using ServiceSendFunction = std::function<bool(ConnHandle, const char *, uint32_t)>;

// The framework's diagnostic lines go to the logging layer at debug level
// (never standard output, which a host may read as data). Programs that want
// a quiet link (benchmarks) turn them off.
void SetRpcDiagnostics(bool enabled);
bool RpcDiagnosticsEnabled();
void RpcDiagnostic(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace ipc
