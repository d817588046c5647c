// The bytes of a received message: one block, or several pieces of the
// received data when its fragments were not joined. Parsing reads the pieces
// where they lie.
#pragma once

#include <cstddef>
#include <string>
#include <sys/uio.h>
#include <vector>

namespace google {
namespace protobuf {
class Message;
class MessageLite;
} // namespace protobuf
} // namespace google

namespace ipc {

// A large string or bytes field of a message that was received into a
// string of its own: bytes holds the field's value, which starts at offset
// at of the message's bytes. A parse may take the string (leaving another
// in its place).
struct PlacedField {
    std::string *bytes = nullptr;
    size_t at = 0;
};

// The first length-delimited field of at least minLength bytes at the top of
// a message, read from the start of in; false when there is none before the
// bytes end, the fields before it do not read as a message's, a group comes
// first, or its number came before.
struct LargeField {
    size_t tagAt = 0;
    size_t at = 0;
    size_t length = 0;
    int number = 0;
};
bool FindLargeField(const char *data, size_t length, size_t minLength, LargeField *out);

class MessageBytes {
public:
    MessageBytes(const char *data, size_t length) : m_data(data), m_length(length) {}
    // parts empty: the block data/length.
    MessageBytes(const char *data, size_t length, const std::vector<iovec> &parts, PlacedField placed = PlacedField())
        : m_data(data), m_length(length), m_parts(parts.empty() ? nullptr : &parts), m_placed(placed)
    {}

    size_t Length() const { return m_length; }
    bool Contiguous() const { return !m_parts; }
    const char *Data() const { return m_data; }
    // Parses the whole bytes into message (false when they do not parse).
    bool ParseInto(google::protobuf::MessageLite *message) const;
    // The same; a placed field that is a singular string or bytes field of
    // message is taken rather than copied.
    bool ParseInto(google::protobuf::Message *message) const;
    // A copy of the bytes.
    std::string Text() const;

private:
    enum class Taken { No, Parsed, Failed };
    // The pieces of the bytes [from, to).
    void Slice(size_t from, size_t to, std::vector<iovec> &pieces) const;
    // Merges the bytes [from, to) into message, required fields or not.
    bool MergeRange(google::protobuf::MessageLite *message, size_t from, size_t to) const;
    Taken TakePlaced(google::protobuf::Message *message) const;

    const char *m_data;
    size_t m_length;
    const std::vector<iovec> *m_parts = nullptr;
    PlacedField m_placed;
};

} // namespace ipc
