// The video program's main window: the hub between the host control's link,
// the play engine, the grid of play windows, the tool bars and the page.
//
// It is built in two steps: the constructor makes the link, the event sender
// and the tip interface; the host's first show-window command builds the play
// area, the engine front end, the timers and the worker threads
// (InitMainWindow). Page commands that arrive while that initialisation runs
// (it asks a modal question on a first start) are held and carried out in
// order once it has finished.
//
// Sources, by responsibility:
//   CMainWindow.cpp          construction, initialisation, sound question
//   CMainWindowTeardown.cpp  the destructor's order
//   CMainWindowArea.cpp      play area, tool bars, time line, levels
//   CMainWindowEvents.cpp    event overrides, key forwarding, pop-up dialogs
//   CMainWindowThreads.cpp   worker threads' wiring
//   CMainWindowPlayState.cpp play-state operations and page reports
//   CMainWindowTalk.cpp      voice talk, tool visibility, start-up report
//   CMainWindowPage.cpp / CMainWindowRest.cpp  page commands and REST calls
//   CMainWindowPlayback.cpp  playback starts, day, record source and seek
//   CMainWindowPlaybackBar.cpp  the playback bar's day, page and source
//                            buttons, and ▶ of a stopped window
//   CMainWindowSegments.cpp  search results, segments, allowed replay times
//
// Thread contract: GUI thread, except m_bQuitSearchThread (atomic), which
// the record-search worker reads; the worker hands its results to the GUI
// thread, which alone uses m_mapRecordFrame and m_mapLimitedObj.
#pragma once

#include "CCommandHold.h"
#include "CCommandQueue.h"
#include "CLayoutSwitchLedger.h"
#include "CLimitedRequests.h"
#include "CNameTable.h"
#include "CDownloadHandOff.h"
#include "CNotHandedOverTip.h"
#include "CPacedStarter.h"
#include "DownloadDayLimits.h"
#include "CPlayMsgTable.h"
#include "CPoolTaskSet.h"
#include "CPosOrderSequence.h"
#include "CQuietTrim.h"
#include "CRepeatFilter.h"
#include "CSentEventNotes.h"
#include "CTransRequestTracker.h"
#include "CUserInputGate.h"
#include "EngineRecords.h"
#include "MainWindowRecords.h"
#include "QtQDownloadClass.h"
#include "hostlink/QProcessRquest2Web.h"
#include "stCmd.h"

#include <QJsonObject>
#include <QDateTime>
#include <QMainWindow>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CAnimationProgressBar;
class CExternLinks;
class CHostEmbedWait;
class CMainToolBar;
class CMultiPlayWndManger;
class CommunicationWithOcx;
class ConfigPath;
class CplaybackToolBar;
class CProgramLauncher;
class DetailSearchRecordoThread;
class DownloadTimeCheck;
class GarrowInterface;
class MainWidget;
class MsgBoxPop;
class PreviewManager;
class QDialog;
class QMessageBox;
class QTimer;
class QVBoxLayout;
namespace Brantel {
class CDialogWithBottom;
}
namespace screenplace {
class CKeepAboveHost;
}

// The form: one plain central widget, replaced by the play area.
struct Ui_MainWindowClass {
    QWidget *centralWidget = nullptr;
    void setupUi(QMainWindow *window);
};

class CMainWindow : public QMainWindow {
    Q_OBJECT
    friend class CMainWindowTest;
    friend class CMainWindowTestBase;
    friend class CMainWindowPageTest;

public:
    explicit CMainWindow(QWidget *parent = nullptr);
    ~CMainWindow() override;

    CommunicationWithOcx *Communication() const { return m_pCommunication; }
    // Shows the window as the program starts: at once without a host; with
    // one, once the host has taken it into its window (CHostEmbedWait).
    void ShowAtStart();
    // True while a host's embedding is awaited and the window not shown.
    bool IsAwaitingHost() const;

    // ---- Construction and initialisation ----
    int ShowOpenSoundDialog();
    void GetPlayOperStatus(int index, stPlayOperStatus *status);
    int GetLayoutWndNum();
    // Any thread: the device-information reads go through this.
    void GetDevDetailInfo(int index, stDevDetailInfo *detail);
    // True while the one-time initialisation runs; page commands are held.
    bool IsInitialising() const { return m_commandHold.IsHolding(); }
    // Runs the command now, or holds it while the initialisation runs; the
    // held ones run in order when it has finished.
    void RunOrHoldPageCommand(std::function<void()> command);
    // Link thread: what a host command means for the layout switches queued
    // around it; a switch's kind into *layoutKind.
    // A page command's name and arguments, read on the link's thread.
    struct ParsedRequest {
        bool ok = false;
        std::string funcName;
        std::string arguments;
    };
    static CLayoutSwitchLedger::Role RoleOfCommand(int cmd, const std::string &text, int *layoutKind,
                                                   ParsedRequest *request = nullptr);

    // ---- Play area and window events ----
    void CreatePlayArea(int mode);
    void CreateMulitPlayWnd(int layout);
    void CreateMainToolBar(int toolMode);
    void CreateTimeBar(bool visible);
    void CreatePlaybackToolBar();
    void ResetPlayMode(int mode);
    void OnChangelVideoLevel();
    void setFullScreen();
    void ShowSwitchModeTip();
    void OnGlobalKeyPress(QEvent *event);
    void SetPopupsVisible(bool visible);
    void SetDateRangeDlgVisible(bool visible);
    void SetConfigDlgVisible(bool visible);
    void CloseWndWithTalkCheck(int index);

