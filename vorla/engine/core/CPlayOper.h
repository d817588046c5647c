// Front end of one play window's engine, living on the GUI thread. Requests
// that start or change playing are queued to the engine's command loop as
// stPlayOperCmd records; short questions and switches go through the Sync
// signals, connected directly, so the engine's slot runs on the caller's
// thread. Results come back by queued signal and go to the result callback.
//
// Teardown is split: ShutdownEngine (any thread, may block on the engine
// thread) stops and deletes the engine; the front end itself is then deleted
// on the GUI thread (deleteLater), after the results already queued to it.
// Without an engine every operation does nothing and answers its failure
// value.
#pragma once

#include "EngineRecords.h"

#include "CNetStreamLogic.h"

#include <QObject>
#include <functional>
#include <string>

class CPlayOper : public QObject {
    Q_OBJECT
public:
    using ResultCallback = void (*)(stPlayResultParam param, void *user);

    explicit CPlayOper(int wndIndex, QObject *parent = nullptr);
    ~CPlayOper() override;

    // The worker part of the teardown: disconnects the results, stops the
    // command loop, joins the engine thread and deletes the engine.
    void ShutdownEngine();
    // The same for a retired operator: the commands already queued run
    // first, so a stop still ends recordings and reports as usual.
    void FinishAndShutdownEngine();
    bool HasEngine() const;
    CNetStreamLogic *GetEngine() const;
    int GetWndIndex() const;
    bool IsAvailable() const;
    // Number of the newest live start or stop queued (0 before any).
    quint64 LiveRequest() const;
    // Numbers the requests on from `last` (a retired operator's newest of the
    // same window), so that its late results read as stale.
    void ContinueLiveRequests(quint64 last);
    // The play the window was last asked for, whether its engine still has
    // it queued or runs it: what a stop of all live views or of all
    // playbacks must leave alone.
    enum class AskedPlay { None, Live, Playback };
    AskedPlay LastAskedPlay() const;

    void SetResultCallback(ResultCallback callback, void *user);
    void SetOpenSound(bool on);

    // Queued commands.
    void StartPreView(const stCameraInfo &camera, bool bMulti);
    void StopPreView();
    void PlayControl(int mode);
    void ChangePlayModel(int model);
    void SetVideoLevel(int level);
    void StartPlayBack(const stCameraInfo &camera, bool bMulti, int nValue);
    void StartSearchRecord(const stCameraInfo &camera, int nValue);
    void StopPlayBack(bool bClearData, int nValue);
    void SearchRecord(RECORDTYPE recordType, PLAYBACKTYPE playbackType, time_t time);
    bool SeekPlayByTime(time_t startTime, time_t endTime, long flag);
    bool SetPlayBackScale(int scale);
    void SyncStop();
    void StartVoiceTalk(TAG_TALK_MODE mode);
    void StopVoiceTalk();
    void PTZCtrl(const stPTZCtrlParam &param);
    void Start3DZoom(const stPointFrame &point);
    void StartRecord();
    void StopRecord();
    void StartQDownload(const QString &startTime, const QString &endTime);
    void StopQDownload();
    void StartCapture(ENUM_CAPTURE_TYPE type, int mode);

    // Synchronous calls (the engine's slot runs on this thread).
    bool PlayBackPause();
    bool PlayBackResume();
    bool OpenSound();
    bool CloseSound();
    bool SetVolume(int volume);
    void SetDownloadStatus(bool downloading);
    void GetRecordStatus(bool &recording);
    void GetPlayOperStatus(stPlayOperStatus &status);
    bool GetChannelResolution(long &width, long &height);
    bool SyncCorridorEnable(bool enable);
    void HandleInstantRequest(stInstantRequst &request);
    void StartFishPlay(HWND window);
    void StopFishPlay();
    void FishControlParam(const stFisheyeParam &param);
    void SetPlayRegion(const stLocationPos &region);
    void ResetPlayRegion();
    void OpenIntelligent(bool open);
    void OpenMdetection(bool open);
    bool OpCmd(stCmd &cmd);
    void RefreshDevInfo(const std::string &serial, int channelNo, bool flash);
    bool SyncGetDevDetailInfo(stDevDetailInfo &detail, bool flash);
    bool GetCorridorStatus() const;

