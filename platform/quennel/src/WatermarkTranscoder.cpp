/*
 * Runs the decode, draw and encode chain for one stream. From the first key frame on, Push hands
 * each access unit to an H.264 decoder and turns every decoded picture into a YUV420P picture of
 * the kept output size. It blends the cached overlay onto that picture and passes it to a libx264
 * encoder made on the first picture; Flush drains that encoder at the end. Timestamps inside run
 * in milliseconds from the first key frame and are restored on the packets that come out. Any
 * codec failure sets m_failed, after which Push answers false at once.
 */
#include "WatermarkTranscoder.h"

#include "WatermarkOverlay.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace quennel {

// A frame rate of 0 or less becomes 15; it sets the encoder's key-frame interval.
WatermarkTranscoder::WatermarkTranscoder(std::vector<WatermarkItem> items, int fps)
    : m_items(std::move(items)), m_fps(fps > 0 ? fps : 15)
{
    // The level is lowered only while it stands at INFO, so a level set to anything else is kept.
    if (av_log_get_level() == AV_LOG_INFO)
        av_log_set_level(AV_LOG_WARNING); // the encoder's statistics are noise
    const AVCodec *dec = avcodec_find_decoder(AV_CODEC_ID_H264);
    m_decoder.reset(dec ? avcodec_alloc_context3(dec) : nullptr);
    if (m_decoder) {
        // With one thread, no frame-threading delay holds pictures back after their packet.
        m_decoder->thread_count = 1;
        if (avcodec_open2(m_decoder.get(), dec, nullptr) < 0)
            m_decoder.reset();
    }
    // Without a working decoder, every Push answers false.
    m_failed = m_decoder == nullptr;
}

WatermarkTranscoder::~WatermarkTranscoder() = default;

void WatermarkTranscoder::KeepSize(int width, int height)
{
    // Negative sizes count as 0, which means the first decoded picture's size.
    m_width = std::max(0, width);
    m_height = std::max(0, height);
}

bool WatermarkTranscoder::ToOutputPicture(const AVFrame *decoded, AVFrame *picture)
{
    // Pictures of other formats are refused. Push then skips them without counting a failure.
    if (decoded->format != AV_PIX_FMT_YUV420P && decoded->format != AV_PIX_FMT_YUVJ420P)
        return false;
    // When KeepSize left the size at 0, the first accepted picture fixes it, and it stays for the
    // rest of the stream.
    if (m_width <= 0 || m_height <= 0) {
        m_width = decoded->width;
        m_height = decoded->height;
    }
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = m_width;
    picture->height = m_height;
    // The planes are allocated with 32-byte alignment at the output size, whatever the decoded
    // size.
    if (av_frame_get_buffer(picture, 32) < 0)
        return false;
    if (decoded->width == m_width && decoded->height == m_height)
        return av_frame_copy(picture, decoded) >= 0;
    // Another size after a quality switch: scaled to the file's one.
    m_resize.reset(sws_getCachedContext(m_resize.release(), decoded->width, decoded->height,
                                        AVPixelFormat(decoded->format), m_width, m_height, AV_PIX_FMT_YUV420P,
                                        SWS_BICUBIC, nullptr, nullptr, nullptr));
    // sws_getCachedContext keeps the given context while its parameters match and makes a new one
    // otherwise, so a run of pictures at the other size reuses one scaler. A null context drops
    // the picture.
    if (!m_resize)
        return false;
    sws_scale(m_resize.get(), decoded->data, decoded->linesize, 0, decoded->height, picture->data, picture->linesize);
    return true;
}

void WatermarkTranscoder::Draw(AVFrame *frame)
{
    // Without items, pictures are left as decoded and only re-encoded.
    if (m_items.empty())
        return;
    // The texts do not change within a stream: drawn once, blended on the
    // planes of every picture.
    if (!m_overlay || m_overlay->Width() != frame->width || m_overlay->Height() != frame->height)
        m_overlay = std::make_unique<WatermarkOverlay>(m_items, frame->width, frame->height);
    // The overlay is rebuilt only when the picture size changes. With the output size kept, that
    // happens once per stream.
    m_overlay->BlendOnto(frame);
}