    // ---- Worker threads ----
    void StartGetDeviceInfo(int index);
    // Any thread: whether the record-search worker is asked to leave.
    bool IsQuitSearchThread() const { return m_bQuitSearchThread.load(); }

    // ---- Play-state operations and page reports ----
    void UpdatePlaybackStatus(int index, stPlayOperStatus *status);
    void FindPlayingWnd(int *index);
    int GetWndState(int index);
    void ReportCapture(QString picUrl, QString title, QString channelId, QString storeName, QString storeId);
    void ReportWndInfo(int index);
    void ReportWndClose(int index);
    void ReportPlayKeepLive(stPlayResultParam *result);
    void ReportPlayError(stPlayResultParam *result, QString text);
    void SetWndVolume(int index, int volume);
    void SubToolCommandPreview(int type, int index);
    void SubToolCommandPlayback(int type, int index);
    void SetWndZoomMode(int index, int mode, bool flag);
    void SetWndRecordIndicator(int index, bool show, int third, bool fourth);
    void ApplyPresetList(std::map<int, stPresetInfo> presets);
    void ApplyMonthRecordDays(stMonthRecordInfo days);
    void ApplyVideoParam(stVideoParam param);
    void ShowResultError(int code, QString message);
    // The text ShowResultError shows: the message as it stands, each "%d"
    // replaced by the code.
    static QString ResultErrorText(int code, const QString &message);
    // Presets of a class-1 (national-code) live-view channel take that
    // channel's device serial and channel code.
    static void FillPresetChannels(std::map<int, stPresetInfo> &presets, const std::map<int, stCameraInfo> &channels);
    // The usage report of a play failure; empty for codes not reported.
    static QString BuildPlayErrorReport(const stPlayResultParam &result, const QString &text);

    // ---- Voice talk and tool-bar visibility ----
    void StartTalk(stCmd &request);
    void StopTalk(int nIndex);
    void ShowMainTool(bool show);
    void ShowSmallTool(bool show);

    // ---- Page side the window's own code calls (bodies with the page
    // commands and the REST calls) ----
    void SendRequestToWeb(const QString &strEvent);
    void GetRSAPubKey();
    void ReportClientInfo();

    // Read access for tests and the later parts' helpers.
    PreviewManager *PreviewMgr() const { return m_previewManger; }
    CMultiPlayWndManger *Grid() const { return m_mulitPlayWnd; }
    CMainToolBar *MainToolBar() const { return m_pMainToolBar; }
    CplaybackToolBar *PlaybackToolBar() const { return m_pPlaybackToolBar; }
    CAnimationProgressBar *TimeBar() const { return m_pTimeBar; }
    MainWidget *PlayArea() const { return m_pMainWidget; }
    int PlayMode() const { return m_ePlayMode; }
    // Tests: sees the sound question before it runs (to answer it).
    static void SetSoundDialogHookForTest(std::function<void(QDialog *)> hook);

public slots:
    // Pipe commands (bodies with the page commands).
    void webInitParam(std::string strParam);
    void webStartPreview(std::string strParam);
    void webStartPlayback(std::string strParam);
    void webStopAllPreview();
    void webStopAllPlayback();
    void webCaptureJPG(std::string strParam);
    void webChangeMode(int iParam);
    void webRequest(std::string strParam);
    void RunWebRequest(const std::string &funcName, const std::string &arguments);

    void InitMainWindow();
    void SlotCreatedFinshed();
    void SlotOpenSoundDlg_Ok();
    void SlotOpenSoundDlg_Cancel();
    // The record-limit computation of one window's search result, on the GUI
    // thread (the worker hands it over queued).
    void SearchRecordDetailWithThread(int index, RecordFrameVector frames);
    void SlotGetVideoQuality(int index, stDevDetailInfo detail);

protected:
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void RegisterMetaTypes();
    void ConnectLink();
    void NoteCommand(int cmd, const std::string &strText);
    // The logged form of a command's text (its first kLoggedTextMax bytes,
    // masked). The page sends the same few texts again and again (layout
    // queries and switches): each is masked once, kept by hash (never the
    // text itself, which may hold secrets).
    const std::string &MaskedCommandText(const std::string &strText);
    // A talk that did not start: the failure tip with the reason.
    void TellTalkFailure(int errorCode);
    // The bars' full-screen buttons show whether the play area is full screen,
    // and tips stand over what shows the play area: this window, or the area
    // on its own while it is full screen.
    void ShowFullScreenState();
    // Tips stand this far above the centre of that window.
    static constexpr int kTipAboveCentre = 80;
    void SetupForm();
    bool BuildMainWidget();
    void ConnectPreviewManager();
    void CreateTimers();
    void StartSearchThread();
    void StartPickCollector();
    void AddStartupPicks();
    void ConnectGrid();
    void StopEventFeeders();
    void ShowTip(const QString &text, int ms, int kind = 6);
    // The tip in the look of a failure: what was asked for did not happen.
    void ShowFailure(const QString &text, int ms);
    int SelectedWnd() const;
    // The play area covers the screen as a window of its own.
    bool IsPlayAreaFullScreen() const;
    void TogglePlayPauseOfSelected();
    void ApplyPlaybackTime(int index, const stPlayOperStatus &status);
    void ApplyPlaybackButtons(int index, const stPlayOperStatus &status, bool anyPlaying);
    static bool IsReportedPlayError(int code);

