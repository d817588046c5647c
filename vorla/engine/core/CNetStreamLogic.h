// The play engine of one play window. Its front end (CPlayOper) queues
// commands that the engine's own thread runs in order, and calls a few slots
// directly (Sync signals). A live start that a newer live start or stop
// follows in the queue is dropped unrun. The engine owns the SDK session (CTesmarWapper),
// the player port (CDavoCtrl, on a player thread of its own), the device
// detail worker and three timer threads: report (1 s, ticking only while the
// worker holds results), keep-alive (10 s) and reconnect (30 s), whose slots
// run on those threads.
//
// Locking:
// - one-word state (play model, engine state, the flags, levels, speed,
//   volume, sound preferences, corridor state) is atomic;
// - the bound channel and the capability record share the binding lock;
//   readers on other threads copy them out under it;
// - the command queue, the device request and the report each have a mutex;
//   the engine mutex (recursive) serialises play-state changes; the play
//   time's lock orders a seek's time against the shown time of the status;
// - no lock that an SDK or player callback takes is held while a session is
//   freed or the player is stopped or freed, since those wait for callbacks.
#pragma once

#include "CDavoCtrl.h"
#include "CTimePrint.h"
// Instant replay and the download class.
#include "CInstancePlay.h"
#include "QtQDownloadClass.h"
#include "CTesmarWapper.h"
#include "EngineRecords.h"
#include "stBoundChannel.h"

// Sound, talk, recording, pictures, device HTTP API and PTZ.
#include "ferrow/CFerrow.h"
#include <QFile>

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
    // The command loop runs the commands queued so far (their results go out
    // as usual) and ends once the queue is empty; later ones are dropped.
    void EndAfterQueued();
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
    void ResetForNewPlay(bool report, bool liveStarting = false);

    // Tests: the meter's clock (an empty function restores the local time).
    static void SetLocalTimeSourceForTest(std::function<QDateTime()> source);
    // Tests: see each command the loop takes, in order; keep the timer threads
    // from starting their timers (the test drives the slots).
    static void SetCommandObserverForTest(std::function<void(int wndIndex, const stPlayOperCmd &)> observer);
    static void SetTimersEnabledForTest(bool enabled);
    // Tests: the report timer runs (it idles while no result is held).
    bool IsReportTickingForTest() const;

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
    // A thread with a timer (interval ms) that starts with it unless told
    // otherwise; slot is connected by the caller.
    TimerThread makeTimerThread(int intervalMs, const char *name, bool startWithThread = true);
    // The worker holds a result: starts the report timer (worker's thread).
    void wakeReport();
    void stopTimerThread(TimerThread &timerThread);
    void execCommand(const stPlayOperCmd &cmd);
    // A live start with a live start or stop queued behind it (queue mutex held).
    bool supersededLocked(const stPlayOperCmd &cmd) const;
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
    void playerRefused(int playerCode);
    void bindCamera(const stCameraInfo &camera);
    void logLastError();

    // Locks.
    std::recursive_mutex m_engineMutex;
    std::mutex m_cmdMutex;
    std::condition_variable m_cmdWake;
    bool m_bEndWhenIdle = false; // under m_cmdMutex
    mutable std::mutex m_devRequestMutex;
    std::mutex m_reportMutex;
    mutable std::mutex m_bindMutex;

    // Owned parts.
    CTesmarWapper m_tesmar;
    CDavoCtrl *m_pDavo = nullptr; // lives on m_playerThread
    std::unique_ptr<CDeviceDetail> m_pDeviceDetail;

    // Threads and timers.
    QThread *m_playerThread = nullptr;
    std::mutex m_reportWakeMutex; // m_report against the worker's result hook
    TimerThread m_report;
    std::atomic<bool> m_bReportTicking{false};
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
    // A seek holds its time until the new stream shows its first picture:
    // till then the player still shows the old stream's last one. The
    // status read takes the shown time only when no seek came meanwhile
    // (sequence) and none holds (play-time lock).
    std::mutex m_playTimeMutex;
    bool m_bSeekTimeHeld = false;
    uint64_t m_playTimeSeq = 0;

    // Play state.
    std::atomic<int> m_iPlayModel{MODEL_LIVE};
    std::atomic<int> m_iPlayState{STATE_STOPPED};
    std::atomic<bool> m_bPlayRequested{false};
    std::atomic<bool> m_bReconnectWanted{false};
    std::atomic<bool> m_bFirstData{false};
    // The player could not open the current stream (SDK data thread).
    std::atomic<bool> m_bPlayerRefused{false};
    std::atomic<bool> m_bStopReported{false};
    // Number of the live start or stop run last; results carry it.
    std::atomic<quint64> m_liveRequestRun{0};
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
    // Checks since a live start that brought no data yet; -1 when not waiting.
    std::atomic<int> m_iConnectChecks{-1};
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

    // Playback control, operation timing and play statistics.
