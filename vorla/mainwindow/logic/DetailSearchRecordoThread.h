// The record-search worker of the main window: takes the windows' search
// results one at a time, lowest window first, at most one per step (100 ms),
// and hands each to its handler. The main window's handler passes it on to
// the GUI thread by a queued call, since the computation touches maps the GUI
// thread owns. A newer result for a window still waiting replaces the older.
//
// The step's pause is a wait that Wake() ends at once, so quitting never
// waits out a step; tests replace the pause (SetPacer).
//
// Thread contract: PushSearchResult and Wake from any thread; run on its own.
#pragma once

#include "stRecordFrame.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <map>

class DetailSearchRecordoThread : public QThread {
public:
    using Handler = std::function<void(int, RecordFrameVector)>;
    // One step's pause; gets the quit flag, returns when the step is over.
    using Pacer = std::function<void(const std::atomic<bool> &quit)>;
    static constexpr int kStepMs = 100;

    // quit: the owner's flag that ends the loop (polled every step). A null
    // handler ends the thread at once.
    DetailSearchRecordoThread(QObject *owner, const std::atomic<bool> *quit, Handler handler);
    ~DetailSearchRecordoThread() override;

    void PushSearchResult(int index, RecordFrameVector frames);
    // Ends a pause in progress (after the quit flag was set).
    void Wake();
    void SetPacer(Pacer pacer) { m_pacer = std::move(pacer); }
    void SetStepMs(int ms) { m_stepMs = ms; }
    std::size_t PendingCount();

protected:
    void run() override;

private:
    void Pause();

    const std::atomic<bool> *m_pQuit;
    Handler m_handler;
    Pacer m_pacer;
    int m_stepMs = kStepMs;
    QMutex m_mutex;
    std::map<int, RecordFrameVector> m_mapSearchQueue;
    QMutex m_pauseMutex;
    QWaitCondition m_pauseWake;
};
