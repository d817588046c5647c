#include "VideoDecoder.h"

#include "tressic/FfmpegLog.h"
#include "HardwareDevice.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
}

#include <cstring>

namespace mavro {

namespace {
// Spare frames kept: the picture on show, the one being converted and one
// more in case a decode call gives two.
constexpr size_t kSpareFrames = 4;
} // namespace

VideoDecoder::~VideoDecoder()
{
    Close();
    for (AVFrame *f : m_spare)
        av_frame_free(&f);
}

bool VideoDecoder::Open(const AVCodecParameters *parameters)
{
    Close();
    tressic::RouteFfmpegLog();
    const AVCodec *codec = avcodec_find_decoder(parameters ? parameters->codec_id : AV_CODEC_ID_H264);
    if (!codec)
        return false;
    m_ctx = avcodec_alloc_context3(codec);
    if (!m_ctx)
        return false;
    if (parameters)
        avcodec_parameters_to_context(m_ctx, parameters);
    // Each port decodes on its own thread; one decoder thread keeps the cost
    // per stream lowest when many ports run at once.
    m_ctx->thread_count = 1;
    m_ctx->flags2 |= AV_CODEC_FLAG2_FAST;
    m_hardwareFormat = -1;
    if (m_hardware) {
        if (AVBufferRef *device = HardwareDevice::Take()) {
            // libavcodec falls back to software by itself when the device
            // cannot take a stream.
            m_ctx->hw_device_ctx = device;
            m_hardwareFormat = HardwareDevice::PixelFormat();
        }
    }
    if (avcodec_open2(m_ctx, codec, nullptr) < 0) {
        avcodec_free_context(&m_ctx);
        return false;
    }
    m_packet = av_packet_alloc();
    return true;
}

bool VideoDecoder::HoldsBack() const
{
    return m_ctx && m_ctx->has_b_frames > 0;
}

void VideoDecoder::Close()
{
    if (m_packet)
        av_packet_free(&m_packet);
    av_buffer_unref(&m_packetBuffer);
    if (m_ctx)
        avcodec_free_context(&m_ctx);
}

void VideoDecoder::Flush()
{
    if (m_ctx)
        avcodec_flush_buffers(m_ctx);
}

bool VideoDecoder::Decode(const uint8_t *data, size_t size, int64_t timestamp, std::vector<AVFrame *> *out)
{
    if (!m_ctx || !data || size == 0 || size > 64u * 1024u * 1024u)
        return false;
    if (!FillPacket(data, size))
        return false;
    m_packet->pts = timestamp;
    m_packet->dts = timestamp;
    const int sent = avcodec_send_packet(m_ctx, m_packet);
    av_packet_unref(m_packet);
    bool ok = sent >= 0;
    for (;;) {
        AVFrame *frame = TakeFrame();
        if (!frame)
            break;
        const int r = avcodec_receive_frame(m_ctx, frame);
        if (r < 0) {
            Recycle(frame);
            break;
        }
        if (m_hardwareFormat >= 0 && frame->format == m_hardwareFormat) {
            frame = ToMemory(frame);
            if (!frame) {
                ok = false;
                continue;
            }
        }
        if (frame->pts == AV_NOPTS_VALUE)
            frame->pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : timestamp;
        out->push_back(frame);
    }
    return ok;
}

AVFrame *VideoDecoder::ToMemory(AVFrame *frame)
{
    AVFrame *copy = av_frame_alloc();
    if (!copy || av_hwframe_transfer_data(copy, frame, 0) < 0 || av_frame_copy_props(copy, frame) < 0) {
        av_frame_free(&copy);
        av_frame_free(&frame);
        return nullptr;
    }
    av_frame_free(&frame);
    return copy;
}

bool VideoDecoder::FillPacket(const uint8_t *data, size_t size)
{
    // The decoder keeps a reference to the packet's buffer only while it has
    // not consumed it; once it is ours alone again it takes the next unit.
    const size_t needed = size + AV_INPUT_BUFFER_PADDING_SIZE;
    if (!m_packetBuffer || !av_buffer_is_writable(m_packetBuffer) || size_t(m_packetBuffer->size) < needed) {
        av_buffer_unref(&m_packetBuffer);
        m_packetBuffer = av_buffer_alloc(needed + needed / 2);
        if (!m_packetBuffer)
            return false;
        ++m_allocations;
    }
    std::memcpy(m_packetBuffer->data, data, size);
    std::memset(m_packetBuffer->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    m_packet->buf = av_buffer_ref(m_packetBuffer);
    if (!m_packet->buf)
        return false;
    m_packet->data = m_packetBuffer->data;
    m_packet->size = int(size);
    return true;
}

AVFrame *VideoDecoder::TakeFrame()
{
    if (!m_spare.empty()) {
        AVFrame *f = m_spare.back();
        m_spare.pop_back();
        return f;
    }
    ++m_allocations;
    return av_frame_alloc();
}

void VideoDecoder::Recycle(AVFrame *frame)
{
    if (!frame)
        return;
    if (m_spare.size() >= kSpareFrames) {
        av_frame_free(&frame);
        return;
    }
    av_frame_unref(frame);
    m_spare.push_back(frame);
}

} // namespace mavro
