// Length-framed messages over a stream socket: a 32-bit little-endian length,
// then the bytes. Keeps message boundaries whatever the kernel's chunking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/uio.h>
#include <vector>

namespace ipc {

// Sums the pieces of one frame; false when a piece is bad, the total is 0 or
// over maxLength.
bool FramePartsValid(const iovec *parts, unsigned int count, uint32_t maxLength, size_t *total);
// Writes one frame of length bytes gathered from the pieces, whole (retrying
// partial writes). False on any error.
bool WriteFrame(int fd, const iovec *parts, unsigned int count, uint32_t length);

// Reads frames from one socket into a buffer that keeps its capacity.
class FrameReader {
public:
    enum class Result { Frame, Timeout, Ended };

    FrameReader(int fd, uint32_t maxLength) : m_fd(fd), m_maxLength(maxLength) {}
    // Next whole frame; the bytes stay valid until the next call. False when
    // the peer closed, on an error, or on a frame over the largest length.
    bool Next(const char **data, uint32_t *length);
    // The same, waiting at most timeoutMs for more bytes (0: only what is
    // there; negative: as long as it takes). A frame cut by the time-out is
    // kept, and the next call goes on with it.
    Result Read(const char **data, uint32_t *length, int timeoutMs);
    // The next whole frame already read from the socket, without reading it
    // again (Timeout: none is whole).
    Result TakeBuffered(const char **data, uint32_t *length);
    // Whether the last receive came back short of the room it was given: the
    // socket then held nothing more, and asking again before a wake-up would
    // only come back empty.
    bool Drained() const { return m_drained; }

private:
    int m_fd;
    uint32_t m_maxLength;
    std::vector<char> m_buf;
    size_t m_start = 0;
    size_t m_end = 0;
    bool m_drained = false;
};

} // namespace ipc
