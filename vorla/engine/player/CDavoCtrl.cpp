/*
 * Drives one player port of the Davo decoding library for a stream window. The first block (type
 * 1) takes a port, sets stream mode and an optional key, and opens the stream. It then picks the
 * decode engine, installs the display and draw callbacks and starts playback into the window.
 * Later blocks are fed into that port. m_portMutex serialises opening, feeding, stopping and
 * freeing between the stream thread and callers. The display callback tracks the picture size and
 * signals changes, and the draw callback stamps a watermark grid, cached as one rotated image when
 * the painter is untransformed. Fisheye correction runs on a sub port of the main port.
 */
#include "CDavoCtrl.h"

#include "CPublicConfig.h"
#include "CTimePrint.h"
#include "PictureFiles.h"
#include "tressic/Tressic.h"
#include "win32/Clock.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>
#include <QtMath>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const char kModule[] = "CVorla";
const char kTimesTag[] = "[MavroTimes]";

// Player call codes of the open sequence.
constexpr int kOpenModeStream = 1;
constexpr int kKeyType = 1;
constexpr int kKeyLength = 128;
constexpr int kHardwareEngine = 1;
constexpr int kDecodeFrameType = 6;
constexpr int kRenderIntelligent = 1;
constexpr int kRenderMotion = 2;
constexpr int kRenderTrackTemperature = 64;
// Fisheye sub port: placement, correction and effect.
constexpr int kFecHardwareConfig = 1024;
constexpr int kFecPlaceType = 3;
constexpr int kFecCorrectType = 1280;
constexpr int kFecEffectLevel = 256;
constexpr int kFecViewPan = 1;
constexpr int kFecViewTilt = 2;
constexpr int kFecViewZoom = 3;
// Zoom changes at or below this value are ignored by FEC_SetPreviewParam.
constexpr float kFecMinZoomChange = -0.7f;

// The watermark: a 16 x 7 grid of copies 300 px apart, 54 degrees up.
constexpr int kMarkColumns = 2400 / 150;
constexpr int kMarkRows = 1080 / 150;
constexpr int kMarkSpacing = 300;
constexpr qreal kMarkAngle = -54.0; // counter-clockwise in Qt's y-down system
constexpr int kMarkPixelSize = 20;

// Creates a scoped timer named after the method, so each TIMED measures until the end of its
// enclosing block, not necessarily the whole method.
#define TIMED(name) CTimePrint timer_(__LINE__, "CDavoCtrl::" name, kTimesTag, 0)

} // namespace

// The font face is chosen once, at construction, from the installed families.
CDavoCtrl::CDavoCtrl() : m_fontFace(ChooseFontFace()) {}

CDavoCtrl::~CDavoCtrl()
{
    // A port is stopped before it is freed, so no decode runs into the free.
    StopPlay();
    FreePlayPort();
}

QString CDavoCtrl::ChooseFontFace()
{
    // The first of the three faces that is installed wins; with none, the empty name makes the
    // watermark use the default font.
    const QStringList installed = QFontDatabase().families();
    for (const QString &face : {QStringLiteral("宋体"), QStringLiteral("仿宋"), QStringLiteral("新宋体")})
        if (installed.contains(face))
            return face;
    return QString();
}

void CDavoCtrl::SetPlayWnd(HWND window)
{
    m_window = window;
}

void CDavoCtrl::SetStreamKey(const std::string &key)
{
    // The key is read by the stream thread while a stream opens, so it is guarded by the text
    // lock.
    std::lock_guard<std::mutex> lock(m_textMutex);
    m_streamKey = key;
}

std::string CDavoCtrl::GetStreamKey() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_streamKey;
}

void CDavoCtrl::SetOverlayText(const QString &text)
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    m_overlayText = text;
}

QString CDavoCtrl::GetOverlayText() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_overlayText;
}

void CDavoCtrl::GetResolution(int &width, int &height) const
{
    width = m_width;
    height = m_height;
}

bool CDavoCtrl::IsSoundOpen() const
{
    return m_soundOpen;
}

bool CDavoCtrl::IsHardDecode() const
{
    return m_hardDecode;
}

int CDavoCtrl::GetPort() const
{
    return m_port;
}

int CDavoCtrl::GetSubPort() const
{
    return m_subPort;
}