    // ---- Members (declaration order matters for nothing but reading; the
    // destructor sets the order of teardown) ----
    QtQDownloadClass m_qDownloadClass{this};
    Ui_MainWindowClass ui;
    // The windows the program opens stay above the host that embeds it.
    std::unique_ptr<screenplace::CKeepAboveHost> m_pKeepAboveHost;
    MainWidget *m_pMainWidget = nullptr;
    Brantel::CDialogWithBottom *m_pConfigDlg = nullptr;
    bool m_bConfigDlgShow = false;
    ConfigPath *m_pConfigPath = nullptr;
    QVBoxLayout *m_pMainLayout = nullptr;
    QProcessRquest2Web m_webRequest;
    MsgBoxPop *m_pMsgBoxPop = nullptr;
    GarrowInterface *m_pGarrow = nullptr;
    bool m_bCreatedFinished = false;
    int m_ePlayMode = 0;
    int m_iPreviewLayout = 0;
    int m_iPlaybackLayout = 0;
    int m_iPlaybackPageCount = 0;
    int m_iPlaybackPageNo = 0;
    int m_iPreviewPageCount = 0;
    int m_iPreviewPageNo = 0;
    std::map<int, RecordFrameVector> m_mapRecordFrame;
    std::map<int, time_t> m_mapPlayEndTime;
    stTimeOrdersParam m_stTimeOrdersParam;
    std::map<int, stCameraInfo> m_mapPreviewCameraInfo;
    std::map<int, stCameraInfo> m_mapPlaybackCameraInfo;
    std::map<int, stDevDetailInfo> m_mapDevDetailInfo;
    stPlayOperStatus m_stPlayOperStatus;
    stChannelPageParam m_stPreviewPageParam;
    stChannelPageParam m_stPlaybackPageParam;
    stChannelPageInfo m_stPlaybackPageInfo;
    stChannelPageInfo m_stPreviewPageInfo;
    QString m_strInitType;
    // An initialisation that came before the play area was built; the build
    // takes its layout and applies the rest.
    bool m_bInitAwaitsPlayArea = false;
    bool m_bShowPlayStopTip = true;
    bool m_bIsRecord = true;
    bool m_bToolBarVisible = true;
    CommunicationWithOcx *m_pCommunication = nullptr;
    PreviewManager *m_previewManger = nullptr;
    CMultiPlayWndManger *m_mulitPlayWnd = nullptr;
    int m_iChannelRatio = 1;
    CAnimationProgressBar *m_pTimeBar = nullptr;
    CMainToolBar *m_pMainToolBar = nullptr;
    CplaybackToolBar *m_pPlaybackToolBar = nullptr;
    CExternLinks *m_pExternLinks = nullptr;
    QTimer *m_pEventTimer = nullptr;
    bool m_bSyncPlay = false;
    QTimer *m_pUpdateStatusTimer = nullptr;
    QTimer *m_pJudgePlayTimeTimer = nullptr;
    time_t m_tSeekTime = 0;
    time_t m_tPlayBeginTime = 0;
    time_t m_tShownPlayTime = 0;
    bool m_bPageTurning = false;
    bool m_bPreviewPaged = false;
    bool m_bPlaybackPaged = false;
    bool m_bPlayBackAlarmOverlying = false;
    int m_iWndType = 0;
    int m_iSetPos = 0;
    int m_iWndTypeCur = 0;
    time_t m_tPlayStartTime = 0;
    time_t m_tPlayEndTime = 0; // 0: none
    int m_iMouseEnterIndex = -1;
    int m_iPtzWndIndex = -1;
    int m_iDownloadWndIndex = -1;
    int m_iTalkWndIndex = -1;
    int m_iTalkWndIndex2 = -1;
    // Windows a talk was asked for since their last stop: the engine tells
    // a talk only once the device has taken it.
    std::set<int> m_talkAskedWnds;
    bool m_bSendThreadStarted = false;
    bool m_bTalking = false;
    time_t m_tLimitedStart = 0;
    time_t m_tLimitedEnd = 0;
    qint64 m_llCreateClock = 0; // monotonic ms
    int m_iLayout = 3;
    bool m_bShowMainTool = false;
    bool m_bShowSubTool = false;
    int m_iZoomState = 0;
    std::map<QString, int> m_mapZoomState;
    bool m_bVolumeSet = false;
    int m_ePrevPlayMode = 0;
    std::string m_strPubKey;
    std::string m_strPriKey;
    std::string m_strPreviewParam;
    std::string m_strPlaybackParam;
    bool m_bFisheye = false;
    std::vector<stPosOrderInfo> m_vecPosOrders;
    stPosOrderPage m_stPosOrderPage;
    std::vector<stTimeEventInfo> m_vecAlarmMsg;
    std::vector<stTimeEventInfo> m_vecTimeRecordOrders;
    std::vector<stAlarmTypeInfo> m_vecAlarmTypes;
    time_t m_tLimitCheckTime = 0;
    QMutex m_mutexRecord;
    std::atomic<bool> m_bQuitSearchThread{false};
    DetailSearchRecordoThread *m_pSearchThread = nullptr;
    bool m_bDownloading = false;
    // The dialog deletes its content with itself: both are guarded, so the
    // content pointer reads null once the dialog has gone.
    QPointer<Brantel::CDialogWithBottom> m_pDateRangeDlg;
    QPointer<DownloadTimeCheck> m_pDownloadTimeCheck;
    bool m_bDateRangeDlgShow = false;
    QString m_strProxy3DZoomTypes;
    QString m_strDirect3DZoomTypes;
    QJsonObject m_jsonDownloadTask;
    RecordFrameVector m_vecDownloadFrames;
    CLimitedRequests m_mapLimitedObj; // pending allowed-time requests (GUI thread)
    std::map<int, int> m_mapHandlePlayMsg;
    int m_iFindDownloaderTimes = 0;

