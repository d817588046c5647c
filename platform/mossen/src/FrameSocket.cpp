/*
 * Sends length-prefixed frames and reads them back out of a stream socket. WriteFrame puts a
 * 4-byte little-endian length in front of the caller's pieces and pushes them out with sendmsg
 * until every byte is written. FrameReader keeps received bytes in m_buf between m_start and m_end
 * and hands out whole frames that point into that buffer, so a frame stays valid only until the
 * next read may move or grow the buffer. For frames of at least kPlaceFrom bytes it first buffers
 * a head, then asks the FramePlacement for a plan (m_plan) and receives the rest straight into
 * those places.
 */
#include "FrameSocket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <poll.h>
#include <cstring>
#include <sys/socket.h>
#include <sys/uio.h>

namespace ipc {

namespace {
constexpr size_t kMinRead = 64 * 1024;

// Decodes the little-endian length that WriteFrame writes in front of every frame.
uint32_t ReadLe32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return uint32_t(u[0]) | (uint32_t(u[1]) << 8) | (uint32_t(u[2]) << 16) | (uint32_t(u[3]) << 24);
}

enum class Wait { Ready, Timeout, Ended };

// Waits until the socket has something to read or the deadline passes.
Wait WaitReadable(int fd, std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return Wait::Timeout;
    pollfd p{fd, POLLIN, 0};
    int rc = poll(&p, 1, int(left.count()));
    if (rc == 0)
        return Wait::Timeout;
    if (rc < 0 && errno != EINTR)
        return Wait::Ended;
    return Wait::Ready;
}
} // namespace

// Rejects a null array with a nonzero count, and a null piece with a nonzero length. Stops as soon
// as the running sum passes maxLength. *total is set only when every piece passes, and an
// all-empty send gives false. Example: pieces of 3 and 5 bytes with maxLength 8 give total 8 and
// true.
bool FramePartsValid(const iovec *parts, unsigned int count, uint32_t maxLength, size_t *total)
{
    size_t sum = 0;
    if (!parts && count)
        return false;
    for (unsigned int i = 0; i < count; ++i) {
        if (!parts[i].iov_base && parts[i].iov_len)
            return false;
        sum += parts[i].iov_len;
        if (sum > maxLength)
            return false;
    }
    *total = sum;
    return sum > 0;
}

