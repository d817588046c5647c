/*
 * Finds at most one hardware decoding device for the process: Found creates it on first use under
 * std::call_once, trying the types Candidates lists for the device nodes present, and keeps the
 * first that opens. Take hands out a new reference to that context, Present reports whether one
 * opened, and PixelFormat gives the matching hardware pixel format or -1.
 */
#include "HardwareDevice.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/hwcontext.h>
#include <libavutil/pixfmt.h>
}

#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace mavro {
namespace {

struct Device {
    AVBufferRef *context = nullptr;
    int pixelFormat = -1;
};

bool HasRenderNode()
{
    DIR *dir = opendir("/dev/dri");
    if (!dir)
        return false;
    bool found = false;
    while (dirent *entry = readdir(dir))
        if (std::strncmp(entry->d_name, "renderD", 7) == 0) {
            found = true;
            break;
        }
    closedir(dir);
    return found;
}

const Device &Found()
{
    static Device device;
    static std::once_flag once;
    std::call_once(once, [] {
        const HardwareNodes nodes{HasRenderNode(), access("/dev/nvidiactl", F_OK) == 0};
        for (int type : HardwareDevice::Candidates(nodes)) {
            const auto t = AVHWDeviceType(type);
            if (av_hwdevice_ctx_create(&device.context, t, nullptr, nullptr, 0) >= 0) {
                // Candidates returns only these three types, so the final branch is VDPAU.
                device.pixelFormat = t == AV_HWDEVICE_TYPE_VAAPI  ? AV_PIX_FMT_VAAPI
                                     : t == AV_HWDEVICE_TYPE_CUDA ? AV_PIX_FMT_CUDA
                                                                  : AV_PIX_FMT_VDPAU;
                return;
            }
        }
        // Reached only when no candidate opened: context stays null, so Present is false and
        // PixelFormat stays -1.
        device.context = nullptr;
    });
    return device;
}

} // namespace

std::vector<int> HardwareDevice::Candidates(const HardwareNodes &nodes)
{
    // Each try loads the driver's libraries (and complains when they are
    // missing), so only what the machine's device nodes can back is tried.
    std::vector<int> types;
    if (nodes.renderNode)
        types.push_back(AV_HWDEVICE_TYPE_VAAPI);
    if (nodes.nvidia)
        types.push_back(AV_HWDEVICE_TYPE_CUDA);
    if (nodes.renderNode || nodes.nvidia)
        types.push_back(AV_HWDEVICE_TYPE_VDPAU);
    return types;
}

AVBufferRef *HardwareDevice::Take()
{
    const Device &device = Found();
    // Each call adds a reference; the static keeps its own reference for the life of the process.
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
