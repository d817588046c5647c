// Reading back what a download wrote: the MP4 through libavformat and
// libavcodec, the plain copy through our container's packet headers.
#pragma once

#include "streamfmt/StreamPacket.h"
#include "suite/AvOwners.h"

#include <QFile>
#include <QImage>
#include <QString>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>
#include <vector>

// Collects what checks of a finished download need to read back from its files: packet count, span
// and timestamp order of an MP4's first stream, the first decoded picture of either the MP4 or the
// plain copy, and how far two pictures differ. ReadMp4 and FirstMp4Picture both start from OpenMp4
// and use only stream 0. FirstMp4Picture and FirstPlainPicture push H.264 access units into one
// FirstPictureDecoder until its Feed reports a picture, then take its Image. The plain copy is
// walked by hand: a fixed 40-byte stream header, then packet headers parsed by StreamPacket, each
// followed by its payload. MeanDifference then compares two such pictures.
struct Mp4Info {
    bool opened = false;
    int packets = 0;
    double seconds = 0;     // last pts - first pts + one frame
    bool increasing = true; // decoding timestamps strictly increase
};

// The file opened for reading; null when it cannot be.
inline suite::AvPtr<AVFormatContext> OpenMp4(const QString &path)
{
    AVFormatContext *fmt = nullptr;
    // QFile::encodeName gives the path in the local file-system encoding that libavformat expects.
    if (avformat_open_input(&fmt, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return nullptr;
    return suite::AvPtr<AVFormatContext>(fmt);
}

inline Mp4Info ReadMp4(const QString &path)
{
    Mp4Info info;
    suite::AvPtr<AVFormatContext> fmt = OpenMp4(path);
    if (!fmt || avformat_find_stream_info(fmt.get(), nullptr) < 0 || fmt->nb_streams < 1)
        return info;
    info.opened = true;
    const AVStream *st = fmt->streams[0];
    const double tb = av_q2d(st->time_base);
    // Worked example for seconds: pts 0, 3000 and 6000 with durations of 3000 in a 1/90000 time
    // base give (6000 - 0 + 3000) / 90000 = 0.1 seconds.
    int64_t first = INT64_MAX, last = INT64_MIN, lastDts = INT64_MIN, frame = 0;
    suite::AvPtr<AVPacket> pkt(av_packet_alloc());
    while (av_read_frame(fmt.get(), pkt.get()) >= 0) {
        if (pkt->stream_index == 0) {
            ++info.packets;
            first = std::min(first, pkt->pts);
            last = std::max(last, pkt->pts);
            if (pkt->dts != AV_NOPTS_VALUE) {
                if (pkt->dts <= lastDts)
                    info.increasing = false;
                lastDts = pkt->dts;
            }
            // Holds the duration of the last packet read from stream 0, which is what the span
            // adds as "one frame".
            frame = pkt->duration;
        }
        // The packet is unreferenced on every pass, including packets of other streams, so each
        // av_read_frame starts from a blank packet.
        av_packet_unref(pkt.get());
    }
    if (info.packets > 0)
        info.seconds = double(last - first + frame) * tb;
    return info;
}

// Decodes access units until the first picture; a grey-scale image of it.
class FirstPictureDecoder {
public:
    FirstPictureDecoder()
    {
        const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        m_ctx.reset(avcodec_alloc_context3(codec));
        avcodec_open2(m_ctx.get(), codec, nullptr);
    }
    // True once a picture came out.
    bool Feed(const uint8_t *data, int size)
    {
        // The bytes are copied into a freshly allocated packet of exactly size bytes, which
        // av_new_packet pads as libavcodec requires.
        av_new_packet(m_pkt.get(), size);
        memcpy(m_pkt->data, data, size_t(size));
        avcodec_send_packet(m_ctx.get(), m_pkt.get());
        av_packet_unref(m_pkt.get());
        // The decoder may hold back input, so false here only means no picture yet, and the caller
        // keeps feeding.
        if (avcodec_receive_frame(m_ctx.get(), m_frame.get()) != 0)
            return false;
        // Only plane 0 is copied. For the YUV frames H.264 gives this is the luma plane, hence the
        // grey-scale image.
        m_image = QImage(m_frame->width, m_frame->height, QImage::Format_Grayscale8);
        for (int y = 0; y < m_frame->height; ++y)
            memcpy(m_image.scanLine(y), m_frame->data[0] + y * m_frame->linesize[0], size_t(m_frame->width));
        return true;
    }
    // A null QImage until Feed has returned true.
    QImage Image() const { return m_image; }

private:
    suite::AvPtr<AVCodecContext> m_ctx;
    suite::AvPtr<AVFrame> m_frame{av_frame_alloc()};
    suite::AvPtr<AVPacket> m_pkt{av_packet_alloc()};
    QImage m_image;
};

inline QImage FirstMp4Picture(const QString &path)
{
    suite::AvPtr<AVFormatContext> fmt = OpenMp4(path);
    if (!fmt)
        return QImage();
    avformat_find_stream_info(fmt.get(), nullptr);
    // Our decoder wants Annex-B: the MP4's parameter sets and length prefixes
    // go through the bitstream filter.
    const AVBitStreamFilter *filter = av_bsf_get_by_name("h264_mp4toannexb");
    AVBSFContext *made = nullptr;
    av_bsf_alloc(filter, &made);
    suite::AvPtr<AVBSFContext> bsf(made);
    avcodec_parameters_copy(bsf->par_in, fmt->streams[0]->codecpar);
    bsf->time_base_in = fmt->streams[0]->time_base;
    av_bsf_init(bsf.get());
    FirstPictureDecoder decoder;
    suite::AvPtr<AVPacket> pkt(av_packet_alloc());
    bool done = false;
    while (!done && av_read_frame(fmt.get(), pkt.get()) >= 0) {
        // Sending moves the packet's data into the filter, so the same pkt can take the filtered
        // output in the inner loop.
        av_bsf_send_packet(bsf.get(), pkt.get());
        // The inner loop stops on done as well, so no packet is fed once a picture has come out.
        // The outer loop then ends too.
        while (!done && av_bsf_receive_packet(bsf.get(), pkt.get()) == 0) {
            done = decoder.Feed(pkt->data, pkt->size);
            av_packet_unref(pkt.get());
        }
    }
    return decoder.Image();
}

// The first picture of a plain copy (40-byte stream header, then packets).
inline QImage FirstPlainPicture(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray all = f.readAll();
    FirstPictureDecoder decoder;
    // Skips the 40-byte stream header. The loop goes on only while a whole packet header still
    // fits.
    int pos = 40;
    while (pos + int(streamfmt::kPacketHeaderSize) <= all.size()) {
        streamfmt::StreamPacket p;
        uint32_t payload = 0;
        const auto *at = reinterpret_cast<const uint8_t *>(all.constData() + pos);
        // A header that does not parse yields a null image at once, even if earlier packets were
        // read.
        if (!streamfmt::StreamPacket::ParseHeader(at, size_t(all.size() - pos), &p, &payload))
            return QImage();
        const int start = pos + int(streamfmt::kPacketHeaderSize);
        // A payload running past the end of the file, as in a cut-off copy, ends the search with a
        // null image.
        if (start + int(payload) > all.size())
            break;
        // Packets that are not video are stepped over without being decoded.
        if (p.IsVideo() && decoder.Feed(reinterpret_cast<const uint8_t *>(all.constData() + start), int(payload)))
            return decoder.Image();
        pos = start + int(payload);
    }
    return QImage();
}

// Mean absolute difference of two grey pictures inside a rectangle.
inline double MeanDifference(const QImage &a, const QImage &b, const QRect &area)
{
    double sum = 0;
    int n = 0;
    // QRect's bottom and right are inclusive, so a 2x2 rectangle covers 4 pixels. An empty
    // rectangle leaves n at 0 and gives 0.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            sum += std::abs(int(qGray(a.pixel(x, y))) - int(qGray(b.pixel(x, y))));
            ++n;
        }
    return n ? sum / n : 0;
}
