// Writes and reads the ipc_transfer envelope without copying its message:
// encoding serializes the message straight into place, decoding gives a view
// of it. The bytes are exactly those of the generated ipc_transfer class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ipc/CByteBuffer.h"
#include "ipc/CGatherBuffer.h"
#include "ipc/MessageBytes.h"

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
    // When the message lies in several pieces of the received bytes:
    // message is null and these are its pieces in order.
    std::vector<iovec> messageParts;
    // Where the message starts in the decoded bytes.
    size_t messageAt = 0;
    // A large field of the message received into a string of its own.
    PlacedField placed;

    MessageBytes Message() const { return MessageBytes(message, messageLength, messageParts, placed); }
};

class CEnvelopeCodec {
public:
    // The message is serialized into the envelope; it must be initialised.
    static bool Encode(uint64_t sequence, int32_t type, const std::string &methodName,
                       const google::protobuf::MessageLite &message, int32_t userData, CByteBuffer &out);
    // The same bytes as pieces for a gathered send: a large string or bytes
    // field of the message is not copied but referred to (see CGatherBuffer).
    static bool EncodeParts(uint64_t sequence, int32_t type, const std::string &methodName,
                            const google::protobuf::MessageLite &message, int32_t userData, CGatherBuffer &out);
    // Fails unless all five fields are present, as the generated parse does.
    static bool Decode(const char *data, size_t length, EnvelopeView *out);
    // The same for an envelope received in pieces (length bytes in all).
    static bool Decode(const iovec *parts, unsigned int count, size_t length, EnvelopeView *out);
    static EnvelopeView ViewOf(const ipc_transfer &envelope);
    // Fields of a request's message from this length on are received into a
    // string of their own when the request comes in one large frame.
    static constexpr size_t kPlacedFieldFrom = 64 * 1024;
    // From the first startLength bytes of an envelope of length bytes: when
    // it is a request whose message has a large string or bytes field at its
    // top, where the field's value lies in the envelope (at, fieldLength).
    static bool FindPlacedRequestField(const char *start, size_t startLength, size_t length, size_t *at,
                                       size_t *fieldLength);
};

} // namespace ipc