int CDavoCtrl::GetSourceBufferRemain()
{
    return Davo_GetSourceBufferRemain(m_port);
}

bool CDavoCtrl::ReceiveStreamData(int dataType, const char *data, int length, bool motionDetection, bool intelligent)
{
    // The port lock is held for the whole block, so a stop or free on another thread waits until
    // the open or input finishes.
    std::lock_guard<std::mutex> lock(m_portMutex);
    // Type 1 is a stream header: every header reopens the stream on the same port, taking a port
    // first if none is held.
    if (dataType == 1) {
        const bool opened = openStreamLocked(data, length, motionDetection, intelligent);
        // Read on this thread: a failed port request keeps its code per thread.
        m_openError = opened ? 0 : Davo_GetLastError(m_port);
        return opened;
    }
    // Blocks before the first header go to port -1 and are refused there.
    return Davo_InputData(m_port, data, length) != 0;
}

bool CDavoCtrl::openStreamLocked(const char *header, int length, bool motionDetection, bool intelligent)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "stream header arrived, length %d", length);
    if (!takePortLocked())
        return false;
    const int port = m_port;
    // Each failure logs the library's error for m_port and returns false. The port stays held, so
    // the next header reuses it.
    auto failed = [this](const char *format) {
        TressicLog(TRESSIC_ERROR, kModule, format, Davo_GetLastError(m_port));
        return false;
    };
    if (!Davo_SetStreamOpenMode(port, kOpenModeStream))
        return failed("Davo_SetStreamOpenMode failed,errcode:%d");
    const std::string key = GetStreamKey();
    if (!key.empty()) {
        // The key is copied into a zero-filled 128-byte buffer and cut at 127 bytes, so the last
        // byte stays zero. A 200-byte key sends only its first 127 bytes.
        std::vector<char> padded(kKeyLength, '\0');
        std::copy_n(key.begin(), std::min<size_t>(key.size(), kKeyLength - 1), padded.begin());
        if (!Davo_SetSecretKey(port, kKeyType, padded.data(), kKeyLength))
            return failed("Davo_SetSecretKey failed,errcode:%d");
    }
    if (!Davo_OpenStream(port, header, length, kStreamBufferSize))
        return failed("Davo_OpenStream failed,errcode:%d");
    // A new stream reports its picture size again, whatever a late picture
    // of the previous one left behind.
    m_width = 0;
    m_height = 0;
    // Hardware decoding is tried only when configured, and its failure is only logged: the open
    // continues.
    if (CPublicConfig::GetInstance()->IsHardDecode()) {
        if (Davo_SetDecodeEngineEx(port, kHardwareEngine)) {
            m_hardDecode = true;
            TressicLog(TRESSIC_INFO, kModule, "Davo_SetDecodeEngineEx(1) sucess");
        } else {
            TressicLog(TRESSIC_ERROR, kModule, "Davo_SetDecodeEngineEx(1) failed, errcode:%d", Davo_GetLastError(port));
        }
    }
    if (!Davo_SetDecodeFrameType(port, kDecodeFrameType))
        return failed("Davo_SetDecodeFrameType failed,errcode:%d");
    if (!Davo_RenderPrivateData(port, kRenderIntelligent, intelligent ? 1 : 0))
        return failed("DAVO_RENDER_ANA_INTEL_DATA failed,errcode:%d");
    // The display callback gets this object as user data and reports each picture's size to
    // onPicture.
    if (!Davo_SetDisplayCallBackEx(port, &CDavoCtrl::DisplayCallback, this))
        return failed("DAVO_SetDisplayCallBackEx failed,errcode:%d");
    if (!Davo_RenderPrivateData(port, kRenderMotion, motionDetection ? 1 : 0))
        return failed("DAVO_RENDER_MD failed,errcode:%d");
    if (!Davo_RenderPrivateData(port, kRenderTrackTemperature, 1))
        return failed("DAVO_RENDER_TRACK_TEM failed,errcode:%d");
    // Playback goes to the window given to SetPlayWnd, so that window must be set before the
    // header arrives.
    if (!Davo_Play(port, m_window))
        return failed("Davo_Play failed,errcode:%d");
    return true;
}

