/*
 * Callers push commands (stream data blocks, queued starts and stops) onto a queue under
 * m_queueMutex. A QThread worker, started lazily by the first push, takes them one at a time, and
 * Process feeds each block to the current Quennel or Hestra handle under m_backendMutex. Direct
 * StartWork and StopWork run in the caller's thread; with drainWait they first wait until the
 * queue is empty and the worker idle. Losses go to m_lostTotal and, once, to InputData's answer
 * through m_lostUnreported. Shutdown and WaitForDrain give up only after a whole drain limit in
 * which m_fedTotal did not grow. Converter output reaches the caller through static relays that
 * read the callback slots on every call.
 */
#include "CTransThread.h"

#include "tressic/Tressic.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

using ferrow::TransCommand;

namespace {

const char kModule[] = "Ferrow";
constexpr unsigned int kHeaderSize = 40;
// Handed to Quennel as the buffer size of its extend info.
constexpr int kConverterQueueBytes = 0x1400000;

// memcpy avoids any alignment need; the value is in host byte order, and offset + 2 must stay
// within the buffer.
uint16_t U16At(const char *bytes, size_t offset)
{
    uint16_t v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
}

} // namespace

// Timing and hooks are held by value from construction on, so a later SetTestHooks only affects
// objects created afterwards; the backend is held by reference.
CTransThread::CTransThread()
    : m_api(ferrow::CurrentBackend()), m_timing(ferrow::CurrentTiming()), m_hooks(ferrow::CurrentTestHooks())
{}

CTransThread::~CTransThread()
{
    // Draining comes first: stopping the converter before the queue is fed would turn every queued
    // block into a loss against a null handle.
    Shutdown();
    StopWork(false);
}

void CTransThread::Launch()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    // A second Launch while the queue is open does nothing.
    if (m_running)
        return;
    m_running = true;
    m_quitWhenDrained = false;
    m_workerStarted = false;
}

void CTransThread::StartWorkerLocked()
{
    // The thread starts at most once per open queue, and never once Shutdown has asked it to quit.
    if (m_workerStarted || !m_running || m_quitWhenDrained)
        return;
    m_workerStarted = true;
    start(QThread::InheritPriority);
}

void CTransThread::Shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_quitWhenDrained = true;
        m_queueCv.notify_all();
    }
    // A slow converter that still takes blocks is waited for: only one that
    // took nothing for a whole limit gives up the rest.
    long long fed = m_fedTotal;
    // wait(limit) returns false on timeout. If m_fedTotal moved during that time, another full
    // limit is granted. Example: with a 2000 ms limit and one block fed every 500 ms, the drain
    // never gives up; only 2000 ms without any fed block ends it.
    while (isRunning() && !wait(static_cast<unsigned long>(m_timing.drainLimitMs))) {
        if (m_fedTotal != fed) {
            fed = m_fedTotal;
            continue;
        }
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "worker did not drain in %d ms, giving up the rest",
                     m_timing.drainLimitMs);
        // Cuts short the busy retries, hook delays and stop pause, so the worker finishes its
        // current command quickly.
        m_abortFeeds = true;
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            // run checks m_running before taking a command, so the worker leaves after its current
            // one even with commands queued.
            m_running = false;
            m_queueCv.notify_all();
        }
        // Unbounded: the command in progress is allowed to finish.
        wait();
        break;
    }
    std::unique_lock<std::mutex> lock(m_queueMutex);
    m_running = false;
    // Whatever is left is counted as lost and dropped; on the normal path the queue is already
    // empty.
    DropQueued(lock);
}