public:
    // Operation kinds of the statistics (-1: none pending).
    enum OperKind { OPER_NONE = -1, OPER_PLAYBACK = 0, OPER_LIVE = 1, OPER_QUALITY = 2, OPER_SPEED = 3, OPER_SEEK = 4 };
    // Control types of the playback-control event.
    enum PlaybackCtrl {
        PLAYBACK_CTRL_STARTED = 0,
        PLAYBACK_CTRL_PAUSED = 1,
        PLAYBACK_CTRL_RESUMED = 2,
        PLAYBACK_CTRL_SEEK_DONE = 3,
        PLAYBACK_CTRL_STOPPED = 4
    };
    // Always true; a refusal is reported (19).
    bool DoSeekPlay(time_t start, time_t end);
    bool DoStartPlayBack(stCameraInfo camera);
    bool DoStopPlayBack();
    bool DoPlayBackPause();
    bool DoPlayBackResume();
    bool SetPlayBackScale(int index);
    // Speed index to the SDK's scale code (0 for an unknown index).
    static int ToSdkPlaybackScale(int index);
    // The time the stream shows (year, month, day, hour, minute, second);
    // false when no source delivered one (out then keeps the last known time).
    bool GetCurrentOsdTime(int out[6]);
    int GetPlaySpeed() const;
    // Instant replay's two flags: active, and paused by it.
    void SetInstantFlags(bool playing, bool paused);
    // "<application folder>/All_<serial>_<channel>.mp4", the serial without
    // ":", "/" and "\"; empty when the name would leave the folder.
    static QByteArray MakeDumpFileName(const QByteArray &serial, int channel);
    static void AppendDumpData(const QByteArray &file, const char *data, int length);
    // The raw dump of the running play (empty while the debug switch is off).
    QByteArray GetDumpFileName() const;
    // At the first picture: prints the timers and sends the pending operation's statistics.
    void EndOperation();
    void ResetOperationStatistics();
    int GetOperationKind() const;
    void SendPlaybackCtrl(int ctrlType);

public slots:
    void slot_StartPlayBack(stCameraInfo stParam);
    void slot_StopPlayBack(bool bClearData, int nValue);
    bool slot_PlayBackPause();
    bool slot_PlayBackResume();
    bool slot_SeekPlayByTime(time_t startTime, time_t endTime, long iFlag);
    bool slot_SyncStop();
    bool slot_SetPlayBackScale(int iScale);
    void slot_ResolutionChange(int nWidth, int nHeight);

