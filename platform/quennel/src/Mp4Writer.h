// MP4 output with libavformat: the H.264 access units are copied into the
// file (or, fragmented, to a sink).
#pragma once

#include "streamfmt/StreamPacket.h"

#include <functional>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;

namespace quennel {

class Mp4Writer {
public:
    using Sink = std::function<void(int type, const uint8_t *data, size_t length)>;

    ~Mp4Writer();
    // path empty: fragmented MP4 to the sink.
    bool Open(const std::string &path, Sink sink, int width, int height, int fps);
    bool Write(const streamfmt::StreamPacket &packet);
    bool Close();

private:
    bool StartMuxer(const uint8_t *extradata, size_t extraSize, int width, int height);
    bool MuxPacket(AVPacket *packet);
    static int WriteToSink(void *opaque, uint8_t *buf, int size);

    std::string m_path;
    Sink m_sink;
    int m_width = 0, m_height = 0, m_fps = 15;
    AVFormatContext *m_fmt = nullptr;
    AVIOContext *m_io = nullptr;
    bool m_headerWritten = false;
    bool m_headerDelivered = false;
    int64_t m_firstMs = -1;
    int64_t m_lastDts = -1;
    bool m_failed = false;
};

} // namespace quennel
