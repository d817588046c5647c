/*
 * Encodes and decodes the ipc_transfer envelope by hand on the protobuf wire format. Encode sizes
 * all five fields exactly, resizes the caller's buffer once and writes tags, lengths and the
 * message's serialization straight into it. Decode walks the tags, marks which fields it saw and
 * points the view's message into the caller's bytes, so that view is valid only while those bytes
 * live. ViewOf gives the same kind of view of an envelope already parsed.
 */
#include "ipc/CEnvelopeCodec.h"

#include <climits>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message_lite.h>
#include <google/protobuf/wire_format_lite.h>

#include "proto/ipc.pb.h"

namespace ipc {

namespace {
using google::protobuf::io::CodedInputStream;
using google::protobuf::io::CodedOutputStream;
using WFL = google::protobuf::internal::WireFormatLite;

// A tag is the field number shifted left by three, or'd with its wire type, so every tag here fits
// in one byte (field 4: 4<<3|2 = 34); the size sum below counts one byte per tag.
constexpr uint32_t kTagSequence = (1 << 3) | WFL::WIRETYPE_VARINT;
constexpr uint32_t kTagType = (2 << 3) | WFL::WIRETYPE_VARINT;
constexpr uint32_t kTagMethod = (3 << 3) | WFL::WIRETYPE_LENGTH_DELIMITED;
constexpr uint32_t kTagMessage = (4 << 3) | WFL::WIRETYPE_LENGTH_DELIMITED;
constexpr uint32_t kTagUserData = (5 << 3) | WFL::WIRETYPE_VARINT;
} // namespace

bool CEnvelopeCodec::Encode(uint64_t sequence, int32_t type, const std::string &methodName,
                            const google::protobuf::MessageLite &message, int32_t userData, CByteBuffer &out)
{
    // ByteSizeLong also caches the sizes that SerializeWithCachedSizesToArray relies on, so it
    // must run before the write.
    const size_t messageSize = message.ByteSizeLong();
    if (messageSize > INT_MAX || methodName.size() > INT_MAX)
        return false;
    // Example: sequence 5, type 1, method "Ping", a 10-byte message, userData 0 give 2+2+6+12+2 =
    // 24 bytes; a negative int32 takes ten bytes, being sign-extended.
    const size_t total = 1 + WFL::UInt64Size(sequence) + 1 + WFL::Int32Size(type) + 1 +
                         CodedOutputStream::VarintSize32(uint32_t(methodName.size())) + methodName.size() + 1 +
                         CodedOutputStream::VarintSize32(uint32_t(messageSize)) + messageSize + 1 +
                         WFL::Int32Size(userData);
    if (total > INT_MAX || !out.Resize(total))
        return false;
    auto *p = reinterpret_cast<uint8_t *>(out.data());
    p = WFL::WriteUInt64ToArray(1, sequence, p);
    p = WFL::WriteInt32ToArray(2, type, p);
    p = WFL::WriteStringToArray(3, methodName, p);
    p = CodedOutputStream::WriteTagToArray(kTagMessage, p);
    p = CodedOutputStream::WriteVarint32ToArray(uint32_t(messageSize), p);
    p = message.SerializeWithCachedSizesToArray(p);
    p = WFL::WriteInt32ToArray(5, userData, p);
    // A write that does not end exactly at total, for example a message changed after sizing, is
    // reported as failure.
    return reinterpret_cast<char *>(p) == out.data() + total;
}

bool CEnvelopeCodec::Decode(const char *data, size_t length, EnvelopeView *out)
{
    if (!data || length > INT_MAX)
        return false;
    CodedInputStream in(reinterpret_cast<const uint8_t *>(data), int(length));
    unsigned seen = 0;
    for (;;) {
        const int tagAt = in.CurrentPosition();
        uint32_t tag = in.ReadTag();
        if (tag == 0)
            break;
        // The generated parser refuses a tag longer than five bytes; the
        // stream would take it, its upper bits dropped.
        if (in.CurrentPosition() - tagAt > 5)
            return false;
        uint64_t v;
        uint32_t len;
        // Each known field sets one bit of seen; a repeated field overwrites the earlier value.
        switch (tag) {
        case kTagSequence:
            if (!in.ReadVarint64(&out->sequence))
                return false;
            seen |= 1;
            break;
        case kTagType:
            if (!in.ReadVarint64(&v))
                return false;
            // Reading 64 bits and truncating undoes the sign extension, so a negative int32
            // decodes to its value.
            out->type = int32_t(v);
            seen |= 2;
            break;
        case kTagMethod:
            if (!in.ReadVarint32(&len) || !in.ReadString(&out->methodName, int(len)))
                return false;
            seen |= 4;
            break;
        case kTagMessage: {
            if (!in.ReadVarint32(&len))
                return false;
            int at = in.CurrentPosition();
            // The length is checked against the bytes left, so message never points past data +
            // length.
            if (len > length - size_t(at) || !in.Skip(int(len)))
                return false;
            out->message = data + at;
            out->messageLength = len;
            seen |= 8;
            break;
        }
        case kTagUserData:
            if (!in.ReadVarint64(&v))
                return false;
            out->userData = int32_t(v);
            seen |= 16;
            break;
        // Unknown fields are skipped and set no bit.
        default:
            if (!WFL::SkipField(&in, tag))
                return false;
            break;
        }
    }
    // A zero tag inside the data is malformed; only the end may stop the loop.
    return in.ConsumedEntireMessage() && in.CurrentPosition() == int(length) && seen == 31;
}

// Only the method name is copied; message points into the envelope's own string and lasts while
// that string is unchanged.
EnvelopeView CEnvelopeCodec::ViewOf(const ipc_transfer &envelope)
{
    EnvelopeView v;
    v.sequence = envelope.sequence();
    v.type = envelope.type();
    v.methodName = envelope.method_name();
    v.message = envelope.message().data();
    v.messageLength = envelope.message().size();
    v.userData = envelope.user_data();
    return v;
}

} // namespace ipc