private:
    enum StageTimer {
        TIMER_GET_STREAM = 1,
        TIMER_QUALITY_OR_SEARCH = 2,
        TIMER_DECODE = 3,
        TIMER_PREPARE = 4,
        TIMER_TOTAL = 5,
        TIMER_SPEED = 6
    };
    // The SDK's playback start over a range (by device class); -1 for another class.
    int startPlayBackRange(long window, const stBoundChannel &bound, const QString &start, const QString &end);
    bool restartFromShownTime();
    void nameDumpFile();
    void dumpData(const char *data, int length);
    // The recorded blocks go to a second dump; the first one after a record
    // start is led by the stored header, so the dump opens in a player.
    void dumpRecordData(const char *data, int length);
    void beginOperation(int kind, const char *totalLabel, const char *preparationLabel, uint64_t tick);
    void statStart(int timer, const char *label);
    void statPrint(int timer);
    void statHeader();
    void statLiveStreamRequest();
    void statPlaybackStreamRequest();
    QString buildStatistics(int kind);

    std::atomic<int> m_iOperKind{OPER_NONE};
    // Guards the timers, the statistics block and the last shown time.
    std::mutex m_statMutex;
    CTimePrint m_timers[TIMER_SPEED + 1];
    int m_lastShownTime[6] = {};
    std::atomic<bool> m_bInstantPlaying{false};
    std::atomic<bool> m_bInstantPaused{false};
    std::atomic<int> m_iPictureWidth{0};
    std::atomic<int> m_iPictureHeight{0};
    mutable std::mutex m_dumpMutex;
    QByteArray m_dumpFile;
    std::atomic<bool> m_bDumpOn{false};
    // Set while not recording; the first recorded block clears it.
    std::atomic<bool> m_bRecordEnd{true};
    // ---- Sound, talk, local recording, pictures, device HTTP API and PTZ ----
public:
    // Size limit of one record file and of the stored stream header.
    static constexpr qint64 kRecordFileLimit = 524288000;
    static constexpr int kRecordHeaderSize = 40;

    // Sound and volume (caller's thread) and voice talk (engine thread).
    bool GetSoundPreference() const;
    // Reports 52 when the player's sound changes; opening an open sound answers
    // true, closing a closed one false, both without a report.
    bool OpenSound();
    bool CloseSound();
    // 1 opens, anything else closes.
    void SwitchSound(int on);
    // Percent; 0 while stopped or connecting (the stored volume is kept).
    int GetVolume();
    // Clamped to 0..100; reports 51.
    bool DoSetVolume(int percent);
    void DoStartVoiceTalk();
    void DoStopVoiceTalk(bool reopen);

    // Local recording through the engine's converter.
    void DoStartRecord();
    void DoStopRecord();
    bool StartRecord();
    bool InputRecordData(int type, const char *data, int length);
    void SetRecordHeader(const char *data, int length);
    bool OpenRecordFile();
    bool CloseRecordFile();
    bool IsRecordFileOpen();
    bool WriteRecordFile(const char *data, int length);
    bool IsRecording() const;
    QString GetRecordFilePath();
    // Tests: a smaller size limit (0 restores 500 MiB).
    static void SetRecordFileLimitForTest(qint64 bytes);

    // Pictures. The file sequence is process-wide: 0..99, then 0 again.
    static int GetFileSequence();
    // The user's private temporary folder (created 0700); empty when it is
    // not a private folder of this user.
    static QString PrivateTempDir();
    bool DoLocalCapture(QString &out);
    int StartWebCapture(int mode);
    void StartWebCaptureData();
    int StartSnapUpload();
    bool getPicBase64Data(const QByteArray &path, QByteArray &out);
    bool CaptureByMode(const QString &path, int mode);
    bool DoStartDecodeCapture(const QString &path);
    bool DoStartScreenCapture(const QString &path);
    // The endpoint with "<bucket>." in front of its host (after "://", or at
    // the start of an endpoint without a scheme): the bucket's own host.
    static std::string BucketEndpoint(const std::string &endpoint, const std::string &bucket);

    // The device HTTP API through the service's passthrough, and PTZ.
    bool GetDevCapabilities();
    bool GetCorridorEnable();
    bool DoCorridorEnable(bool enable);
    bool DoStart3DZoom(stPointFrame point);
    void DoPTZCtrl(stPTZCtrlParam param);
    // CA bundle the device requests trust (empty: the system store).
    static void SetDeviceApiCaFile(const std::string &path);

    // What a device request needs, copied from the settings and the bound
    // channel, so another thread can make it without the engine.
    struct DeviceApiTarget {
        bool enabled = false; // the page's device API switch
        QString proxyUrl;
        QString accessToken;
        std::string serial;
        int channelNo = 0;
    };
    DeviceApiTarget GetDeviceApiTarget() const;
    // The requests on a target, on the calling thread (each may wait for the
    // HTTP client's time-outs).
    static bool ReadCapabilities(const DeviceApiTarget &target);
    static bool ReadCorridorEnable(const DeviceApiTarget &target);
    static bool SwitchCorridor(const DeviceApiTarget &target, bool enable);
    // A corridor-support answer got elsewhere, kept as slot_GetIsSupportCorridor keeps its own.
    void StoreCorridorSupport(bool supported, bool enabled);
    // The capability record as slot_GetDevDetailInfo hands it out, without
    // any request (the live corridor read is left to the caller).
    stDevDetailInfo ReadDevDetailCopy();

