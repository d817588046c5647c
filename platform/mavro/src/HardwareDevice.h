// The machine's hardware video decoding device, looked up once per process
// and only when first asked for (VA-API, then CUDA, then VDPAU, each only
// where its device nodes exist). Absent on most build machines: decoding is then done
// in software only.
#pragma once

#include <vector>

struct AVBufferRef;

namespace mavro {

// Device nodes present on the machine.
struct HardwareNodes {
    bool renderNode = false; // /dev/dri/renderD*
    bool nvidia = false;     // /dev/nvidiactl
};

class HardwareDevice {
public:
    // A reference to the device context (the caller unrefs it); null when none.
    static AVBufferRef *Take();
    static bool Present();
    // Pixel format of the device's pictures (an AVPixelFormat); -1 when none.
    static int PixelFormat();
    // Device types (AVHWDeviceType) worth trying with these nodes, in order.
    static std::vector<int> Candidates(const HardwareNodes &nodes);
};

} // namespace mavro