bool WatermarkTranscoder::Encode(AVFrame *frame, std::vector<streamfmt::StreamPacket> *out)
{
    // The encoder is made from the first real picture, so it takes the output size. A flush before
    // any picture finds no encoder and answers true below.
    if (!m_encoder && frame) {
        const AVCodec *enc = avcodec_find_encoder_by_name("libx264");
        if (!enc)
            return false;
        m_encoder.reset(avcodec_alloc_context3(enc));
        if (!m_encoder)
            return false;
        m_encoder->width = frame->width;
        m_encoder->height = frame->height;
        m_encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        // The time base is in milliseconds: the pts set in Push count ms since the first key
        // frame, and packet pts map straight back to stream time.
        m_encoder->time_base = AVRational{1, 1000};
        m_encoder->framerate = AVRational{m_fps, 1};
        // One key frame per second of pictures, e.g. every 15th at 15 fps. With no B-frames,
        // packets come out in picture order.
        m_encoder->gop_size = m_fps;
        m_encoder->max_b_frames = 0;
        m_encoder->thread_count = 1;
        av_opt_set(m_encoder->priv_data, "preset", "ultrafast", 0);
        av_opt_set(m_encoder->priv_data, "tune", "zerolatency", 0);
        av_opt_set(m_encoder->priv_data, "crf", "23", 0);
        av_opt_set(m_encoder->priv_data, "x264-params", "repeat-headers=1:bframes=0", 0);
        if (avcodec_open2(m_encoder.get(), enc, nullptr) < 0) {
            m_encoder.reset();
            return false;
        }
    }
    if (!m_encoder)
        return true;
    // A failed send fails a picture. For a flush (null frame) it is taken as success, e.g. when
    // the encoder was already drained.
    if (avcodec_send_frame(m_encoder.get(), frame) < 0)
        return frame == nullptr;
    suite::AvPtr<AVPacket> pkt(av_packet_alloc());
    if (!pkt)
        return false;
    // Every ready packet becomes a stream packet with an absolute timestamp. m_sequence is 16-bit
    // and wraps after 65535.
    while (avcodec_receive_packet(m_encoder.get(), pkt.get()) == 0) {
        streamfmt::StreamPacket p;
        p.timestampMs = m_firstMs + pkt->pts;
        p.frameType = (pkt->flags & AV_PKT_FLAG_KEY) ? streamfmt::kFrameKey : streamfmt::kFrameInter;
        p.sequence = m_sequence++;
        p.payload.assign(reinterpret_cast<const char *>(pkt->data), size_t(pkt->size));
        out->push_back(std::move(p));
        av_packet_unref(pkt.get());
    }
    return true;
}

bool WatermarkTranscoder::Push(const streamfmt::StreamPacket &in, std::vector<streamfmt::StreamPacket> *out)
{
    if (m_failed)
        return false;
    if (m_firstMs < 0) {
        // Packets before the first key frame are dropped and count as success. That key frame's
        // timestamp becomes the zero point.
        if (!in.IsKey())
            return true; // start on a key frame
        m_firstMs = in.timestampMs;
    }
    {
        suite::AvPtr<AVPacket> pkt(av_packet_alloc());
        if (!pkt || av_new_packet(pkt.get(), int(in.payload.size())) < 0)
            return false;
        std::memcpy(pkt->data, in.payload.data(), in.payload.size());
        // If the first key frame came at 5000 ms, a packet at 5133 ms gets pts and dts 133.
        pkt->pts = pkt->dts = in.timestampMs - m_firstMs;
        avcodec_send_packet(m_decoder.get(), pkt.get());
    }
    suite::AvPtr<AVFrame> frame(av_frame_alloc());
    if (!frame)
        return false;
    bool ok = true;
    // One packet can yield zero or more pictures. Each is copied into a new frame of the output
    // size, so the decoder's frame is unreferenced and reused.
    while (avcodec_receive_frame(m_decoder.get(), frame.get()) == 0) {
        suite::AvPtr<AVFrame> copy(av_frame_alloc());
        if (!copy)
            return false;
        if (ToOutputPicture(frame.get(), copy.get())) {
            // best_effort_timestamp stands in when the decoder gives no pts.
            copy->pts = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
            Draw(copy.get());
            // The remaining pictures are still encoded after a failure, but the answer stays
            // false.
            ok = Encode(copy.get(), out) && ok;
        }
        av_frame_unref(frame.get());
    }
    // Once this is false, every later Push answers false without decoding.
    m_failed = !ok;
    return ok;
}

bool WatermarkTranscoder::Flush(std::vector<streamfmt::StreamPacket> *out)
{
    // Without an encoder, no picture was ever encoded and there is nothing to drain.
    return m_encoder ? Encode(nullptr, out) : true;
}

} // namespace quennel
