/*
 * Turns a stream of H.264 access units and optional ADTS audio frames into a fragmented MP4
 * through libavformat, written either to the path given to Open or through a custom AVIO context
 * to the sink. Open only stores settings. The first key frame passed to Write supplies the
 * parameter sets and picture size that StartMuxer needs to build the streams and write the header.
 * Every packet's millisecond timestamp is made relative to that key frame and kept rising per
 * stream by MuxPacket. Close writes the trailer and, for a file, patches the durations into the
 * header boxes and runs FinishMp4File.
 */
#include "Mp4Writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "H264Units.h"
#include "quennel/Mp4Finish.h"
#include "streamfmt/AudioTrack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace quennel {
namespace {

// Reads a big-endian 32-bit value, the byte order of MP4 box fields.
uint32_t Get32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Writes v big-endian: 0x0102 comes out as the bytes 00 00 01 02.
void Put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (24 - 8 * i));
}

// High word first, so the 64-bit field stays big-endian as a whole.
void Put64(uint8_t *p, uint64_t v)
{
    Put32(p, uint32_t(v >> 32));
    Put32(p + 4, uint32_t(v));
}

// Calls visit(type, offset, size) for each whole box in [from, to).
template <class Visit> void EachBox(const std::vector<uint8_t> &b, size_t from, size_t to, Visit visit)
{
    // Stops at the first box whose header claims fewer than 8 bytes or runs past the range. That
    // includes the sizes 0 and 1 the format reserves for special lengths, so a truncated buffer
    // ends the walk instead of looping or reading out of bounds.
    while (from + 8 <= to) {
        const size_t size = Get32(&b[from]);
        if (size < 8 || from + size > to)
            return;
        visit(std::string(reinterpret_cast<const char *>(&b[from + 4]), 4), from, size);
        from += size;
    }
}

// A fragmented file's header says nothing of its length; once the recording
// has ended normally, the movie and track headers get it, for the tools that
// read only those. The fields are rewritten in place: no box moves.
void WriteDuration(const std::string &path, int64_t durationMs)
{
    // Opened for update so single fields can be overwritten without truncating; a file that cannot
    // be opened is left as it is.
    FILE *f = fopen(path.c_str(), "r+b");
    if (!f)
        return;
    // Only the first 64 KiB are read: with empty_moov the moov box sits at the start, and a moov
    // reaching past what was read is skipped by EachBox.
    std::vector<uint8_t> head(64 * 1024);
    head.resize(fread(head.data(), 1, head.size(), f));
    EachBox(head, 0, head.size(), [&](const std::string &type, size_t at, size_t size) {
        if (type != "moov")
            return;
        uint32_t timescale = 0;
        auto setDuration = [&](size_t field, bool wide) {
            // Milliseconds scaled to the movie timescale: 90000 ms at a timescale of 1000 gives
            // 90000. The tkhd fields use the same mvhd timescale.
            const uint64_t value = uint64_t(durationMs) * timescale / 1000;
            uint8_t bytes[8];
            if (wide)
                Put64(bytes, value);
            else
                Put32(bytes, uint32_t(std::min<uint64_t>(value, 0xFFFFFFFEu)));
            // The box offsets are file offsets, since head was read from offset 0.
            fseek(f, long(field), SEEK_SET);
            fwrite(bytes, 1, wide ? 8 : 4, f);
        };
        EachBox(head, at + 8, at + size, [&](const std::string &inner, size_t box, size_t boxSize) {
            // Byte 8 of a full box is its version; version 1 widens the creation and modification
            // times to 64 bits, which moves mvhd's timescale from 20 to 28 and its duration from
            // 24 to 32.
            const bool wide = boxSize > 8 && head[box + 8] == 1;
            if (inner == "mvhd" && boxSize >= 40) {
                timescale = Get32(&head[box + (wide ? 28 : 20)]);
                setDuration(box + (wide ? 32 : 24), wide);
            } else if (inner == "trak" && timescale > 0) {
                EachBox(head, box + 8, box + boxSize, [&](const std::string &t, size_t tk, size_t tkSize) {
                    const bool tkWide = tkSize > 8 && head[tk + 8] == 1;
                    // The tkhd duration follows the track ID and a reserved word: offset 28 in
                    // version 0, 36 in version 1.
                    if (t == "tkhd" && tkSize >= 44)
                        setDuration(tk + (tkWide ? 36 : 28), tkWide);
                });
            }
        });
    });
    fclose(f);
}

} // namespace

// A writer dropped without Close still gets its trailer and its finishing step.
Mp4Writer::~Mp4Writer()
{
    Close();
}

