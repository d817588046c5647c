// One connection's frame reader, shared by its receiving thread and a caller
// that waits for an answer: whoever holds the read role reads and delivers.
// A lone caller that takes the role reads its own answer, with no hand-over
// from the receiving thread. Deliveries never overlap, as with one thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "FrameSocket.h"

namespace ipc {

class SharedReader {
public:
    using Deliver = std::function<void(const char *data, uint32_t length)>;

    SharedReader(int fd, uint32_t maxLength) : m_fd(fd), m_reader(fd, maxLength) {}
    // Before the first read; see FrameReader.
    void SetPlacement(FramePlacement *placement, ConnHandle conn) { m_reader.SetPlacement(placement, conn); }

    // The receiving thread: waits for bytes without the role, then takes it
    // and delivers every whole frame there is. False once the connection
    // ended (the peer closed, an error, or a frame over the largest length).
    bool Serve(const Deliver &deliver, const std::atomic<bool> &stopping);
    // Another thread: when the role is free, reads for at most timeoutMs and
    // delivers the first frame and every other one there is then, on the
    // calling thread. 1: a frame was delivered;
    // 0: time is up, or done() was true once the role was taken (what it
    // waits for came through another thread meanwhile); -1: the role is held
    // elsewhere (or by this thread, inside a delivery) or the connection
    // ended, which the receiving thread reports.
    int ReadFor(int timeoutMs, const std::function<bool()> &done, const Deliver &deliver);

private:
    const int m_fd;
    FrameReader m_reader;
    // Timed: the receiving thread waits for it in steps, so a stop made from
    // inside a caller's delivery can still join that thread.
    std::timed_mutex m_role;
    std::atomic<std::thread::id> m_owner{};
    // The receiving thread's looks in a row while a caller held the role.
    static constexpr int kMaxYields = 20;
    int m_yields = 0;
};

} // namespace ipc
