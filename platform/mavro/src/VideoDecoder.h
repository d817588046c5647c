// H.264 decoding of one port with libavcodec, on the caller's thread.
#pragma once

#include "suite/AvOwners.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mavro {

using FramePtr = suite::AvPtr<AVFrame>;

class VideoDecoder {
public:
    VideoDecoder() = default;
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder &) = delete;
    VideoDecoder &operator=(const VideoDecoder &) = delete;

    // Decode on the hardware device (when the machine has one) from the next Open.
    void SetHardware(bool on) { m_hardware = on; }
    // Annex-B input (our container); or the parameters of an MP4 track.
    bool Open(const AVCodecParameters *parameters = nullptr);
    void Close();
    bool IsOpen() const { return m_ctx != nullptr; }
    // Feeds one access unit; decoded pictures (the caller's, best given
    // back with Recycle) are appended with pts = timestamp. False on a
    // decode error.
    bool Decode(const uint8_t *data, size_t size, int64_t timestamp, std::vector<FramePtr> *out);
    void Flush();
    // Whether pictures come out later than their units (reordering delay).
    bool HoldsBack() const;
    // Takes back a picture of Decode (null is ignored): its frame is used for
    // a later picture, so steady decoding allocates no frame per picture.
    void Recycle(FramePtr frame);

    // Frames and packet buffers allocated so far (for tests).
    uint64_t Allocations() const { return m_allocations; }

private:
    // A device picture copied to memory; null when the copy fails.
    static FramePtr ToMemory(FramePtr frame);
    FramePtr TakeFrame();
    bool FillPacket(const uint8_t *data, size_t size);

    bool m_hardware = false;
    int m_hardwareFormat = -1;
    suite::AvPtr<AVCodecContext> m_ctx;
    suite::AvPtr<AVPacket> m_packet;
    // The packet's bytes; reused while the decoder holds no reference to it.
    suite::AvPtr<AVBufferRef> m_packetBuffer;
    std::vector<FramePtr> m_spare;
    uint64_t m_allocations = 0;
};

} // namespace mavro