    // Beyond the table: the host's commands on their way (a slice at a time),
    // the held page commands, the running device reads.
    CCommandQueue m_hostCommands;
    // A queued slot for what a command or the engine sets off: it runs after
    // the host commands waiting, in its own order (CCommandQueue::RunOrDefer).
    template <typename... Args> auto AfterCommands(void (CMainWindow::*slot)(Args...))
    {
        return [this, slot](Args... args) {
            m_hostCommands.RunOrDefer([this, slot, args...]() mutable { (this->*slot)(args...); });
        };
    }
    CCommandHold m_commandHold;
    // Freed memory goes back to the system once a burst of commands and
    // results has been quiet for a while (see NoteActivity).
    CQuietTrim m_quietTrim;
    QTimer m_quietTrimTimer;
    QThreadPool m_trimPool; // its release runs here; waited for when the window goes
    bool m_bInitStarted = false;
    CHostEmbedWait *m_pEmbedWait = nullptr; // with a host, until it has taken the window in
    // The device-information reads on a pool of their own: a thread started
    // per read cost the GUI thread up to a millisecond at every live start,
    // and a slow device's read (a request to it) must not hold the threads
    // the engine's own tasks share.
    QThreadPool m_deviceReadPool;
    CPoolTaskSet m_deviceReads{&m_deviceReadPool};
    std::function<void(int, stDevDetailInfo *)> m_deviceReaderForTest; // tests: in place of the engine read
    QString m_strCommandLog;                                           // diagnostics: every host command, masked
    std::map<std::pair<size_t, size_t>, std::string> m_maskedCommands; // (hash, length) of the text
    static std::function<void(QDialog *)> s_soundDialogHook;

    // Page commands, initialisation and REST calls
public slots:
    void webStartPoolPlay(std::string strParam);
    void webCaptureJPGNotReportOSS();
    void webSetLayout(std::string strJson);
    // Builds the last layout the page asked for, if one waits; every other
    // page command calls it first, so it sees the layout in its place.
    void ApplyPendingLayout();
    void webGetLayout();
    void webShowMainTool(std::string strJson);
    void webShowSmalTool(std::string strJson);
    void webChangePosType(std::string strParam);
    void webSwitchVolume(std::string strParam);
    void webGetVolume();
    void webGetVolume(std::string strParam);
    void webStopTalk(std::string strParam);
    void webStartTalk(std::string strParam);
    void webTimesOrders(std::string strArgJson);
    void webChangeMode(std::string strParam);
    void webTransResult(std::string strJson);

public:
    // Requests to the page's REST calls ("FireTransFunction").
    void updatePresetInfo();
    void updateVideoParam(int index);
    void setDeviceVideoParam(stVideoParam param);
    void AddDevicePreset(QString name, int index);
    void ModDevicePreset(QString name, int index);
    void DelDevicePreset(int index);
    void InvokeDevicePreset(int index);
    void InvokeDevicePresetEx(stPresetInfo preset);
    void SetKeepWatch(QString, int index);
    void DelKeepWatch(QString, int index);
    void getMonthOfDayRecord(QDateTime month, int index);
    void RequestAlarmType();
    void RequestAlarmMsgOrders(bool playing, int index, time_t t);
    void RequestAlarmMsgOrdersInRange(QString start, QString end, QString channelId);
    void OnResultManualWiper(QString response);
    // Record source of the [Record] RecordType setting: 2 cloud, 1 local.
    int GetRecordSourceSetting();
    // The button of the current mode's tool bar by its name, for a tip
    // about what the user did there; the bar, or this window, without one.
    QWidget *BarButton(const char *name);
    // The playback channel id of a window (-1: the selected one) and its day
    // as "yyyy-MM-dd hh:mm:ss" texts; empty without such a channel.
    QString GetWndDayRange(bool useTime, time_t *t, QString &start, QString &end, int index);
    // Tests see every event as it is queued for the page.
    void SetEventTapForTest(std::function<void(const QString &)> tap) { m_eventTap = std::move(tap); }

private:
    struct TransAnswer {
        QString callBack;
        QString url;
        QString response;
    };
    void BuildPageCommands();
    void BuildTransCallbacks();
    bool HasSelectedVideo() const;
    bool CaptureTargetReady();
    void LeaveMode(int oldMode);
    void BuildModeArea(int model, bool full);
    void ApplyRecordSourceSetting();
    void ApplyInitToPlayArea();
    void SendPresetRequest(const char *what, const QString &request, const QString &channelId);
    QString SelectedLiveChannelId() const;
    stPresetInfo SelectedPreset(const QString &name, int index) const;
    void StartPosOrders(const QString &channelId, const QString &day, int type);
    void OnTimeOrders(const TransAnswer &answer);
    void OnPresetChanged(const TransAnswer &answer);
    void OnResultCodeTip(const TransAnswer &answer);
    void OnChannelsByPage(const TransAnswer &answer);
    void ClearAlarmMarks();

