// Burns watermark texts into a stream: decodes each access unit with
// libavcodec, draws the texts with QPainter and encodes again with libx264
// (Annex B, parameter sets on every key frame). A change of picture size
// restarts the encoder at the new size.
#pragma once

#include "WatermarkItem.h"
#include "streamfmt/StreamPacket.h"

#include <vector>

#include "suite/AvOwners.h"

namespace quennel {

class WatermarkTranscoder {
public:
    WatermarkTranscoder(std::vector<WatermarkItem> items, int fps);
    ~WatermarkTranscoder();
    WatermarkTranscoder(const WatermarkTranscoder &) = delete;
    WatermarkTranscoder &operator=(const WatermarkTranscoder &) = delete;

    // Appends the re-encoded packets that are ready. False on a codec failure.
    bool Push(const streamfmt::StreamPacket &in, std::vector<streamfmt::StreamPacket> *out);
    // Drains the encoder at the end of the stream.
    bool Flush(std::vector<streamfmt::StreamPacket> *out);

private:
    bool Encode(AVFrame *frame, std::vector<streamfmt::StreamPacket> *out);
    void Draw(AVFrame *frame);

    std::vector<WatermarkItem> m_items;
    int m_fps;
    int64_t m_firstMs = -1;
    uint16_t m_sequence = 0;
    bool m_failed = false;
    suite::AvPtr<AVCodecContext> m_decoder;
    suite::AvPtr<AVCodecContext> m_encoder;
    suite::AvPtr<SwsContext> m_toRgb;
    suite::AvPtr<SwsContext> m_toYuv;
};

} // namespace quennel