bool CDavoCtrl::takePortLocked()
{
    // A held port is kept. Only without one is a new port requested and its engine support logged.
    if (m_port < 0) {
        int port = -1;
        const bool ok = Davo_GetPort(&port) != 0 && port >= 0;
        DAVO_ENGINE_SUPPORT support{};
        if (ok)
            Davo_GetEngineSupport(port, &support);
        // Taking a port is routine: only a failure is an error.
        TressicLog(ok ? TRESSIC_INFO : TRESSIC_ERROR, kModule, "Davo_GetPort,errcode:%d,port=%d,support,%d,%d,%d,%d",
                   Davo_GetLastError(port), port, support.bSupportHardware, support.bSupportFisheye,
                   support.bSupportIntelligent, support.bSupportMotion);
        if (!ok)
            return false;
        m_port = port;
    }
    // The draw callback is registered on every call, whether the port was held already or new.
    Davo_RegisterDrawFun(m_port, &CDavoCtrl::DrawCallback, this);
    return true;
}

bool CDavoCtrl::GetPlayPort()
{
    TIMED("GetPlayPort");
    std::lock_guard<std::mutex> lock(m_portMutex);
    return takePortLocked();
}

bool CDavoCtrl::StopPlay()
{
    TIMED("StopPlay");
    std::lock_guard<std::mutex> lock(m_portMutex);
    const int port = m_port;
    // Without a port there is nothing to stop, which counts as success.
    if (port < 0)
        return true;
    // Sound is stopped first. The flag is cleared afterwards whatever OpenSound answered.
    OpenSound(false);
    m_soundOpen = false;
    const bool stopped = Davo_Stop(port) != 0;
    // Forgotten only now: a picture of the old stream may still be shown
    // while the stop runs, and the next stream must report its size again.
    m_width = 0;
    m_height = 0;
    // A failed stop returns false and leaves the stream open. The close is attempted only after a
    // successful stop, with its start and end times logged.
    if (!stopped)
        return false;
    TressicLog(TRESSIC_INFO, "OpCountTimes", "Davo_Close start %llu",
               static_cast<unsigned long long>(win32::GetTickCount64()));
    const bool closed = Davo_CloseStream(port) != 0;
    TressicLog(TRESSIC_INFO, "OpCountTimes", "Davo_Close end %llu",
               static_cast<unsigned long long>(win32::GetTickCount64()));
    return closed;
}

void CDavoCtrl::FreePlayPort()
{
    TIMED("FreePlayPort");
    std::lock_guard<std::mutex> lock(m_portMutex);
    freePortLocked();
}

void CDavoCtrl::freePortLocked()
{
    const int port = m_port;
    if (port < 0)
        return;
    Davo_FreePort(port);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "free port:%d", port);
    // Both port numbers return to -1, so a later header takes a new port and fisheye correction
    // can be enabled again.
    m_port = -1;
    m_subPort = -1;
}

bool CDavoCtrl::PausePlay()
{
    TIMED("PausePlay");
    // GetPlayPort takes a port when none is held, so this can allocate a port even without a
    // stream.
    return GetPlayPort() && Davo_Pause(m_port, 1) != 0;
}

bool CDavoCtrl::RefusePlay()
{
    TIMED("RefusePlay");
    // The same call as PausePlay, with 0 instead of 1.
    return GetPlayPort() && Davo_Pause(m_port, 0) != 0;
}

bool CDavoCtrl::SetPlaybackSpeed(int steps)
{
    TIMED("SetPlaybackSpeed");
    const int port = m_port;
    // Normal play is set first, so steps count from normal speed: 2 means two fast steps, -3 three
    // slow steps and 0 plain normal speed.
    if (!Davo_Play(port, m_window)) {
        TressicLog(TRESSIC_ERROR, kModule, "first step set normal speed failed,Davo ErrorCode:%d",
                   Davo_GetLastError(port));
        return false;
    }
    for (int count = 1; count <= std::abs(steps); ++count) {
        const bool fast = steps > 0;
        if (!(fast ? Davo_Fast(port) : Davo_Slow(port))) {
            TressicLog(TRESSIC_ERROR, kModule,
                       fast ? "the %d count fastplay faild,Davo ErrorCode:%d"
                            : "the %d count slowplay faild,Davo ErrorCode:%d",
                       count, Davo_GetLastError(port));
            // The caller keeps its old speed when a step fails.
            return false;
        }
    }
    return true;
}