void CTransThread::run()
{
    for (;;) {
        std::unique_ptr<TransCommand> cmd;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            // Checked before the queue, so a closed queue ends the worker even with commands left.
            if (!m_running)
                break;
            if (m_queue.empty()) {
                // Quitting only on an empty queue is what makes Shutdown a drain.
                if (m_quitWhenDrained)
                    break;
                if (m_flowing) {
                    // While a stream flows its blocks are taken in batches, one
                    // wake-up per batch time instead of one per block; starts,
                    // stops, drains and a full batch still wake the worker at once.
                    m_queueCv.wait_for(lock, std::chrono::milliseconds(m_timing.batchMs),
                                       [this] { return WantedNow(); });
                    // Clearing the flag makes InputData notify at once for the next block.
                    if (m_queue.empty())
                        m_flowing = false; // the stream paused: the next block wakes the worker
                    continue;
                }
                // Every change of the queue and of the flags notifies: no polling.
                m_queueCv.wait(lock);
                continue;
            }
            // Batching applies only with a positive batch time and only once a data block has been
            // taken.
            if (m_timing.batchMs > 0 && m_queue.front()->kind == TransCommand::Data)
                m_flowing = true;
            cmd = std::move(m_queue.front());
            m_queue.pop_front();
            // Tells WaitForDrain that the worker still holds a command although the queue is
            // empty.
            m_inProgress = true;
        }
        // Runs outside the queue mutex, so callers can keep queuing while a block is fed.
        Process(*cmd);
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_inProgress = false;
        // The count drops only after the start or stop has run, so until then InputData judges by
        // m_expectStarted instead of m_started.
        if (cmd->kind == TransCommand::Start || cmd->kind == TransCommand::Stop)
            --m_pendingLifecycle;
        m_queueCv.notify_all();
    }
}

bool CTransThread::WantedNow() const
{
    // Any of these ends the batch wait at once, for example a 32nd block queued during a stream.
    return !m_running || m_quitWhenDrained || m_pendingLifecycle > 0 || m_drainWaiters > 0 ||
           m_queue.size() >= kBatchBlocks;
}

void CTransThread::Process(TransCommand &cmd)
{
    switch (cmd.kind) {
    case TransCommand::Data:
        Feed(cmd);
        break;
    case TransCommand::Start: {
        if (!cmd.data.empty())
            SetHeader(cmd.data.data(), int(cmd.data.size()));
        // The key is always reapplied, so a queued start with no key clears the earlier one.
        SetSecretKey(cmd.key, cmd.keyLength);
        if (!cmd.watermarkText.empty())
            SetWatermark(cmd.watermarkText, cmd.width, cmd.height);
        const int r =
            StartWork(cmd.path.empty() ? nullptr : cmd.path.c_str(), cmd.toFile, cmd.watermark, cmd.targetType, false);
        // The queued caller already got 0, so a failure is only logged. m_started stays false;
        // blocks queued behind this start meet a null handle in Feed and are counted as lost.
        if (r != 0)
            TRESSIC_LOGF(TRESSIC_ERROR, kModule, "queued start failed, code %d", r);
        break;
    }
    case TransCommand::Stop: {
        // Lets the converter take in what the source sent last.
        if (m_timing.stopPauseMs > 0 && !m_abortFeeds)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_timing.stopPauseMs));
        bool quennel;
        {
            std::lock_guard<std::mutex> lock(m_backendMutex);
            // Read under the back-end mutex because StartWork and SetHeader write it; it is used
            // only for the debug log.
            quennel = m_useQuennel;
        }
        TressicLog(TRESSIC_DEBUG, kModule, "QN%d", quennel ? 1 : 0);
        StopWork(false);
        break;
    }
    default:
        break;
    }
}

void CTransThread::Feed(const TransCommand &cmd)
{
    // Non-data blocks are never queued by InputData; this guard keeps them off the converter
    // anyway.
    if (cmd.dataType != 2)
        return;
    // A refused block counts as lost with code -1 and does not increase m_fedTotal.
    if (HookRefusesBlock()) {
        LogLoss("converter refused a data block", -1);
        return;
    }
    int result = -1;
    // Retries only while the converter answers busy: with busyTries 3 there are at most three
    // calls and two pauses. The pause runs without the back-end mutex, so StartWork and StopWork
    // are not held up.
    for (int attempt = 1;; ++attempt) {
        bool busy = false;
        {
            std::lock_guard<std::mutex> lock(m_backendMutex);
            // No handle, because the conversion was stopped or never started, means a lost block.
            if (m_handle == 0) {
                result = -1;
            } else if (m_useQuennel) {
                result = m_api.QN_InputSourceData(m_handle, 0, cmd.data.data(), unsigned(cmd.data.size()));
                busy = result == QN_E_BUSY;
            } else {
                result = m_api.HESTRA_InputData(m_handle, 0, cmd.data.data(), unsigned(cmd.data.size()));
                busy = result == HESTRA_E_BUSY;
            }
        }
        if (!busy || attempt >= m_timing.busyTries || m_abortFeeds)
            break;
        // Give the converter's own thread time to take blocks off its queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(m_timing.busyPauseMs));
    }
    // Any nonzero result, including busy after the last try, is a loss. Only a taken block raises
    // m_fedTotal, which the drain limits watch.
    if (result != 0)
        LogLoss("converter refused a data block", result);
    else
        ++m_fedTotal;
}

