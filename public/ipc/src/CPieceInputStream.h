// Reads a list of byte pieces as one stream, for protobuf's parsers.
#pragma once

#include <cstdint>
#include <sys/uio.h>

#include <google/protobuf/io/zero_copy_stream.h>

namespace ipc {

class CPieceInputStream : public google::protobuf::io::ZeroCopyInputStream {
public:
    CPieceInputStream(const iovec *parts, unsigned int count) : m_parts(parts), m_count(count) {}

    bool Next(const void **data, int *size) override;
    void BackUp(int count) override;
    bool Skip(int count) override;
    int64_t ByteCount() const override { return m_position; }

private:
    const iovec *m_parts;
    unsigned int m_count;
    unsigned int m_index = 0; // the piece Next hands out next
    size_t m_offset = 0;      // into that piece
    int64_t m_position = 0;
    int m_lastSize = 0;
};

} // namespace ipc
