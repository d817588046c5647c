// Instant replay of one play window: the window's stream, rewritten into
// whole plain packets of our container (decrypted when the key opens it) on
// the thread that feeds it, is kept in a CMemPool ring sized to the last
// keep-time seconds. A replay writes the ring to a temporary data file, plays
// it on a player port of its own into the window's surface and meanwhile
// writes a watermarked copy that the user can save. Both files live in the
// user's private temporary folder and go when the replay stops.
//
// Threads: feeding and its rewrite run on the SDK's data thread (under the
// feed lock, which is taken before the lock), the replay operations on the
// engine thread (the getters also on the front end's), the position timer
// and slot_SaveFinished on this object's thread, the player's callbacks on
// its threads and the two copy tasks on Qt's global pool. The lock guards the
// ring, the second table, the rewritten header and both file writes; it is
// never held across a stop of a converter or a port, which wait for
// callbacks that take it. The copy tasks are waited for before a new copy
// starts and before the object goes.
#pragma once

#include "CMemPool.h"
#include "EngineTypes.h"
#include "mavro/Mavro.h"
#include "streamfmt/StreamRewriter.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <atomic>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class CDavoCtrl;
class QTimer;

class CInstancePlay : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultKeepSecond = 120;
    static constexpr int kMaxKeepSecond = 300;
    // Seconds the table keeps beyond the keep time.
    static constexpr int kExtraSeconds = 65;
    static constexpr int kPositionIntervalMs = 1000;
    static constexpr int kOpenWaitMs = 200;
    static constexpr int kCopyPollMs = 50;
    // Longest wait for a copy to finish: the wait task then stops its
    // converter anyway, and a save answers false.
    static constexpr int kCopyWaitLimitMs = 30000;
    // The playback replay ends this close to the time it was asked for.
    static constexpr int kEndMarginSeconds = 2;
    static constexpr unsigned kJpegBufferSize = 33554432;

    CInstancePlay();
    ~CInstancePlay() override;

    // Feeding (SDK data thread).
    void SetConvertHeader(const std::string &header, const std::string &key);
    bool InputData(const char *data, int length);
    void ClearBuffer();
    void ClearBufferStopTimer();
    // The ring's memory goes (a live view stopped); the next data allocates it anew.
    void ReleaseBuffer();

    // Set-up (engine).
    void SetPlayWnd(HWND window);
    void SetModel(int model);
    void SetWatermarkInfo(const std::string &text, int width, int height);

    // Replay (engine thread).
    bool StartInstantPlay(int direction, time_t endTime, bool waterMark, const std::string &key);
    bool StopInstantPlay();
    bool InstantPlayPrevFrame();
    bool InstantPlayNextFrame();
    bool SetInstantPlayPos(float position);
    bool PauseInstantPlay(bool pause);
    bool OpenInstantSound(bool on);
    bool RefreshInstantPlay();
    bool DoInsPlayCapture(const QString &path);
    bool SaveInstantFile(const std::string &path);
    void WriteMarkFileNow();
    bool IsInstantPlaying() const;
    bool IsFrameMode() const;
    bool IsMarkFileReady() const;
    unsigned GetPlayedTime() const;
    unsigned GetCurrentFrameNum() const;
    unsigned GetFileTime() const;
    unsigned GetFileTotalFrames() const;

    // State for the engine and tests.
    int GetKeepSecond() const { return m_iKeepSecond; }
    int GetPort() const { return m_iPort; }
    std::string GetDataPath() const;
    std::string GetCopyPath() const;
    // The rewritten header and the ring's content, oldest first.
    std::string GetBufferedStream();
    // Bytes buffered, and the ring's capacity and the table's size.
    int GetBufferedBytes();
    int GetRingCapacity();
    int GetTableSeconds();
    int64_t GetTableBytes();
    // Waits until no copy task runs (teardown, tests).
    void WaitForCopyTasks();
    // Any thread: the position check sends no stop from now on; waits for a
    // stop being sent, so what it reaches may go once this returns.
    void MuteStop();
    // The clock of the second table (calendar seconds); empty restores time().
    static void SetSecondSourceForTest(std::function<time_t()> source);
    // Tests: the position check runs only when the test calls it (a loaded
    // machine would otherwise see a replay "stalled" between two checks).
    static void SetPositionTimerEnabledForTest(bool enabled);

signals:
    void sig_InstantFileEnd();
    void sig_InstantStop();
    void sig_SaveFinished();

public slots:
    void slot_PlayPosUpdate();
    void slot_SaveFinished();

private:
    // The rewrite's output: the plain header (type 1) or one packet (type 2).
    void rewritten(int type, const std::string &block);
    // Under the feed lock: stores a block that is one whole plain packet (or
    // skips a repeated stream header) as the rewrite would; false otherwise.
    bool storeWhole(const char *data, int length);
    static void FileRefCallback(int port, void *user);
    static void FileEndCallback(int port, void *user);
    static void DrawCallback(int port, QPainter *painter, void *user);
    static time_t NowSeconds();

    void appendBlock(const char *data, int length);
    bool WriteDataFile();
    bool StartMarkFile();
    bool StartMarkFileSync();
    bool startCopy(bool feedNow);
    // Runs the feed task (when feed) and then the wait task of the current copy.
    void startCopyTasks(bool feed);
    void waitForCopy(unsigned generation);
    bool openReplay();
    void freePort();
    void deleteTempFiles();
    bool stepFrame(bool forward);
    time_t shownTime();
    void startPositionTimer();
    void stopPositionTimer();
    void clearRing();

    CMemPool m_pool;
    // The rewrite of the fed stream and whether it runs (feed lock). A plain
    // stream's whole packets skip it and go to the ring as they are, until a
    // block needs the parser: the rewrite would give the same bytes.
    std::mutex m_feedMutex;
    streamfmt::StreamRewriter m_rewriter;
    bool m_bFeeding = false;
    bool m_bParsing = false;
    std::string m_strPlainHeader;
    bool m_bPlainHeaderSent = false;
    std::string m_strCopyPath;
    std::string m_strDataPath;
    std::string m_strKey;
    QTimer *m_pPosTimer = nullptr;
    int m_iKeepSecond = kDefaultKeepSecond;
    std::map<time_t, int> m_seconds;
    mutable std::mutex m_lock;
    std::string m_strHeader;
    std::atomic<HWND> m_window{0};
    std::atomic<int> m_iPort{-1};
    std::atomic<bool> m_bPlaying{false};
    std::atomic<bool> m_bFrameMode{false};
    std::atomic<bool> m_bSaving{false};
    std::atomic<int> m_iModel{0};
    std::atomic<time_t> m_tEndTime{0};
    time_t m_tLastShown = 0;
    DAVO_SYSTEM_TIME m_shownTime{};
    // Watermark text (UTF-8 in, drawn and converted as text) and picture size (text lock).
    mutable std::mutex m_textMutex;
    QString m_strMarkText;
    int m_iWidth = 0;
    int m_iHeight = 0;
    // Draws the watermark over the replayed picture as the live player does.
    std::unique_ptr<CDavoCtrl> m_pOverlay;
    // Copy tasks (task lock); a new copy makes the earlier tasks stale.
    std::mutex m_taskMutex;
    QFuture<void> m_feedTask;
    QFuture<void> m_waitTask;
    std::atomic<unsigned> m_copyGeneration{0};
    // Held while the position check sends its stop (stop gate).
    std::mutex m_stopGate;
    bool m_bStopMuted = false;
};