    CNameTable<const std::string &> m_pageCommands;
    CNameTable<const TransAnswer &> m_transCallbacks;
    CTransRequestTracker m_transTracker;
    CSentEventNotes m_sentNotes;
    // The window-count answer by count: "GetLayout" asks for it all the time.
    std::map<int, QString> m_wndCountEvents;
    CRepeatFilter m_previewRepeat{m_strPreviewParam};
    // A layout switch waits here until the commands queued before its apply
    // ran: one that a newer switch replaces meanwhile is never built.
    int m_iPendingLayoutKind = -1;
    uint64_t m_iPendingLayoutTurn = 0;
    bool m_bLayoutApplyQueued = false;
    // The kind of the last switch run that is not built yet (-1: the grid's
    // own): what a layout query answers in the middle of a flood.
    int m_iOrderedLayoutKind = -1;
    // The host's commands in arrival order; the turn of the one running now
    // (0 for a call that did not come from the host).
    CLayoutSwitchLedger m_layoutLedger;
    uint64_t m_iCommandTurn = 0;
    CRepeatFilter m_playbackRepeat{m_strPlaybackParam};
    CPosOrderSequence m_posSequence{m_stTimeOrdersParam, m_stPosOrderPage};
    std::mutex m_sendStartMutex; // the sender starts once, also from the worker thread
    std::function<void(const QString &)> m_eventTap;

    // Playback start, allowed replay times and record segments
    friend class CMainWindowPlaybackTest;

public:
    // Starts one channel's playback from the page's StartPlayback arguments.
    void startPlayback(std::string strParam);
    // Asks the page for the first, next or previous page of the pool.
    void GetPoolPlaybackParam();
    // Plays a received page, one channel per window, paced.
    void StartPoolPlayback(stChannelPageInfo page);
    // Restores the remembered playbacks into windows 0, 1, ... (paced).
    void StartPlayback();
    // Makes the camera's start and end one whole day and keeps the requested
    // times for the seek after the search.
    void NormalizePlaybackTimes(stCameraInfo &camera, bool useEnd);
    // Plays the selected window's channel on the day of t.
    void ChangePlaybackDay(time_t t);
    // Switches the selected playing window to the other record source.
    void ChangeRecordSource(int source);
    // Moves the selected window to t: another day starts a new playback, the
    // same day seeks. False when nothing plays from t itself.
    bool StartSeekPlay(time_t t, bool setStart, int stopFlags);
    void SearchRecordOnWnd(stCameraInfo &camera, int index);
    bool IsOutsideReplayRight(time_t t);
    // Plays the window's next segment after its played end; at the end of
    // its records the window shows that the playback has ended.
    void PlayNextSegment(int nIndex, int nSeekFrom);
    bool IsDetailSearchRunning() const { return !m_bQuitSearchThread.load(); }

    // Allowed replay times ("LimitedTime"). A request of a purpose
    // (CLimitedObj::kPurposePlayback or kPurposeDownload) about the day of
    // `day` for the playback channel of window `index`: the request goes to
    // the page unless one for the same URL waits already. Null when the
    // window has no channel id. Connect the object's SigWebRqFinished: it
    // brings the allowed segments, or an empty list (no restriction) for an
    // empty answer or the time-out ([Record] LimitedTimeoutMs, default
    // 10000). A window's new playback request replaces its older one.
    CLimitedObj *RequestLimitedTime(int purpose, int index, time_t day);
    // Drops a window's pending requests (-1: all) of a purpose (-1: any).
    void CancelLimitedTime(int index, int purpose = -1);
    // Ends the requests whose time is up (the time-out timer's slot; tests
    // call it after moving the clock).
    void CheckLimitedTimeouts();
    const CLimitedRequests &LimitedRequests() const { return m_mapLimitedObj; }
    // Tests: the gap between two starts of a playback page and of a restore.
    void SetPlaybackStartGapsForTest(int poolMs, int restoreMs);
    // Tests: the wall clock (seconds) the time-line's seek compares with.
    void SetNowForTest(std::function<time_t()> now) { m_fnNow = std::move(now); }

public slots:
    void SlotRecordSearchEnd(int iwndIndex, RecordFrameVector vecRecordFrameEx);
    void SlotRecordSearchEnd_open(int iwndIndex, RecordFrameVector vecRecordFrame);
    void SlotPlayNextSegment(int nIndex, int nSeekFrom = 0);
    // The allowed segments of a playback request (the sender).
    void SlotWebRqFinished(RecordFrameVector vecLimited);

private:
    void ConnectPlayback();
    bool PlaybackPartsReady() const;
    // Whether the window plays back (in playback, with its channel), and,
    // when a result names a channel (serial not empty), that channel: what
    // a late result of a playback needs before it may act on the window.
    bool PlaysBack(int index, const QString &serial = QString(), int channelNo = 0) const;
    // The window's playback begins anew or ends (-1: every window's): what
    // its earlier request still has coming is dropped, the records waiting
    // for their allowed times and the pending allowed-times request.
    void DropPlaybackAnswers(int index);
    // The worker's turn for a window: its waiting records, if still there.
    void RunAwaitingSearch(int index);
    void ShowSearching(int index, const stCameraInfo &camera);
    // "<store> <channel> <tail>" as the window's busy status text.
    void ShowPlaybackText(int index, const QString &tail);
    void ShowNoRecord(int index, const QString &firstText);
    bool RecordSourceIsSet(int *source);
    void StartOneOfPlaybackPool(const stCameraInfo &row, bool multiRow);
    // The start and end a window's playback was asked for (0: none).
    struct WndPlayTimes {
        time_t start = 0;
        time_t end = 0;
    };
    // The window's own; a window without them reads the last request's.
    WndPlayTimes PlayTimesOf(int index) const;
    // Sets the window's own, which are also the last request's.
    void SetPlayTimes(int index, WndPlayTimes times);
    WndPlayTimes LastPlayTimes() const { return WndPlayTimes{m_tPlayStartTime, m_tPlayEndTime}; }
    // A search result none of whose records lies on the day the window's
    // playback asked for.
    bool IsOtherDaySearch(int index, const RecordFrameVector &frames) const;
    void RestoreOnePlayback(int k, stCameraInfo camera, WndPlayTimes times, int source);
    void PlayAllowedRecords(int index, RecordFrameVector records, const RecordFrameVector &allowed);
    void RequestDayOrders(const stCameraInfo &camera, time_t t);
    void ArmLimitedTimer();
    int LimitedTimeoutSetting() const;

