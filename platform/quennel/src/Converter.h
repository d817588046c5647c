// One conversion: its settings, its input queue and the thread that writes
// the target.
#pragma once

#include "Mp4Writer.h"
#include "WatermarkItem.h"
#include "WatermarkTranscoder.h"
#include "quennel/Quennel.h"
#include "streamfmt/StreamRewriter.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quennel {

class Converter : public std::enable_shared_from_this<Converter> {
public:
    ~Converter();

    void SetHeader(const std::string &header);
    void SetTarget(int type);
    void SetCallback(QNTargetDataCallback callback, void *user);
    void SetQueueLimit(size_t bytes);
    void SetWatermarks(std::vector<WatermarkItem> items);
    void SetKey(const std::string &keyText);
    int Start(const char *path);
    int Input(const char *data, unsigned int length);
    int Stop();

private:
    void Run();
    int Finish();
    void OnBlock(int type, const std::string &block);
    void Deliver(int type, const uint8_t *data, size_t length);
    void Output(const streamfmt::StreamPacket &packet);

    std::string m_header;
    int m_target = QN_TARGET_MP4;
    std::string m_key;
    std::vector<WatermarkItem> m_items;
    size_t m_queueLimit = 8u * 1024u * 1024u;

    streamfmt::StreamRewriter m_rewriter;
    std::unique_ptr<Mp4Writer> m_mp4;
    std::unique_ptr<WatermarkTranscoder> m_transcoder;
    FILE *m_file = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::string> m_queue;
    size_t m_queued = 0;
    bool m_started = false;
    bool m_stopping = false;
    bool m_finishOnExit = false;
    std::thread m_thread;
    std::mutex m_callbackMutex;
    QNTargetDataCallback m_callback = nullptr;
    void *m_user = nullptr;
};

} // namespace quennel
