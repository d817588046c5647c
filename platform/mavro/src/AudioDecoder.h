// AAC decoding of one port's audio track with libavcodec, on the port's
// thread: ADTS frames in, 16-bit mono samples out.
#pragma once

#include "suite/AvOwners.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mavro {

class AudioDecoder {
public:
    // Appends the frame's samples (channels mixed to one) and sets *rate;
    // false when the frame does not decode (the decoder starts afresh).
    bool Decode(const uint8_t *data, size_t size, std::vector<short> *out, int *rate);
    void Close();

private:
    bool Open();

    suite::AvPtr<AVCodecContext> m_ctx;
    suite::AvPtr<AVPacket> m_packet;
    suite::AvPtr<AVFrame> m_frame;
};

} // namespace mavro