bool CTransThread::HookRefusesBlock()
{
    // No hooks set: no delay, no refusal.
    if (m_hooks.blockLatencyMs <= 0 && m_hooks.refuseAfterBlocks < 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_backendMutex);
        // m_targetType is read under the back-end mutex because StartWork writes it.
        if (m_hooks.targetType != 0 && m_hooks.targetType != m_targetType)
            return false;
    }
    if (m_hooks.blockLatencyMs > 0 && !m_abortFeeds)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_hooks.blockLatencyMs));
    // Refused blocks do not raise m_fedTotal, so once the count is reached every later block is
    // refused. With refuseAfterBlocks 0, every block is refused.
    return m_hooks.refuseAfterBlocks >= 0 && m_fedTotal >= m_hooks.refuseAfterBlocks;
}

long long CTransThread::LostBlocks()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_lostTotal;
}

void CTransThread::LogLoss(const char *why, int code)
{
    long long total;
    {
        // Both counters change under the queue mutex, which InputData also holds when it reports
        // and resets m_lostUnreported.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        ++m_lostUnreported;
        total = ++m_lostTotal;
    }
    // The first loss and then every hundredth, so a dead converter does not flood the log.
    if (total == 1 || total % 100 == 0)
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "%s, code %d, %lld blocks lost", why, code, total);
}

void CTransThread::SetHeader(const char *header, int length)
{
    std::lock_guard<std::mutex> lock(m_backendMutex);
    // Zero-filling first means a short or null header leaves zeros; bytes past 40 are cut off.
    std::memset(m_header, 0, sizeof m_header);
    if (header && length > 0)
        std::memcpy(m_header, header, std::min<size_t>(size_t(length), kHeaderSize));
    // Two 16-bit header fields, at offsets 10 and 12, can switch this to Quennel; this code only
    // ever sets the flag. StartWork may still set it either way by target.
    if (U16At(m_header, 10) == 5 || U16At(m_header, 12) != 0x2001)
        m_useQuennel = true;
}

int CTransThread::SetSecretKey(const char *key, int length)
{
    std::lock_guard<std::mutex> lock(m_backendMutex);
    std::memset(m_key, 0, sizeof m_key);
    // Copies at most min(length, 128) bytes and stops at the first zero byte; the rest stays zero.
    const int limit = std::min(length, int(sizeof m_key));
    for (int i = 0; key && i < limit && key[i] != 0; ++i)
        m_key[i] = key[i];
    // Keeps the caller's length as given, not the count copied; StartHestra only checks that it is
    // positive.
    m_keyLength = length;
    return 0;
}

int CTransThread::SetWatermark(const std::string &text, unsigned int width, unsigned int height)
{
    if (text.empty())
        return -1;
    // Laid out into a local array first, so a failed layout leaves the previous one in place.
    QN_WATERMARK_ITEM items[ferrow::kMaxWatermarkItems];
    const int count = ferrow::LayoutWatermark(text, width, height, items);
    if (count < 0)
        return -1;
    std::lock_guard<std::mutex> lock(m_backendMutex);
    std::memcpy(m_items, items, sizeof m_items);
    m_itemCount = count;
    return 0;
}

void CTransThread::SetConvertCallback(CFerrow::ConvertDataCallBack callback, void *user)
{
    m_convertSlot.Set(callback, user);
}

void CTransThread::SetTransformCallback(CFerrow::TransformDataCallBack callback, void *user)
{
    m_transformSlot.Set(callback, user);
}

