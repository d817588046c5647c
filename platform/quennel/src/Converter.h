// One conversion: its settings, its input queue and the thread that writes
// the target.
#pragma once

#include "Mp4Writer.h"
#include "WatermarkItem.h"
#include "WatermarkTranscoder.h"
#include "quennel/Quennel.h"
#include "streamfmt/CallbackGate.h"
#include "streamfmt/RewriteWorker.h"
#include "streamfmt/StreamRewriter.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quennel {

class Converter : public std::enable_shared_from_this<Converter> {
public:
    ~Converter();

    // Names the converter in the reports of a long wait.
    void SetHandle(QN_HANDLE handle);
    void SetHeader(const std::string &header);
    void SetTarget(int type);
    // Detaching waits for a running callback (not from inside it).
    void SetCallback(QNTargetDataCallback callback, void *user);
    void SetQueueLimit(size_t bytes);
    void SetWatermarks(std::vector<WatermarkItem> items);
    void SetKey(const std::string &keyText);
    int Start(const char *path);
    int Input(const char *data, unsigned int length);
    // action names the call in the report of a long wait.
    int Stop(const char *action = "QN_Stop");
    // Stops as Stop does and cuts off the callback: once it returns, no
    // callback runs.
    void Release();

private:
    int Finish();
    void OnBlock(int type, const std::string &block);
    void Deliver(int type, const uint8_t *data, size_t length);
    void Output(const streamfmt::StreamPacket &packet);
    void KeepPictureSize(const streamfmt::StreamPacket &packet);

    std::string m_header;
    int m_target = QN_TARGET_MP4;
    int m_fps = 15; // of the source
    std::string m_key;
    std::vector<WatermarkItem> m_items;
    size_t m_queueLimit = 8u * 1024u * 1024u;

    streamfmt::StreamRewriter m_rewriter;
    std::unique_ptr<Mp4Writer> m_mp4;
    std::unique_ptr<WatermarkTranscoder> m_transcoder;
    FILE *m_file = nullptr;
    std::string m_path;
    int64_t m_pictures = 0; // re-encoded pictures written (worker thread)

    std::mutex m_mutex;
    // One block always fits into an empty queue, however large.
    streamfmt::RewriteWorker m_worker{
        [this](size_t blocks, size_t bytes, size_t length) { return blocks == 0 || bytes + length <= m_queueLimit; }};
    std::mutex m_callbackMutex;
    streamfmt::CallbackGate m_gate; // under m_callbackMutex
    bool m_released = false;
    QNTargetDataCallback m_callback = nullptr;
    void *m_user = nullptr;
};

} // namespace quennel
