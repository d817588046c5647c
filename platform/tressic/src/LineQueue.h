// Log lines on their way from the threads that log them to the one thread
// that writes them: a GUI or link thread formats its text and goes on, the
// writer takes what has gathered in one go and hands each line to the
// appenders in arrival order, so every thread's lines stay in its own order
// and the file reads as if each caller had written its line itself.
//
// Bounded: a caller that finds the queue full waits for room (never a dropped
// line, never one out of order). A line that must be on disk before its
// caller goes on (a failure) is waited for. Once closed (at program exit),
// or on the writer thread itself, Push refuses and the caller writes the
// line itself.
//
// Thread contract: Push, Flush and Stop from any thread; the write function
// runs on the writer thread, one line at a time.
#pragma once

#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace tressic {

// One line: the logger that takes it and the event made on the caller's
// thread (its time and thread name are the caller's).
struct QueuedLine {
    log4cxx::LoggerPtr logger;
    log4cxx::spi::LoggingEventPtr event;
    size_t bytes = 0;
};

class LineQueue {
public:
    using WriteFn = void (*)(QueuedLine &line);

    LineQueue(WriteFn write, size_t maxLines, size_t maxBytes);
    ~LineQueue();
    LineQueue(const LineQueue &) = delete;
    LineQueue &operator=(const LineQueue &) = delete;

    // Queues the line for the writer (started on first use); with `written`,
    // returns once it has been handed to the appenders. False when the
    // caller must write it itself: stopped, the writer thread itself, or no
    // thread could be started; a refused line is left as it was.
    bool Push(QueuedLine &&line, bool written);
    // Returns once every line queued before the call has been written.
    void Flush();
    // Writes what is queued and ends the writer; the next line starts a new
    // one, unless `forGood` (program exit): then later lines are refused.
    void Stop(bool forGood);

    // For a fatal signal's handler: waits for the lines queued so far to be
    // written while the writer makes progress or waits for the processor or
    // the disk, giving up after `maxMs` in which a sleeping writer wrote no
    // line, or kCrashWaitCapMs in all; async-signal-safe calls only (the
    // crashed thread may hold the queue). False when they were not all
    // written.
    bool WaitWrittenOnCrash(int maxMs) const;
    static constexpr int kCrashWaitCapMs = 10000;

    // Times a caller found the queue full and waited, since the start.
    uint64_t FullWaits() const;

    // For pthread_atfork: a fork waits until the writer is between batches
    // and holds the queue, so the child gets it whole; the child has no
    // writer (its next line starts one) and leaves the parent's queued
    // lines to the parent.
    void BeforeFork();
    void AfterForkInParent();
    void AfterForkInChild();

private:
    void Run();
    bool OnWriterThread() const;

    const WriteFn m_write;
    const size_t m_maxLines;
    const size_t m_maxBytes;

    mutable std::mutex m_mutex;
    std::condition_variable m_work;    // lines queued, or stop
    std::condition_variable m_room;    // a batch taken: room again
    std::condition_variable m_written; // a batch written
    std::vector<QueuedLine> m_queue;
    // The writer's batch; a member, so a forked child still owns its buffer.
    std::vector<QueuedLine> m_batch;
    size_t m_queuedBytes = 0;
    uint64_t m_pushed = 0; // lines queued since the start
    uint64_t m_done = 0;   // of those, lines written
    uint64_t m_fullWaits = 0;
    int m_roomWaiters = 0;  // callers waiting for room
    bool m_writing = false; // the writer is handing a batch to the appenders
    std::condition_variable m_betweenBatches;
    bool m_stopping = false; // a Stop is ending the writer
    uint64_t m_stops = 0;    // Stops finished
    bool m_closed = false;
    std::thread m_thread;
    std::thread::id m_writerId; // no thread's until the writer starts
    // What the crash wait reads without the lock.
    std::atomic<uint64_t> m_pushedSeen{0};
    std::atomic<uint64_t> m_doneSeen{0};
    std::atomic<pthread_t> m_writerThread{0};
    std::atomic<pid_t> m_writerTid{0}; // 0 until the writer runs
};

} // namespace tressic
