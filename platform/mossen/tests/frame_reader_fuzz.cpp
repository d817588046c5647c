// Feeds bytes through a socket to the pipe's outer length framing: every
// frame the reader gives is one the bytes hold (its length prefix, then its
// bytes, in order), none is over the largest length, and the reader stops at
// the first frame it must refuse or at the end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include "FrameSocket.h"
#include "suite/UniqueFd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks the largest frame length; the rest is the stream.
    if (size == 0 || size > 1 << 16)
        return 0;
    const uint32_t maxLength = data[0] == 0xFF ? 8413184u : uint32_t(data[0]) * 8u;
    const uint8_t *stream = data + 1;
    const size_t streamSize = size - 1;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        abort();
    suite::UniqueFd reading(fds[0]);
    suite::UniqueFd writing(fds[1]);
    int buffer = 1 << 20;
    setsockopt(writing.Get(), SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    // Sent in uneven pieces before reading: the socket holds them all, and
    // the reader meets frames cut across its reads.
    size_t at = 0;
    size_t piece = 1;
    while (at < streamSize) {
        size_t n = piece < streamSize - at ? piece : streamSize - at;
        ssize_t w = send(writing.Get(), stream + at, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w <= 0)
            abort();
        at += size_t(w);
        piece = piece * 3 + 1;
    }
    shutdown(writing.Get(), SHUT_WR);
    ipc::FrameReader reader(reading.Get(), maxLength);
    size_t offset = 0;
    const char *frame = nullptr;
    uint32_t length = 0;
    while (reader.Next(&frame, &length)) {
        if (length > maxLength || offset + 4 + length > streamSize)
            abort();
        uint32_t prefix = uint32_t(stream[offset]) | uint32_t(stream[offset + 1]) << 8 |
                          uint32_t(stream[offset + 2]) << 16 | uint32_t(stream[offset + 3]) << 24;
        if (prefix != length || std::memcmp(frame, stream + offset + 4, length) != 0)
            abort();
        offset += 4 + length;
    }
    // The reader stopped at the end, at a cut frame, or at a refused length.
    reading.Reset();
    writing.Reset();
    if (streamSize - offset >= 4) {
        uint32_t prefix = uint32_t(stream[offset]) | uint32_t(stream[offset + 1]) << 8 |
                          uint32_t(stream[offset + 2]) << 16 | uint32_t(stream[offset + 3]) << 24;
        if (prefix <= maxLength && offset + 4 + prefix <= streamSize)
            abort(); // a whole frame was left unread
    }
    return 0;
}
