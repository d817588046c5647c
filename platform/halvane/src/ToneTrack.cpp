/*
 * Builds looped AAC audio for channels with sound. Get synthesises a sine of the asked frequency
 * and peak, Encode turns it into ADTS frames, and Get keeps a run from the middle, clear of the
 * encoder's start-up. Results are memoised per frequency and peak in a process-wide map, behind a
 * mutex held through the encode.
 */
#include "ToneTrack.h"

#include "halvane/ChannelTone.h"
#include "streamfmt/AudioTrack.h"
#include "suite/AvOwners.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <cmath>
#include <map>
#include <mutex>

namespace halvane {
namespace {

// Frames encoded before the loop starts (the encoder's start-up) and frames kept.
constexpr int kLeadFrames = 8;
constexpr int kLoopFrames = 8;

} // namespace

double ChannelToneHz(int channelNo)
{
    const double step = double(streamfmt::kAudioSampleRate) / streamfmt::kAudioFrameSamples; // 7.8125 Hz
    // Frequencies are whole multiples of the step, so every 1024-sample frame holds whole cycles
    // and all frames are alike. Channel 1 gives 48 steps (375 Hz), channel 8 gives 104, and
    // channel 9 wraps back to 375 Hz. The +64 keeps the remainder non-negative down to channel
    // -63.
    return step * (48 + 8 * ((channelNo - 1 + 64) % 8));                                     // 375 .. 812.5 Hz
}

bool ToneTracks::Encode(const std::vector<short> &samples, std::vector<std::string> *frames, std::string *error)
{
    auto fail = [error](const char *what) {
        if (error)
            *error = what;
        return false;
    };
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        return fail("AAC encoder not available");
    // The encoder's statistics lines are noise in the programs' output.
    if (av_log_get_level() == AV_LOG_INFO)
        av_log_set_level(AV_LOG_WARNING);
    suite::AvPtr<AVCodecContext> ctx(avcodec_alloc_context3(codec));
    if (!ctx)
        return fail("cannot open the AAC encoder");
    ctx->sample_rate = streamfmt::kAudioSampleRate;
    ctx->bit_rate = streamfmt::kAudioBitRate;
    ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    ctx->profile = FF_PROFILE_AAC_LOW;
    ctx->time_base = AVRational{1, streamfmt::kAudioSampleRate};
    ctx->thread_count = 1;
    av_channel_layout_default(&ctx->ch_layout, streamfmt::kAudioChannels);
    // The loop below fills frames of exactly kAudioFrameSamples, so an encoder that asks for any
    // other frame size is refused.
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0 || ctx->frame_size != streamfmt::kAudioFrameSamples)
        return fail("cannot open the AAC encoder");
    suite::AvPtr<AVFrame> frame(av_frame_alloc());
    suite::AvPtr<AVPacket> pkt(av_packet_alloc());
    if (!frame || !pkt)
        return fail("out of memory");
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->nb_samples = streamfmt::kAudioFrameSamples;
    frame->sample_rate = streamfmt::kAudioSampleRate;
    av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return fail("out of memory");
    // Each packet is prefixed with its ADTS header. A packet whose header comes back empty is
    // dropped.
    auto drain = [&]() {
        while (avcodec_receive_packet(ctx.get(), pkt.get()) == 0) {
            const std::string header =
                streamfmt::AdtsHeader(size_t(pkt->size), streamfmt::kAudioSampleRate, streamfmt::kAudioChannels);
            if (!header.empty())
                frames->push_back(header + std::string(reinterpret_cast<const char *>(pkt->data), size_t(pkt->size)));
            av_packet_unref(pkt.get());
        }
    };
    // Only whole frames are encoded: 2100 samples at 1024 per frame give two frames, and 52
    // samples are ignored.
    const size_t whole = samples.size() / streamfmt::kAudioFrameSamples;
    for (size_t f = 0; f < whole; ++f) {
        av_frame_make_writable(frame.get());
        float *out = reinterpret_cast<float *>(frame->data[0]);
        for (int i = 0; i < streamfmt::kAudioFrameSamples; ++i)
            out[i] = float(samples[f * streamfmt::kAudioFrameSamples + size_t(i)]) / 32768.0f;
        // The pts counts samples, matching the time base of 1/sample rate.
        frame->pts = int64_t(f) * streamfmt::kAudioFrameSamples;
        if (avcodec_send_frame(ctx.get(), frame.get()) < 0)
            return fail("the AAC encoder refused a frame");
        drain();
    }
    avcodec_send_frame(ctx.get(), nullptr);
    drain();
    return true;
}

std::shared_ptr<const ToneTrack> ToneTracks::Get(double hz, double peak, std::string *error)
{
    static std::mutex mutex;
    // The key is the exact pair of doubles, so a frequency computed another way may miss the entry
    // and encode again.
    static std::map<std::pair<double, double>, std::shared_ptr<const ToneTrack>> memory;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = memory.find({hz, peak});
    if (it != memory.end())
        return it->second;
    // A steady tone long enough for the encoder to settle; its frames after
    // the start-up repeat without a seam, as every input frame is the same.
    const int total = kLeadFrames + kLoopFrames + 2;
    std::vector<short> samples(size_t(total * streamfmt::kAudioFrameSamples));
    const double w = 2.0 * M_PI * hz / streamfmt::kAudioSampleRate;
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = short(std::lround(peak * std::sin(w * double(i))));
    std::vector<std::string> frames;
    if (!Encode(samples, &frames, error))
        return nullptr;
    // Fewer than 16 frames means the kept run would not fit.
    if (int(frames.size()) < kLeadFrames + kLoopFrames) {
        if (error)
            *error = "the AAC encoder gave too few frames";
        return nullptr;
    }
    auto track = std::make_shared<ToneTrack>();
    track->hz = hz;
    // Frames 8 to 15 are kept, a loop of 8 × 128 ms = 1.024 s.
    track->frames.assign(frames.begin() + kLeadFrames, frames.begin() + kLeadFrames + kLoopFrames);
    memory[{hz, peak}] = track;
    return track;
}

} // namespace halvane
