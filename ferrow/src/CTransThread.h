// The worker of one CFerrow: its command queue, the converter it drives
// (Quennel for MP4 and watermarks, Hestra for container copies) and the
// relays of the converters' output to the caller's callbacks.
#pragma once

#include "FerrowBackend.h"
#include "TransCommand.h"
#include "WatermarkLayout.h"
#include "ferrow/CFerrow.h"
#include "suite/CallbackSlot.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

class CTransThread : public QThread {
    Q_OBJECT

public:
    CTransThread();
    ~CTransThread() override;

    // Opens the queue once. The thread itself starts with the first command
    // queued: an object that never converts keeps no thread.
    void Launch();
    // Lets the worker run everything queued, then ends it. Once the drain
    // limit passes without the converter taking a block, the worker stops
    // after its current command and what is left is dropped. Then stops the
    // conversion.
    void Shutdown();
    // Data blocks lost so far (refused by the converter or dropped).
    long long LostBlocks();

    void SetHeader(const char *header, int length);
    int SetSecretKey(const char *key, int length);
    int SetWatermark(const std::string &text, unsigned int width, unsigned int height);
    void SetConvertCallback(CFerrow::ConvertDataCallBack callback, void *user);
    void SetTransformCallback(CFerrow::TransformDataCallBack callback, void *user);

    // The conversion itself, in the calling thread. drainWait: let the
    // queued data reach the converter before stopping it.
    int StartWork(const char *path, bool toFile, bool watermark, unsigned int targetType, bool drainWait);
    int StopWork(bool drainWait);

    int QueueStart(const ST_FERROW_PARS &pars);
    int QueueStop();
    int InputData(int type, const unsigned char *data, unsigned int length);
    bool IsStarted() const { return m_started.load(); }

protected:
    void run() override;

private:
    // Under the queue mutex: something the worker must not leave for its next batch.
    bool WantedNow() const;
    // Under the queue mutex, once something is queued: starts the thread
    // unless it runs or the queue is closing.
    void StartWorkerLocked();
    void Process(ferrow::TransCommand &cmd);
    void Feed(const ferrow::TransCommand &cmd);
    // The test hooks' delay of one data block; true when they refuse it.
    bool HookRefusesBlock();
    void WaitForDrain();
    void DropQueued(std::unique_lock<std::mutex> &lock);
    // Under the back-end mutex.
    int StartQuennel(const char *path, bool toFile, bool watermark, unsigned int targetType);
    int StartHestra(const char *path, bool toFile, unsigned int targetType);
    int StopBackend();
    void LogLoss(const char *why, int code);

    static void QuennelRelay(unsigned int type, unsigned int reserved, const unsigned char *data, unsigned int length,
                             void *user);
    static void HestraRelay(HESTRA_DETAIL_DATA *data, void *user);

    const ferrow::FerrowBackend &m_api;
    const ferrow::FerrowTiming m_timing;
    const ferrow::FerrowTestHooks m_hooks;

    // Output callbacks.
    suite::CallbackSlot<CFerrow::TransformDataCallBack> m_transformSlot;
    suite::CallbackSlot<CFerrow::ConvertDataCallBack> m_convertSlot;

    std::atomic<bool> m_started{false};

    // Converter state and settings; every converter call runs under this mutex.
    std::mutex m_backendMutex;
    bool m_useQuennel = false;
    unsigned int m_targetType = 0;
    unsigned int m_handle = 0;
    char m_header[40] = {};
    char m_key[128] = {};
    int m_keyLength = 0;
    QN_WATERMARK_ITEM m_items[ferrow::kMaxWatermarkItems] = {};
    int m_itemCount = 0;

    // Queue state.
    std::mutex m_queueMutex;
    std::condition_variable m_queueCv;
    std::deque<std::unique_ptr<ferrow::TransCommand>> m_queue;
    bool m_running = false;
    bool m_quitWhenDrained = false;
    bool m_workerStarted = false;
    bool m_inProgress = false;
    bool m_flowing = false; // blocks came lately: the worker takes them at its batch time
    int m_drainWaiters = 0;
    static constexpr size_t kBatchBlocks = 32;
    int m_pendingLifecycle = 0;   // queued starts and stops not yet run
    bool m_expectStarted = false; // state after the last queued start or stop
    int m_lostUnreported = 0;
    long long m_lostTotal = 0;
    std::atomic<bool> m_abortFeeds{false};
    // Blocks the converter took: a drain goes on while this grows.
    std::atomic<long long> m_fedTotal{0};
};
