// Writes and reads the ipc_transfer envelope without copying its message:
// encoding serializes the message straight into place, decoding gives a view
// of it. The bytes are exactly those of the generated ipc_transfer class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ipc/CByteBuffer.h"

namespace google {
namespace protobuf {
class MessageLite;
}
} // namespace google

namespace ipc {

class ipc_transfer;

struct EnvelopeView {
    uint64_t sequence = 0;
    int32_t type = 0;
    std::string methodName;
    const char *message = nullptr; // into the decoded bytes
    size_t messageLength = 0;
    int32_t userData = 0;
};

class CEnvelopeCodec {
public:
    // The message is serialized into the envelope; it must be initialised.
    static bool Encode(uint64_t sequence, int32_t type, const std::string &methodName,
                       const google::protobuf::MessageLite &message, int32_t userData, CByteBuffer &out);
    // Fails unless all five fields are present, as the generated parse does.
    static bool Decode(const char *data, size_t length, EnvelopeView *out);
    static EnvelopeView ViewOf(const ipc_transfer &envelope);
};

} // namespace ipc
