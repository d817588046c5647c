#include "Converter.h"

#include "H264Units.h"
#include "streamfmt/StreamHeader.h"
#include "tressic/FfmpegLog.h"
#include "avlazy/AvLazy.h"
#include "tressic/Tressic.h"

#include <cstdio>

namespace quennel {

Converter::~Converter()
{
    Stop();
}

void Converter::SetHeader(const std::string &header)
{
    m_header = header;
}
void Converter::SetTarget(int type)
{
    m_target = type;
}
void Converter::SetQueueLimit(size_t bytes)
{
    m_queueLimit = std::max<size_t>(bytes, 1);
}
void Converter::SetWatermarks(std::vector<WatermarkItem> items)
{
    m_items = std::move(items);
}
void Converter::SetKey(const std::string &keyText)
{
    m_key = keyText;
}

void Converter::SetHandle(QN_HANDLE handle)
{
    const std::string name = "Quennel converter " + std::to_string(handle);
    m_worker.SetName(name);
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_gate.SetName(name);
}

void Converter::SetCallback(QNTargetDataCallback callback, void *user)
{
    std::unique_lock<std::mutex> lock(m_callbackMutex);
    m_callback = callback;
    m_user = user;
    m_gate.WaitOthers(lock, "QN_RegisterTargetDataCallback");
}

int Converter::Start(const char *path)
{
    tressic::RouteFfmpegLog();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_worker.Running())
        return QN_E_ORDER;
    if (m_target != QN_TARGET_STREAM && m_target != QN_TARGET_MP4)
        return QN_E_TARGET;
    streamfmt::StreamHeader header;
    const bool haveHeader =
        streamfmt::StreamHeader::Parse(reinterpret_cast<const uint8_t *>(m_header.data()), m_header.size(), &header);
    if (m_target == QN_TARGET_MP4 || !m_items.empty()) {
        if (!haveHeader)
            return QN_E_PARA;
        // MP4 and watermarks are FFmpeg's work.
        const std::string missing = avlazy::Load();
        if (!missing.empty()) {
            TRESSIC_LOGF(TRESSIC_ERROR, "Quennel", "cannot convert: %s", missing.c_str());
            return QN_E_CODEC;
        }
        // MP4 and watermarks need the pictures in clear.
        if (header.encrypted && streamfmt::PayloadCipher(m_key).KeyCheck() != header.keyCheck)
            return QN_E_KEY;
    }
    if (!m_rewriter.Start(m_header, m_key, [this](int type, const std::string &block) { OnBlock(type, block); }))
        return QN_E_KEY;
    const bool toFile = path && *path;
    m_path = toFile ? path : "";
    m_pictures = 0;
    if (m_target == QN_TARGET_MP4) {
        m_mp4 = std::make_unique<Mp4Writer>();
        auto sink = [this](int type, const uint8_t *data, size_t length) { Deliver(type, data, length); };
        if (!m_mp4->Open(toFile ? path : "", sink, header.frameRate, haveHeader && header.audio)) {
            m_mp4.reset();
            return QN_E_CODEC;
        }
        if (toFile) {
            // Fail now rather than at the first picture when the file cannot be made.
            FILE *probe = fopen(path, "wb");
            if (!probe)
                return QN_E_FILE;
            fclose(probe);
        }
    } else if (toFile) {
        m_file = fopen(path, "wb");
        if (!m_file)
            return QN_E_FILE;
    }
    m_fps = header.frameRate;
    m_transcoder.reset();
    if (!m_items.empty())
        m_transcoder = std::make_unique<WatermarkTranscoder>(m_items, header.frameRate);
    m_worker.Start(shared_from_this(), &m_rewriter, [this]() { Finish(); });
    return QN_OK;
}

int Converter::Input(const char *data, unsigned int length)
{
    if (!data || length == 0)
        return QN_E_PARA;
    switch (m_worker.Input(data, length)) {
    case streamfmt::RewriteWorker::Accept::Ok:
        return QN_OK;
    case streamfmt::RewriteWorker::Accept::NotRunning:
        return QN_E_ORDER;
    case streamfmt::RewriteWorker::Accept::Full:
        break;
    }
    return QN_E_BUSY;
}

void Converter::Release()
{
    // What is queued still goes out, through the callback too; from inside
    // the callback the stop is deferred and the rest goes to the file only.
    Stop("QN_DestroyHandle");
    std::unique_lock<std::mutex> lock(m_callbackMutex);
    m_released = true;
    m_gate.WaitOthers(lock, "QN_DestroyHandle");
}

