// One player port: its stream or file, its decoder and its own thread.
#pragma once

#include "AudioDecoder.h"
#include "MediaFile.h"
#include "SoundOutput.h"
#include "FisheyeDewarper.h"
#include "OverlayState.h"
#include "FrameScaler.h"
#include "ImagePool.h"
#include "NearestEnlarger.h"
#include "PictureWriter.h"
#include "VideoDecoder.h"
#include "mavro/Mavro.h"
#include "streamfmt/CallbackGate.h"
#include "streamfmt/PacketParser.h"
#include "streamfmt/PayloadCipher.h"

#include <QSize>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVFrame;

namespace mavro {

class Port {
public:
    explicit Port(int id);
    ~Port();

    int Id() const { return m_id; }
    bool OnOwnThread() const { return std::this_thread::get_id() == m_threadId; }
    // Ends the port's thread once no callback of it runs on another thread.
    // From the port's own thread, self keeps the port until that thread ends.
    void Shutdown(std::shared_ptr<Port> self);
    int LastError() const { return m_error; }
    int Fail(int code)
    {
        m_error = code;
        return 0;
    }
    int Ok() { return 1; }

    int SetSecretKey(const char *key, int length);
    int OpenStream(const char *header, int length, int bufferSize);
    int CloseStream();
    int InputData(const char *data, int length);
    int SourceBufferRemain();
    int SetDisplayCallBackEx(DavoDisplayCallBackEx cb, void *user);
    int SetDisplayCallBack(DavoDisplayCallBack cb);
    int RegisterDrawFun(DavoDrawFun cb, void *user);
    int Play(DAVO_HWND window);
    // action names the call in the report of a long wait.
    int Stop(const char *action = "Davo_Stop");
    int Pause(bool pause);
    int Fast();
    int Slow();
    int Sound(bool on);
    int SetVolume(unsigned short volume);
    unsigned short Volume();
    int Refresh();
    int PictureSize(int *width, int *height);
    int Picture(bool jpeg, unsigned char *buffer, unsigned int size, unsigned int *used);
    int SystemTime(DAVO_SYSTEM_TIME *time);
    int SetDisplayRegion(const DAVO_RECT *rect, bool enable);
    // Overlay kinds 1 (intelligent) and 2 (motion detection); others are accepted and draw nothing.
    int SetRenderPrivate(int kind, bool on);
    // 0 software, 1 the hardware device (taken when the decoder next opens).
    int SetDecodeEngine(int engine);

    int FecEnable(bool on);
    int FecGetPort(unsigned int *sub);
    int FecDelPort(unsigned int sub);
    int FecSetWnd(unsigned int sub, DAVO_HWND window);
    int FecSetCallBack(unsigned int sub, DavoFecDrawCallBack cb, void *user);
    int FecViewParam(unsigned int sub, int key, float *get, const float *set);

    int OpenFile(const char *path);
    int CloseFile();
    int SetFileEndCallback(DavoFileEndCallBack cb, void *user);
    int SetFileRefCallBack(DavoFileRefCallBack cb, void *user);
    unsigned int FileTime();
    unsigned int PlayedTime();
    unsigned int TotalFrames();
    unsigned int CurrentFrame();
    int SetPlayPos(float pos);
    float PlayPos();
    int Step(int direction);
    int FileTimeEx(unsigned int *first, unsigned int *last);
    unsigned int ShownTimePacked();

    // Called by the presenter while the main window paints.
    void Draw(QPainter *painter);
    void DrawOverlays(QPainter *painter, const QSize &size);
    void DrawFec(unsigned int sub, QPainter *painter, const QSize &size);

private:
    enum class Mode { Idle, Stream, File };
    struct Fec {
        DAVO_HWND window = 0;
        DavoFecDrawCallBack cb = nullptr;
        void *user = nullptr;
        float view[4] = {0, 0, 0, 1}; // [1] horizontal, [2] vertical, [3] zoom
    };
    using Clock = std::chrono::steady_clock;

    // Hands the picture to the play's windows. A play's first picture goes
    // at its own size (the window scales it as it paints): it is not held
    // back while the port makes its first buffers of the window's size.
    void RenderToWindows(AVFrame *frame, DAVO_HWND window, bool regionOn, const DAVO_RECT &region,
                         const std::vector<std::pair<unsigned int, Fec>> &fec, bool firstOfPlay);
    // Makes the picture (cropped from cx, cy at size `source`) at the
    // window's size into bits: strip by strip where the crop lies inside a
    // 4:2:0 frame, else converted whole first.
    bool ResampleToWindow(const AVFrame *frame, int cx, int cy, int cw, int ch, const QSize &source, uchar *bits,
                          int stride, const QSize &window);

