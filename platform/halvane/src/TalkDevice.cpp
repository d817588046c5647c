/*
 * Keeps, for each (serial, channel) pair, what the simulated device heard during a talk: the talk
 * mode, the packet count and the RMS level of the latest decodable AAC frame. Begin resets the
 * channel's decoder, Receive counts a packet and measures it, Query hands back a copy of the
 * record, and Reset forgets every channel. A single mutex guards the map and each channel's
 * decoder, so decoding runs under that lock.
 */
#include "TalkDevice.h"

#include "suite/AvOwners.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace halvane {
namespace {

struct Channel {
    TalkReceived received;
    // Created on the first frame that needs it and dropped on a failure, so the next frame starts
    // with a fresh decoder.
    suite::AvPtr<AVCodecContext> decoder;
};

std::mutex g_mutex;
std::map<std::pair<std::string, int>, Channel> g_channels;

// RMS of the frame's first channel in 16-bit units; -1 when it does not decode.
double Level(Channel &c, const std::string &frame)
{
    if (!c.decoder) {
        const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
        c.decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        // If the decoder cannot be found or opened it is released, so every frame retries the open
        // rather than using a half-built context.
        if (!c.decoder || avcodec_open2(c.decoder.get(), codec, nullptr) < 0) {
            c.decoder.reset();
            return -1;
        }
    }
    suite::AvPtr<AVPacket> pkt(av_packet_alloc());
    suite::AvPtr<AVFrame> out(av_frame_alloc());
    if (!pkt || !out || frame.empty() || av_new_packet(pkt.get(), int(frame.size())) < 0)
        return -1;
    std::memcpy(pkt->data, frame.data(), frame.size());
    // A rejected packet drops the decoder, since its state may be inconsistent after a bad frame.
    if (avcodec_send_packet(c.decoder.get(), pkt.get()) < 0) {
        c.decoder.reset();
        return -1;
    }
    double sum = 0;
    int n = 0;
    while (avcodec_receive_frame(c.decoder.get(), out.get()) == 0) {
        // Only planar float output is measured, and only plane 0 (the first channel); any other
        // sample format adds nothing, which gives -1 for the frame.
        if (out->format == AV_SAMPLE_FMT_FLTP)
            for (int i = 0; i < out->nb_samples; ++i) {
                // Samples in [-1, 1] are scaled to 16-bit units: a constant 0.5 becomes 16384, so
                // its RMS is 16384.
                const double v = reinterpret_cast<const float *>(out->data[0])[i] * 32768.0;
                sum += v * v;
                ++n;
            }
        av_frame_unref(out.get());
    }
    // With no samples the result is -1, and Receive then keeps the previous RMS.
    return n ? std::sqrt(sum / n) : -1;
}

} // namespace

void TalkDevice::Begin(const std::string &serial, int channelNo, int talkMode)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // operator[] creates the channel if it is new; the packet count and RMS of an earlier talk are
    // kept, only the mode and decoder change.
    Channel &c = g_channels[{serial, channelNo}];
    c.received.talkMode = talkMode;
    c.decoder.reset(); // a new talk, a fresh decoder
}

void TalkDevice::Receive(const std::string &serial, int channelNo, const std::string &frame)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Frames for a channel with no Begin still create an entry, with a default talk mode.
    Channel &c = g_channels[{serial, channelNo}];
    // Counted before decoding, so packets that fail to decode are still counted.
    ++c.received.packets;
    const double level = Level(c, frame);
    if (level >= 0)
        c.received.rms = level;
}

TalkReceived TalkDevice::Query(const std::string &serial, int channelNo)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_channels.find({serial, channelNo});
    // An unknown channel gives a default-constructed record, not an error.
    return it == g_channels.end() ? TalkReceived() : it->second.received;
}

void TalkDevice::Reset()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_channels.clear();
}

} // namespace halvane