bool CDavoCtrl::OpenSound(bool on)
{
    TIMED("OpenSound");
    const int port = m_port;
    // The sound flag changes only when the library call succeeds.
    if (on) {
        if (!Davo_PlaySoundShare(port))
            return false;
        m_soundOpen = true;
        return true;
    }
    if (!Davo_StopSoundShare(port))
        return false;
    m_soundOpen = false;
    return true;
}

bool CDavoCtrl::SetVolume(unsigned short volume)
{
    TIMED("SetVolume");
    return Davo_SetVolume(m_port, volume) != 0;
}

unsigned short CDavoCtrl::GetVolume()
{
    TIMED("GetVolume");
    return Davo_GetVolume(m_port);
}

bool CDavoCtrl::GetOsdTime(DAVO_SYSTEM_TIME &time)
{
    TIMED("GetOsdTime");
    return Davo_GetSystemTime(m_port, &time) != 0;
}

bool CDavoCtrl::GetJepgImage(const QString &path)
{
    const int port = m_port;
    int width = 0, height = 0;
    Davo_GetPictureSize(port, &width, &height);
    // Allocated with nothrow, so an exhausted heap returns false instead of throwing; the
    // unique_ptr frees it on every return.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kJpegBufferSize]);
    if (!buffer) {
        TressicLog(TRESSIC_ERROR, kModule, "capture failed, new buf error");
        return false;
    }
    unsigned int size = 0;
    if (!Davo_GetJPEG(port, buffer.get(), kJpegBufferSize, &size)) {
        TressicLog(TRESSIC_ERROR, kModule, "capture failed, Davo_GetJPEG LsatError:%d", Davo_GetLastError(port));
        return false;
    }
    if (!SavePicture2File(path, reinterpret_cast<const char *>(buffer.get()), static_cast<int>(size))) {
        TressicLog(TRESSIC_ERROR, kModule, "capture failed, save pic data error");
        return false;
    }
    return true;
}

bool CDavoCtrl::setPlayRegion(const stLocationPos &region)
{
    TIMED("setPlayRegion");
    const int port = m_port;
    // An empty or inverted region calls the library with no rectangle and no window.
    if (region.fRight - region.fLeft <= 0 || region.fBottom - region.fTop <= 0)
        return Davo_SetDisplayRegion(port, 0, nullptr, 0, 1) != 0;
    int width = 0, height = 0;
    Davo_GetPictureSize(port, &width, &height);
    // Fractions of the picture size are rounded to the nearest pixel: with width 1920, fLeft 0.25
    // gives 480 and fRight 0.6 gives 1152.
    auto pixel = [](int size, float fraction) { return static_cast<long>(double(float(size) * fraction) + 0.5); };
    DAVO_RECT rect{pixel(width, region.fLeft), pixel(height, region.fTop), pixel(width, region.fRight),
                   pixel(height, region.fBottom)};
    return Davo_SetDisplayRegion(port, 0, &rect, m_window, 1) != 0;
}

bool CDavoCtrl::enable_FEC_play(HWND window)
{
    // Only one sub port at a time: while one is open the call fails without touching the library.
    if (m_subPort >= 0) {
        TressicLog(TRESSIC_INFO, kModule, "m_nSubPort>0");
        return false;
    }
    const int port = m_port;
    if (!Davo_FEC_Enable(port)) {
        TressicLog(TRESSIC_INFO, kModule, "Davo_FEC_Enable false :%d,%d", Davo_GetLastError(port),
                   Davo_GetLastError(m_subPort));
        return false;
    }
    // With hardware decoding active, the fisheye path is configured for it before the sub port is
    // requested.
    if (m_hardDecode && !Davo_FEC_SetConfig(port, kFecHardwareConfig)) {
        TressicLog(TRESSIC_INFO, kModule, "Davo_FEC_SetConfig fail[0x%x]", Davo_GetLastError(port));
        return false;
    }
    unsigned int subPort = 0;
    if (!Davo_FEC_GetPort(port, &subPort, kFecPlaceType, kFecCorrectType)) {
        TressicLog(TRESSIC_INFO, kModule, "Davo_FEC_GetPort fail[0x%x]", Davo_GetLastError(port));
        return false;
    }
    // Stored as soon as it exists, so del_FEC_port can delete it even if a later step fails.
    m_subPort = static_cast<int>(subPort);
    // A window failure is only logged, and the setup goes on.
    if (!Davo_FEC_SetWnd(port, subPort, window))
        TressicLog(TRESSIC_INFO, kModule, "Davo_FEC_SetWnd fail[0x%x]", Davo_GetLastError(port));
    if (!Davo_FEC_SetCallBack(port, subPort, &CDavoCtrl::FecDrawCallback, this)) {
        TressicLog(TRESSIC_INFO, kModule, "Davo_FEC_SetCallBack false");
        return false;
    }
    if (!Davo_FEC_SetCorrectEffect(port, subPort, kFecEffectLevel, 0.0f)) {
        TressicLog(TRESSIC_INFO, kModule, "Davo_FEC_SetCorrectEffects false");
        return false;
    }
    TressicLog(TRESSIC_INFO, kModule, "fishplay success");
    return true;
}

