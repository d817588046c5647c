// The play engine's entry for the main window: one CPlayOper per play window,
// keyed by the window's index, made on first use. Every operation runs on the
// GUI thread; the engines' results reach PlayMsgCB there and leave as the
// manager's signals.
//
// Lifetime: an operator leaves the map only through DeleteOper, or retired by
// StopAllPreview once its stop has run, on a DeleteOperThread (the engine is
// joined there, the front end is deleted back on the GUI thread). The destructor deletes the operators still in the
// map and waits for every delete thread, so no engine thread outlives the
// manager.
//
// Locking: the operator mutex (not recursive) guards the map in the calls that
// walk or change it; none of them calls another one that takes it, and no
// engine result is waited for while it is held.
#pragma once

#include "EngineRecords.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <functional>
#include <list>
#include <map>
#include <string>

class CPlayOper;
class DeleteOperThread;
class QKeyEvent;

class PreviewManager : public QObject {
    Q_OBJECT
public:
    using OperMap = std::map<int, CPlayOper *>;

    // The instant-replay answer that makes the manager re-run a tool command.
    static constexpr int kInsTransTool = 33;

    explicit PreviewManager(QObject *parent = nullptr);
    ~PreviewManager() override;

    // Look-up, creation and deletion.
    CPlayOper *GetPlayOper(int index);
    // A result of a live play that its window has been asked to replace or
    // stop since (GUI thread): the newer request reports for itself.
    bool IsStaleLiveResult(const stPlayResultParam &param);
    void GetPlayOperMap(OperMap *&map);
    void GetPlayOperList(std::list<std::pair<int, CPlayOper *>> &list);
    void SetPlayHwnd(int index, HWND hwnd);
    void SetFishPlayHwnd(int index, HWND hwnd);
    HWND GetPlayHwnd(int index) const;
    HWND GetFishPlayHwnd(int index) const;
    void DeleteOper(int index);
    void StartDeleteOperTheard(CPlayOper *oper);
    void LoadOpenSoundSetting();
    // Whether windows started from now on open their sound.
    bool IsDefaultSoundOn() const { return m_bOpenSound; }
    int FindWndByDevice(const std::string &serial, int channelNo, const std::string &channelCode);
    void GetDevSerial(std::string &serial, int index);
    int GetDevClass(int index);
    bool GetChannelId(int index, QString &channelId);

    // Play control.
    int StartPreView(int index, stCameraInfo &camera, bool bMulti);
    int StartPlayBack(int index, stCameraInfo &camera, bool bMulti, int nValue);
    void StartSearchRecord(int index, stCameraInfo &camera, int nValue);
    void SearchRecord(int index, RECORDTYPE recordType, PLAYBACKTYPE playbackType, time_t time);
    void SeekPlayByTime(int index, time_t startTime, time_t endTime, long flag);
    bool SetPlayBackScale(int index, int scale);
    void SyncStop(int index);
    void ClosePlay(int index, bool bStop, int mode);
    // Queue a stop to every window's engine and return without waiting; a
    // window last asked for the other kind of play (started or still
    // queued) is left alone.
    void StopAllPreview();
    void StopAllPlayBack(bool bClearData);
    void PauseAll(bool bPause);
    void ChangePlayModelAll(int model);
    void RefreshPlayWnd(int index);
    void SetVideoLevel(int index, int level);

