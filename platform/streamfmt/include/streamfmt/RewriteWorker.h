// Input blocks of a stream, queued and fed to a StreamRewriter on a thread
// of their own. The converters own one each and close their output when the
// queue has drained.
#pragma once

#include "streamfmt/CallbackGate.h"
#include "streamfmt/StreamRewriter.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace streamfmt {

class RewriteWorker {
public:
    enum class Accept { Ok, NotRunning, Full };
    enum class Stopped {
        NotRunning, // not started, or stopped by another thread (now finished)
        Deferred,   // stopped from the thread itself: it finishes once the callback has returned
        Drained,    // the thread has ended: the caller finishes the output
    };
    // Whether one more block of `length` bytes fits behind `blocks` queued
    // blocks of `bytes` bytes in all.
    using Fits = std::function<bool(size_t blocks, size_t bytes, size_t length)>;

    explicit RewriteWorker(Fits fits) : m_fits(std::move(fits)) {}

    // What the reports of a long wait call the owner.
    void SetName(std::string name);

    // From Start until Finished.
    bool Running() const;
    // The thread keeps `owner` alive, so that a release from inside an output
    // callback does not pull it away under the running thread. `finish`
    // closes the output after a deferred stop.
    void Start(std::shared_ptr<void> owner, StreamRewriter *rewriter, std::function<void()> finish);
    Accept Input(const char *data, size_t length);
    // While another thread's stop is still draining, waits until that run
    // has finished its output (not from the worker's own thread, nor from
    // the stopping thread itself, which finishes the output). action
    // names the caller's call in the report of a long wait.
    Stopped Stop(const char *action = "stop");
    // The output is closed: the worker may be started again.
    void Finished();

private:
    void Run(StreamRewriter *rewriter, const std::function<void()> &finish);

    Fits m_fits;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::string> m_queue;
    size_t m_queuedBytes = 0;
    bool m_started = false;
    bool m_stopping = false;
    bool m_finishOnExit = false;
    bool m_runEnded = false;
    std::thread::id m_stopper; // the thread whose stop drains (it finishes the output)
    uint64_t m_run = 0;        // numbers the runs, so a wait for one ends with it
    std::string m_name = "converter";
    std::thread m_thread;
};

} // namespace streamfmt
