/*
 * Decodes AAC frames with libavcodec into 16-bit mono by averaging the channels. The codec context
 * opens on the first Decode and is dropped on a send error, so the next Decode starts with a fresh
 * one.
 */
#include "AudioDecoder.h"

#include "tressic/FfmpegLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mavro {
namespace {

// One sample of channel c at index i, as a float in [-1, 1].
float SampleAt(const AVFrame *f, int c, int i)
{
    const int channels = f->ch_layout.nb_channels;
    // Planar formats hold channel c in extended_data[c]; interleaved ones alternate channels in
    // data[0], so sample i of channel c is at i*channels+c. Any other format reads as silence.
    switch (f->format) {
    case AV_SAMPLE_FMT_FLTP:
        return reinterpret_cast<const float *>(f->extended_data[c])[i];
    case AV_SAMPLE_FMT_FLT:
        return reinterpret_cast<const float *>(f->data[0])[i * channels + c];
    case AV_SAMPLE_FMT_S16P:
        return reinterpret_cast<const int16_t *>(f->extended_data[c])[i] / 32768.0f;
    case AV_SAMPLE_FMT_S16:
        return reinterpret_cast<const int16_t *>(f->data[0])[i * channels + c] / 32768.0f;
    default:
        return 0.0f;
    }
}

} // namespace

bool AudioDecoder::Open()
{
    // Sound may come before the first picture opens the video decoder.
    tressic::RouteFfmpegLog();
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    if (!codec)
        return false;
    m_ctx.reset(avcodec_alloc_context3(codec));
    m_packet.reset(av_packet_alloc());
    m_frame.reset(av_frame_alloc());
    if (!m_ctx || !m_packet || !m_frame || avcodec_open2(m_ctx.get(), codec, nullptr) < 0) {
        m_ctx.reset();
        return false;
    }
    return true;
}

void AudioDecoder::Close()
{
    m_ctx.reset();
}

bool AudioDecoder::Decode(const uint8_t *data, size_t size, std::vector<short> *out, int *rate)
{
    // The 64 KiB bound keeps the int cast of size for av_new_packet in range.
    if (!data || size == 0 || size > (1u << 16))
        return false;
    if (!m_ctx && !Open())
        return false;
    if (av_new_packet(m_packet.get(), int(size)) < 0)
        return false;
    std::memcpy(m_packet->data, data, size);
    const int sent = avcodec_send_packet(m_ctx.get(), m_packet.get());
    av_packet_unref(m_packet.get());
    // EAGAIN means decoded output is still pending; the loop below drains it.
    if (sent < 0 && sent != AVERROR(EAGAIN)) {
        Close(); // damaged data: start afresh with the next frame
        return false;
    }
    while (avcodec_receive_frame(m_ctx.get(), m_frame.get()) == 0) {
        const AVFrame *f = m_frame.get();
        // At least one, so the average below never divides by zero.
        const int channels = std::max(1, f->ch_layout.nb_channels);
        *rate = f->sample_rate;
        for (int i = 0; i < f->nb_samples; ++i) {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += SampleAt(f, c, i);
            // Averages the channels and clamps to [-1, 1]: stereo samples 0.6 and 1.0 give 0.8,
            // stored as lround(0.8 × 32767) = 26214.
            const float v = std::max(-1.0f, std::min(1.0f, sum / float(channels)));
            out->push_back(short(std::lround(v * 32767.0f)));
        }
        av_frame_unref(m_frame.get());
    }
    // True even when no frame came out yet; *rate and *out then stay as they were.
    return true;
}

} // namespace mavro