public slots:
    bool slot_OpenSound();
    bool slot_CloseSound();
    int slot_GetVolume();
    bool slot_SetVolume(int iVolume);
    bool slot_OpCmd(stCmd &stVolCmd);
    void slot_StartVoiceTalk(TAG_TALK_MODE mode);
    void slot_StopVoiceTalk();
    void slot_StartRecord();
    void slot_StopRecord();
    void slot_StartQDownload(QString strStartTime, QString strEndTime);
    void slot_StopQDownload();
    void slot_StartCapture(ENUM_CAPTURE_TYPE enType, int nCaptureMode);
    void slot_PTZCtrl(stPTZCtrlParam param);
    void slot_Start3DZoom(stPointFrame point);

private:
    static void RecordConvertCB(unsigned int type, unsigned int reserved, unsigned char *data, unsigned int length,
                                void *user);
    static void RecordTransformCB(unsigned short type, unsigned short reserved, unsigned char *data,
                                  unsigned int length, void *user);
    void recordOutput(const char *data, int length);
    // Ends the converter's output for the full file and goes on in a new one.
    void continueRecord();
    // Start and stop time of a recording by play model and device class.
    time_t recordTime() const;
    QString newTempPicture();
    bool takePicture(const QString &path, int mode);

    // Record file, its folder, path and base name (record-file lock, the only
    // lock the converter's callbacks take).
    std::mutex m_recordFileMutex;
    QFile m_recordFile;
    QString m_strRecordDir;
    QString m_strRecordFile;
    QByteArray m_strRecordBaseName;
    std::mutex m_recordHeaderMutex;
    char m_szRecordHeader[kRecordHeaderSize] = {};
    size_t m_recordHeaderLength = 0;
    // Converter start, stop and continuation; never held by a callback.
    std::mutex m_recordControlMutex;
    std::atomic<bool> m_bContinueRecord{false};
    // Last, so it stops (and its callbacks end) before the members above go.
    std::unique_ptr<CFerrow> m_pFerrow{std::make_unique<CFerrow>()};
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
    bool slot_SyncCorridorEnable(bool bEnable);
    bool slot_GetIsSupportCorridor();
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
    // Last step of the teardown: the replay goes on its own thread.
    void handOverInstantReplay();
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
    // The shown picture's time (the player's for ordinary devices, else the SDK's).

    std::unique_ptr<CInstancePlay> m_pInstant{std::make_unique<CInstancePlay>()};
    // A child of the engine, so it lives on the engine's thread.
    QtQDownloadClass *m_pQDownload{new QtQDownloadClass(this)};
    std::unique_ptr<QTimer> m_pInstantTimer;
    std::atomic<bool> m_bInstantRequest{false};
    std::atomic<bool> m_bInstantInPlayback{false};
    std::atomic<bool> m_bPlayRegion{false};
};