    QTimer *m_pLimitedTimer = nullptr;
    int m_iPoolPlaybackGapMs = kPoolStartGapMs;
    int m_iRestorePlaybackGapMs = kRestoreStartGapMs;
    std::function<time_t()> m_fnNow;
    // Each playback window's asked times, beside its channel in
    // m_mapPlaybackCameraInfo and forgotten with it.
    std::map<int, WndPlayTimes> m_mapWndPlayTimes;
    // Per window, the search result ("vashe") waiting for the worker's turn
    // to ask for its allowed times (GUI thread).
    std::map<int, RecordFrameVector> m_mapAwaitingAllowed;

    // Synchronised playback, status polling and tool-bar commands
    friend class CMainWindowToolCmdTest;

public:
    // Moves one window to the shared time t: a seek within its day, or a new
    // playback of t's whole day; false with the reason in *pError when the
    // window may not play at t.
    bool SeekSyncPlay(time_t t, int index, stPlayOperStatus status, QString *pError);
    static QString GetWndPlayingText(int index);
    // Interval of the synchronised-playback check, ms.
    static constexpr int kSyncCheckMs = 10000;

public slots:
    void SlotJudgePlayTime();
    void SlotUpdatePlayStatus();
    void SlotMainToolBtns(int type, bool bPress);
    void SlotMainToolFunction(int type, bool bpress);
    void SlotPlaybackToolBtns(int type, bool bpress, QString sDt = QString());
    void SlotTimeseek(time_t Seektime);
    void SlotSendPosInfo(QString posResultId);
    void SlotDateTimeChanged(time_t time);
    void SlotYearMonthChanged(int nYear, int nMonth);
    void SlotSetPlayerLayout(int layout);
    void SlotChangeChannelRatioBtns(int nRatio);
    void SlotBatchSetRatio(int iRatio);
    void SlotChangePlayBackScaleBtns(int nRatio);
    void SlotReportWndCountChange(int iCount);
    void SlotClosePlay(int iwndIndex);

private:
    // Wires the bars, the time line, the grid's window count and the two
    // timers that exist; safe to call again as more of them are made.
    void ConnectToolBarCommands();
    void CloseAllWithTalkCheck();
    void SetFisheye(int index, bool on);
    void StopPlayingWnds();
    void ClosePlaybackAll(bool bpress);
    // The bar of the mode and the snapshot show the selected window's state
    // now: after a stop no status tick may follow (a seek, a day change or a
    // live view still connecting stops them).
    void ShowSelectedWndState();
    void ShowRatioTexts();
    bool SelectedWndPlays() const;
    // The day, page and record-source buttons, and ▶ of a stopped window;
    // false for another type (and for ▶ of a playing or paused window).
    bool PlaybackBarCommand(int type, bool bpress, const QString &sDt);
    // A stopped window whose playback is still known: ▶ plays it again as
    // its "重新播放" does (ReplayStoppedWnd, true when it did). Otherwise ▶
    // has nothing to act on in a stopped window and is dimmed.
    bool CanReplayStoppedWnd(int index) const;
    bool ReplayStoppedWnd(int index);
    void ChangeDayFromBar(const QString &sDt, int step);
    void RequestBarDayPosOrders(time_t day);

    // Download hand-off, download messages and the settings dialog
    friend class CMainWindowDownloadTest;
    friend class CMainWindowConfigTest;
    friend class CMainWindowSettingRefusalTest;

public:
    // Menu "download" of a playback window: the range dialog.
    void OnMenuStartDownload(int iWndIndex);
    // Hands the stored task to the download program (see CDownloadHandOff).
    void StartDownload();
    // One day's allowed-time request of the download task has ended: with
    // the allowed segments, or none when that day is not restricted (also
    // after a time-out). The task goes once every day has ended.
    void EndDownloadDay(const QDate &day, const RecordFrameVector &allowed);
    // The days of the stored task whose allowed times are awaited.
    std::vector<QDate> DownloadDays() const { return m_vecDownloadDays; }
    void StopQDownload();
    void ConfirmStopDownload();
    // Tests: the starter of the download program (null: the default one).
    void SetDownloaderLauncherForTest(CProgramLauncher *launcher);
    CDownloadHandOff *DownloadHandOff() const { return m_pDownloadHandOff.get(); }
    // Tests: sees the stop question before it runs (to answer it).
    static void SetStopQuestionHookForTest(std::function<void(QMessageBox *)> hook);