    void Run();
    void RunStream(std::unique_lock<std::mutex> &lock);
    void RunFile(std::unique_lock<std::mutex> &lock);
    // Decodes one access unit; presents its picture when present is set.
    bool DecodeUnit(std::string &payload, bool encrypted, uint16_t sequence, int64_t timeMs, bool key, bool present);
    // Decodes one audio frame and plays it at the port's volume while the
    // sound is on; lets go of the sound output while it is off. Port thread.
    void PlayAudio(std::string &payload, bool encrypted, uint16_t sequence, int64_t timeMs);
    // File playback: plays the audio frames that sound with the picture at timeMs.
    void PlayFileAudio(int64_t timeMs);
    // Shows a decoded picture (its pts is its time) and keeps it as the last.
    void Present(FramePtr picture);
    void CallDisplay(AVFrame *frame, int64_t timeMs, int frameNum, int frameRate, DavoDisplayCallBackEx displayEx,
                     void *displayUser, DavoDisplayCallBack display);
    // Decodes up to the target frame and shows it; false when no picture came of it.
    bool SeekTo(size_t target);
    bool KeyMatches(bool encrypted, uint32_t check) const;
    void DetachWindows();
    void AttachWindow();
    bool OnPortThread() const { return std::this_thread::get_id() == m_threadId; }
    void WaitForFileOp(std::unique_lock<std::mutex> &lock);
    // After a stop or close: waits for the callbacks it cut off. Under m_mutex.
    void CutCallbacks(std::unique_lock<std::mutex> &lock, const char *action);

    const int m_id;
    std::atomic<int> m_error{DAVO_NOERROR};
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::thread m_thread;
    std::thread::id m_threadId;
    bool m_quit = false;
    bool m_runEnded = false;
    std::shared_ptr<Port> m_keepAlive;
    streamfmt::CallbackGate m_gate;
    // Stops, closes and the free count up; the port thread presents without
    // callbacks once the count has moved since it took the work (m_takenCuts).
    uint64_t m_cuts = 0;
    uint64_t m_takenCuts = 0;

    Mode m_mode = Mode::Idle;
    bool m_playing = false;
    bool m_paused = false;
    bool m_held = false;           // held by frame stepping
    bool m_shownSincePlay = false; // a picture went to the window since the last Play
    double m_speed = 1.0;
    DAVO_HWND m_window = 0;
    streamfmt::PayloadCipher m_cipher;
    bool m_keyError = false;
    streamfmt::StreamHeader m_header;

    // Stream input.
    std::string m_inbox;
    size_t m_bufferLimit = 8u * 1024u * 1024u;
    streamfmt::PacketParser m_parser;
    uint64_t m_streamGeneration = 0;
    uint64_t m_seenGeneration = 0; // the generation the parser was reset for (port thread)

    // File.
    std::unique_ptr<MediaFile> m_file;
    size_t m_fileFrames = 0;
    int64_t m_firstMs = -1, m_lastMs = -1;
    size_t m_next = 0;      // next frame to read
    int64_t m_current = -1; // frame shown last
    int m_pendingSeek = -1; // frame to show next (seek or step)
    uint64_t m_fileOpsDone = 0, m_fileOpsAsked = 0;
    bool m_seekFailed = false; // the last step made no picture
    bool m_endReported = false;
    bool m_rebase = true;
    Clock::time_point m_baseWall;
    int64_t m_baseMs = 0;
    DavoFileEndCallBack m_endCb = nullptr;
    void *m_endUser = nullptr;
    DavoFileRefCallBack m_refCb = nullptr;
    void *m_refUser = nullptr;

    // Decoding and pictures.
    VideoDecoder m_decoder;
    std::vector<FramePtr> m_decoded; // one decode call's pictures (port thread)
    bool m_decoderReady = false;
    bool m_needKey = true;       // port thread only
    bool m_decodeFailed = false; // port thread only: a unit failed to decode since the last reset
    const void *m_decoderParams = nullptr;
    FramePtr m_last;
    int64_t m_lastShownMs = -1;
    int m_width = 0, m_height = 0;
    int m_frameNum = 0;
    FrameScaler m_scaler;
    FrameScaler m_fecScaler;
    std::map<unsigned int, FisheyeDewarper> m_dewarpers; // decode thread only
    QImage m_fecSource;
    OverlayState m_overlays;
    std::atomic<bool> m_hardwareEngine{false};
    ImagePool m_imagePool;
    QImage m_small; // own-size picture before enlarging (port thread)
    // Strips of the picture, and the last shorter one, each with a
    // conversion context of its own height.
    FrameScaler m_stripScaler;
    FrameScaler m_tailScaler;
    NearestEnlarger m_enlarger;

    DavoDisplayCallBackEx m_displayEx = nullptr;
    void *m_displayUser = nullptr;
    DavoDisplayCallBack m_display = nullptr;
    DavoDrawFun m_drawFun = nullptr;
    void *m_drawUser = nullptr;
    bool m_regionOn = false;
    DAVO_RECT m_region{0, 0, 0, 0};
    bool m_sound = false;
    unsigned short m_volume = 0xFFFF;
    // Sound (port thread only).
    AudioDecoder m_audioDecoder;
    SoundOutput m_soundOut;
    std::vector<short> m_audioSamples;
    size_t m_fileAudioNext = 0; // next audio frame of the file
    bool m_fecOn = false;
    std::map<unsigned int, Fec> m_fec;
    unsigned int m_nextSub = 1;
};

} // namespace mavro

namespace mavro {
// The port of an id, or null (defined with the port table).
std::shared_ptr<Port> FindPort(int id);
} // namespace mavro