    // The corridor questions of the menu. The device requests run on Qt's
    // pool, since a slow device may hold them for the HTTP client's
    // time-outs; the answer comes back on the GUI thread, where it is kept
    // only while this operator still shows the channel asked about. `done`
    // runs there unless `receiver` was destroyed meanwhile: answered false
    // when the operator went or shows another channel now.
    using CorridorDone = std::function<void(bool answered, bool supported)>;
    void AskCorridorSupport(QObject *receiver, CorridorDone done);
    // Switches corridor mode; the device's answer is only logged. False when
    // no request was started (no engine, or the page switched the device API
    // off).
    bool SwitchCorridor(bool enable);
    // Any thread (the caller keeps the operator alive): the engine's capability
    // record without a request, and what a request for the channel needs.
    bool ReadDevDetailCopy(stDevDetailInfo &detail, CNetStreamLogic::DeviceApiTarget *target) const;

    // The bound channel.
    bool HasDevSerial() const;
    QString GetChannelId() const;
    std::string GetDevSerial() const;
    int GetDevClass() const;
    int GetChannelNo() const;
    std::string GetChannelCode() const;
    bool IsSameDevice(const std::string &serial, int channelNo, const std::string &channelCode) const;
    void ResetDevice();
    void RefreshPlayWnd();

signals:
    bool sig_RefreshDevInfo(std::string sDevSer, int nChan, bool bFlash);
    bool sig_SyncPlayBackPause();
    bool sig_SyncPlayBackResume();
    bool sig_SyncOpenSound();
    bool sig_SyncCloseSound();
    bool sig_SyncSetVolume(int iVolume);
    bool sig_SyncGetDevDetailInfo(stDevDetailInfo &stDevDetail, bool bFlash);
    bool sig_OpCmd(stCmd &stCommond);
    bool sig_SyncGetIsSupportCorridor();
    bool sig_SyncGetChannelResolution(long &lW, long &lH);
    bool sig_SyncCorridorEnable(bool bEnable);
    void sig_HandleInstantRequest(stInstantRequst &stRequest);
    void sig_SyncGetPlayOperStatus(stPlayOperStatus &stParam);
    void sig_SetDownloadStatus(bool bIsDownload);
    void sig_SyncGetRecordStatus(bool &bRecording);
    void sig_startFishPlay(HWND hd);
    void sig_stopFishPlay();
    void sig_fishcontrolParam(stFisheyeParam stPoint);
    void sig_setPlayRegion(stLocationPos stPoint);
    void sig_resetPlayRegion();
    void sig_OpenIntelligent(bool bOpen);
    void sig_OpenMdetection(bool bOpen);
    void sig_AsyncStartRealPlay(stCameraInfo stPlayParam);
    void sig_AsyncStartSearchRecord(stCameraInfo stParam);
    void sig_ReportPictureData(QString strPicData);
    void SigStartQDownload(QString strStartTime, QString strEndTime, QString strStoreName, QString strChannelName,
                           QString strDeviceSerial, QString strSafeKey, int iChannelNo, int iWndiwndIndex);
    void sigSendMessage(long lCmd, long lParam, long wParam);
    void sigPickJson(QString strJson);
    void SigPlayBackCallBack(QString strJson);

public slots:
    void slot_ReportPlayResult(stPlayResultParam stParam);

private:
    void setUpEngine();
    void push(const stPlayOperCmd &cmd);
    void bind(const stCameraInfo &camera);
    // The GUI thread's part of AskCorridorSupport; the answer to give.
    bool takeCorridorAnswer(bool asked, bool supported, bool enabledAtAsk, bool enabled);

    const int m_iWndIndex;
    bool m_bAvailable = true;
    quint64 m_liveRequests = 0;
    AskedPlay m_askedPlay = AskedPlay::None;
    bool m_bCorridorOn = false;
    bool m_bCorridorAsked = false;
    CNetStreamLogic *m_pEngine = nullptr;
    ResultCallback m_callback = nullptr;
    void *m_pUser = nullptr;
    std::string m_strDevSerial;
    std::string m_strChannelCode;
    int m_iChannelNo = -1;
    QString m_strChannelId;
    int m_iDeviceClass = VEL_DEV;
};
