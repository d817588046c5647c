#include "HardwareDevice.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/hwcontext.h>
#include <libavutil/pixfmt.h>
}

#include <mutex>

namespace mavro {
namespace {

struct Device {
    AVBufferRef *context = nullptr;
    int pixelFormat = -1;
};

const Device &Found()
{
    static Device device;
    static std::once_flag once;
    std::call_once(once, [] {
        const struct {
            AVHWDeviceType type;
            AVPixelFormat format;
        } candidates[] = {{AV_HWDEVICE_TYPE_VAAPI, AV_PIX_FMT_VAAPI},
                          {AV_HWDEVICE_TYPE_CUDA, AV_PIX_FMT_CUDA},
                          {AV_HWDEVICE_TYPE_VDPAU, AV_PIX_FMT_VDPAU}};
        for (const auto &c : candidates)
            if (av_hwdevice_ctx_create(&device.context, c.type, nullptr, nullptr, 0) >= 0) {
                device.pixelFormat = c.format;
                return;
            }
        device.context = nullptr;
    });
    return device;
}

} // namespace

AVBufferRef *HardwareDevice::Take()
{
    const Device &device = Found();
    return device.context ? av_buffer_ref(device.context) : nullptr;
}

bool HardwareDevice::Present()
{
    return Found().context != nullptr;
}

int HardwareDevice::PixelFormat()
{
    return Found().pixelFormat;
}

} // namespace mavro
