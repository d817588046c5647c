// H.264 decoding of one port with libavcodec, on the caller's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct AVBufferRef;
struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;

namespace mavro {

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
    // Feeds one access unit; decoded pictures (owned by the caller, given
    // back with Recycle or freed with av_frame_free) are appended with
    // pts = timestamp. False on a decode error.
    bool Decode(const uint8_t *data, size_t size, int64_t timestamp, std::vector<AVFrame *> *out);
    void Flush();
    // Whether pictures come out later than their units (reordering delay).
    bool HoldsBack() const;
    // Takes back a picture of Decode (null is ignored): its frame is used for
    // a later picture, so steady decoding allocates no frame per picture.
    void Recycle(AVFrame *frame);

    // Frames and packet buffers allocated so far (for tests).
    uint64_t Allocations() const { return m_allocations; }

private:
    // A device picture copied to memory; null when the copy fails.
    static AVFrame *ToMemory(AVFrame *frame);
    AVFrame *TakeFrame();
    bool FillPacket(const uint8_t *data, size_t size);

    bool m_hardware = false;
    int m_hardwareFormat = -1;
    AVCodecContext *m_ctx = nullptr;
    AVPacket *m_packet = nullptr;
    // The packet's bytes; reused while the decoder holds no reference to it.
    AVBufferRef *m_packetBuffer = nullptr;
    std::vector<AVFrame *> m_spare;
    uint64_t m_allocations = 0;
};

} // namespace mavro
