// Converts (and crops) decoded frames to BGRA for presentation with
// libswscale, reusing its context between frames.
#pragma once

#include <cstdint>

struct AVFrame;
struct SwsContext;

namespace mavro {

class FrameScaler {
public:
    ~FrameScaler();
    // crop in pixels of the frame: x, y, w, h (w <= 0: whole picture).
    bool Scale(const AVFrame *frame, int cropX, int cropY, int cropW, int cropH, int outW, int outH, uint8_t *dst,
               int dstStride);

private:
    SwsContext *m_ctx = nullptr;
};

} // namespace mavro
