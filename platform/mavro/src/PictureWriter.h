// Pictures out of decoded frames: JPEG (libavcodec's MJPEG encoder), BMP and
// scaled BGRA for presentation (libswscale).
#pragma once

#include "suite/AvOwners.h"

#include <cstdint>
#include <string>

namespace mavro {

class PictureWriter {
public:
    static bool Jpeg(const AVFrame *frame, std::string *out);
    static bool Bmp(const AVFrame *frame, std::string *out);
    // Wraps an I420 buffer as a frame (no copy): the buffer outlives it.
    static suite::AvPtr<AVFrame> WrapI420(const uint8_t *data, int size, int width, int height);
    // Packs a frame as I420 bytes.
    static bool PackI420(const AVFrame *frame, std::string *out);
};

} // namespace mavro
