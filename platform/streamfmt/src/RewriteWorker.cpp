#include "streamfmt/RewriteWorker.h"

namespace streamfmt {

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
    // A deferred stop of an earlier run must not make this run detach itself.
    m_finishOnExit = false;
    m_thread = std::thread([this, owner = std::move(owner), rewriter, finish = std::move(finish)]() {
        Run(rewriter, finish);
    });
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

RewriteWorker::Stopped RewriteWorker::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_started || m_stopping)
            return Stopped::NotRunning;
        m_stopping = true;
        m_cv.notify_all();
    }
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_finishOnExit = true;
        return Stopped::Deferred;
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
}

void RewriteWorker::Run(StreamRewriter *rewriter, const std::function<void()> &finish)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_cv.wait(lock, [&] { return !m_queue.empty() || m_stopping; });
        if (m_queue.empty()) { // stopping and drained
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
