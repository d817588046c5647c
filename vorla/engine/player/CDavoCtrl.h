// One player port of a play window: opened on the stream's header, fed with
// the stream's blocks, rendered into the window's play surface, with the
// controls the engine needs (stop, pause, speed, sound, capture, region,
// fisheye, overlays) and a tiled watermark of the user name when the
// watermark setting is on.
//
// Threads: ReceiveStreamData runs on the SDK's data thread, the controls on
// the engine thread or a Sync caller, the player's callbacks on the player's
// threads. One port lock serialises the open sequence, Davo_InputData, the
// stop, close and free of the port and the taking of a port, so a stop or free
// never meets a half-done open. The callbacks (display, draw) never take it;
// they read only atomics and the overlay text under its own small lock, which
// is never held across a player call.
#pragma once

#include "EngineTypes.h"
#include "mavro/Mavro.h"
#include "stDevDetailInfo.h"
#include "stLocationPos.h"
#include "stPlayResultParam.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <atomic>
#include <mutex>
#include <string>

class QPainter;

class CDavoCtrl : public QObject {
    Q_OBJECT
public:
    // Size of the buffer a JPEG capture is taken into.
    static constexpr unsigned kJpegBufferSize = 33554432;
    // Input buffer of an opened stream.
    static constexpr int kStreamBufferSize = 8388608;

    CDavoCtrl();
    // Stops and frees a held port.
    ~CDavoCtrl() override;

    void SetPlayWnd(HWND window);
    void SetStreamKey(const std::string &key);
    std::string GetStreamKey() const;
    void SetOverlayText(const QString &text);
    QString GetOverlayText() const;
    void GetResolution(int &width, int &height) const;
    bool IsSoundOpen() const;
    bool IsHardDecode() const;
    int GetPort() const;
    int GetSourceBufferRemain();
    // The stream rate the engine's meter measured, in kbit/s.
    void SetStreamRate(double kbps);
    double GetStreamRate() const;

    // Type 1: the open sequence on the header; else Davo_InputData.
    bool ReceiveStreamData(int dataType, const char *data, int length, bool motionDetection, bool intelligent);
    // The player's code of the last header that could not be opened (no
    // port, wrong stream key, ...); 0 once a header opened.
    int GetOpenError() const;
    // Takes a port when none is held and registers the draw callback; false
    // when no port could be taken.
    bool GetPlayPort();
    bool StopPlay();
    void FreePlayPort();
    bool PausePlay();
    bool RefusePlay();
    bool SetPlaybackSpeed(int steps);
    bool OpenSound(bool on);
    bool SetVolume(unsigned short volume);
    unsigned short GetVolume();
    bool GetOsdTime(DAVO_SYSTEM_TIME &time);
    bool GetJepgImage(const QString &path);
    bool setPlayRegion(const stLocationPos &region);
    bool enable_FEC_play(HWND window);
    void FEC_SetPreviewParam(float first, float second, float zoom);
    void del_FEC_port();
    int GetSubPort() const;
    bool openMdetection(bool on);
    bool openIntelligent(bool on);
    void RefreshWnd();
    // Paints the watermark of the overlay text (instant replay draws with it too).
    void PaintOverlay(QPainter *painter) const;
    int GetDavoLastError();

signals:
    void sigResolutionChange(int nWidth, int nHeight);
    void sig_ReportPlayResult(stPlayResultParam stParam);
    void SigUpdateDeviceInfo(stDevDetailInfo stDevDetail);

private:
    static void DisplayCallback(DAVO_FRAME_INFO *info);
    static void DrawCallback(int port, QPainter *painter, void *user);
    static void FecDrawCallback(void *user, unsigned int subPort, unsigned int type, QPainter *painter,
                                unsigned int width, unsigned int height);
    static QString ChooseFontFace();

    // Under the port lock.
    bool takePortLocked();
    bool openStreamLocked(const char *header, int length, bool motionDetection, bool intelligent);
    void freePortLocked();
    void drawWatermark(QPainter *painter) const;
    void paintWatermarkTiles(QPainter *painter, const QString &text) const;
    void onPicture(int width, int height);

    mutable std::mutex m_portMutex;
    std::atomic<HWND> m_window{0};
    std::atomic<int> m_port{-1};
    std::atomic<int> m_subPort{-1};
    std::atomic<int> m_openError{0};
    mutable std::mutex m_textMutex; // overlay text and stream key
    QString m_overlayText;
    std::string m_streamKey;
    const QString m_fontFace;
    // One rotated copy of the watermark rendered once per text, font size and
    // pixel ratio, and stamped at each anchor that lies on the surface: laying
    // out and rasterising 112 rotated texts cost more than the picture itself.
    mutable std::mutex m_markMutex;
    mutable QImage m_markImage;
    mutable QString m_markText;
    mutable QPoint m_markOrigin; // top-left of the copy relative to its anchor
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::atomic<bool> m_soundOpen{false};
    std::atomic<bool> m_hardDecode{false};
    std::atomic<double> m_streamRate{0.0};
};
