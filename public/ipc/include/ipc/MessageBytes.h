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
class MessageLite;
}
} // namespace google

namespace ipc {

class MessageBytes {
public:
    MessageBytes(const char *data, size_t length) : m_data(data), m_length(length) {}
    // parts empty: the block data/length.
    MessageBytes(const char *data, size_t length, const std::vector<iovec> &parts)
        : m_data(data), m_length(length), m_parts(parts.empty() ? nullptr : &parts)
    {}

    size_t Length() const { return m_length; }
    bool Contiguous() const { return !m_parts; }
    const char *Data() const { return m_data; }
    // Parses the whole bytes into message (false when they do not parse).
    bool ParseInto(google::protobuf::MessageLite *message) const;
    // A copy of the bytes.
    std::string Text() const;

private:
    const char *m_data;
    size_t m_length;
    const std::vector<iovec> *m_parts = nullptr;
};

} // namespace ipc
