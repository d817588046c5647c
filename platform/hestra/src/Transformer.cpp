#include "Transformer.h"

namespace hestra {

Transformer::Transformer(const std::string &header, int) : m_header(header) {}

Transformer::~Transformer() { Stop(); }

void Transformer::SetKey(const std::string &keyText)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_key = keyText;
}

int Transformer::Start(const char *path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_started)
        return HESTRA_E_ORDER;
    if (!m_rewriter.Start(m_header, m_key, [this](int type, const std::string &block) { Emit(type, block); }))
        return HESTRA_E_KEY;
    if (path && *path) {
        m_file = fopen(path, "wb");
        if (!m_file)
            return HESTRA_E_FILE;
    }
    m_started = true;
    m_stopping = false;
    // The thread keeps the object alive, so that a release from inside an
    // output callback does not pull it away under the running thread.
    std::shared_ptr<Transformer> self = shared_from_this();
    m_thread = std::thread([self]() { self->Run(); });
    return HESTRA_OK;
}

void Transformer::SetCallback(HestraDetailDataCallBack callback, void *user)
{
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_callback = callback;
    m_user = user;
}

int Transformer::Input(const char *data, unsigned int length)
{
    if (!data || length == 0)
        return HESTRA_E_PARA;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_started || m_stopping)
        return HESTRA_E_ORDER;
    if (m_queue.size() >= kMaxQueuedBlocks || m_queuedBytes + length > kMaxQueuedBytes)
        return HESTRA_E_BUSY;
    m_queue.emplace_back(data, length);
    m_queuedBytes += length;
    m_cv.notify_all();
    return HESTRA_OK;
}

int Transformer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_started || m_stopping)
            return HESTRA_OK;
        m_stopping = true;
        m_cv.notify_all();
    }
    if (m_thread.get_id() == std::this_thread::get_id()) {
        // Stopped from an output callback: the thread closes the output once
        // the callback has returned.
        m_finishOnExit = true;
        return HESTRA_OK;
    }
    if (m_thread.joinable())
        m_thread.join();
    Finish();
    return HESTRA_OK;
}

void Transformer::Finish()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file) {
        fclose(m_file);
        m_file = nullptr;
    }
    m_started = false;
    m_stopping = false;
}

void Transformer::Emit(int type, const std::string &block)
{
    if (m_file && fwrite(block.data(), 1, block.size(), m_file) == block.size())
        fflush(m_file); // readers play the copy while it grows
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    if (m_callback) {
        HESTRA_DETAIL_DATA d;
        d.pData = block.data();
        d.nDataLen = unsigned(block.size());
        d.nDataType = (unsigned short)type;
        d.nReserved = 0;
        m_callback(&d, m_user);
    }
}

void Transformer::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_cv.wait(lock, [&] { return !m_queue.empty() || m_stopping; });
        if (m_queue.empty()) { // stopping and drained
            if (m_finishOnExit) {
                m_thread.detach();
                lock.unlock();
                Finish();
            }
            return;
        }
        std::string block = std::move(m_queue.front());
        m_queue.pop_front();
        m_queuedBytes -= block.size();
        lock.unlock();
        m_rewriter.Push(block.data(), block.size());
        lock.lock();
    }
}

} // namespace hestra
