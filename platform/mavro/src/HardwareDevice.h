// The machine's hardware video decoding device, looked up once (VA-API,
// then CUDA, then VDPAU). Absent on most build machines: decoding is then done
// in software only.
#pragma once

struct AVBufferRef;

namespace mavro {

class HardwareDevice {
public:
    // A reference to the device context (the caller unrefs it); null when none.
    static AVBufferRef *Take();
    static bool Present();
    // Pixel format of the device's pictures (an AVPixelFormat); -1 when none.
    static int PixelFormat();
};

} // namespace mavro
