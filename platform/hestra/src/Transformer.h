// One transform: a queue of input blocks and the thread that turns them
// into plain blocks of our container.
#pragma once

#include "hestra/Hestra.h"
#include "streamfmt/CallbackGate.h"
#include "streamfmt/RewriteWorker.h"
#include "streamfmt/StreamRewriter.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace hestra {

class Transformer : public std::enable_shared_from_this<Transformer> {
public:
    Transformer(const std::string &header, int targetType);
    ~Transformer();

    // Names the transform in the reports of a long wait.
    void SetHandle(HESTRA_HANDLE handle);
    void SetKey(const std::string &keyText);
    int Start(const char *path);
    // Detaching waits for a running callback (not from inside it).
    void SetCallback(HestraDetailDataCallBack callback, void *user);
    int Input(const char *data, unsigned int length);
    // action names the call in the report of a long wait.
    int Stop(const char *action = "HESTRA_Stop");
    // Stops as Stop does and cuts off the callback: once it returns, no
    // callback runs.
    void Release();

    static constexpr size_t kMaxQueuedBlocks = 256;
    static constexpr size_t kMaxQueuedBytes = 16u * 1024u * 1024u;

private:
    void Finish();
    void Emit(int type, const std::string &block);

    std::string m_header;
    std::string m_key;
    streamfmt::StreamRewriter m_rewriter;
    FILE *m_file = nullptr;

    std::mutex m_mutex;
    streamfmt::RewriteWorker m_worker{[](size_t blocks, size_t bytes, size_t length) {
        return blocks < kMaxQueuedBlocks && bytes + length <= kMaxQueuedBytes;
    }};
    std::mutex m_callbackMutex;
    streamfmt::CallbackGate m_gate; // under m_callbackMutex
    bool m_released = false;
    HestraDetailDataCallBack m_callback = nullptr;
    void *m_user = nullptr;
};

} // namespace hestra