// Nothing is allocated here: the muxer waits for the first key frame, whose parameter sets the
// sample entry needs. A non-positive fps falls back to 15, which keeps the later 1000 / m_fps
// divisions away from zero.
bool Mp4Writer::Open(const std::string &path, Sink sink, int fps, bool audio)
{
    m_path = path;
    m_audio = audio;
    m_sink = std::move(sink);
    m_fps = fps > 0 ? fps : 15;
    return true;
}

// AVIO write callback. Bytes up to the header flush reach the sink as type 1, later ones as type
// 2. Returning size reports every byte as taken, even without a sink, so libavformat sees no
// error.
int Mp4Writer::WriteToSink(void *opaque, uint8_t *buf, int size)
{
    auto *self = static_cast<Mp4Writer *>(opaque);
    if (self->m_sink && size > 0)
        self->m_sink(self->m_headerDelivered ? 2 : 1, buf, size_t(size));
    return size;
}

bool Mp4Writer::StartMuxer(const std::string &parameterSets, int width, int height)
{
    AVFormatContext *made = nullptr;
    if (avformat_alloc_output_context2(&made, nullptr, "mp4", m_path.empty() ? nullptr : m_path.c_str()) < 0)
        return false;
    m_fmt.reset(made);
    AVStream *st = avformat_new_stream(m_fmt.get(), nullptr);
    if (!st)
        return false;
    // Milliseconds; avformat_write_header may change a stream's time_base, which is why MuxPacket
    // rescales from 1/1000 to the stream's own value.
    st->time_base = AVRational{1, 1000};
    AVCodecParameters *par = st->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = AV_CODEC_ID_H264;
    par->codec_tag = MKTAG('a', 'v', 'c', '1');
    par->width = m_width = width;
    par->height = m_height = height;
    par->format = AV_PIX_FMT_YUV420P;
    // Zero-padded as libavcodec requires for extradata.
    par->extradata = static_cast<uint8_t *>(av_mallocz(parameterSets.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(par->extradata, parameterSets.data(), parameterSets.size());
    par->extradata_size = int(parameterSets.size());
    st->avg_frame_rate = AVRational{m_fps, 1};
    // The audio track is created before the header even if no sound has arrived yet, since streams
    // cannot be added once the header is written.
    if (m_audio) {
        AVStream *as = avformat_new_stream(m_fmt.get(), nullptr);
        const std::string config =
            streamfmt::AudioSpecificConfig(streamfmt::kAudioSampleRate, streamfmt::kAudioChannels);
        if (!as || config.empty())
            return false;
        as->time_base = AVRational{1, 1000};
        AVCodecParameters *ap = as->codecpar;
        ap->codec_type = AVMEDIA_TYPE_AUDIO;
        ap->codec_id = AV_CODEC_ID_AAC;
        ap->sample_rate = streamfmt::kAudioSampleRate;
        av_channel_layout_default(&ap->ch_layout, streamfmt::kAudioChannels);
        ap->frame_size = streamfmt::kAudioFrameSamples;
        ap->bit_rate = streamfmt::kAudioBitRate;
        ap->extradata = static_cast<uint8_t *>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(ap->extradata, config.data(), config.size());
        ap->extradata_size = int(config.size());
        m_audioStream = as->index;
    }
    // The picture time of the first frame, so players can show wall time.
    const time_t first = time_t(m_firstMs / 1000);
    struct tm tm;
    gmtime_r(&first, &tm);
    char iso[64];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02dT%02d:%02d:%02d.000000Z", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    av_dict_set(&m_fmt->metadata, "creation_time", iso, 0);
    AVDictionary *opts = nullptr;
    // Fragmented for files too: what was written before a crash stays playable.
    av_dict_set(&opts, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    // Without a path the output goes through a 64 KiB buffer drained by WriteToSink.
    if (m_path.empty()) {
        const int size = 64 * 1024;
        auto *buffer = static_cast<uint8_t *>(av_malloc(size));
        m_io.reset(avio_alloc_context(buffer, size, 1, this, nullptr, &Mp4Writer::WriteToSink, nullptr));
        m_fmt->pb = m_io.get();
        // With the custom-IO flag libavformat leaves pb for m_io to free.
        m_fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    } else if (avio_open(&m_fmt->pb, m_path.c_str(), AVIO_FLAG_WRITE) < 0) {
        av_dict_free(&opts);
        return false;
    }
    const int r = avformat_write_header(m_fmt.get(), &opts);
    av_dict_free(&opts);
    if (r < 0)
        return false;
    // The flush pushes the whole header out while m_headerDelivered is still false, so the sink
    // gets all of it as type 1.
    if (m_fmt->pb)
        avio_flush(m_fmt->pb);
    m_headerDelivered = true;
    m_headerWritten = true;
    return true;
}

// Keeps DTS strictly rising per stream: 40, 40 becomes 40, 41. PTS is raised to at least DTS, as
// the MP4 muxer refuses anything else.
bool Mp4Writer::MuxPacket(AVPacket *pkt, int stream, int64_t *lastDts)
{
    if (pkt->dts != AV_NOPTS_VALUE && pkt->dts <= *lastDts)
        pkt->dts = *lastDts + 1;
    if (pkt->pts < pkt->dts)
        pkt->pts = pkt->dts;
    *lastDts = pkt->dts;
    pkt->stream_index = stream;
    av_packet_rescale_ts(pkt, AVRational{1, 1000}, m_fmt->streams[stream]->time_base);
    return av_write_frame(m_fmt.get(), pkt) >= 0;
}

bool Mp4Writer::WriteAudio(const streamfmt::StreamPacket &packet)
{
    // Sound before the first picture has no place on the file's timeline.
    if (m_audioStream < 0 || !m_headerWritten || packet.timestampMs < m_firstMs)
        return true;
    streamfmt::AdtsInfo info;
    if (!streamfmt::ParseAdts(packet.payload.data(), packet.payload.size(), &info) ||
        info.sampleRate != streamfmt::kAudioSampleRate || info.channels != streamfmt::kAudioChannels)
        return true; // not the track the file describes: left out
    // The raw AAC payload is the ADTS frame minus its header: a 200-byte frame with a 7-byte
    // header leaves 193.
    const size_t raw = info.frameSize - info.headerSize;
    suite::AvPtr<AVPacket> pkt(av_packet_alloc());
    if (!pkt || raw == 0 || av_new_packet(pkt.get(), int(raw)) < 0)
        return false;
    std::memcpy(pkt->data, packet.payload.data() + info.headerSize, raw);
    // Audio shares the video's time zero, the first key frame.
    pkt->pts = pkt->dts = packet.timestampMs - m_firstMs;
    pkt->duration = streamfmt::kAudioFrameMs;
    pkt->flags |= AV_PKT_FLAG_KEY;
    return MuxPacket(pkt.get(), m_audioStream, &m_lastAudioDts);
}

bool Mp4Writer::Write(const streamfmt::StreamPacket &packet)
{
    // Once StartMuxer has failed, every later packet is refused.
    if (m_failed)
        return false;
    if (packet.IsAudio())
        return WriteAudio(packet);
    // Pictures before the first key frame are dropped; that frame's timestamp becomes time zero
    // for both tracks.
    if (m_firstMs < 0) {
        if (!packet.IsKey())
            return true; // start on a key frame
        m_firstMs = packet.timestampMs;
    }
    if (!m_headerWritten) {
        // The sample entry describes the pictures as the SPS makes them, not as the stream header claims.
        const std::string ps = ParameterSets(packet.payload);
        int width = 0, height = 0;
        if (ps.empty() || !PictureSizeOf(packet.payload, &width, &height) || !StartMuxer(ps, width, height)) {
            m_failed = true;
            return false;
        }
    }
    suite::AvPtr<AVPacket> pkt(av_packet_alloc());
    if (!pkt || av_new_packet(pkt.get(), int(packet.payload.size())) < 0)
        return false;
    std::memcpy(pkt->data, packet.payload.data(), packet.payload.size());
    pkt->pts = pkt->dts = packet.timestampMs - m_firstMs;
    // A nominal duration from fps, by integer division: 15 fps gives 66 ms.
    pkt->duration = 1000 / m_fps;
    if (packet.IsKey())
        pkt->flags |= AV_PKT_FLAG_KEY;
    const bool ok = MuxPacket(pkt.get(), 0, &m_lastDts);
    if (ok) {
        ++m_samples;
        // A key frame has just closed the previous fragment: put it on disk now.
        if (packet.IsKey() && m_fmt->pb)
            avio_flush(m_fmt->pb);
    }
    return ok;
}

// A second call finds m_fmt already reset and returns true without doing anything.
bool Mp4Writer::Close()
{
    bool ok = true;
    if (m_fmt) {
        if (m_headerWritten)
            ok = av_write_trailer(m_fmt.get()) >= 0;
        if (m_io)
            avio_flush(m_io.get());
        // The format context goes before m_io because its pb points into m_io.
        m_fmt.reset(); // closes a file of its own; our sink's context goes next
        m_io.reset();
        // Only for a file that holds pictures and got its trailer. The duration is the last
        // picture's DTS plus one frame: 9933 + 66 = 9999 ms.
        if (ok && !m_path.empty() && m_samples > 0) {
            WriteDuration(m_path, m_lastDts + 1000 / m_fps);
            // A file of our own becomes a plain MP4; one that fails to keeps
            // playing as it is.
            std::string error;
            if (FinishMp4File(m_path, &error) == Mp4FinishResult::Failed)
                av_log(nullptr, AV_LOG_WARNING, "MP4 left fragmented: %s\n", error.c_str());
        }
    }
    m_headerWritten = false;
    return ok;
}

} // namespace quennel
