// The play engine of one play window. Its front end (CPlayOper) queues
// commands that the engine's own thread runs in order, and calls a few slots
// directly (Sync signals). The engine owns the SDK session (CTesmarWapper),
// the player port (CDavoCtrl, on a player thread of its own), the device
// detail worker and three timer threads: report (1 s), keep-alive (10 s) and
// reconnect (30 s), whose slots run on those threads.
//
// Locking:
// - one-word state (play model, engine state, the flags, levels, speed,
//   volume, sound preferences, corridor state) is atomic;
// - the bound channel and the capability record share the binding lock;
//   readers on other threads copy them out under it;
// - the command queue, the device request and the report each have a mutex;
//   the engine mutex (recursive) serialises play-state changes;
// - no lock that an SDK or player callback takes is held while a session is
//   freed or the player is stopped or freed, since those wait for callbacks.
#pragma once

#include "CDavoCtrl.h"
// Instant replay and the download class.
#include "CInstancePlay.h"
#include "QtQDownloadClass.h"
#include "CTesmarWapper.h"
#include "EngineRecords.h"
#include "stBoundChannel.h"

#include <QDateTime>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class CDeviceDetail;
class QTimer;

class CNetStreamLogic : public QThread {
    Q_OBJECT
public:
    // Engine states.
    enum PlayState { STATE_STOPPED = 0, STATE_PLAYING = 1, STATE_CONNECTING = 2, STATE_PAUSED = 3 };
    // Play models.
    enum PlayModel { MODEL_LIVE = 0, MODEL_PLAYBACK = 1 };
    static constexpr int kReportIntervalMs = 1000;
    static constexpr int kKeepAliveIntervalMs = 10000;
    static constexpr int kReconnectIntervalMs = 30000;
    static constexpr int kCommandWaitMs = 10;
    // Keep-alive checks without data after which a playing stream counts as stalled.
    static constexpr int kStallChecks = 5;
    // Terminal type of the play statistics.
    static constexpr int kTerminalType = 2;

    CNetStreamLogic();
    ~CNetStreamLogic() override;

    // Clearing it ends the command loop and stops and frees the player port.
    void SetRunning(bool running);
    bool IsRunning() const;
    // Queues a copy while running; dropped otherwise.
    void PushCommand(const stPlayOperCmd &cmd);
    void SetWndIndex(int index);
    int GetWndIndex() const;
    void SetDefaultSound(bool on);
    void Refresh();

    // Device details: of the bound channel (flag byte passed to the SDK), and
    // the speed re-apply task of the first data.
    void RequestDevDetail(bool flag);
    void RequestSpeedReapply();
    // Completes a result (window, bound channel, play model, SDK version) and
    // emits it under the report mutex.
    void Report(stPlayResultParam &param);

    // State shared with the session, play and status parts.
    int GetPlayState() const;
    void SetPlayState(int state);
    int GetPlayModel() const;
    void SetPlayModel(int model);
    bool IsPlayRequested() const;
    void SetPlayRequested(bool on);
    bool IsReconnectWanted() const;
    bool IsFirstData() const;
    bool IsRateMeterOn() const;
    // Data seen since the last keep-alive check (the rate meter adds to it).
    void AddMeasuredRate(int rate);
    int GetStallCount() const;
    int GetVideoLevel() const;
    int GetCorridorState() const;
    bool IsDeviceChanged() const;
    bool IsIntelligentOn() const;
    bool IsMdetectionOn() const;
    stBoundChannel GetBoundChannel() const;
    void BindChannel(const stBoundChannel &channel);
    stDevDetailInfo GetDevDetail() const;
    stDevDetailInfo GetDevRequest() const;
    std::string GetSdkVersion() const;
    CTesmarWapper *GetTesmar();
    CDavoCtrl *GetDavoCtrl();
    CDeviceDetail *GetDeviceDetail();

