// Converts (and crops) decoded frames to BGRA for presentation with
// libswscale, reusing its context between frames. A scaler that goes hands
// its context to the next new one of the same shape (any thread; the shelf
// has its own lock): making a context takes a new port's first picture a
// quarter of a millisecond.
#pragma once

#include "suite/AvOwners.h"

#include <cstdint>

namespace mavro {

class FrameScaler {
public:
    FrameScaler() = default;
    ~FrameScaler();
    FrameScaler(const FrameScaler &) = delete;
    FrameScaler &operator=(const FrameScaler &) = delete;

    // crop in pixels of the frame: x, y, w, h (w <= 0: whole picture).
    bool Scale(const AVFrame *frame, int cropX, int cropY, int cropW, int cropH, int outW, int outH, uint8_t *dst,
               int dstStride);

    // What a context converts: source size and format, target size.
    struct Shape {
        int srcW = 0, srcH = 0, srcFormat = -1, dstW = 0, dstH = 0;
        bool operator==(const Shape &other) const
        {
            return srcW == other.srcW && srcH == other.srcH && srcFormat == other.srcFormat && dstW == other.dstW &&
                   dstH == other.dstH;
        }
    };

private:
    suite::AvPtr<SwsContext> m_ctx;
    Shape m_shape;
};

} // namespace mavro
