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
}

bool VideoDecoder::Open(const AVCodecParameters *parameters)
{
    Close();
    tressic::RouteFfmpegLog();
    const AVCodec *codec = avcodec_find_decoder(parameters ? parameters->codec_id : AV_CODEC_ID_H264);
    if (!codec)
        return false;
    m_ctx.reset(avcodec_alloc_context3(codec));
    if (!m_ctx)
        return false;
    if (parameters)
        avcodec_parameters_to_context(m_ctx.get(), parameters);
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
    if (avcodec_open2(m_ctx.get(), codec, nullptr) < 0) {
        m_ctx.reset();
        return false;
    }
    m_packet.reset(av_packet_alloc());
    return true;
}

bool VideoDecoder::HoldsBack() const
{
    return m_ctx && m_ctx->has_b_frames > 0;
}

void VideoDecoder::Close()
{
    m_packet.reset();
    m_packetBuffer.reset();
    m_ctx.reset();
}

void VideoDecoder::Flush()
{
    if (m_ctx)
        avcodec_flush_buffers(m_ctx.get());
}

bool VideoDecoder::Decode(const uint8_t *data, size_t size, int64_t timestamp, std::vector<FramePtr> *out)
{
    if (!m_ctx || !data || size == 0 || size > 64u * 1024u * 1024u)
        return false;
    if (!FillPacket(data, size))
        return false;
    m_packet->pts = timestamp;
    m_packet->dts = timestamp;
    const int sent = avcodec_send_packet(m_ctx.get(), m_packet.get());
    av_packet_unref(m_packet.get());
    bool ok = sent >= 0;
    for (;;) {
        FramePtr frame = TakeFrame();
        if (!frame)
            break;
        const int r = avcodec_receive_frame(m_ctx.get(), frame.get());
        if (r < 0) {
            Recycle(std::move(frame));
            break;
        }
        if (m_hardwareFormat >= 0 && frame->format == m_hardwareFormat) {
            frame = ToMemory(std::move(frame));
            if (!frame) {
                ok = false;
                continue;
            }
        }
        if (frame->pts == AV_NOPTS_VALUE)
            frame->pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : timestamp;
        out->push_back(std::move(frame));
    }
    return ok;
}

FramePtr VideoDecoder::ToMemory(FramePtr frame)
{
    FramePtr copy(av_frame_alloc());
    if (!copy || av_hwframe_transfer_data(copy.get(), frame.get(), 0) < 0 ||
        av_frame_copy_props(copy.get(), frame.get()) < 0)
        return nullptr;
    return copy;
}

bool VideoDecoder::FillPacket(const uint8_t *data, size_t size)
{
    // The decoder keeps a reference to the packet's buffer only while it has
    // not consumed it; once it is ours alone again it takes the next unit.
    const size_t needed = size + AV_INPUT_BUFFER_PADDING_SIZE;
    if (!m_packetBuffer || !av_buffer_is_writable(m_packetBuffer.get()) || size_t(m_packetBuffer->size) < needed) {
        m_packetBuffer.reset(av_buffer_alloc(needed + needed / 2));
        if (!m_packetBuffer)
            return false;
        ++m_allocations;
    }
    std::memcpy(m_packetBuffer->data, data, size);
    std::memset(m_packetBuffer->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    m_packet->buf = av_buffer_ref(m_packetBuffer.get());
    if (!m_packet->buf)
        return false;
    m_packet->data = m_packetBuffer->data;
    m_packet->size = int(size);
    return true;
}

FramePtr VideoDecoder::TakeFrame()
{
    if (!m_spare.empty()) {
        FramePtr f = std::move(m_spare.back());
        m_spare.pop_back();
        return f;
    }
    ++m_allocations;
    return FramePtr(av_frame_alloc());
}

void VideoDecoder::Recycle(FramePtr frame)
{
    if (!frame || m_spare.size() >= kSpareFrames)
        return;
    av_frame_unref(frame.get());
    m_spare.push_back(std::move(frame));
}

} // namespace mavro
