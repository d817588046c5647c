// The Davo_ functions over the port table.
#include "mavro/Mavro.h"

#include "Faults.h"
#include "PictureWriter.h"
#include "Port.h"

extern "C" {
#include <libavutil/frame.h>
}

#include "avlazy/AvLazy.h"
#include "suite/HandleTable.h"
#include "tressic/Tressic.h"

#include <cstdio>
#include <memory>

namespace mavro {
namespace {

// Holds at most DAVO_MAX_PORTS ports; lookups return shared ownership, so a port found here stays
// alive through a concurrent Davo_FreePort until the caller drops it.
suite::HandleTable<Port, int> g_ports(DAVO_MAX_PORTS);
// Error for calls that have no port to store it in, such as an unknown id or a failed
// Davo_GetPort; it is per thread, so each thread reads its own last such error.
thread_local int t_portlessError = DAVO_NOERROR;

} // namespace

std::shared_ptr<Port> FindPort(int id)
{
    return g_ports.Find(id);
}

int CountPorts()
{
    return int(g_ports.Size());
}

} // namespace mavro

using mavro::FindPort;
using mavro::Port;

// Shared body of most Davo_ functions. An unknown id sets the portless error and returns 0. An
// error injected for the calling function, named by __func__, is reported through the port's Fail.
// Otherwise the value of the port member expression is returned. Every path returns from the
// enclosing function, and each value is converted to that function's return type, so an unknown
// port reads as 0 even from the unsigned and float getters.
#define WITH_PORT(port, expr)                                                                                          \
    do {                                                                                                               \
        auto p_ = FindPort(port);                                                                                      \
        if (!p_) {                                                                                                     \
            mavro::t_portlessError = DAVO_ERR_PORT;                                                                    \
            return 0;                                                                                                  \
        }                                                                                                              \
        int injected_ = 0;                                                                                             \
        if (mavro::faults::TakeInjected(__func__, &injected_))                                                         \
            return p_->Fail(injected_);                                                                                \
        return p_->expr;                                                                                               \
    } while (0)