    // Settings of the hand-off in [Download] of the settings file.
    static constexpr const char *kHandOffGroup = "Download";
    static constexpr const char *kSendTimeoutKey = "HandOffSendTimeoutMs";

public slots:
    void SlotDateTimeRange(QDateTime dtBegin, QDateTime dtEnd);
    void slot_StartQDownload(QString strStartTime, QString strEndTime, QString strStoreName, QString strChannelName,
                             QString strDeviceSerial, QString strSafeKey, int iChannelNo, int iWndiwndIndex);
    void slot_MsgHandle(int iMsgType, int iErrorCode, QByteArray messageInfo);

private slots:
    void OnConfigPath();
    void SlotConfigOk();
    void SlotConfigCancel();

private:
    void ConnectDownload();
    void ConnectConfigPath(QObject *bar);
    void OnHandOffSent(const QJsonObject &task);
    void OnHandOffFailed(const QJsonObject &task, const QString &error);
    void OnHandOffNotFound(const QJsonObject &task, CDownloadHandOff::NotSent why);
    // Tells a range that did not reach the download program in the tip of
    // such ranges (failure look, counted with those told just before).
    void TellNotHandedOver(CNotHandedOverTip::Why why);
    // Whether the task is the one built last (the ranges before it may still
    // be under way when it is reported).
    bool IsLatestDownloadTask(const QJsonObject &task) const;
    // A task still waiting for its days' allowed times is given up: told in
    // the tip and the log.
    void DropTaskAwaitingDays(CNotHandedOverTip::Why reason, const char *why);
    void EndDownloadHandOff();
    void StartDownloader();
    void ReportDownloadState();
    void OnDownloadException(int iErrorCode, QByteArray messageInfo);
    void OnDownloadFinished(int iErrorCode, QByteArray messageInfo);
    void OnDownloadStart(int iErrorCode, QByteArray messageInfo);
    void OnUserStopDownload(int iErrorCode, QByteArray messageInfo);
    void OnSearchRecordFailed(int iErrorCode, QByteArray messageInfo);
    void OnQDownloadTimeOut(int iErrorCode, QByteArray messageInfo);
    void OnMOSKStreamFailed(int iErrorCode, QByteArray messageInfo);
    void OnDefaultHandle(int iMsgType, int iErrorCode);

    std::unique_ptr<CDownloadHandOff> m_pDownloadHandOff;
    // A tip interface of their own: their tip replaces only itself.
    GarrowInterface *m_pHandOffTipLayer = nullptr;
    std::unique_ptr<CNotHandedOverTip> m_notHandedOverTip;
    std::shared_ptr<CProgramLauncher> m_defaultDownloaderLauncher; // shared: its deleter is bound where it is made
    CProgramLauncher *m_pDownloaderLauncher = nullptr;
    std::vector<QDate> m_vecDownloadDays;
    DownloadDayLimits m_downloadDayLimits;
    static std::function<void(QMessageBox *)> s_stopQuestionHook;

    // Play-window commands
    friend class CMainWindowWndTest;

public slots:
    void SlotSelWndChange(int iwndIndex);
    void SlotSubToolFunction(int type, bool bChecked, int nWndIndex);
    void SlotTalkTipFunction(int type, bool bChecked, int nWndIndex);
    void SlotInstantToolFunction(stInstantRequst &stRequst);
    void SlotRightClick(int iwndIndex);
    void SlotShowRightMenuAction();
    void SlotMenuFunction(int type);
    void OnMenuManualWiper();
    void OnMenuCorridor();
    void SwitchCorridorOf(int index);
    // Menu 23: the device is asked on the pool, under the wait cursor; its
    // answer switches the corridor or tips that there is none.
    void AskCorridorThenSwitch(int index);
    void EndCorridorWait();
    void SlotDoubleClick(bool bExit);
    void SlotMouseEnter(int iwndIndex);
    void SlotVolumeValue(int iValue);
    void SlotReportVolumeStatus();
    void SlotVideoBtns(int level, int iWndIndex = -1);
    void SlotVideoParam(stVideoParam stParam);
    void SlotPtzCmd(stPTZCtrlParam ptzParam);
    void SlotMousePoint(stPointFrame stPoint);
    void SlotPlayRegion(stLocationPos stPoint);
    void SlotFisheyePoint(stFisheyeParam stPoint);
    void SlotSinglePlayAction(bool rePlay, int nIndex = -1);
    void SlotStartPreView(int index);
    void SlotStartPlayBack(int index);
    void SlotPickJson(QString strJson);
    void SlotPlayBackCallBack(QString strJson);
    void SlotTalkModeChanged(int iWndIndex, TAG_TALK_MODE mode, enTalkStatus bStatus);

public:
    // Waits for the right-click status tasks still running (teardown).
    void WaitRightClickTasks() { m_rightClickTasks.WaitAll(); }
    // Tests: every usage event of a play-window command as it is recorded.
    void SetWndPickTapForTest(std::function<void(int)> tap) { m_wndPickTap = std::move(tap); }

private:
    // What a right click gathered off the GUI thread.
    struct RightClickStatus {
        stPlayOperStatus status;
        int mode = 0;
    };
    void ConnectPlayWndCommands();
    void AddWndPick(int id);
    void StartWndTalk(int index);
    // The engine's talk stop for a window, given to the engine and noted.
    void StopWndTalk(int index);
    void SwitchWndFisheye(int index, bool on);
    void RecordFromMenu(int index, bool start, int type);
    void RetryLiveView(int index);
    void RetryPlayback(int index);
    void CloseFromErrorTip(int index);
    static RightClickStatus GatherRightClickStatus(PreviewManager *engine, int index);

    CPoolTaskSet m_rightClickTasks;
    // Corridor questions whose wait cursor is still set.
    int m_corridorWaits = 0;
    std::function<void(int)> m_wndPickTap;

