#include "download/engine/Mp4Pictures.h"

#include "suite/AvOwners.h"

#include <QFile>

extern "C" {
#include <libavformat/avformat.h>
}

int64_t Mp4Pictures::Count(const QString &path)
{
    AVFormatContext *raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return -1;
    const suite::AvPtr<AVFormatContext> fmt(raw);
    int video = -1;
    for (unsigned i = 0; i < fmt->nb_streams && video < 0; ++i) {
        if (fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            video = int(i);
    }
    if (video < 0)
        return -1;
    // A file written as fragments carries no sample count in its header:
    // the packets are counted then (headers only, nothing is decoded).
    if (fmt->streams[video]->nb_frames > 0)
        return fmt->streams[video]->nb_frames;
    int64_t count = 0;
    const suite::AvPtr<AVPacket> packet(av_packet_alloc());
    while (av_read_frame(fmt.get(), packet.get()) >= 0) {
        if (packet->stream_index == video)
            ++count;
        av_packet_unref(packet.get());
    }
    return count;
}
