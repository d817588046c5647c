// Length-framed messages over a stream socket: a 32-bit little-endian length,
// then the bytes. Keeps message boundaries whatever the kernel's chunking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <sys/uio.h>
#include <vector>

#include "mossen/TransferTypes.h"

namespace ipc {

// Sums the pieces of one frame; false when a piece is bad, the total is 0 or
// over maxLength.
bool FramePartsValid(const iovec *parts, unsigned int count, uint32_t maxLength, size_t *total);
// Writes one frame of length bytes gathered from the pieces, whole (retrying
// partial writes). False on any error.
bool WriteFrame(int fd, const iovec *parts, unsigned int count, uint32_t length);

// Reads frames from one socket into a buffer that keeps its capacity; with
// a placement, a large frame goes where the placement says.
class FrameReader {
public:
    enum class Result { Frame, Timeout, Ended };
    // Frames from this length on are offered to the placement once this much
    // of them is in. The head is also what one receive takes at a frame's
    // start: a frame of 64 KiB and its framing still comes in one.
    static constexpr uint32_t kPlaceFrom = 256 * 1024;
    static constexpr size_t kPlaceHead = 128 * 1024;

    FrameReader(int fd, uint32_t maxLength) : m_fd(fd), m_maxLength(maxLength) {}
    // Set before the first read (null: none); conn is handed to its calls.
    void SetPlacement(FramePlacement *placement, ConnHandle conn)
    {
        m_placement = placement;
        m_conn = conn;
    }
    // Next whole frame; the bytes stay valid until the next call. False when
    // the peer closed, on an error, or on a frame over the largest length.
    // A frame the placement took has been reported to it, and is given here
    // with length 0.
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
    // Offers the frame at m_start (length bytes, have of them buffered) to
    // the placement; true when it takes the rest.
    bool Offer(uint32_t length, size_t have);
    // How much the next receive may take: at a frame's start, with a
    // placement, no more than the placement is offered.
    size_t Room(size_t have) const;
    // Receives into the plan, advancing it; room gets what it offered.
    ssize_t ReceivePlaced(int flags, size_t *room);

    int m_fd;
    uint32_t m_maxLength;
    std::vector<char> m_buf;
    size_t m_start = 0;
    size_t m_end = 0;
    bool m_drained = false;
    FramePlacement *m_placement = nullptr;
    ConnHandle m_conn = nullptr;
    bool m_offered = false; // the frame at m_start was offered
    // Where the rest of a placed frame goes: m_plan from m_planAt, m_planLeft
    // bytes in all.
    std::vector<iovec> m_plan;
    size_t m_planAt = 0;
    size_t m_planLeft = 0;
    bool m_placing = false;
};

} // namespace ipc