void CDavoCtrl::FEC_SetPreviewParam(float first, float second, float zoom)
{
    const int port = m_port;
    const unsigned int subPort = static_cast<unsigned int>(m_subPort.load());
    // Each change is relative: the current value is read and the delta added. Example: a pan of 10
    // with a delta of 5 becomes 15.
    auto change = [&](int key, float delta) {
        float value = 0;
        Davo_FEC_GetViewParam(port, subPort, key, &value);
        Davo_FEC_SetViewParam(port, subPort, key, value + delta);
    };
    if (first != 0) {
        TIMED("FEC_SetPreviewParam");
        change(kFecViewPan, first);
    }
    if (second != 0)
        change(kFecViewTilt, second);
    // The zoom delta is negated and applied only above -0.7: zoom 0.2 lowers the view zoom by 0.2,
    // while zoom -0.8 is ignored.
    if (zoom != 0 && zoom > kFecMinZoomChange)
        change(kFecViewZoom, -zoom);
}

void CDavoCtrl::del_FEC_port()
{
    const int port = m_port;
    // The sub port is deleted only when both ports exist. It is then forgotten, and the fisheye
    // mode is disabled on the main port.
    if (port >= 0 && m_subPort >= 0)
        Davo_FEC_DelPort(port, static_cast<unsigned int>(m_subPort.load()));
    m_subPort = -1;
    Davo_FEC_Disable(port);
    TressicLog(TRESSIC_INFO, kModule, "del_FEC_port port:%d", port);
}

bool CDavoCtrl::openMdetection(bool on)
{
    TIMED("openMdetection");
    return Davo_RenderPrivateData(m_port, kRenderMotion, on ? 1 : 0) != 0;
}

bool CDavoCtrl::openIntelligent(bool on)
{
    TIMED("openIntelligent");
    return Davo_RenderPrivateData(m_port, kRenderIntelligent, on ? 1 : 0) != 0;
}

void CDavoCtrl::RefreshWnd()
{
    TIMED("RefreshWnd");
    const int port = m_port;
    if (port >= 0)
        Davo_RefreshPlay(port);
}

// The code saved by the last header's open, 0 after a successful open. Reading it makes no library
// call.
int CDavoCtrl::GetOpenError() const
{
    return m_openError;
}

int CDavoCtrl::GetDavoLastError()
{
    TIMED("GetDavoLastError");
    // Asks the library at call time for the current port's last error, unlike GetOpenError, which
    // returns the code saved at open.
    return Davo_GetLastError(m_port);
}

void CDavoCtrl::DisplayCallback(DAVO_FRAME_INFO *info)
{
    // Runs on the library's thread; the user pointer set in the open sequence leads back to this
    // object.
    if (!info || !info->pUser)
        return;
    static_cast<CDavoCtrl *>(info->pUser)->onPicture(info->nWidth, info->nHeight);
}

void CDavoCtrl::onPicture(int width, int height)
{
    // Only a size change is signalled. StopPlay and each open zero the size, so the first picture
    // of the next stream signals again.
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    emit sigResolutionChange(width, height);
}

void CDavoCtrl::DrawCallback(int, QPainter *painter, void *user)
{
    // The watermark is drawn only while configuration enables it, and that check runs for every
    // drawn frame.
    if (!user || !painter || !CPublicConfig::GetInstance()->IsWaterMark())
        return;
    static_cast<CDavoCtrl *>(user)->drawWatermark(painter);
}

void CDavoCtrl::FecDrawCallback(void *user, unsigned int, unsigned int, QPainter *painter, unsigned int, unsigned int)
{
    // Fisheye frames reuse the main draw path with port -1, which DrawCallback does not read.
    DrawCallback(-1, painter, user);
}

