/*
 * Writes and reads the RPC envelope by hand rather than through the generated class; its fields
 * are sequence, type, method name, message and user data as protobuf fields 1 to 5. Encode lays
 * the envelope into one block, and EncodeParts writes it into a gather buffer that may refer to
 * message bytes instead of copying them. Decode applies the limits the generated parser keeps, and
 * leaves the message as an offset and length into the received bytes, whether those are one block
 * or several pieces. FindPlacedRequestField reads only the start of a request to locate a large
 * field inside its message.
 */
#include "ipc/CEnvelopeCodec.h"

#include <algorithm>
#include <climits>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message_lite.h>
#include <google/protobuf/wire_format_lite.h>

#include "CPieceInputStream.h"
#include "ipc/RpcTypes.h"
#include "proto/ipc.pb.h"

namespace ipc {

namespace {
using google::protobuf::io::CodedInputStream;
using google::protobuf::io::CodedOutputStream;
using WFL = google::protobuf::internal::WireFormatLite;

// Field numbers 1 to 5 keep every tag to one byte, which the size sum in Encode counts on.
constexpr uint32_t kTagSequence = (1 << 3) | WFL::WIRETYPE_VARINT;
constexpr uint32_t kTagType = (2 << 3) | WFL::WIRETYPE_VARINT;
constexpr uint32_t kTagMethod = (3 << 3) | WFL::WIRETYPE_LENGTH_DELIMITED;
constexpr uint32_t kTagMessage = (4 << 3) | WFL::WIRETYPE_LENGTH_DELIMITED;
constexpr uint32_t kTagUserData = (5 << 3) | WFL::WIRETYPE_VARINT;
// The generated parser takes a tag or a length of at most five bytes, and a
// length below 2 GiB less its 16 bytes of slop; a stream's ReadTag and
// ReadVarint32 take ten bytes and drop the upper bits (2^32+1 reads as 1).
constexpr int kMaxLengthBytes = 5;
constexpr uint64_t kMaxLength = INT_MAX - 16;
} // namespace

bool CEnvelopeCodec::Encode(uint64_t sequence, int32_t type, const std::string &methodName,
                            const google::protobuf::MessageLite &message, int32_t userData, CByteBuffer &out)
{
    // ByteSizeLong also caches the sizes that SerializeWithCachedSizesToArray relies on, so it
    // must run first.
    const size_t messageSize = message.ByteSizeLong();
    if (messageSize > INT_MAX || methodName.size() > INT_MAX)
        return false;
    // Exact size with one byte per tag. For example, sequence 1, type 0, method "Ping", a 10-byte
    // message and user data 0 give 2 + 2 + 6 + 12 + 2 = 24 bytes. A negative type or user data
    // takes ten bytes.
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
    // Any difference between the counted size and the written size shows up as false.
    return reinterpret_cast<char *>(p) == out.data() + total;
}

bool CEnvelopeCodec::EncodeParts(uint64_t sequence, int32_t type, const std::string &methodName,
                                 const google::protobuf::MessageLite &message, int32_t userData, CGatherBuffer &out)
{
    out.Clear();
    const size_t messageSize = message.ByteSizeLong();
    if (messageSize > INT_MAX || methodName.size() > INT_MAX)
        return false;
    {
        CodedOutputStream stream(&out);
        // With aliasing, string or bytes fields may reach out as pointers into message rather than
        // copies, so message must outlive the sending of out's parts.
        stream.EnableAliasing(true);
        WFL::WriteUInt64(1, sequence, &stream);
        WFL::WriteInt32(2, type, &stream);
        WFL::WriteString(3, methodName, &stream);
        stream.WriteTag(kTagMessage);
        stream.WriteVarint32(uint32_t(messageSize));
        message.SerializeWithCachedSizes(&stream);
        WFL::WriteInt32(5, userData, &stream);
        if (stream.HadError())
            return false;
    }
    // The stream is destroyed by this point, and its destructor has backed up the unused end of
    // its last buffer, so Size counts only written bytes.
    return out.Size() <= INT_MAX;
}

namespace {
bool ReadLength(CodedInputStream &in, uint32_t *length)
{
    // Reads up to ten varint bytes but accepts only encodings of at most five bytes with a value
    // up to kMaxLength. A five-byte 2^32+1 fails here instead of reading as 1.
    const int at = in.CurrentPosition();
    uint64_t value = 0;
    if (!in.ReadVarint64(&value) || in.CurrentPosition() - at > kMaxLengthBytes || value > kMaxLength)
        return false;
    *length = uint32_t(value);
    return true;
}

// False for a tag of more than five bytes; a zero tag is the end.
bool ReadTag(CodedInputStream &in, uint32_t *tag)
{
    // ReadTag gives 0 both at the end of input and for a literal zero tag; ReadFields tells the
    // two apart with ConsumedEntireMessage.
    const int at = in.CurrentPosition();
    *tag = in.ReadTag();
    return in.CurrentPosition() - at <= kMaxLengthBytes;
}

// Skips a field the envelope does not have, by the same rules (no field
// number 0), also inside a group.
bool SkipUnknown(CodedInputStream &in, uint32_t tag)
{
    if (WFL::GetTagFieldNumber(tag) == 0)
        return false;
    switch (WFL::GetTagWireType(tag)) {
    case WFL::WIRETYPE_LENGTH_DELIMITED: {
        uint32_t len = 0;
        return ReadLength(in, &len) && in.Skip(int(len));
    }
    case WFL::WIRETYPE_START_GROUP: {
        // The stream's recursion limit bounds nested groups, so deep nesting fails instead of
        // recursing without end.
        if (!in.IncrementRecursionDepth())
            return false;
        for (;;) {
            uint32_t inner = 0;
            if (!ReadTag(in, &inner) || inner == 0)
                return false;
            if (WFL::GetTagWireType(inner) == WFL::WIRETYPE_END_GROUP) {
                in.DecrementRecursionDepth();
                // An end-group tag must close the group that was opened; a different field number
                // fails.
                return WFL::GetTagFieldNumber(inner) == WFL::GetTagFieldNumber(tag);
            }
            if (!SkipUnknown(in, inner))
                return false;
        }
    }
    default:
        return WFL::SkipField(&in, tag);
    }
}

// Reads the envelope's fields; the message is left as its offset and length.
bool ReadFields(CodedInputStream &in, size_t length, EnvelopeView *out, size_t *messageAt)
{
    // One bit per envelope field, and all five must appear (1+2+4+8+16 = 31). A repeated field
    // simply overwrites the earlier value.
    unsigned seen = 0;
    for (;;) {
        uint32_t tag = 0;
        if (!ReadTag(in, &tag))
            return false;
        if (tag == 0)
            break;
        uint64_t v;
        uint32_t len;
        switch (tag) {
        case kTagSequence:
            if (!in.ReadVarint64(&out->sequence))
                return false;
            seen |= 1;
            break;
        case kTagType:
            if (!in.ReadVarint64(&v))
                return false;
            // Only the low 32 bits are kept, as for any int32 field.
            out->type = int32_t(v);
            seen |= 2;
            break;
        case kTagMethod:
            if (!ReadLength(in, &len) || !in.ReadString(&out->methodName, int(len)))
                return false;
            seen |= 4;
            break;
        case kTagMessage: {
            if (!ReadLength(in, &len))
                return false;
            int at = in.CurrentPosition();
            // The message must lie inside the length bytes. Only its position is kept, and its
            // bytes are skipped.
            if (len > length - size_t(at) || !in.Skip(int(len)))
                return false;
            *messageAt = size_t(at);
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
        default:
            if (!SkipUnknown(in, tag))
                return false;
            break;
        }
    }
    // A zero tag inside the data is malformed; only the end may stop the loop.
    return in.ConsumedEntireMessage() && in.CurrentPosition() == int(length) && seen == 31;
}
} // namespace

bool CEnvelopeCodec::Decode(const char *data, size_t length, EnvelopeView *out)
{
    // A CodedInputStream takes no more than INT_MAX bytes.
    if (!data || length > INT_MAX)
        return false;
    CodedInputStream in(reinterpret_cast<const uint8_t *>(data), int(length));
    size_t at = 0;
    if (!ReadFields(in, length, out, &at))
        return false;
    // The view points into data, so it is valid only while data is.
    out->message = data + at;
    out->messageAt = at;
    out->messageParts.clear();
    return true;
}

bool CEnvelopeCodec::Decode(const iovec *parts, unsigned int count, size_t length, EnvelopeView *out)
{
    if (!parts || length > INT_MAX)
        return false;
    // A single piece is read as a block only when it holds exactly length bytes.
    if (count == 1)
        return parts[0].iov_len == length && Decode(static_cast<const char *>(parts[0].iov_base), length, out);
    CPieceInputStream pieces(parts, count);
    size_t at = 0;
    {
        CodedInputStream in(&pieces);
        if (!ReadFields(in, length, out, &at))
            return false;
    }
    // The message's own pieces: in one piece it is a plain view.
    out->messageAt = at;
    out->message = nullptr;
    out->messageParts.clear();
    // Slices out the pieces that hold [at, at + messageLength). For example, pieces of 10, 20 and
    // 15 bytes with at 8 and length 25 give 2 bytes from offset 8 of the first, all 20 of the
    // second and the first 3 of the third. Empty pieces are skipped.
    size_t start = 0;
    const size_t end = at + out->messageLength;
    for (unsigned int i = 0; i < count && start < end; ++i) {
        const size_t pieceEnd = start + parts[i].iov_len;
        if (pieceEnd > at && parts[i].iov_len) {
            const size_t from = at > start ? at - start : 0;
            const size_t to = (end < pieceEnd ? end : pieceEnd) - start;
            out->messageParts.push_back(iovec{static_cast<char *>(parts[i].iov_base) + from, to - from});
        }
        start = pieceEnd;
    }
    // A message in one piece needs no parts list. With no piece at all, message is a non-null
    // empty string.
    if (out->messageParts.size() == 1) {
        out->message = static_cast<const char *>(out->messageParts[0].iov_base);
        out->messageParts.clear();
    } else if (out->messageParts.empty()) {
        out->message = "";
    }
    return true;
}

bool CEnvelopeCodec::FindPlacedRequestField(const char *start, size_t startLength, size_t length, size_t *at,
                                            size_t *fieldLength)
{
    // Only the first startLength bytes of a length-byte envelope are at hand; the offset returned
    // counts from start.
    if (!start || startLength > INT_MAX || startLength > length)
        return false;
    CodedInputStream in(reinterpret_cast<const uint8_t *>(start), int(startLength));
    // Our own encoder writes sequence, type and method name before the
    // message; an envelope in another order is read as usual.
    bool request = false;
    for (;;) {
        uint32_t tag = 0;
        uint64_t v = 0;
        uint32_t len = 0;
        if (!ReadTag(in, &tag))
            return false;
        switch (tag) {
        case kTagSequence:
            if (!in.ReadVarint64(&v))
                return false;
            break;
        case kTagType:
            if (!in.ReadVarint64(&v))
                return false;
            // The large field is looked for only in a request envelope whose type field came
            // before its message.
            request = int32_t(v) == kEnvelopeRequest;
            break;
        case kTagMethod:
            if (!ReadLength(in, &len) || !in.Skip(int(len)))
                return false;
            break;
        case kTagMessage: {
            if (!request || !ReadLength(in, &len))
                return false;
            const size_t messageAt = size_t(in.CurrentPosition());
            LargeField field;
            // The search covers only the message bytes that lie within start, and the field found
            // must end inside the message.
            if (len > length - messageAt ||
                !FindLargeField(start + messageAt, std::min<size_t>(startLength - messageAt, len), kPlacedFieldFrom,
                                &field) ||
                field.length > len - field.at)
                return false;
            *at = messageAt + field.at;
            *fieldLength = field.length;
            return true;
        }
        default:
            // Any other tag before the message, the zero tag included, ends the search with false.
            return false;
        }
    }
}

EnvelopeView CEnvelopeCodec::ViewOf(const ipc_transfer &envelope)
{
    // The view's pointers refer to envelope's own strings, so envelope must outlive it.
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
