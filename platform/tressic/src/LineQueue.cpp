#include "LineQueue.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace tressic {

LineQueue::LineQueue(WriteFn write, size_t maxLines, size_t maxBytes)
    : m_write(write), m_maxLines(maxLines), m_maxBytes(maxBytes)
{}

LineQueue::~LineQueue()
{
    Stop(true);
}

bool LineQueue::OnWriterThread() const
{
    return std::this_thread::get_id() == m_writerId;
}

bool LineQueue::Push(QueuedLine &&line, bool written)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (OnWriterThread())
        return false;
    // While a Stop ends the writer, a line waits for it: the lines queued
    // before stay ahead of it.
    if (m_stopping) {
        const uint64_t stops = m_stops;
        m_written.wait(lock, [this, stops] { return m_stops != stops; });
    }
    if (m_closed)
        return false;
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread([this] { Run(); });
            m_writerId = m_thread.get_id();
            // Known before the writer first runs: a crash meanwhile waits
            // for it instead of taking the queue for one without a writer.
            m_writerThread.store(m_thread.native_handle());
        } catch (const std::system_error &) {
            return false;
        }
    }
    auto hasRoom = [this, &line] {
        // One line larger than the whole bound still goes, alone.
        return m_queue.empty() || (m_queue.size() < m_maxLines && m_queuedBytes + line.bytes <= m_maxBytes);
    };
    if (!hasRoom()) {
        ++m_fullWaits;
        ++m_roomWaiters; // the writer stays for this line, even when stopping
        m_room.wait(lock, hasRoom);
        --m_roomWaiters;
    }
    m_queuedBytes += line.bytes;
    m_queue.push_back(std::move(line));
    const uint64_t mine = ++m_pushed;
    m_pushedSeen.store(mine);
    m_work.notify_one();
    if (written)
        m_written.wait(lock, [this, mine] { return m_done >= mine; });
    return true;
}

void LineQueue::Flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (OnWriterThread())
        return;
    const uint64_t target = m_pushed;
    m_written.wait(lock, [this, target] { return m_done >= target; });
}

void LineQueue::Stop(bool forGood)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (OnWriterThread())
        return;
    if (m_stopping) {
        const uint64_t stops = m_stops;
        m_written.wait(lock, [this, stops] { return m_stops != stops; });
    }
    m_closed = m_closed || forGood;
    if (!m_thread.joinable())
        return;
    m_stopping = true;
    std::thread writer = std::move(m_thread);
    lock.unlock();
    m_work.notify_all();
    writer.join();
    lock.lock();
    m_stopping = false;
    m_writerId = std::thread::id();
    ++m_stops;
    m_written.notify_all();
}

namespace {

long long MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// True when the thread `tid` of this process waits for the processor or the
// disk rather than sleeps: a loaded machine's starved writer, not a stuck
// one. A thread not yet run has no number and is waiting to run. Reads /proc
// with async-signal-safe calls only.
bool WaitsToRun(pid_t tid)
{
    if (tid == 0)
        return true;
    // "/proc/self/task/<tid>/stat", built without the formatting functions.
    char path[64] = "/proc/self/task/";
    size_t at = std::strlen(path);
    char digits[16];
    size_t count = 0;
    for (pid_t rest = tid; rest > 0 && count < sizeof digits; rest /= 10)
        digits[count++] = static_cast<char>('0' + rest % 10);
    while (count > 0)
        path[at++] = digits[--count];
    std::memcpy(path + at, "/stat", sizeof "/stat");
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char stat[512];
    const ssize_t n = read(fd, stat, sizeof stat - 1);
    close(fd);
    if (n <= 0)
        return false;
    stat[n] = 0;
    // "tid (name) S ...": the name may hold blanks and parentheses.
    const char *nameEnd = std::strrchr(stat, ')');
    if (!nameEnd || nameEnd[1] != ' ')
        return false;
    return nameEnd[2] == 'R' || nameEnd[2] == 'D';
}

} // namespace

bool LineQueue::WaitWrittenOnCrash(int maxMs) const
{
    const pthread_t writer = m_writerThread.load();
    if (writer == 0 || pthread_equal(writer, pthread_self()))
        return m_doneSeen.load() >= m_pushedSeen.load();
    const uint64_t target = m_pushedSeen.load();
    const timespec step{0, 2 * 1000 * 1000};
    // A busy machine can take longer than maxMs for a long queue: the wait
    // goes on while lines are being written, and while the writer waits for
    // the processor or the disk (starved); it ends after maxMs in which a
    // sleeping writer wrote nothing (stuck: say on a lock the crashed thread
    // holds), or at the overall cap.
    const long long start = MonotonicMs();
    const long long cap = std::max(maxMs, kCrashWaitCapMs);
    long long lastProgress = start;
    uint64_t done = m_doneSeen.load();
    while (done < target) {
        const long long now = MonotonicMs();
        if (now - start >= cap)
            return false;
        if (now - lastProgress >= maxMs) {
            if (!WaitsToRun(m_writerTid.load()))
                return false;
            lastProgress = now; // starved: another round, within the cap
        }
        nanosleep(&step, nullptr);
        const uint64_t seen = m_doneSeen.load();
        if (seen != done)
            lastProgress = MonotonicMs();
        done = seen;
    }
    return true;
}

uint64_t LineQueue::FullWaits() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fullWaits;
}

void LineQueue::BeforeFork()
{
    // Held until the fork is done: released in the parent and the child.
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!OnWriterThread())
        m_betweenBatches.wait(lock, [this] { return !m_writing; });
    lock.release();
}

void LineQueue::AfterForkInParent()
{
    m_mutex.unlock();
}

void LineQueue::AfterForkInChild()
{
    // Only the forking thread lives on: no writer, nobody waiting.
    if (m_thread.joinable())
        m_thread.detach();
    m_writerId = std::thread::id();
    m_queue.clear();
    m_queuedBytes = 0;
    m_pushed = m_done = 0;
    m_pushedSeen.store(0);
    m_doneSeen.store(0);
    m_writerThread.store(0);
    m_writerTid.store(0);
    m_roomWaiters = 0;
    m_stopping = false;
    m_writing = false;
    // Waiters of the parent's threads are not the child's.
    new (&m_work) std::condition_variable();
    new (&m_room) std::condition_variable();
    new (&m_written) std::condition_variable();
    new (&m_betweenBatches) std::condition_variable();
    m_mutex.unlock();
}

void LineQueue::Run()
{
    pthread_setname_np(pthread_self(), "log writer");
    m_writerTid.store(static_cast<pid_t>(syscall(SYS_gettid)));
    m_writerThread.store(pthread_self());
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return !m_queue.empty() || (m_stopping && m_roomWaiters == 0); });
        if (m_queue.empty()) {
            m_writerThread.store(0);
            m_writerTid.store(0);
            return; // stopping, and everything written
        }
        m_batch.swap(m_queue);
        m_queuedBytes = 0;
        m_writing = true;
        const uint64_t base = m_done;
        lock.unlock();
        m_room.notify_all();
        // Counted line by line: a crash's wait sees the writer getting on.
        uint64_t written = 0;
        for (QueuedLine &line : m_batch) {
            m_write(line);
            m_doneSeen.store(base + ++written);
        }
        const size_t count = m_batch.size();
        m_batch.clear();
        lock.lock();
        m_done += count;
        m_doneSeen.store(m_done);
        m_writing = false;
        m_written.notify_all();
        m_betweenBatches.notify_all();
    }
}

} // namespace tressic
