/*
 * Opens a file as one of two MediaFile kinds, chosen by its first bytes, and reads MP4 files whose
 * video is H.264. Mp4File::Open demuxes the whole file once: for each video packet it records the
 * time, key flag and raw timestamp, copies each usable AAC packet into memory with an ADTS header,
 * and then seeks back to the first picture. Read serves the index in m_next by reading straight
 * on, and any other index by seeking backward to its timestamp and reading forward. Playing frames
 * in order therefore never seeks.
 */
#include "Mp4File.h"

#include "ContainerFile.h"
#include "streamfmt/AudioTrack.h"
#include "tressic/FfmpegLog.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <algorithm>
#include <cstring>

namespace mavro {

std::unique_ptr<MediaFile> MediaFile::Open(const std::string &path, std::string *error)
{
    tressic::RouteFfmpegLog();
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot open file";
        return nullptr;
    }
    // Only the first 8 bytes decide; a shorter file passes the count it has to HasMagic, and
    // anything without the magic is tried as MP4.
    uint8_t head[8] = {};
    const size_t got = fread(head, 1, sizeof head, f);
    fclose(f);
    if (streamfmt::StreamHeader::HasMagic(head, got)) {
        auto c = std::make_unique<ContainerFile>();
        if (!c->Open(path, error))
            return nullptr;
        return c;
    }
    auto m = std::make_unique<Mp4File>();
    if (!m->Open(path, error))
        return nullptr;
    return m;
}

Mp4File::~Mp4File() = default;

bool Mp4File::Open(const std::string &path, std::string *error)
{
    AVFormatContext *opened = nullptr; // freed by the call itself when it fails
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) {
        *error = "not a media file";
        return false;
    }
    // From here m_fmt owns the context, so any later failure leaves it to be freed with the
    // Mp4File.
    m_fmt.reset(opened);
    if (avformat_find_stream_info(m_fmt.get(), nullptr) < 0) {
        *error = "no stream information";
        return false;
    }
    m_stream = av_find_best_stream(m_fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // Only H.264 video is accepted; a file whose best video track uses another codec fails to
    // open.
    if (m_stream < 0 || m_fmt->streams[m_stream]->codecpar->codec_id != AV_CODEC_ID_H264) {
        *error = "no H.264 track";
        return false;
    }
    // Absolute time of the first picture, when the writer stored it.
    if (AVDictionaryEntry *e = av_dict_get(m_fmt->metadata, "creation_time", nullptr, 0)) {
        struct tm tm;
        std::memset(&tm, 0, sizeof tm);
        // Read as UTC through timegm; anything after the seconds is ignored, and a value that does
        // not parse leaves m_baseMs unchanged.
        if (strptime(e->value, "%Y-%m-%dT%H:%M:%S", &tm))
            m_baseMs = int64_t(timegm(&tm)) * 1000;
    }
    m_packet.reset(av_packet_alloc());
    const AVRational tb = m_fmt->streams[m_stream]->time_base;
    // An AAC sound track is small: its frames are kept in memory as ADTS frames.
    const int audio = av_find_best_stream(m_fmt.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodecParameters *ap = audio >= 0 ? m_fmt->streams[audio]->codecpar : nullptr;
    const bool aac = ap && ap->codec_id == AV_CODEC_ID_AAC;
    while (av_read_frame(m_fmt.get(), m_packet.get()) >= 0) {
        if (aac && m_packet->stream_index == audio) {
            // Packets for which AdtsHeader gives no header, or that have no timestamp, are
            // dropped, so m_audioTimes and m_audioFrames stay the same length.
            const std::string header =
                streamfmt::AdtsHeader(size_t(m_packet->size), ap->sample_rate, ap->ch_layout.nb_channels);
            const int64_t pts = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
            if (!header.empty() && pts != AV_NOPTS_VALUE) {
                // Audio times are rescaled from the audio stream's own time base and video times
                // from tb, both to milliseconds; a frame 1.5 s into the file gets m_baseMs + 1500.
                m_audioTimes.push_back(m_baseMs +
                                       av_rescale_q(pts, m_fmt->streams[audio]->time_base, AVRational{1, 1000}));
                m_audioFrames.push_back(
                    header + std::string(reinterpret_cast<const char *>(m_packet->data), size_t(m_packet->size)));
            }
        } else if (m_packet->stream_index == m_stream) {
            const int64_t pts = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
            // Raw video timestamps are kept alongside m_frames; Read seeks by these values.
            m_pts.push_back(pts);
            m_frames.push_back(
                {m_baseMs + av_rescale_q(pts, tb, AVRational{1, 1000}), (m_packet->flags & AV_PKT_FLAG_KEY) != 0});
        }
        av_packet_unref(m_packet.get());
    }
    // Rewinds after the indexing pass so the next packet read is the first picture, which m_next =
    // 0 records.
    av_seek_frame(m_fmt.get(), m_stream, m_pts.empty() ? 0 : m_pts.front(), AVSEEK_FLAG_BACKWARD);
    m_next = 0;
    // A file with an H.264 track but no video packets fails here.
    if (m_frames.empty()) {
        *error = "no pictures";
        return false;
    }
    return true;
}

const AVCodecParameters *Mp4File::Parameters() const
{
    return m_fmt->streams[m_stream]->codecpar;
}
int Mp4File::Width() const
{
    return m_fmt->streams[m_stream]->codecpar->width;
}
int Mp4File::Height() const
{
    return m_fmt->streams[m_stream]->codecpar->height;
}

bool Mp4File::ReadNext(std::string *data, int64_t *pts)
{
    // Audio and other packets are released and skipped; false at the end of the file or on a read
    // error.
    while (av_read_frame(m_fmt.get(), m_packet.get()) >= 0) {
        if (m_packet->stream_index == m_stream) {
            data->assign(reinterpret_cast<const char *>(m_packet->data), size_t(m_packet->size));
            *pts = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
            av_packet_unref(m_packet.get());
            return true;
        }
        av_packet_unref(m_packet.get());
    }
    return false;
}

bool Mp4File::ReadAudio(size_t index, std::string *data, bool *encrypted, uint16_t *sequence)
{
    // Served from the copies made in Open, so audio reads never move the demuxer position Read
    // depends on.
    if (index >= m_audioFrames.size())
        return false;
    *data = m_audioFrames[index];
    *encrypted = false;
    *sequence = 0;
    return true;
}

bool Mp4File::Read(size_t index, std::string *data, bool *encrypted, uint16_t *sequence)
{
    if (index >= m_frames.size())
        return false;
    *encrypted = false;
    *sequence = 0;
    int64_t pts = 0;
    // Any index other than m_next costs a seek; stepping forward frame by frame reads straight on.
    if (index != m_next) {
        if (av_seek_frame(m_fmt.get(), m_stream, m_pts[index], AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        // Read forward to the frame asked for.
        for (;;) {
            if (!ReadNext(data, &pts))
                return false;
            // Packets between the seek point and the target are read and discarded, and data ends
            // up holding the first packet whose timestamp reaches the target's. With timestamps
            // rising in read order, asking for index 7 after a seek lands on index 4 reads four
            // packets.
            if (pts >= m_pts[index])
                break;
        }
    } else if (!ReadNext(data, &pts)) {
        return false;
    }
    // Set after a seek too, so asking for index + 1 next continues without seeking.
    m_next = index + 1;
    return true;
}

} // namespace mavro