    // Live view, play results and notifications
    friend class CMainWindowLiveTest;

public:
    // Starts one channel from the page's StartPreview arguments.
    void startPreview(std::string strPlayParam);
    // The same with the arguments already parsed.
    void StartParsedPreview(stCameraInfo camera);
    // Asks the page for the first, next or previous page of the pool.
    void GetPoolPreviewParam();
    // Plays a received page, one channel per window, paced.
    void StartPoolPreview(stChannelPageInfo page);
    // Restores the remembered live views into windows 0, 1, ... (paced).
    void StartPreview();
    void SwitchPlayModel(int mode);
    void StopAllPreviewAndClear();
    void StopAllPlaybackAndClear();
    void ReleaseWnd(int index, bool flag);
    void ForgetWndCamera(int index, int mode);
    // Whether the layout shows the window: a smaller layout hides the
    // windows beyond it, and they go on playing.
    bool WndShown(int index) const;
    // The window a start of the page plays in, selected: the selected one
    // when the layout shows it (the next free one when the selection stayed
    // on a busy window for want of a free one).
    int SelectStartWnd();
    // A window the layout hides gives its channel up to a start of it, which
    // plays in view: one channel still plays in one window, never unseen.
    void GiveUpHiddenWnd(int index);
    // Forgets the live views of every window but the kept ones, as after a
    // stop of them all.
    void ForgetLiveViews(const std::set<int> &kept = {});
    // Forgets every playback after a stop of them all; in playback its
    // windows are emptied too.
    void ForgetPlaybacks();
    // Empties every window with a play state after a stop of them all.
    void FreeStoppedWnds();
    void LeavePaging();
    void RestorePageDisplay(int mode);
    void ChangeLayoutKind(int kind);
    void ReportTalkStatus(int code, stPlayResultParam &stParam);
    // The one rule for what comes from outside while a paced chain (a
    // restore, a page of the pool) runs: it first starts at once what the
    // chain still has to start, so a page command or a user's action meets
    // the windows as the whole chain leaves them. Every host command passes
    // it before it runs (ConnectLink), every user action (a click, a ×, a
    // key, a wheel turn, a button of any bar, a menu) before any widget
    // takes it (m_userInputGate).
    void FinishPacedStarts();
    bool IsStartingLiveViews() const { return m_liveStarter.IsRunning(); }
    // Host commands, and the work that commands, clicks and results set off,
    // not yet run: that work runs after any command that comes meanwhile.
    std::size_t HostWorkWaiting() const { return m_hostCommands.Waiting(); }
    // Tests: the gaps between two starts of a page and of a restore.
    void SetLiveStartGapsForTest(int poolMs, int restoreMs);
    CExternLinks *ExternLinks() const { return m_pExternLinks; }
    const std::map<int, stCameraInfo> &PreviewCameras() const { return m_mapPreviewCameraInfo; }
    const std::map<int, stCameraInfo> &PlaybackCameras() const { return m_mapPlaybackCameraInfo; }

    // Gaps between two starts: a page of the pool, and the restore after a
    // change of mode, ms.
    static constexpr int kPoolStartGapMs = 150;
    static constexpr int kRestoreStartGapMs = 10;

public slots:
    void slot_ReportPlayResult(stPlayResultParam stParam);
    void SlotProcessPlayMsg(stPlayResultParam &stParam, int iwndIndex, int ptype, int iErrorCode,
                            QString param = QString(), QString param2 = QString());
    void SlotHandlePlayMsg(stPlayResultParam &stPlayMsg);
    void webSendLog(int index, int nMode);
    void webSendSucessLog(int index, int eMode);
    void webSendTalkSucessLog(ST_VIDEO_LOG &stLog);
    void webSendCtrlLog(int iWndIndex, int eMode, int eLogType, QString strStartTime = QString(),
                        QString strEndTime = QString());
    void SlotReportPicData(QString strData);
    void SlotSetVideoQuality(int type);
    void SlotSendMessage(long lCmd, long lParam, long wParam);
    void SlotDateRangeOk();
    void SlotDateRangeClosed();

private:
    void ConnectPlayResults();
    // Layout builds, stops and play results note activity for m_quietTrim.
    void NoteActivity();
    void ReleaseWhenQuiet();
    void RegisterWndHandles(int index);
    void ShowConnecting(int index, const stCameraInfo &camera);
    int LiveStreamLevel(int wndCount) const;
    void StartOneOfPool(const stCameraInfo &row, bool multiRow);
    void RestoreOneLiveView(int k, stCameraInfo camera, int level);
    std::map<int, stCameraInfo> *CameraMapOfMode(int mode);
    CPlayMsgTable::Input PlayMsgInput(int index, int code, int errorCode, const QString &title) const;
    void ApplyPlayReaction(int index, int errorCode, const CPlayMsgTable::Reaction &r, const QString &title);
    void RunPlayFollow(CPlayMsgTable::Follow follow, stPlayResultParam &stParam, int index, const QString &path,
                       const QString &address, const stCameraInfo &camera, const QString &title);
    void FinishPlayMsg(stPlayResultParam &stParam, int index, const QString &reportText);
    // A search or playback result that no longer belongs to what its
    // window plays: in live view, of a stopped playback, of another channel.
    bool IsForeignPlaybackResult(const stPlayResultParam &result);
    void ReportReplacedLiveResult(stPlayResultParam &stParam);
    void SendPlaySuccess(int index, int mode, const QString &channelId);
    void ShowSavedFileNotice(int kind, const QString &path);

    int m_iPoolStartGapMs = kPoolStartGapMs;
    int m_iRestoreStartGapMs = kRestoreStartGapMs;
    // Last: destroyed first, so no paced start runs on a window being torn down.
    CPacedStarter m_liveStarter;
    // After it: gone before the chain it finishes.
    CUserInputGate m_userInputGate{[this] { FinishPacedStarts(); }};
};
