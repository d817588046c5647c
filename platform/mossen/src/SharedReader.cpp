#include "SharedReader.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>

namespace ipc {

bool SharedReader::Serve(const Deliver &deliver, const std::atomic<bool> &stopping)
{
    pollfd p{m_fd, POLLIN, 0};
    if (poll(&p, 1, -1) < 0 && errno != EINTR)
        return false;
    // A caller reading its answer takes what woke this thread too: look
    // again a moment later rather than queue for the role, which would cost
    // the caller a wake-up of this thread when it gives the role back.
    // A caller that keeps it long (a long delivery) is queued for after all.
    if (m_owner.load() != std::thread::id() && m_yields < kMaxYields) {
        ++m_yields;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return !stopping;
    }
    m_yields = 0;
    std::unique_lock<std::timed_mutex> role(m_role, std::defer_lock);
    while (!role.try_lock_for(std::chrono::milliseconds(20)))
        if (stopping)
            return false;
    m_owner = std::this_thread::get_id();
    const char *data = nullptr;
    uint32_t length = 0;
    FrameReader::Result r;
    // A caller that held the role may have read everything meanwhile. The
    // socket is read until it would block once per wake-up: once a receive
    // came back short, what is buffered is delivered and the wait resumes.
    r = m_reader.Read(&data, &length, 0);
    while (r == FrameReader::Result::Frame && !stopping) {
        if (length > 0)
            deliver(data, length);
        r = m_reader.TakeBuffered(&data, &length);
        if (r == FrameReader::Result::Timeout && !m_reader.Drained())
            r = m_reader.Read(&data, &length, 0);
    }
    m_owner = std::thread::id();
    return r != FrameReader::Result::Ended && !stopping;
}

int SharedReader::ReadFor(int timeoutMs, const std::function<bool()> &done, const Deliver &deliver)
{
    if (m_owner.load() == std::this_thread::get_id())
        return -1;
    std::unique_lock<std::timed_mutex> role(m_role, std::try_to_lock);
    if (!role)
        return -1;
    // Nobody else reads from here on, so nothing else can bring it later.
    if (done && done())
        return 0;
    m_owner = std::this_thread::get_id();
    const char *data = nullptr;
    uint32_t length = 0;
    FrameReader::Result r = m_reader.Read(&data, &length, timeoutMs);
    bool delivered = false;
    if (r == FrameReader::Result::Frame) {
        // Whole frames read along with it go too: the receiving thread's
        // wait only wakes for bytes still in the socket, never for frames
        // left in the buffer.
        FrameReader::Result more;
        do {
            delivered = true;
            if (length > 0)
                deliver(data, length);
        } while ((more = m_reader.TakeBuffered(&data, &length)) == FrameReader::Result::Frame);
        if (more == FrameReader::Result::Ended)
            r = more;
    }
    // The end is the receiving thread's to report: make sure its wait wakes.
    if (r == FrameReader::Result::Ended)
        shutdown(m_fd, SHUT_RDWR);
    m_owner = std::thread::id();
    if (r == FrameReader::Result::Ended)
        return delivered ? 1 : -1;
    return r == FrameReader::Result::Frame ? 1 : 0;
}

} // namespace ipc