    // Sound, talk, PTZ and other per-window requests.
    bool SetWndVolume(int index, int volume);
    void SwitchVolume(stCmd &cmd);
    void StartVoiceTalk(int index, TAG_TALK_MODE mode);
    void PTZCtrl(int index, stPTZCtrlParam &param);
    int Start3DZoom(int index, stPointFrame &point);
    void RefreshDevInfo(int index, const std::string &serial, int channelNo, bool bFlash);
    void GetDevDetailInfo(int index, stDevDetailInfo &detail, bool bFlash);
    // Any thread but the GUI's: the window's cached device details, copied
    // while the operator mutex keeps the operator in the map (so it cannot be
    // handed to a delete thread meanwhile); makes no operator. The corridor
    // state, when the device has one, is then asked live with the mutex
    // released. False when the window has no operator.
    bool ReadDevDetailInfo(int index, stDevDetailInfo &detail);
    // The window's cached device details, without any request.
    bool GetCachedDevDetail(int index, stDevDetailInfo &detail);
    void GetPlayOperStatus(int index, stPlayOperStatus &status);
    // Any thread: the window's status as GetPlayOperStatus gives it, read
    // while the operator mutex keeps the operators in the map; makes no
    // operator. False (status untouched) when the window has none.
    bool ReadPlayOperStatus(int index, stPlayOperStatus &status);
    void SetDownloadStatus(int index, bool downloading);
    void QDownloadControl(int index, const QString &startTime, const QString &endTime, bool bStart);
    // The corridor questions, answered later on the GUI thread (CPlayOper).
    void IsSupportCorridor(int index, QObject *receiver, std::function<void(bool answered, bool supported)> done);
    bool SetCorridorEnable(int index, bool enable);
    bool GetCorridorStatus(int index);
    bool GetChannelResolution(int index, long &width, long &height);
    void StartCaptureJPG(int index, int mode);
    void StartWebCaptureNotReportOSS(int index);
    // Queue a capture or a recording start/stop to every playing window's
    // engine and return without waiting.
    void CaptureAll();
    void RecordAll(bool bStart);
    void CapturePlayingAll();
    void HandleInstantRequest(int index, stInstantRequst &request);
    void InstantPlayKeyPress(int key, int index, int value1, int value2);
    void OnKeyPress(QKeyEvent *event, int index, int value1, int value2);
    void startFishPlay(bool flag, HWND hwnd, int index);
    void stopFishPlay(int index);
    void resetPlayRegion(int index);
    void setFishControlParam(int index, stFisheyeParam param);
    void setPlayRegion(int index, stLocationPos pos);
    void openIntelligent(int index, bool bOpen);
    void openMdetection(int index, bool bOpen);
    void SubToolFunction(int index, int type, bool bChecked, int param);
    void PlaybackToolFunction(int index, int type, bool bFlag, int value);

    static void PlayMsgCB(stPlayResultParam param, void *user);

signals:
    void sig_InsTransSucess(int iIndex, int iCmd, bool bFlg, int iParams);
    void sig_ReportPlayResult(stPlayResultParam stParam);
    void SigRecordSearchEnd(int, RecordFrameVector);
    void SigHandlePlayMsg(stPlayResultParam &stPlayResult);
    void sig_ReportPictureData(QString strPicData);
    void sigSendMessage(long lCmd, long lParam, long wParam);
    void SigStartQDownload(QString strStartTime, QString strEndTime, QString strStoreName, QString strChannelName,
                           QString strDeviceSerial, QString strSafeKey, int iChannelNo, int iWndiwndIndex);
    void SigStartPreView(int);
    void SigStartPlayBack(int);
    void sigPickJson(QString strJson);
    void SigPlayBackCallBack(QString strJson);
    void SigTalkModeChanged(int iWndIndex, TAG_TALK_MODE mode, enTalkStatus bStatus);

private slots:
    void slotInsTransSucess(int iwndIndex, int type, bool param, int param1);
    void slotAsyncStartRealPlay();
    void slotAsyncStartSearchRecord();

private:
    void handleResult(stPlayResultParam &param);
    // The window's operator without creating one (null when none).
    CPlayOper *findPlayOper(int index);
    CPlayOper *makePlayOper(int index);
    void startDeleteThread(CPlayOper *oper, bool finishQueued);
    static bool IsRetiredWithStop(CPlayOper *oper);
    void connectOper(CPlayOper *oper);
    void EmitTalkModeChanged(CPlayOper *oper, int index, enTalkStatus status);
    void sendInstantRequest(CPlayOper *oper, int type, int index, HWND fishWnd, int direction);
    void stepInstant(int index, int direction, int value1, int value2);
    // Every operator, copied under the operator mutex (for the unlocked walks).
    std::list<std::pair<int, CPlayOper *>> snapshot();
    void emitStartNotice(QObject *sender, bool realPlay);

    std::map<int, HWND> m_playWnds;
    std::map<int, HWND> m_fishWnds;
    OperMap m_opers;
    std::list<DeleteOperThread *> m_deleteThreads;
    // Operators handed to a deletion thread; they are deleted later on the
    // GUI thread and may outlive this front end with results still queued.
    std::list<QPointer<CPlayOper>> m_retiredOpers;
    // Per window, the newest live request of its last retired operator.
    std::map<int, quint64> m_lastLiveRequests;
    int m_iTalkModeWanted = 0;
    int m_iTalkMode = 0;
    bool m_bOpenSound = false;
    QMutex m_operMutex;
};