    // The SDK's callbacks; user is the engine. They run on the SDK's threads.
    static void Tesmar_MsgHandlerCB(const char *sessionId, int msgType, int errorCode, const char *info, void *user);
    static int Tesmar_DataCB(int dataType, const char *data, int length, void *user);

    // Rate meter: -1 while disabled, else 0 (the data callback feeds it).
    int UpdateStreamRate(int bytes);
    double GetStreamRateKbps() const;
    static QDateTime CurrentLocalDateTime();
    // The last record list a search found (record-list mutex).
    RecordFrameVector GetRecordList() const;
    void SetSearchStartText(const QString &text);
    // A copy of the last stream header the SDK sent.
    std::string GetStreamHeader() const;
    void SetTalkOn(bool on);
    bool IsTalkOn() const;
    bool IsWaterMark() const;

    // The SDK session: opened once per play, ended at stop, failure and destruction.
    bool InitTesmarParam();
    bool EndSession();
    // Live view.
    bool DoStartRealPlayWithStreamType(int streamType, int level);
    bool DoStopRealPlay();
    bool DoSetVideoLevel(int level);
    // Record search: the SDK request of both search slots.
    bool DoStartSearchRecord(int recordType, const QString &start, const QString &end);
    // Stops the window's local activities; reports 60 when asked.
    void ResetForNewPlay(bool report);

    // Tests: the meter's clock (an empty function restores the local time).
    static void SetLocalTimeSourceForTest(std::function<QDateTime()> source);
    // Tests: see each command the loop takes, in order; keep the timer threads
    // from starting their timers (the test drives the slots).
    static void SetCommandObserverForTest(std::function<void(int wndIndex, const stPlayOperCmd &)> observer);
    static void SetTimersEnabledForTest(bool enabled);

signals:
    void sig_ReportPlayResult(stPlayResultParam stParam);
    void SigUpdateDeviceInfo(stDevDetailInfo stDevDetail);
    void SigUpdateCorridorInfo(stDevDetailInfo stDevDetail);
    void sig_TesmarMsgHandle(stTesmarMsgHandler stParam);
    void sig_ReportPictureData(QString strPicData);
    void SigReportDownloadState(QString filePath, QString fileName, int iState);
    void SigStartQDownload(QString strStartTime, QString strEndTime, QString strStoreName, QString strChannelName,
                           QString strDeviceSerial, QString strSafeKey, int iChannelNo, int iWndiwndIndex);
    void sigResolutionChange(int nWidth, int nHeight);
    void sigSendMessage(long lCmd, long lParam, long wParam);
    void sigPickJson(QString strJson);
    void SigPlayBackCallBack(QString strJson);

public slots:
    void slot_UpdateDeviceInfo(stDevDetailInfo stDevDetail);
    void slot_UpdateCorridorInfo(stDevDetailInfo stDevDetail);
    bool slot_AnsyGetDevDetailInfo(std::string sDevSer, int nChan, bool bFlash);
    void slot_TesmarMsgHandle(stTesmarMsgHandler stParam);
    void slot_checkstream();
    void slot_ReportDevinfo();
    void slot_ChangePlayModel(int iModel);
    void slot_StartRealPlay(stCameraInfo stPlayParam, bool bMulti);
    void slot_StopRealPlay();
    void slot_SetVideoLevel(int iLevel);
    void slot_StartReconnect();
    void slot_StartSearchRecord(stCameraInfo stParam, bool bMulti);
    void slot_SearchRecord(RECORDTYPE enType, PLAYBACKTYPE enPtype, time_t tPlayTime);

protected:
    void run() override;

private:
    struct TimerThread {
        QThread *thread = nullptr;
        QTimer *timer = nullptr;
    };

