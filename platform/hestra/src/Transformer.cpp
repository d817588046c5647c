/*
 * Drives one transform. Start sets the rewriter up with the header and key, opens the optional
 * file and starts the worker thread. The worker feeds queued input to the rewriter, which hands
 * each plain block to Emit. Emit writes the block to the file and then to the registered callback.
 * m_mutex guards key, file and start; m_callbackMutex guards the callback, its user pointer, the
 * released flag and the gate that tracks running callbacks. Finish closes the file and reports to
 * the worker; Stop runs it when the queue drained there, and the same Finish is also handed to the
 * worker.
 */
#include "Transformer.h"

namespace hestra {

Transformer::Transformer(const std::string &header, int) : m_header(header) {}

Transformer::~Transformer()
{
    // A transform destroyed without an explicit stop still stops its worker first.
    Stop();
}

void Transformer::SetHandle(HESTRA_HANDLE handle)
{
    const std::string name = "Hestra converter " + std::to_string(handle);
    m_worker.SetName(name);
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    // The gate is guarded by m_callbackMutex, so its name is set under that lock.
    m_gate.SetName(name);
}

void Transformer::SetKey(const std::string &keyText)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_key = keyText;
}

int Transformer::Start(const char *path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second Start while the worker runs answers HESTRA_E_ORDER.
    if (m_worker.Running())
        return HESTRA_E_ORDER;
    // A key the rewriter refuses answers HESTRA_E_KEY before any file is created; the wrong-key
    // test expects exactly this.
    if (!m_rewriter.Start(m_header, m_key, [this](int type, const std::string &block) { Emit(type, block); }))
        return HESTRA_E_KEY;
    if (path && *path) {
        m_file = fopen(path, "wb");
        if (!m_file)
            return HESTRA_E_FILE;
    }
    // The worker gets shared_from_this, so the transform outlives its table entry while the thread
    // still runs.
    m_worker.Start(shared_from_this(), &m_rewriter, [this]() { Finish(); });
    return HESTRA_OK;
}

void Transformer::SetCallback(HestraDetailDataCallBack callback, void *user)
{
    std::unique_lock<std::mutex> lock(m_callbackMutex);
    m_callback = callback;
    m_user = user;
    // The new pointer is set before the wait, so a callback already running with the old pointer
    // ends before this returns, and later runs read the new one.
    m_gate.WaitOthers(lock, "HESTRA_RegisterDetailDataCallBack");
}

int Transformer::Input(const char *data, unsigned int length)
{
    if (!data || length == 0)
        return HESTRA_E_PARA;
    switch (m_worker.Input(data, length)) {
    case streamfmt::RewriteWorker::Accept::Ok:
        return HESTRA_OK;
    case streamfmt::RewriteWorker::Accept::NotRunning:
        return HESTRA_E_ORDER;
    case streamfmt::RewriteWorker::Accept::Full:
        break;
    }
    return HESTRA_E_BUSY;
}

void Transformer::Release()
{
    // What is queued still goes out, through the callback too; from inside
    // the callback the stop is deferred and the rest goes to the file only.
    Stop("HESTRA_Release");
    std::unique_lock<std::mutex> lock(m_callbackMutex);
    // The flag is set under the callback lock, and Emit checks it under the same lock, so no
    // callback starts after this point.
    m_released = true;
    m_gate.WaitOthers(lock, "HESTRA_Release");
}

int Transformer::Stop(const char *action)
{
    // The file is closed here only when the stop drained the queue; on any other result it stays
    // open for the Finish handed to the worker.
    if (m_worker.Stop(action) == streamfmt::RewriteWorker::Stopped::Drained)
        Finish();
    return HESTRA_OK;
}

void Transformer::Finish()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file) {
        fclose(m_file);
        // Clearing m_file makes a second Finish leave the file alone.
        m_file = nullptr;
    }
    m_worker.Finished();
}

void Transformer::Emit(int type, const std::string &block)
{
    // Each block is flushed only after it was written whole, so a reader of the growing file finds
    // complete blocks.
    if (m_file && fwrite(block.data(), 1, block.size(), m_file) == block.size())
        fflush(m_file); // readers play the copy while it grows
    std::unique_lock<std::mutex> lock(m_callbackMutex);
    HestraDetailDataCallBack callback = m_callback;
    void *user = m_user;
    // The block has already gone to the file; only the callback is skipped.
    if (!callback || m_released)
        return;
    HESTRA_DETAIL_DATA d;
    d.pData = block.data();
    d.nDataLen = unsigned(block.size());
    d.nDataType = (unsigned short)type;
    d.nReserved = 0;
    // Called without the lock: a callback may detach or release.
    streamfmt::CallbackGateScope running(m_gate, lock);
    callback(&d, user);
}

} // namespace hestra