int CTransThread::StartWork(const char *path, bool toFile, bool watermark, unsigned int targetType, bool drainWait)
{
    bool running;
    {
        std::lock_guard<std::mutex> lock(m_backendMutex);
        running = m_handle != 0;
    }
    // Either a started flag or a live handle counts as running. In direct use, drainWait lets the
    // queued blocks reach the old converter before it is stopped.
    if (m_started || running)
        StopWork(drainWait);

    // Held across the whole start, so Feed never sees a half-made handle.
    std::lock_guard<std::mutex> lock(m_backendMutex);
    m_targetType = targetType;
    // Our Hestra writes only the container, so MP4 always goes through Quennel.
    if (watermark || targetType == QN_TARGET_MP4)
        m_useQuennel = true;
    else if (targetType == QN_TARGET_STREAM)
        m_useQuennel = false;
    const int r =
        m_useQuennel ? StartQuennel(path, toFile, watermark, targetType) : StartHestra(path, toFile, targetType);
    // The failed handle is stopped and released here, and m_handle goes back to 0.
    if (r != 0 && m_handle != 0)
        StopBackend(); // a half-made conversion is not a running one
    m_started = r == 0 && m_handle != 0;
    return r;
}

int CTransThread::StartQuennel(const char *path, bool toFile, bool watermark, unsigned int targetType)
{
    m_handle = m_api.QN_CreateHandle();
    // m_handle is 0 here, so StartWork has nothing to release.
    if (m_handle == 0)
        return QN_E_HANDLE;
    QN_SOURCE_SESSION_INFO source{};
    source.nSessionType = 1;
    // The full 40-byte header is always handed over, padding included.
    source.nHeaderLen = int(kHeaderSize);
    source.pHeader = m_header;
    int r = m_api.QN_SetSourceSessionInfo(m_handle, 1, &source);
    if (r != 0)
        return r;
    QN_TARGET_MEDIA_INFO target{};
    target.nTargetType = int(targetType);
    target.nVideoCount = 1;
    target.nAudioCount = 1;
    target.nReserved = 1;
    target.video.nCodec = 0x100;
    target.audio.nCodec = 0x2001;
    target.audio.nChannels = 1;
    target.audio.nBitsPerSample = 16;
    target.audio.nSampleRate = 8000;
    target.audio.nBitRate = 16000;
    if ((r = m_api.QN_SetTargetMediaInfo(m_handle, &target)) != 0)
        return r;
    CFerrow::ConvertDataCallBack convertCb;
    void *convertUser;
    // The relay is registered only when a convert callback with a non-null user pointer is set and
    // no file is written. It reads the slot on every call, so a callback changed later is used.
    const bool haveCallback = m_convertSlot.Get(&convertCb, &convertUser) && convertUser;
    if (haveCallback && !toFile && (r = m_api.QN_RegisterTargetDataCallback(m_handle, &QuennelRelay, this)) != 0)
        return r;
    QN_EXTEND_INFO extend{};
    extend.nMode = 2;
    extend.nBufferSize = kConverterQueueBytes;
    extend.nInterval = 1000;
    // The flag is set only for the MP4 target.
    extend.nFlags = targetType == QN_TARGET_MP4 ? 0x11 : 0;
    if ((r = m_api.QN_SetExtendInfo(m_handle, &extend)) != 0)
        return r;
    if (watermark) {
        QN_POSTPROC_INFO post{};
        post.pItems = m_items;
        // Uses the items of the last successful SetWatermark.
        post.nItemCount = m_itemCount;
        if ((r = m_api.QN_SetPostProcInfo(m_handle, 1, &post, int(sizeof post))) != 0)
            return r;
    }
    // All 128 key bytes are handed over, whatever m_keyLength says.
    if ((r = m_api.QN_SetDecryptKey(m_handle, 1, m_key, int(sizeof m_key))) != 0)
        return r;
    return m_api.QN_Start(m_handle, nullptr, path);
}