// Zero-length pieces are dropped and the header goes first. Each sendmsg takes at most IOV_MAX
// pieces. MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
bool WriteFrame(int fd, const iovec *parts, unsigned int count, uint32_t length)
{
    unsigned char header[4] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                               static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
    // Kept per thread: a large message has a couple of thousand pieces.
    thread_local std::vector<iovec> iov;
    iov.clear();
    iov.reserve(size_t(count) + 1);
    iov.push_back(iovec{header, sizeof header});
    for (unsigned int i = 0; i < count; ++i)
        if (parts[i].iov_len)
            iov.push_back(parts[i]);
    iovec *cur = iov.data();
    size_t left = iov.size();
    while (left > 0) {
        msghdr msg{};
        msg.msg_iov = cur;
        msg.msg_iovlen = left < size_t(IOV_MAX) ? left : size_t(IOV_MAX);
        ssize_t n = sendmsg(fd, &msg, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        size_t sent = static_cast<size_t>(n);
        // Skips the pieces that were fully sent and trims the first partial one. These are copies
        // in iov, so the caller's array stays unchanged. Example: pieces of 4 and 10 bytes with 7
        // sent leave the second piece with 7 bytes, starting 3 bytes in.
        while (left > 0 && sent >= cur->iov_len) {
            sent -= cur->iov_len;
            ++cur;
            --left;
        }
        if (left > 0) {
            cur->iov_base = static_cast<char *>(cur->iov_base) + sent;
            cur->iov_len -= sent;
        }
    }
    return true;
}

bool FrameReader::Next(const char **data, uint32_t *length)
{
    // A timeout of -1 makes Read block until a frame arrives or the connection ends.
    return Read(data, length, -1) == Result::Frame;
}

// Looks only at bytes already buffered and never receives. Timeout here means too few bytes are
// buffered, or a placed frame is still in progress.
FrameReader::Result FrameReader::TakeBuffered(const char **data, uint32_t *length)
{
    const size_t have = m_end - m_start;
    if (have < 4 || m_placing)
        return Result::Timeout;
    const uint32_t len = ReadLe32(m_buf.data() + m_start);
    if (len > m_maxLength)
        return Result::Ended;
    if (have < 4 + size_t(len))
        return Result::Timeout;
    *data = m_buf.data() + m_start + 4;
    *length = len;
    m_start += 4 + size_t(len);
    m_offered = false;
    return Result::Frame;
}

bool FrameReader::Offer(uint32_t length, size_t have)
{
    m_offered = true;
    m_plan.clear();
    const size_t headLength = have - 4;
    // The head is the payload already buffered after the length. m_offered stays set even when the
    // offer is refused, so the same frame is never offered twice.
    if (!m_placement->Place(m_conn, m_buf.data() + m_start + 4, headLength, length, &m_plan)) {
        m_plan.clear();
        return false;
    }
    size_t total = 0;
    for (const iovec &piece : m_plan) {
        if (!piece.iov_base && piece.iov_len)
            total = size_t(-1);
        else
            total += piece.iov_len;
    }
    // The plan must cover exactly the bytes still to come. A null piece with a length forces total
    // to size_t(-1) so the check fails.
    if (total != size_t(length) - headLength) {
        m_plan.clear();
        return false;
    }
    m_planAt = 0;
    m_planLeft = total;
    m_placing = true;
    return true;
}

// Caps each recv so that bytes past the head of a possibly placed frame stay in the socket.
// Example: with nothing buffered, at most 4 + kPlaceHead bytes are read, enough for the length and
// the head.
size_t FrameReader::Room(size_t have) const
{
    const size_t room = m_buf.size() - m_end;
    if (!m_placement)
        return room;
    // No more of a frame that may be large than the placement is offered, so
    // the rest can go straight to its place: a frame known not to be placed is
    // read to its end and at most that much beyond.
    size_t most = 4 + kPlaceHead - std::min(have, 4 + kPlaceHead);
    if (have >= 4) {
        const uint32_t length = ReadLe32(m_buf.data() + m_start);
        if (length < kPlaceFrom || m_offered)
            most = std::max(4 + size_t(length) - have, kPlaceHead);
    }
    return std::min(room, most);
}

// Scatters one receive over the remaining plan pieces, at most IOV_MAX of them. *room gets their
// total size so the caller can detect a short receive.
ssize_t FrameReader::ReceivePlaced(int flags, size_t *room)
{
    iovec *from = m_plan.data() + m_planAt;
    const size_t count = std::min(m_plan.size() - m_planAt, size_t(IOV_MAX));
    *room = 0;
    for (size_t i = 0; i < count; ++i)
        *room += from[i].iov_len;
    msghdr msg{};
    msg.msg_iov = from;
    msg.msg_iovlen = count;
    const ssize_t n = recvmsg(m_fd, &msg, flags);
    if (n <= 0)
        return n;
    size_t got = size_t(n);
    m_planLeft -= got;
    while (m_planAt < m_plan.size() && got >= m_plan[m_planAt].iov_len) {
        got -= m_plan[m_planAt].iov_len;
        ++m_planAt;
    }
    if (got > 0) {
        m_plan[m_planAt].iov_base = static_cast<char *>(m_plan[m_planAt].iov_base) + got;
        m_plan[m_planAt].iov_len -= got;
    }
    return n;
}

// A negative timeout blocks, 0 reads only what is ready without waiting, and a positive timeout
// waits until the deadline. Frame, Timeout or Ended is returned.
FrameReader::Result FrameReader::Read(const char **data, uint32_t *length, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    // An empty buffer goes back to offset 0 so it does not creep toward its end.
    if (m_start == m_end && !m_placing)
        m_start = m_end = 0;
    bool received = false;
    for (;;) {
        size_t have = m_end - m_start;
        if (m_placing && m_planLeft == 0) {
            // The head is all the buffer holds: the rest went to its place.
            m_placing = false;
            m_offered = false;
            // The placed frame is reported through Placed, and the caller gets Frame with length
            // 0.
            m_placement->Placed(m_conn, m_buf.data() + m_start + 4, have - 4, ReadLe32(m_buf.data() + m_start));
            m_start = m_end;
            *data = m_buf.data() + m_start;
            *length = 0;
            return Result::Frame;
        }
        if (!m_placing) {
            size_t needed = 4;
            if (have >= 4) {
                uint32_t len = ReadLe32(m_buf.data() + m_start);
                if (len > m_maxLength)
                    return Result::Ended;
                needed = 4 + size_t(len);
                if (have >= needed) {
                    *data = m_buf.data() + m_start + 4;
                    *length = len;
                    m_start += needed;
                    m_offered = false;
                    return Result::Frame;
                }
                // A large frame is offered once kPlaceHead payload bytes are buffered. Until then
                // only the head is needed, not the whole frame.
                if (m_placement && !m_offered && len >= kPlaceFrom) {
                    if (have - 4 >= kPlaceHead && Offer(len, have))
                        continue;
                    if (!m_offered)
                        needed = 4 + kPlaceHead;
                }
            }
            // Make room for the whole frame behind m_start.
            if (m_buf.size() - m_start < needed) {
                // Moves the unread bytes to the front before deciding whether to grow, so the
                // buffer grows only when the frame itself is larger.
                if (m_start > 0) {
                    std::memmove(m_buf.data(), m_buf.data() + m_start, have);
                    m_start = 0;
                    m_end = have;
                }
                if (m_buf.size() < needed)
                    m_buf.resize(needed < kMinRead ? kMinRead : needed);
            }
        }
        // After a short receive the socket was empty: wait before asking
        // again rather than take an empty answer first, or without a wait
        // leave the rest to the next wake-up.
        if (timeoutMs == 0 && m_drained && received)
            return Result::Timeout;
        if (timeoutMs > 0 && m_drained) {
            m_drained = false;
            const Wait wait = WaitReadable(m_fd, deadline);
            if (wait != Wait::Ready)
                return wait == Wait::Timeout ? Result::Timeout : Result::Ended;
        }
        const int flags = timeoutMs < 0 ? 0 : MSG_DONTWAIT;
        size_t room = 0;
        ssize_t n;
        if (m_placing) {
            n = ReceivePlaced(flags, &room);
        } else {
            room = Room(have);
            n = recv(m_fd, m_buf.data() + m_end, room, flags);
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN can only come from MSG_DONTWAIT, so this path is never taken when the read
        // blocks.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && timeoutMs >= 0) {
            if (timeoutMs == 0)
                return Result::Timeout;
            const Wait wait = WaitReadable(m_fd, deadline);
            if (wait != Wait::Ready)
                return wait == Wait::Timeout ? Result::Timeout : Result::Ended;
            continue;
        }
        if (n <= 0)
            return Result::Ended;
        // Fewer bytes than asked for means the socket had nothing more at that moment.
        m_drained = size_t(n) < room;
        received = true;
        if (!m_placing)
            m_end += static_cast<size_t>(n);
    }
}

} // namespace ipc
