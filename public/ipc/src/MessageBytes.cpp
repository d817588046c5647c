/*
 * Reads protobuf messages from bytes that are either one contiguous block or a list of iovec
 * fragments. The full-message ParseInto first tries TakePlaced, which uses a large string field
 * already received into a separate string. It merges the bytes before that field, swaps the string
 * in and merges the bytes after. Otherwise it parses the fragments through a zero-copy piece
 * stream. FindLargeField validates the bytes before a placed field. Slice and MergeRange select
 * byte ranges across fragment boundaries.
 */
#include "ipc/MessageBytes.h"

#include <algorithm>
#include <climits>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message.h>
#include <google/protobuf/message_lite.h>
#include <google/protobuf/wire_format_lite.h>

#include "CPieceInputStream.h"

namespace ipc {

namespace {
using google::protobuf::FieldDescriptor;
using google::protobuf::io::CodedInputStream;
using WFL = google::protobuf::internal::WireFormatLite;

// As the generated parser reads them: a tag or length of at most five bytes,
// a length below 2 GiB less its slop.
constexpr int kMaxVarint32Bytes = 5;
// Lengths above this are refused, so the later int casts in Skip and the bounded merges cannot
// overflow.
constexpr uint64_t kMaxLength = INT_MAX - 16;
// The fields before a placed one lie in the first fragment: few and short.
constexpr size_t kMaxFieldsBefore = 64;
// Bounds how many bytes before a placed field are copied into the contiguous prefix.
constexpr size_t kMaxPlacedAt = 64 * 1024;

// Reads up to 64 bits but fails if more than five bytes were consumed. A value such as 2^35 takes
// six bytes and is rejected.
bool ReadVarint32Bytes(CodedInputStream &in, uint64_t *value)
{
    const int at = in.CurrentPosition();
    return in.ReadVarint64(value) && in.CurrentPosition() - at <= kMaxVarint32Bytes;
}
} // namespace

// Scans wire format for the first length-delimited field whose length is at least minLength, and
// returns as soon as its length is read. The data therefore need only reach that field's start.
// Example: bytes 08 05 12 80 08 with minLength 1000 skip field 1 and give tag at 2, field 2,
// length 1024 and data at 5. It fails on field number 0, groups, truncation, or more than 64
// fields before the target.
bool FindLargeField(const char *data, size_t length, size_t minLength, LargeField *out)
{
    if (!data || length > INT_MAX)
        return false;
    CodedInputStream in(reinterpret_cast<const uint8_t *>(data), int(length));
    int seen[kMaxFieldsBefore];
    size_t fields = 0;
    for (;;) {
        const int tagAt = in.CurrentPosition();
        uint64_t tag = 0;
        if (!ReadVarint32Bytes(in, &tag) || tag > UINT32_MAX)
            return false;
        const int number = WFL::GetTagFieldNumber(uint32_t(tag));
        // Field number 0 is invalid in the wire format. The count check keeps seen within its 64
        // slots.
        if (number == 0 || fields == kMaxFieldsBefore)
            return false;
        uint64_t value = 0;
        switch (WFL::GetTagWireType(uint32_t(tag))) {
        case WFL::WIRETYPE_VARINT:
            if (!in.ReadVarint64(&value))
                return false;
            break;
        case WFL::WIRETYPE_FIXED64:
            if (!in.Skip(8))
                return false;
            break;
        case WFL::WIRETYPE_FIXED32:
            if (!in.Skip(4))
                return false;
            break;
        case WFL::WIRETYPE_LENGTH_DELIMITED:
            if (!ReadVarint32Bytes(in, &value) || value > kMaxLength)
                return false;
            if (value >= minLength) {
                // A field number that already appeared earlier is refused, because TakePlaced
                // needs this occurrence to be the field's only value.
                if (std::find(seen, seen + fields, number) != seen + fields)
                    return false;
                *out = LargeField{size_t(tagAt), size_t(in.CurrentPosition()), size_t(value), number};
                return true;
            }
            if (!in.Skip(int(value)))
                return false;
            break;
        default:
            return false;
        }
        seen[fields++] = number;
    }
}

// Lengths over INT_MAX are refused because the parse calls take an int. Contiguous bytes parse
// directly; fragments parse through the piece stream.
bool MessageBytes::ParseInto(google::protobuf::MessageLite *message) const
{
    if (m_length > size_t(INT_MAX))
        return false;
    if (!m_parts)
        return message->ParseFromArray(m_data, int(m_length));
    CPieceInputStream in(m_parts->data(), unsigned(m_parts->size()));
    return message->ParseFromZeroCopyStream(&in);
}

// Taken::No falls through to the ordinary parse. Parsed and Failed are final, so a failed
// placement is not retried.
bool MessageBytes::ParseInto(google::protobuf::Message *message) const
{
    if (m_placed.bytes) {
        const Taken taken = TakePlaced(message);
        if (taken != Taken::No)
            return taken == Taken::Parsed;
    }
    return ParseInto(static_cast<google::protobuf::MessageLite *>(message));
}

// The output is cleared first. Each fragment is clipped to [from, to). Example: two 10-byte parts
// with from 5 and to 15 give offset 5 length 5 of the first part and offset 0 length 5 of the
// second.
void MessageBytes::Slice(size_t from, size_t to, std::vector<iovec> &pieces) const
{
    pieces.clear();
    if (!m_parts) {
        if (to > from)
            pieces.push_back(iovec{const_cast<char *>(m_data) + from, to - from});
        return;
    }
    size_t start = 0;
    for (const iovec &part : *m_parts) {
        const size_t end = start + part.iov_len;
        if (end > from && start < to) {
            const size_t a = std::max(from, start), b = std::min(to, end);
            pieces.push_back(iovec{static_cast<char *>(part.iov_base) + (a - start), b - a});
        }
        start = end;
    }
}

// Merges only to - from bytes, so the parse stops at the range end even if the slice holds more.
// The pieces vector is reused on each thread.
bool MessageBytes::MergeRange(google::protobuf::MessageLite *message, size_t from, size_t to) const
{
    thread_local std::vector<iovec> pieces;
    Slice(from, to, pieces);
    CPieceInputStream in(pieces.data(), unsigned(pieces.size()));
    return message->MergePartialFromBoundedZeroCopyStream(&in, int(to - from));
}

// The fields before the placed one are merged, the placed string is swapped
// in, then the fields after it are merged: the same message as a parse of
// the whole, as the placed field is a singular one that did not come before.
MessageBytes::Taken MessageBytes::TakePlaced(google::protobuf::Message *message) const
{
    std::string &bytes = *m_placed.bytes;
    const size_t at = m_placed.at;
    // Falls back to an ordinary parse when the string is empty, lies beyond 64 KiB, the message is
    // too long, or the string does not fit in the message after at.
    if (bytes.empty() || at > kMaxPlacedAt || m_length > size_t(INT_MAX) || at > m_length ||
        bytes.size() > m_length - at)
        return Taken::No;
    // The bytes before the field are copied into one block because FindLargeField needs contiguous
    // data. The size is bounded by kMaxPlacedAt.
    thread_local std::string prefix;
    thread_local std::vector<iovec> pieces;
    Slice(0, at, pieces);
    prefix.clear();
    for (const iovec &piece : pieces)
        prefix.append(static_cast<const char *>(piece.iov_base), piece.iov_len);
    LargeField large;
    // The field found must start exactly at the placed offset with the placed length. That
    // confirms the string holds this field's contents.
    if (!FindLargeField(prefix.data(), prefix.size(), bytes.size(), &large) || large.at != at ||
        large.length != bytes.size())
        return Taken::No;
    const FieldDescriptor *field = message->GetDescriptor()->FindFieldByNumber(large.number);
    // Only a singular field with plain string storage qualifies, because the swap writes into the
    // std::string that reflection hands back.
    if (!field || field->is_repeated() || field->cpp_type() != FieldDescriptor::CPPTYPE_STRING ||
        field->options().ctype() != google::protobuf::FieldOptions::STRING)
        return Taken::No;
    const google::protobuf::Reflection *reflection = message->GetReflection();
    // Setting the field first makes reflection return the message's own string rather than
    // scratch.
    if (!reflection->HasField(*message, field))
        reflection->SetString(message, field, std::string());
    std::string scratch;
    // The field's own string, once it is set; it keeps its capacity.
    auto &held = const_cast<std::string &>(reflection->GetStringReference(*message, field, &scratch));
    if (&held == &scratch)
        return Taken::No;
    // As Clear(), but the placed field keeps its string until the swap.
    std::vector<const FieldDescriptor *> set;
    // Clears every other field and the unknown fields, so stale values from the reader's earlier
    // use do not survive the merges.
    reflection->ListFields(*message, &set);
    for (const FieldDescriptor *other : set)
        if (other != field)
            reflection->ClearField(message, other);
    reflection->MutableUnknownFields(message)->Clear();
    // Stops before the field's tag, so the merge never touches the placed field.
    if (!MergeRange(message, 0, large.tagAt))
        return Taken::Failed;
    // What the reader had in the field goes back in its place, length kept.
    held.swap(bytes);
    // The rest starts at at plus the field's length, which held.size() now gives after the swap.
    if (!MergeRange(message, at + held.size(), m_length))
        return Taken::Failed;
    // The required-field check matches what a whole-message parse would do.
    return message->IsInitialized() ? Taken::Parsed : Taken::Failed;
}

// A null contiguous pointer yields an empty string. Fragments are joined in order into one string
// reserved to the full length.
std::string MessageBytes::Text() const
{
    if (!m_parts)
        return std::string(m_data ? m_data : "", m_data ? m_length : 0);
    std::string text;
    text.reserve(m_length);
    for (const iovec &p : *m_parts)
        text.append(static_cast<const char *>(p.iov_base), p.iov_len);
    return text;
}

} // namespace ipc