int CTransThread::StartHestra(const char *path, bool toFile, unsigned int targetType)
{
    HESTRA_CREATE_PARAM create{};
    // The header is handed over unless the 16-bit field at offset 8 equals 2.
    if (U16At(m_header, 8) != 2) {
        create.pHeader = m_header;
        create.nHeaderLen = int(kHeaderSize);
    }
    create.nTargetType = int(targetType);
    HESTRA_HANDLE handle = 0;
    int r = m_api.HESTRA_Create(&handle, &create);
    // Stored even on failure, so StartWork can release a handle that was made.
    m_handle = handle;
    if (r != 0)
        return r;
    // A key is set only for a positive key length.
    if (m_keyLength > 0 && (r = m_api.HESTRA_SetEncryptKey(m_handle, 1, m_key, int(sizeof m_key))) != 0)
        return r;
    const HESTRA_CAPACITY capacity{7, 0};
    m_api.HESTRA_EnableCapacity(m_handle, &capacity);
    // The path reaches Hestra only when writing to a file.
    if ((r = m_api.HESTRA_Start(m_handle, nullptr, toFile ? path : nullptr)) != 0)
        return r;
    // Always registered; HestraRelay drops data while no transform callback is set.
    return m_api.HESTRA_RegisterDetailDataCallBack(m_handle, &HestraRelay, this);
}

int CTransThread::StopBackend()
{
    // Stopping with no conversion answers 0.
    if (m_handle == 0)
        return 0;
    int r;
    if (m_useQuennel) {
        // The converter is stopped, then released; only the stop result is returned.
        r = m_api.QN_Stop(m_handle);
        m_api.QN_DestroyHandle(m_handle);
    } else {
        r = m_api.HESTRA_Stop(m_handle);
        m_api.HESTRA_Release(m_handle);
    }
    m_handle = 0;
    return r;
}

int CTransThread::StopWork(bool drainWait)
{
    // Cleared first, so InputData refuses new blocks (when no queued start or stop is pending)
    // while the queue drains.
    m_started = false;
    // The drain runs before taking the back-end mutex, because the worker's Feed needs that mutex.
    if (drainWait)
        WaitForDrain();
    std::lock_guard<std::mutex> lock(m_backendMutex);
    return StopBackend();
}

void CTransThread::WaitForDrain()
{
    // On the worker itself the wait could never end, since the worker cannot take its own queue.
    if (QThread::currentThread() == this)
        return;
    std::unique_lock<std::mutex> lock(m_queueMutex);
    // The worker takes the rest at once instead of at its next batch.
    ++m_drainWaiters;
    m_queueCv.notify_all();
    // Bounded only while the converter takes nothing.
    long long fed = m_fedTotal;
    // Each round waits up to the drain limit for an empty queue and an idle worker, or a closed
    // queue. A new round starts only if m_fedTotal grew meanwhile.
    for (;;) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timing.drainLimitMs);
        if (m_queueCv.wait_until(lock, deadline, [&] { return !m_running || (m_queue.empty() && !m_inProgress); }) ||
            m_fedTotal == fed)
            break;
        fed = m_fedTotal;
    }
    --m_drainWaiters;
    if (!m_queue.empty())
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "queue did not drain in %d ms", m_timing.drainLimitMs);
    // Blocks still queued are counted as lost, so the converter is stopped with a known loss
    // count.
    DropQueued(lock);
}

void CTransThread::DropQueued(std::unique_lock<std::mutex> &lock)
{
    int dropped = 0;
    for (const auto &cmd : m_queue) {
        // Only stream data blocks count as lost.
        if (cmd->kind == TransCommand::Data && cmd->dataType == 2)
            ++dropped;
        // Dropped starts and stops no longer pend, so InputData goes back to judging by m_started.
        if (cmd->kind == TransCommand::Start || cmd->kind == TransCommand::Stop)
            --m_pendingLifecycle;
    }
    m_queue.clear();
    if (dropped > 0) {
        m_lostUnreported += dropped;
        m_lostTotal += dropped;
        // The log call runs without the queue mutex; the lock is taken again because the caller
        // still holds it.
        lock.unlock();
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "%d queued data blocks dropped", dropped);
        lock.lock();
    }
    m_queueCv.notify_all();
}