    void setUpThreads();
    // A thread whose timer (interval ms) starts with it; slot is connected by the caller.
    TimerThread makeTimerThread(int intervalMs, const char *name);
    void stopTimerThread(TimerThread &timerThread);
    void execCommand(const stPlayOperCmd &cmd);
    void checkKeepLive();
    // Replaces the device request with a fresh one (device class and level
    // from the engine) and answers a copy.
    stDevDetailInfo newDevRequest(const std::string &serial, int channelNo, bool flag, int tick);
    void endSession();
    void handleMessage(int msgType, int errorCode, const char *info);
    // Type 20: the parsed list into result (code 11), or 10 when the list does not parse.
    void takeRecordList(const char *info, stPlayResultParam &result);
    void handleData(int dataType, const char *data, int length);
    void firstData();
    void bindCamera(const stCameraInfo &camera);
    void logLastError();

    // Locks.
    std::recursive_mutex m_engineMutex;
    std::mutex m_cmdMutex;
    std::condition_variable m_cmdWake;
    mutable std::mutex m_devRequestMutex;
    std::mutex m_reportMutex;
    mutable std::mutex m_bindMutex;

    // Owned parts.
    CTesmarWapper m_tesmar;
    CDavoCtrl *m_pDavo = nullptr; // lives on m_playerThread
    std::unique_ptr<CDeviceDetail> m_pDeviceDetail;

    // Threads and timers.
    QThread *m_playerThread = nullptr;
    TimerThread m_report;
    TimerThread m_keepAlive;
    TimerThread m_reconnect;

    // Bound channel and capabilities (binding lock).
    std::atomic<int> m_iWndIndex{0};
    stBoundChannel m_bound;
    stDevDetailInfo m_stDevDetail;
    std::atomic<int> m_iVideoLevel{0};
    std::atomic<int> m_iPlaySpeed{0};
    // The current playback time (seconds since 1970; 0 while unknown).
    std::atomic<time_t> m_tPlayTime{0};

    // Play state.
    std::atomic<int> m_iPlayModel{MODEL_LIVE};
    std::atomic<int> m_iPlayState{STATE_STOPPED};
    std::atomic<bool> m_bPlayRequested{false};
    std::atomic<bool> m_bReconnectWanted{false};
    std::atomic<bool> m_bFirstData{false};
    std::atomic<bool> m_bStopReported{false};
    std::atomic<bool> m_bTalking{false};
    std::atomic<bool> m_bRecording{false};
    std::atomic<bool> m_bFishEye{false};
    std::atomic<bool> m_bIntelligent{false};
    std::atomic<bool> m_bMdetection{false};
    std::atomic<bool> m_bDownloading{false};
    std::atomic<bool> m_bCaptureToFile{false};
    std::atomic<bool> m_bMultiPreview{false};
    std::atomic<bool> m_bDeviceChanged{true};
    std::atomic<bool> m_bWaterMark{false};
    std::atomic<int> m_iCorridorState{-1};
    std::atomic<int> m_iVolume{0};
    std::atomic<bool> m_bSoundDefault{false};
    std::atomic<bool> m_bSoundOverrideSet{false};
    std::atomic<bool> m_bSoundOverride{false};

    // Stream measurement. The per-second counts belong to the SDK's data thread.
    std::map<qint64, int> m_rateSeconds;
    std::atomic<double> m_dRateKbps{0.0};
    std::atomic<int> m_iMeasuredRate{0};
    std::atomic<int> m_iStallCount{0};
    std::atomic<bool> m_bRateMeterOn{true};

    // Statistics (version text fixed at construction).
    stVideoInfoCollection m_stVideoInfo;
    std::string m_strSdkVersion;

    // Commands.
    std::deque<stPlayOperCmd> m_commands;
    std::atomic<bool> m_bRunning{false};

    // Record search (record-list mutex) and the stream header (header mutex).
    mutable std::mutex m_recordMutex;
    RecordFrameVector m_vecRecord;
    QString m_strSearchStart;
    mutable std::mutex m_headerMutex;
    std::string m_strHeader;

