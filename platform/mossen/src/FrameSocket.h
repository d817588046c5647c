// Length-framed messages over a stream socket: a 32-bit little-endian length,
// then the bytes. Keeps message boundaries whatever the kernel's chunking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ipc {

// Writes one frame whole (retrying partial writes). False on any error.
bool WriteFrame(int fd, const char *data, uint32_t length);

// Reads frames from one socket into a buffer that keeps its capacity.
class FrameReader {
public:
    FrameReader(int fd, uint32_t maxLength) : m_fd(fd), m_maxLength(maxLength) {}
    // Next whole frame; the bytes stay valid until the next call. False when
    // the peer closed, on an error, or on a frame over the largest length.
    bool Next(const char **data, uint32_t *length);

private:
    int m_fd;
    uint32_t m_maxLength;
    std::vector<char> m_buf;
    size_t m_start = 0;
    size_t m_end = 0;
};

} // namespace ipc