int CTransThread::QueueStart(const ST_FERROW_PARS &pars)
{
    auto cmd = std::make_unique<TransCommand>();
    cmd->kind = TransCommand::Start;
    // A zero length queues no header, so the queued start keeps the earlier one.
    if (pars.nHeaderLen > 0)
        cmd->data.assign(pars.szHeader, pars.szHeader + std::min<size_t>(size_t(pars.nHeaderLen), kHeaderSize));
    cmd->path = pars.strPath;
    cmd->toFile = pars.bToFile;
    cmd->watermark = pars.bWatermark;
    cmd->targetType = pars.nTargetType;
    // All 128 bytes are copied; Process's SetSecretKey then stops at the first zero byte.
    std::memcpy(cmd->key, pars.szKey, sizeof cmd->key);
    cmd->keyLength = pars.nKeyLen;
    cmd->watermarkText = pars.strWatermarkText;
    cmd->width = pars.nWidth;
    cmd->height = pars.nHeight;
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.push_back(std::move(cmd));
    ++m_pendingLifecycle;
    // Blocks queued after this start are accepted although m_started is still false.
    m_expectStarted = true;
    StartWorkerLocked();
    m_queueCv.notify_all();
    return 0;
}

int CTransThread::QueueStop()
{
    auto cmd = std::make_unique<TransCommand>();
    cmd->kind = TransCommand::Stop;
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.push_back(std::move(cmd));
    ++m_pendingLifecycle;
    // Blocks queued after this stop are refused, while blocks queued before it are still fed.
    m_expectStarted = false;
    StartWorkerLocked();
    m_queueCv.notify_all();
    return 0;
}

int CTransThread::InputData(int type, const unsigned char *data, unsigned int length)
{
    // The stream header is handed in on purpose and never converted.
    if (type != 2)
        return 0;
    // Null data with a nonzero length is refused; null with a zero length queues an empty block.
    if (!data && length > 0)
        return CFerrow::FERROW_E_NOT_STARTED;
    std::unique_lock<std::mutex> lock(m_queueMutex);
    // A queued start or stop decides for the blocks queued behind it.
    const bool accepting = m_pendingLifecycle > 0 ? m_expectStarted : m_started.load();
    if (!accepting || !m_running)
        return CFerrow::FERROW_E_NOT_STARTED;
    // The block is copied without the queue mutex held.
    lock.unlock();
    auto cmd = std::make_unique<TransCommand>();
    cmd->dataType = type;
    cmd->data.assign(reinterpret_cast<const char *>(data), reinterpret_cast<const char *>(data) + length);
    lock.lock();
    m_queue.push_back(std::move(cmd));
    StartWorkerLocked();
    // While a stream flows, only a full batch wakes the worker; otherwise it takes the blocks at
    // its batch time.
    if (!m_flowing || m_queue.size() >= kBatchBlocks)
        m_queueCv.notify_all();
    // A run of losses is reported once, by the next accepted block, which is itself queued.
    if (m_lostUnreported > 0) {
        m_lostUnreported = 0;
        return CFerrow::FERROW_E_DATA_LOST;
    }
    return 0;
}

void CTransThread::QuennelRelay(unsigned int type, unsigned int reserved, const unsigned char *data,
                                unsigned int length, void *user)
{
    auto *self = static_cast<CTransThread *>(user);
    // Runs on the converter's thread with no lock of this object held.
    if (!self)
        return;
    CFerrow::ConvertDataCallBack cb;
    void *cbUser;
    // The slot answers false while no callback is set, and the output is then dropped.
    if (self->m_convertSlot.Get(&cb, &cbUser))
        cb(type, reserved, const_cast<unsigned char *>(data), length, cbUser);
}

void CTransThread::HestraRelay(HESTRA_DETAIL_DATA *data, void *user)
{
    auto *self = static_cast<CTransThread *>(user);
    // A null record is ignored.
    if (!self || !data)
        return;
    CFerrow::TransformDataCallBack cb;
    void *cbUser;
    if (self->m_transformSlot.Get(&cb, &cbUser))
        cb(data->nDataType, data->nReserved, reinterpret_cast<unsigned char *>(const_cast<char *>(data->pData)),
           data->nDataLen, cbUser);
}