    // Keep-live: monotonic ms of the last keep-live report.
    std::atomic<uint64_t> m_lastKeepLive{0};

    // The last request made of the device-detail worker (device-request mutex).
    stDevDetailInfo m_stDevRequest;

    // Instant replay, status and display requests, device details on request.
public:
    // Asks the user for a path to save to (caption, proposed path, filter); empty when cancelled.
    using SavePathChooser = std::function<QString(const QString &, const QString &, const QString &)>;
    // An empty function restores the save dialog.
    static void SetSavePathChooserForTest(SavePathChooser chooser);
    CInstancePlay *GetInstantPlay();
    QtQDownloadClass *GetQDownload();
    QTimer *GetInstantTimer();
    bool DoGetDevDetailInfo(stDevDetailInfo &stDevDetail);
    bool GetDevDetail(stDevDetailInfo &stDevDetail);
    bool GetCachedDevDetail(stDevDetailInfo &stDevDetail);
    time_t GetCurrentPlayTime() const;
    bool IsPlayRegionSet() const;

public slots:
    bool slot_StartInstantPlay();
    bool slot_StopInstantPlay();
    void slot_InstantTimerUpdate();
    void slot_SaveFinished();
    void slot_InstantFileEnd();
    bool slot_InstantPlayPrevFrame();
    bool slot_InstantPlayNextFrame();
    bool slot_SetInstantPlayPos(float fpos);
    bool slot_PauseInstantPlay(bool bPause);
    bool slot_RefreshInstantPlay();
    unsigned long slot_GetInstantTotalFrame();
    unsigned long slot_GetInstantCurrentFrame();
    unsigned long slot_GetInstantTotalTime();
    unsigned long slot_GetInstantCurrentTime();
    void slot_HandleInstantRequest(stInstantRequst &stRequest);
    void slot_GetPlayOperStatus(stPlayOperStatus &stParam);
    void slot_SetDownloadStatus(bool bIsDownload);
    void slot_GetRecordStatus(bool &bRecord);
    bool slot_GetDevDetailInfo(stDevDetailInfo &stDevDetail, bool bFlash);
    bool slot_SyncGetChannelResolution(long &lW, long &lH);
    void slot_startFishPlay(HWND hd);
    void slot_stopFishPlay();
    void slot_setcontrolParam(stFisheyeParam stParam);
    void slot_setplayRegion(stLocationPos stLocation);
    void slot_resetPlayRegion();
    void slot_OpenIntelligent(bool bOpen);
    void slot_OpenMdetection(bool bOpen);

private:
    void setUpInstantReplay();
    // Stops a running replay and its copy before the members go.
    void tearDownInstantReplay();
    // The data callback's replay step.
    void feedInstantReplay(int dataType, const char *data, int length);
    // Steps of a new play and of a seek.
    void resetInstantReplay();
    void clearInstantForSeek();
    void instantSoundHandOver();
    stInstantPlayInfo instantState();
    void reportInstant(int code, bool withState);
    void saveInstantAs();
    void jumpPlayback(int step, time_t when);
    QString chooseSavePath(const QString &proposed);
    bool wantsSound() const;
    // The shown picture's time (the player's for ordinary devices, else the SDK's).
    bool readShownTime(DAVO_SYSTEM_TIME &shown);
    // Calls a slot another part of the engine provides; false when it has none.
    bool callEngineSlot(const char *slot);

    std::unique_ptr<CInstancePlay> m_pInstant{std::make_unique<CInstancePlay>()};
    // A child of the engine, so it lives on the engine's thread.
    QtQDownloadClass *m_pQDownload{new QtQDownloadClass(this)};
    std::unique_ptr<QTimer> m_pInstantTimer;
    std::atomic<bool> m_bInstantRequest{false};
    std::atomic<bool> m_bInstantInPlayback{false};
    std::atomic<bool> m_bPlayRegion{false};
};
