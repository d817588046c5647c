// Burns watermark texts into a stream: decodes each access unit with
// libavcodec, blends the texts (drawn once with QPainter) onto the decoded
// planes and encodes again with libx264
// (Annex B, parameter sets on every key frame). The output keeps one picture
// size, the first picture's or the one set with KeepSize: pictures of another
// size (after a quality switch) are scaled to it, so an MP4 needs only one
// sample description. Without items it only re-encodes.
#pragma once

#include "WatermarkItem.h"
#include "streamfmt/StreamPacket.h"

#include <memory>
#include <vector>

#include "suite/AvOwners.h"

namespace quennel {

class WatermarkOverlay;

class WatermarkTranscoder {
public:
    WatermarkTranscoder(std::vector<WatermarkItem> items, int fps);
    ~WatermarkTranscoder();
    WatermarkTranscoder(const WatermarkTranscoder &) = delete;
    WatermarkTranscoder &operator=(const WatermarkTranscoder &) = delete;

    // The size of every output picture; 0: the first picture's.
    void KeepSize(int width, int height);
    // Appends the re-encoded packets that are ready. False on a codec failure.
    bool Push(const streamfmt::StreamPacket &in, std::vector<streamfmt::StreamPacket> *out);
    // Drains the encoder at the end of the stream.
    bool Flush(std::vector<streamfmt::StreamPacket> *out);

private:
    bool Encode(AVFrame *frame, std::vector<streamfmt::StreamPacket> *out);
    bool ToOutputPicture(const AVFrame *decoded, AVFrame *picture);
    void Draw(AVFrame *frame);

    std::vector<WatermarkItem> m_items;
    int m_fps;
    int m_width = 0, m_height = 0; // of the output pictures
    int64_t m_firstMs = -1;
    uint16_t m_sequence = 0;
    bool m_failed = false;
    suite::AvPtr<AVCodecContext> m_decoder;
    suite::AvPtr<AVCodecContext> m_encoder;
    std::unique_ptr<WatermarkOverlay> m_overlay;
    suite::AvPtr<SwsContext> m_resize;
};

} // namespace quennel