extern "C" {

int Davo_GetPort(int *port)
{
    // A null pointer returns 0 without touching the portless error.
    if (!port)
        return 0;
    int injected = 0;
    // Injection is checked before FFmpeg is loaded, so it takes effect even where loading would
    // fail.
    if (mavro::faults::TakeInjected(__func__, &injected)) {
        *port = -1;
        mavro::t_portlessError = injected;
        return 0;
    }
    // Decoding needs FFmpeg, loaded with the first port.
    const std::string missing = avlazy::Load();
    if (!missing.empty()) {
        TRESSIC_LOGF(TRESSIC_ERROR, "Mavro", "no player port: %s", missing.c_str());
        *port = -1;
        mavro::t_portlessError = DAVO_ERR_NOT_SUPPORT;
        return 0;
    }
    // A false result from Add is reported as having no free port.
    if (mavro::g_ports.Add([](int id) { return std::make_shared<Port>(id); }, port))
        return 1;
    *port = -1;
    mavro::t_portlessError = DAVO_ERR_NO_PORT;
    return 0;
}

int Davo_FreePort(int port)
{
    // The port leaves the table first, so no new call can find it while it stops and shuts down.
    std::shared_ptr<Port> p = mavro::g_ports.Take(port);
    if (!p) {
        mavro::t_portlessError = DAVO_ERR_PORT;
        return 0;
    }
    p->Stop("Davo_FreePort");
    p->Shutdown(p);
    return 1;
}

int Davo_GetLastError(int port)
{
    auto p = FindPort(port);
    // A known id reads the port's own error; an unknown one reads the calling thread's portless
    // error, which this call leaves unchanged.
    return p ? p->LastError() : mavro::t_portlessError;
}

int Davo_GetEngineSupport(int port, DAVO_ENGINE_SUPPORT *support)
{
    // Answers without the injection check, and a null support pointer fails without setting any
    // error.
    if (!FindPort(port) || !support)
        return 0;
    support->bSupportHardware = mavro::faults::HardwareDecoder() ? 1 : 0;
    support->bSupportFisheye = 1;
    support->bSupportIntelligent = 1;
    support->bSupportMotion = 1;
    return 1;
}

// Modes other than 0 and 1 fail with DAVO_ERR_PARA.
int Davo_SetStreamOpenMode(int port, int mode)
{
    WITH_PORT(port, Ok() && (mode == 0 || mode == 1) ? 1 : p_->Fail(DAVO_ERR_PARA));
}
int Davo_SetSecretKey(int port, int, const char *key, int keyLength)
{
    WITH_PORT(port, SetSecretKey(key, keyLength));
}
int Davo_OpenStream(int port, const char *header, int headerLength, int bufferSize)
{
    WITH_PORT(port, OpenStream(header, headerLength, bufferSize));
}
int Davo_CloseStream(int port)
{
    WITH_PORT(port, CloseStream());
}
int Davo_InputData(int port, const char *data, int length)
{
    WITH_PORT(port, InputData(data, length));
}
int Davo_GetSourceBufferRemain(int port)
{
    WITH_PORT(port, SourceBufferRemain());
}
// The hardware engine is accepted only where a decoding device is available
// (or the test interface makes one so; it then decodes in software).
int Davo_SetDecodeEngineEx(int port, int engine)
{
    // An engine that is not accepted reaches SetDecodeEngine as -1; when that returns false the
    // port fails with DAVO_ERR_NOT_SUPPORT.
    const bool accepted = engine == 0 || (engine == 1 && mavro::faults::HardwareDecoder());
    WITH_PORT(port, SetDecodeEngine(accepted ? engine : -1) ? 1 : p_->Fail(DAVO_ERR_NOT_SUPPORT));
}
int Davo_SetDecodeFrameType(int port, int)
{
    // The frame type is ignored and only Ok() is returned, as in the other functions that take
    // arguments they do not use.
    WITH_PORT(port, Ok());
}
int Davo_RenderPrivateData(int port, int kind, int enable)
{
    WITH_PORT(port, SetRenderPrivate(kind, enable != 0));
}
int Davo_SetDisplayCallBackEx(int port, DavoDisplayCallBackEx callback, void *user)
{
    WITH_PORT(port, SetDisplayCallBackEx(callback, user));
}
int Davo_SetDisplayCallBack(int port, DavoDisplayCallBack callback)
{
    WITH_PORT(port, SetDisplayCallBack(callback));
}
int Davo_RegisterDrawFun(int port, DavoDrawFun callback, void *user)
{
    WITH_PORT(port, RegisterDrawFun(callback, user));
}

int Davo_Play(int port, DAVO_HWND window)
{
    WITH_PORT(port, Play(window));
}
int Davo_Stop(int port)
{
    WITH_PORT(port, Stop());
}
int Davo_Pause(int port, int pause)
{
    WITH_PORT(port, Pause(pause != 0));
}
int Davo_Fast(int port)
{
    WITH_PORT(port, Fast());
}
int Davo_Slow(int port)
{
    WITH_PORT(port, Slow());
}
int Davo_PlaySoundShare(int port)
{
    WITH_PORT(port, Sound(true));
}
int Davo_StopSoundShare(int port)
{
    WITH_PORT(port, Sound(false));
}
int Davo_SetVolume(int port, unsigned short volume)
{
    WITH_PORT(port, SetVolume(volume));
}
unsigned short Davo_GetVolume(int port)
{
    WITH_PORT(port, Volume());
}
int Davo_RefreshPlay(int port)
{
    WITH_PORT(port, Refresh());
}
int Davo_GetPictureSize(int port, int *width, int *height)
{
    WITH_PORT(port, PictureSize(width, height));
}
int Davo_GetJPEG(int port, unsigned char *buffer, unsigned int size, unsigned int *used)
{
    WITH_PORT(port, Picture(true, buffer, size, used));
}
int Davo_GetBMP(int port, unsigned char *buffer, unsigned int size, unsigned int *used)
{
    WITH_PORT(port, Picture(false, buffer, size, used));
}
int Davo_GetSystemTime(int port, DAVO_SYSTEM_TIME *time)
{
    WITH_PORT(port, SystemTime(time));
}
int Davo_SetDisplayRegion(int port, int, const DAVO_RECT *rect, DAVO_HWND, int enable)
{
    WITH_PORT(port, SetDisplayRegion(rect, enable != 0));
}

int Davo_FEC_Enable(int port)
{
    WITH_PORT(port, FecEnable(true));
}
int Davo_FEC_Disable(int port)
{
    WITH_PORT(port, FecEnable(false));
}
int Davo_FEC_SetConfig(int port, int config)
{
    // Recorded before the macro, so a test sees the configuration even when a failure is injected
    // for this call; unknown ports record nothing.
    if (FindPort(port))
        mavro::faults::RecordFecConfig(port, config);
    WITH_PORT(port, Ok());
}
int Davo_FEC_GetPort(int port, unsigned int *subPort, int, int)
{
    WITH_PORT(port, FecGetPort(subPort));
}
int Davo_FEC_DelPort(int port, unsigned int subPort)
{
    WITH_PORT(port, FecDelPort(subPort));
}
int Davo_FEC_SetWnd(int port, unsigned int subPort, DAVO_HWND window)
{
    WITH_PORT(port, FecSetWnd(subPort, window));
}
int Davo_FEC_SetCallBack(int port, unsigned int subPort, DavoFecDrawCallBack callback, void *user)
{
    WITH_PORT(port, FecSetCallBack(subPort, callback, user));
}
int Davo_FEC_SetCorrectEffect(int port, unsigned int, int, float)
{
    WITH_PORT(port, Ok());
}
int Davo_FEC_GetViewParam(int port, unsigned int subPort, int key, float *value)
{
    // A null output fails before the port lookup, without setting any error.
    if (!value)
        return 0;
    // FecViewParam reads the value into the first pointer here; Davo_FEC_SetViewParam passes the
    // value through the second instead.
    WITH_PORT(port, FecViewParam(subPort, key, value, nullptr));
}
int Davo_FEC_SetViewParam(int port, unsigned int subPort, int key, float value)
{
    WITH_PORT(port, FecViewParam(subPort, key, nullptr, &value));
}

int Davo_OpenFile(int port, const char *path)
{
    WITH_PORT(port, OpenFile(path));
}
int Davo_CloseFile(int port)
{
    WITH_PORT(port, CloseFile());
}
int Davo_SetFileEndCallback(int port, DavoFileEndCallBack callback, void *user)
{
    WITH_PORT(port, SetFileEndCallback(callback, user));
}
int Davo_SetFileRefCallBack(int port, DavoFileRefCallBack callback, void *user)
{
    WITH_PORT(port, SetFileRefCallBack(callback, user));
}
unsigned int Davo_GetFileTime(int port)
{
    WITH_PORT(port, FileTime());
}
unsigned int Davo_GetPlayedTime(int port)
{
    WITH_PORT(port, PlayedTime());
}
unsigned int Davo_GetFileTotalFrames(int port)
{
    WITH_PORT(port, TotalFrames());
}
unsigned int Davo_GetCurrentFrameNum(int port)
{
    WITH_PORT(port, CurrentFrame());
}
int Davo_SetPlayPos(int port, float position)
{
    WITH_PORT(port, SetPlayPos(position));
}
float Davo_GetPlayPos(int port)
{
    WITH_PORT(port, PlayPos());
}
int Davo_OneByOne(int port)
{
    WITH_PORT(port, Step(1));
}
int Davo_OneByOneBack(int port)
{
    WITH_PORT(port, Step(-1));
}
int Davo_SkipErrorData(int port, int)
{
    WITH_PORT(port, Ok());
}
int Davo_ThrowBFrameNum(int port, unsigned int)
{
    WITH_PORT(port, Ok());
}
int Davo_GetFileTimeEx(int port, unsigned int *first, unsigned int *last, unsigned int *reserved)
{
    // Zeroed even when the port is unknown.
    if (reserved)
        *reserved = 0;
    WITH_PORT(port, FileTimeEx(first, last));
}
unsigned int Davo_GetSpecialData(int port)
{
    WITH_PORT(port, ShownTimePacked());
}

static int ConvertToFile(const char *buffer, int size, int width, int height, const char *path, bool jpeg)
{
    if (!path)
        return 0;
    // The buffer is read as an I420 picture of width by height.
    const auto frame = mavro::PictureWriter::WrapI420(reinterpret_cast<const uint8_t *>(buffer), size, width, height);
    if (!frame)
        return 0;
    std::string out;
    const bool ok = jpeg ? mavro::PictureWriter::Jpeg(frame.get(), &out) : mavro::PictureWriter::Bmp(frame.get(), &out);
    if (!ok)
        return 0;
    FILE *f = fopen(path, "wb");
    if (!f)
        return 0;
    const bool written = fwrite(out.data(), 1, out.size(), f) == out.size();
    // A short write or a failing close removes the file, so a failed call does not leave a
    // truncated picture at path.
    if (fclose(f) != 0 || !written) {
        std::remove(path);
        return 0;
    }
    return 1;
}

// The unnamed int argument is ignored; the buffer is always read as I420.
int Davo_ConvertToJpegFile(const char *buffer, int size, int width, int height, int, const char *path)
{
    return ConvertToFile(buffer, size, width, height, path, true);
}

int Davo_ConvertToBmpFile(const char *buffer, int size, int width, int height, int, const char *path)
{
    return ConvertToFile(buffer, size, width, height, path, false);
}

} // extern "C"
