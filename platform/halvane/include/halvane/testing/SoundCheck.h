// Test helper: decodes the audio track of our container (ADTS AAC frames)
// with libavcodec and measures it, so tests of the layers can check what a
// channel with sound sent. The test links dep::ffmpeg.
#pragma once

#include "suite/AvOwners.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cmath>
#include <string>
#include <vector>

namespace halvane {
namespace testing {

// 16-bit samples of the frames, in order (empty when the decoder is missing).
inline std::vector<short> DecodeAac(const std::vector<std::string> &frames)
{
    std::vector<short> out;
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    suite::AvPtr<AVCodecContext> ctx(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!ctx || avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return out;
    suite::AvPtr<AVPacket> pkt(av_packet_alloc());
    suite::AvPtr<AVFrame> frame(av_frame_alloc());
    for (const std::string &f : frames) {
        if (av_new_packet(pkt.get(), int(f.size())) < 0)
            break;
        std::copy(f.begin(), f.end(), reinterpret_cast<char *>(pkt->data));
        const int sent = avcodec_send_packet(ctx.get(), pkt.get());
        av_packet_unref(pkt.get());
        if (sent < 0)
            continue;
        while (avcodec_receive_frame(ctx.get(), frame.get()) == 0) {
            const float *s = reinterpret_cast<const float *>(frame->data[0]); // planar float, first channel
            for (int i = 0; i < frame->nb_samples; ++i)
                out.push_back(short(std::lround(std::max(-1.0f, std::min(1.0f, s[i])) * 32767.0f)));
            av_frame_unref(frame.get());
        }
    }
    return out;
}

inline double Rms(const std::vector<short> &s, size_t from = 0, size_t to = size_t(-1))
{
    to = std::min(to, s.size());
    if (from >= to)
        return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(s[i]) * double(s[i]);
    return std::sqrt(sum / double(to - from));
}

// Amplitude of the component at hz (Goertzel), for 8 kHz samples.
inline double ToneAmplitude(const std::vector<short> &s, double hz, size_t from = 0, size_t to = size_t(-1))
{
    to = std::min(to, s.size());
    if (from >= to)
        return 0;
    const double w = 2.0 * M_PI * hz / 8000.0;
    double re = 0, im = 0;
    for (size_t i = from; i < to; ++i) {
        re += s[i] * std::cos(w * double(i - from));
        im -= s[i] * std::sin(w * double(i - from));
    }
    return 2.0 * std::sqrt(re * re + im * im) / double(to - from);
}

} // namespace testing
} // namespace halvane
