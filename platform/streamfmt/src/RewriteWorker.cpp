#include "streamfmt/RewriteWorker.h"

namespace streamfmt {

void RewriteWorker::SetName(std::string name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_name = std::move(name);
}

bool RewriteWorker::Running() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_started;
}

void RewriteWorker::Start(std::shared_ptr<void> owner, StreamRewriter *rewriter, std::function<void()> finish)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_started = true;
    m_stopping = false;
    m_runEnded = false;
    ++m_run;
    // A deferred stop of an earlier run must not make this run detach itself.
    m_finishOnExit = false;
    m_thread = std::thread(
        [this, owner = std::move(owner), rewriter, finish = std::move(finish)]() { Run(rewriter, finish); });
}

RewriteWorker::Accept RewriteWorker::Input(const char *data, size_t length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_started || m_stopping)
        return Accept::NotRunning;
    if (!m_fits(m_queue.size(), m_queuedBytes, length))
        return Accept::Full;
    m_queue.emplace_back(data, length);
    m_queuedBytes += length;
    m_cv.notify_all();
    return Accept::Ok;
}

RewriteWorker::Stopped RewriteWorker::Stop(const char *action)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_started)
            return Stopped::NotRunning;
        if (m_stopping) {
            // Another thread's stop drains the queue through the callbacks:
            // this one returns only once that run has closed its output.
            const std::thread::id self = std::this_thread::get_id();
            if (m_thread.get_id() != self && m_stopper != self) {
                const uint64_t run = m_run;
                CallbackGate::WaitReporting(
                    m_cv, lock, [&] { return !m_started || m_run != run; }, m_name, action);
            }
            return Stopped::NotRunning;
        }
        m_stopping = true;
        m_stopper = std::this_thread::get_id();
        m_cv.notify_all();
    }
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_finishOnExit = true;
        return Stopped::Deferred;
    }
    {
        // The thread may be in a callback that takes long (or waits for a
        // lock this caller holds): report it, and keep waiting.
        std::unique_lock<std::mutex> lock(m_mutex);
        CallbackGate::WaitReporting(
            m_cv, lock, [this] { return m_runEnded; }, m_name, action);
    }
    if (m_thread.joinable())
        m_thread.join();
    return Stopped::Drained;
}

void RewriteWorker::Finished()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_started = false;
    m_stopping = false;
    m_cv.notify_all();
}

void RewriteWorker::Run(StreamRewriter *rewriter, const std::function<void()> &finish)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_cv.wait(lock, [&] { return !m_queue.empty() || m_stopping; });
        if (m_queue.empty()) { // stopping and drained
            m_runEnded = true;
            m_cv.notify_all();
            if (m_finishOnExit) {
                m_thread.detach();
                lock.unlock();
                finish();
            }
            return;
        }
        std::string block = std::move(m_queue.front());
        m_queue.pop_front();
        m_queuedBytes -= block.size();
        lock.unlock();
        rewriter->Push(block.data(), block.size());
        lock.lock();
    }
}

} // namespace streamfmt