int Converter::Stop(const char *action)
{
    return m_worker.Stop(action) == streamfmt::RewriteWorker::Stopped::Drained ? Finish() : QN_OK;
}

int Converter::Finish()
{
    // The worker has ended: the output is finished without holding the lock,
    // since the last blocks go out through the caller's callback.
    std::unique_ptr<WatermarkTranscoder> transcoder;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        transcoder = std::move(m_transcoder);
    }
    int result = QN_OK;
    if (transcoder) {
        std::vector<streamfmt::StreamPacket> rest;
        transcoder->Flush(&rest);
        m_pictures += int64_t(rest.size());
        for (const auto &p : rest)
            Output(p);
    }
    if (m_mp4 && !m_mp4->Close())
        result = QN_E_FILE;
    // Pictures are only needed where they are decoded or put into MP4; a plain copy passes what it gets.
    const bool needsPictures = m_mp4 || transcoder;
    const int64_t pictures = m_mp4 ? m_mp4->Samples() : m_pictures;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mp4.reset();
    if (m_file) {
        fclose(m_file);
        m_file = nullptr;
    }
    if (result == QN_OK && needsPictures && pictures == 0) {
        // Nothing could be converted: say so and leave no empty file behind.
        result = QN_E_NO_PICTURE;
        if (!m_path.empty())
            std::remove(m_path.c_str());
    }
    m_worker.Finished();
    return result;
}

void Converter::Deliver(int type, const uint8_t *data, size_t length)
{
    if (m_file && fwrite(data, 1, length, m_file) == length)
        fflush(m_file);
    std::unique_lock<std::mutex> lock(m_callbackMutex);
    QNTargetDataCallback callback = m_callback;
    void *user = m_user;
    if (!callback || m_released)
        return;
    // Called without the lock: a callback may detach or destroy.
    streamfmt::CallbackGateScope running(m_gate, lock);
    callback(unsigned(type), 0, data, unsigned(length), user);
}

void Converter::Output(const streamfmt::StreamPacket &packet)
{
    if (m_target == QN_TARGET_STREAM) {
        const std::string block = packet.Serialize();
        Deliver(2, reinterpret_cast<const uint8_t *>(block.data()), block.size());
    } else if (m_mp4) {
        m_mp4->Write(packet);
    }
}

void Converter::KeepPictureSize(const streamfmt::StreamPacket &packet)
{
    // One MP4 has one sample description, so one picture size: from a
    // quality switch on, a stream copy is re-encoded at the file's size.
    if (m_target != QN_TARGET_MP4 || !m_mp4 || !packet.IsKey() || m_mp4->Width() <= 0)
        return;
    int width = 0, height = 0;
    if (!PictureSizeOf(packet.payload, &width, &height) || (width == m_mp4->Width() && height == m_mp4->Height()))
        return;
    auto keeper = std::make_unique<WatermarkTranscoder>(std::vector<WatermarkItem>{}, m_fps);
    keeper->KeepSize(m_mp4->Width(), m_mp4->Height());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_transcoder = std::move(keeper);
}

void Converter::OnBlock(int type, const std::string &block)
{
    if (type == 1) {
        if (m_target == QN_TARGET_STREAM)
            Deliver(1, reinterpret_cast<const uint8_t *>(block.data()), block.size());
        return;
    }
    if (m_target == QN_TARGET_STREAM && !m_transcoder) {
        Deliver(2, reinterpret_cast<const uint8_t *>(block.data()), block.size());
        return;
    }
    streamfmt::StreamPacket p;
    uint32_t size = 0;
    if (!streamfmt::StreamPacket::ParseHeader(reinterpret_cast<const uint8_t *>(block.data()), block.size(), &p,
                                              &size) ||
        p.IsEncrypted())
        return;
    p.payload = block.substr(streamfmt::kPacketHeaderSize, size);
    if (!m_transcoder && !p.IsAudio())
        KeepPictureSize(p);
    // Sound passes the watermark transcoder by.
    if (!m_transcoder || p.IsAudio()) {
        Output(p);
        return;
    }
    std::vector<streamfmt::StreamPacket> out;
    m_transcoder->Push(p, &out);
    m_pictures += int64_t(out.size());
    for (const auto &q : out)
        Output(q);
}

} // namespace quennel
