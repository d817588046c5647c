// Converts (and crops) decoded frames to BGRA for presentation with
// libswscale, reusing its context between frames.
#pragma once

#include "suite/AvOwners.h"

#include <cstdint>

namespace mavro {

class FrameScaler {
public:
    // crop in pixels of the frame: x, y, w, h (w <= 0: whole picture).
    bool Scale(const AVFrame *frame, int cropX, int cropY, int cropW, int cropH, int outW, int outH, uint8_t *dst,
               int dstStride);

private:
    suite::AvPtr<SwsContext> m_ctx;
};

} // namespace mavro
