// One transform: a queue of input blocks and the thread that turns them
// into plain blocks of our container.
#pragma once

#include "hestra/Hestra.h"
#include "streamfmt/StreamRewriter.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace hestra {

class Transformer : public std::enable_shared_from_this<Transformer> {
public:
    Transformer(const std::string &header, int targetType);
    ~Transformer();

    void SetKey(const std::string &keyText);
    int Start(const char *path);
    void SetCallback(HestraDetailDataCallBack callback, void *user);
    int Input(const char *data, unsigned int length);
    int Stop();

    static constexpr size_t kMaxQueuedBlocks = 256;
    static constexpr size_t kMaxQueuedBytes = 16u * 1024u * 1024u;

private:
    void Run();
    void Finish();
    void Emit(int type, const std::string &block);

    std::string m_header;
    std::string m_key;
    streamfmt::StreamRewriter m_rewriter;
    FILE *m_file = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::condition_variable m_drained;
    std::deque<std::string> m_queue;
    size_t m_queuedBytes = 0;
    bool m_started = false;
    bool m_stopping = false;
    bool m_finishOnExit = false;
    std::thread m_thread;
    std::mutex m_callbackMutex;
    HestraDetailDataCallBack m_callback = nullptr;
    void *m_user = nullptr;
};

} // namespace hestra