void CDavoCtrl::PaintOverlay(QPainter *painter) const
{
    drawWatermark(painter);
}

void CDavoCtrl::drawWatermark(QPainter *painter) const
{
    const QString text = GetOverlayText();
    QPaintDevice *device = painter->device();
    // A painter without a device, or with a transform, gets each copy drawn directly, because the
    // cached image is laid out for device pixels at the identity transform.
    if (!device || !painter->transform().isIdentity()) {
        paintWatermarkTiles(painter, text);
        return;
    }
    const qreal ratio = device->devicePixelRatioF();
    std::lock_guard<std::mutex> lock(m_markMutex);
    // The cached image is rebuilt only when it is missing, when the pixel ratio changed or when
    // the text changed. The mark lock keeps two painting threads from rebuilding it together.
    if (m_markImage.isNull() || m_markImage.devicePixelRatioF() != ratio || m_markText != text) {
        QFont font = m_fontFace.isEmpty() ? QFont() : QFont(m_fontFace);
        font.setPixelSize(kMarkPixelSize);
        // The text's bounds rotated by -54 degrees give the image size, and a 2-pixel margin on
        // each side keeps antialiased edges inside.
        const QRectF bounds = QTransform().rotate(kMarkAngle).mapRect(QRectF(QFontMetricsF(font).boundingRect(text)));
        // Whole-pixel origin, so each copy is rasterised at the same place as if drawn at its anchor.
        m_markOrigin = QPoint(qFloor(bounds.left()) - 2, qFloor(bounds.top()) - 2);
        const QSize size(qCeil(bounds.right()) + 2 - m_markOrigin.x(), qCeil(bounds.bottom()) + 2 - m_markOrigin.y());
        // Sized in device pixels: at ratio 2, a 100 x 60 logical box becomes a 200 x 120 image.
        m_markImage = QImage(size * ratio, QImage::Format_ARGB32_Premultiplied);
        m_markImage.setDevicePixelRatio(ratio);
        m_markImage.fill(Qt::transparent);
        QPainter copy(&m_markImage);
        copy.setRenderHints(painter->renderHints());
        copy.setBackgroundMode(Qt::TransparentMode);
        copy.setPen(QColor(118, 130, 135));
        copy.setFont(font);
        // The shift puts the rotated text's bounds inside the image, so drawing the image at
        // anchor plus m_markOrigin places the text where a direct draw at the anchor would.
        copy.translate(-m_markOrigin);
        copy.rotate(kMarkAngle);
        copy.drawText(0, 0, text);
        m_markText = text;
    }
    const QRect surface(0, 0, device->width(), device->height());
    const QSize logical(qCeil(m_markImage.width() / ratio), qCeil(m_markImage.height() / ratio));
    for (int i = 0; i < kMarkColumns; ++i)
        for (int j = 0; j < kMarkRows; ++j) {
            const QPoint at = QPoint(kMarkSpacing * i, kMarkSpacing * j) + m_markOrigin;
            // Copies whose box misses the paint device are skipped. The grid stays at 16 x 7
            // anchors whatever the device size.
            if (surface.intersects(QRect(at, logical)))
                painter->drawImage(at, m_markImage);
        }
}

void CDavoCtrl::paintWatermarkTiles(QPainter *painter, const QString &text) const
{
    QFont font = m_fontFace.isEmpty() ? QFont() : QFont(m_fontFace);
    font.setPixelSize(kMarkPixelSize);
    // Painter state is saved around the whole grid and around each copy, so the caller's pen, font
    // and transform come back unchanged.
    painter->save();
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setPen(QColor(118, 130, 135));
    painter->setFont(font);
    for (int i = 0; i < kMarkColumns; ++i)
        for (int j = 0; j < kMarkRows; ++j) {
            painter->save();
            painter->translate(kMarkSpacing * i, kMarkSpacing * j);
            painter->rotate(kMarkAngle);
            painter->drawText(0, 0, text);
            painter->restore();
        }
    painter->restore();
}

void CDavoCtrl::SetStreamRate(double kbps)
{
    // Only stored here and returned by GetStreamRate.
    m_streamRate = kbps;
}

double CDavoCtrl::GetStreamRate() const
{
    return m_streamRate;
}
