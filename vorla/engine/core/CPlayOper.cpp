/*
 * Gives one display window its CNetStreamLogic engine thread, created and started at construction.
 * The engine's signals are forwarded as this object's own signals through queued connections.
 * Front-end requests follow two paths: commands queued to the engine with PushCommand, or signals
 * directly connected to engine slots that run on the caller's thread and return the slot's answer.
 * The operator keeps its own copy of the bound device, the kind of play last asked and a counter
 * stamped on live start and stop commands. Corridor questions run on the global thread pool, and
 * their answers are applied on the application's thread.
 */
#include "CPlayOper.h"

#include "CNetStreamLogic.h"
#include "tressic/Tressic.h"
#include "win32/Clock.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <new>

namespace {

const char kModule[] = "CVorla";
const char kTimesModule[] = "OpCountTimes";

// PlayControl mode that stops a playback (any other stops live view).
constexpr int kControlStopPlayback = 1;

// Tick value written into the timing traces.
unsigned long long Tick()
{
    return static_cast<unsigned long long>(win32::GetTickCount64());
}

} // namespace

// The window index is set before setUpEngine, which hands it to the engine.
CPlayOper::CPlayOper(int wndIndex, QObject *parent) : QObject(parent), m_iWndIndex(wndIndex)
{
    setUpEngine();
}

// Unlike FinishAndShutdownEngine, this does not wait for the engine's queued commands.
CPlayOper::~CPlayOper()
{
    ShutdownEngine();
}

// Creates the engine with nothrow. A failed allocation leaves no engine, and every forwarding
// method then drops its request or answers false. Engine signals are queued to this object's
// thread. The Sync signals are direct, so engine slots run on the emitting thread and their return
// values come back through emit.
void CPlayOper::setUpEngine()
{
    // These types cross queued connections, which need them registered.
    qRegisterMetaType<stDevDetailInfo>("stDevDetailInfo");
    qRegisterMetaType<time_t>("time_t");
    qRegisterMetaType<HWND>("HWND");
    qRegisterMetaType<stFisheyeParam>("stFisheyeParam");
    qRegisterMetaType<stLocationPos>("stLocationPos");
    qRegisterMetaType<stCmd>("stCmd");
    qRegisterMetaType<stPlayResultParam>("stPlayResultParam");
    m_pEngine = new (std::nothrow) CNetStreamLogic;
    if (!m_pEngine)
        return;
    m_pEngine->SetWndIndex(m_iWndIndex);
    // Default connection type: Qt picks direct or queued when the signal is emitted.
    connect(m_pEngine, &CNetStreamLogic::SigStartQDownload, this, &CPlayOper::SigStartQDownload);
    connect(m_pEngine, &CNetStreamLogic::sig_ReportPlayResult, this, &CPlayOper::slot_ReportPlayResult,
            Qt::QueuedConnection);
    connect(m_pEngine, &CNetStreamLogic::sigSendMessage, this, &CPlayOper::sigSendMessage, Qt::QueuedConnection);
    connect(m_pEngine, &CNetStreamLogic::sigPickJson, this, &CPlayOper::sigPickJson, Qt::QueuedConnection);
    connect(m_pEngine, &CNetStreamLogic::SigPlayBackCallBack, this, &CPlayOper::SigPlayBackCallBack,
            Qt::QueuedConnection);
    connect(m_pEngine, &CNetStreamLogic::sig_ReportPictureData, this, &CPlayOper::sig_ReportPictureData,
            Qt::QueuedConnection);
    // The Sync signals whose engine slot exists; the others are connected
    // together with their slot.
    connect(this, &CPlayOper::sig_RefreshDevInfo, m_pEngine, &CNetStreamLogic::slot_AnsyGetDevDetailInfo,
            Qt::DirectConnection);
    // Playback pause and resume.
    connect(this, &CPlayOper::sig_SyncPlayBackPause, m_pEngine, &CNetStreamLogic::slot_PlayBackPause,
            Qt::DirectConnection);
    connect(this, &CPlayOper::sig_SyncPlayBackResume, m_pEngine, &CNetStreamLogic::slot_PlayBackResume,
            Qt::DirectConnection);
    // Sound, volume and the sound command.
    connect(this, &CPlayOper::sig_SyncOpenSound, m_pEngine, &CNetStreamLogic::slot_OpenSound, Qt::DirectConnection);
    connect(this, &CPlayOper::sig_SyncCloseSound, m_pEngine, &CNetStreamLogic::slot_CloseSound, Qt::DirectConnection);
    connect(this, &CPlayOper::sig_SyncSetVolume, m_pEngine, &CNetStreamLogic::slot_SetVolume, Qt::DirectConnection);
    connect(this, &CPlayOper::sig_OpCmd, m_pEngine, &CNetStreamLogic::slot_OpCmd, Qt::DirectConnection);
    // Status, device details, picture size, display and instant-replay requests.
    connect(this, &CPlayOper::sig_SyncGetPlayOperStatus, m_pEngine, &CNetStreamLogic::slot_GetPlayOperStatus,
            Qt::DirectConnection);
    connect(this, &CPlayOper::sig_SyncGetDevDetailInfo, m_pEngine, &CNetStreamLogic::slot_GetDevDetailInfo,
            Qt::DirectConnection);
    connect(this, &CPlayOper::sig_SyncGetChannelResolution, m_pEngine, &CNetStreamLogic::slot_SyncGetChannelResolution,
            Qt::DirectConnection);
    connect(this, &CPlayOper::sig_SyncGetIsSupportCorridor, m_pEngine, &CNetStreamLogic::slot_GetIsSupportCorridor,
            Qt::DirectConnection);
    connect(this, &CPlayOper::sig_SyncCorridorEnable, m_pEngine, &CNetStreamLogic::slot_SyncCorridorEnable,
            Qt::DirectConnection);
    connect(this, &CPlayOper::sig_SetDownloadStatus, m_pEngine, &CNetStreamLogic::slot_SetDownloadStatus,
            Qt::DirectConnection);
    connect(this, &CPlayOper::sig_SyncGetRecordStatus, m_pEngine, &CNetStreamLogic::slot_GetRecordStatus,
            Qt::DirectConnection);
    connect(this, &CPlayOper::sig_startFishPlay, m_pEngine, &CNetStreamLogic::slot_startFishPlay, Qt::DirectConnection);
    connect(this, &CPlayOper::sig_stopFishPlay, m_pEngine, &CNetStreamLogic::slot_stopFishPlay, Qt::DirectConnection);
    connect(this, &CPlayOper::sig_fishcontrolParam, m_pEngine, &CNetStreamLogic::slot_setcontrolParam,
            Qt::DirectConnection);
    connect(this, &CPlayOper::sig_setPlayRegion, m_pEngine, &CNetStreamLogic::slot_setplayRegion, Qt::DirectConnection);
    connect(this, &CPlayOper::sig_resetPlayRegion, m_pEngine, &CNetStreamLogic::slot_resetPlayRegion,
            Qt::DirectConnection);
    connect(this, &CPlayOper::sig_OpenIntelligent, m_pEngine, &CNetStreamLogic::slot_OpenIntelligent,
            Qt::DirectConnection);
    connect(this, &CPlayOper::sig_OpenMdetection, m_pEngine, &CNetStreamLogic::slot_OpenMdetection,
            Qt::DirectConnection);
    connect(this, &CPlayOper::sig_HandleInstantRequest, m_pEngine, &CNetStreamLogic::slot_HandleInstantRequest,
            Qt::DirectConnection);
    // The running flag is set before the thread starts; ShutdownEngine clears it before quitting.
    m_pEngine->SetRunning(true);
    m_pEngine->start(QThread::InheritPriority);
}

// The result slot is disconnected first, so the callback gets no more results. The thread is quit
// and joined before delete. Nulling the pointer makes later calls return early.
void CPlayOper::ShutdownEngine()
{
    if (!m_pEngine)
        return;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "start quit thread 0");
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "start quit thread 1");
    disconnect(m_pEngine, &CNetStreamLogic::sig_ReportPlayResult, this, &CPlayOper::slot_ReportPlayResult);
    m_pEngine->SetRunning(false);
    m_pEngine->quit();
    m_pEngine->wait();
    delete m_pEngine;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "end quit thread  2");
    m_pEngine = nullptr;
}

// EndAfterQueued lets the queued commands finish. After the thread is joined, the shutdown runs as
// usual.
void CPlayOper::FinishAndShutdownEngine()
{
    if (!m_pEngine)
        return;
    m_pEngine->EndAfterQueued();
    m_pEngine->wait();
    ShutdownEngine();
}

quint64 CPlayOper::LiveRequest() const
{
    return m_liveRequests;
}

// Only raises the counter, so numbers carried over from elsewhere are never reused. With the
// counter at 5, last 3 keeps 5. Last 8 makes 8, and the next live command gets 9.
void CPlayOper::ContinueLiveRequests(quint64 last)
{
    m_liveRequests = std::max(m_liveRequests, last);
}

CPlayOper::AskedPlay CPlayOper::LastAskedPlay() const
{
    return m_askedPlay;
}

bool CPlayOper::HasEngine() const
{
    return m_pEngine != nullptr;
}

CNetStreamLogic *CPlayOper::GetEngine() const
{
    return m_pEngine;
}

int CPlayOper::GetWndIndex() const
{
    return m_iWndIndex;
}

// False from StartPreView until a live stop.
bool CPlayOper::IsAvailable() const
{
    return m_bAvailable;
}

// Results are delivered only while both the callback and the user pointer are non-null.
void CPlayOper::SetResultCallback(ResultCallback callback, void *user)
{
    m_callback = callback;
    m_pUser = user;
}

void CPlayOper::SetOpenSound(bool on)
{
    if (m_pEngine)
        m_pEngine->SetDefaultSound(on);
}

// Runs on this object's thread through the queued connection.
void CPlayOper::slot_ReportPlayResult(stPlayResultParam stParam)
{
    if (m_callback && m_pUser)
        m_callback(stParam, m_pUser);
}

// Without an engine the command is silently dropped.
void CPlayOper::push(const stPlayOperCmd &cmd)
{
    if (m_pEngine)
        m_pEngine->PushCommand(cmd);
}

// Serial and channel code are kept in local 8-bit encoding, the form IsSameDevice compares.
void CPlayOper::bind(const stCameraInfo &camera)
{
    m_strDevSerial = camera.strDeviceSerial.toLocal8Bit().toStdString();
    m_iChannelNo = camera.iChannelNo;
    m_iDeviceClass = camera.iDeviceClass;
    m_strChannelId = camera.strChannelId;
    m_strChannelCode = camera.strChannelCode.toLocal8Bit().toStdString();
}

// The stop comes first: it clears the device and takes a counter number, so the start gets the
// next one. With the counter at 4, the stop gets 5 and the start 6. The command is pushed before
// the signal is emitted.
void CPlayOper::StartPreView(const stCameraInfo &camera, bool bMulti)
{
    StopPreView();
    bind(camera);
    m_bAvailable = false;
    m_askedPlay = AskedPlay::Live;
    TressicLog(TRESSIC_INFO, kTimesModule, "[%s (%d)] : emit sig_AsyncStartRealPlay:%llu", "CPlayOper::StartPreView",
               327, Tick());
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_START_REALPLAY;
    cmd.liveRequest = ++m_liveRequests;
    cmd.stCamera = camera;
    cmd.bMulti = bMulti;
    push(cmd);
    emit sig_AsyncStartRealPlay(camera);
}

void CPlayOper::StopPreView()
{
    TressicLog(TRESSIC_INFO, kTimesModule, "[%s (%d)] : [5-4startPreview] StopPreView m_bAvailable = true;",
               "CPlayOper::StopPreView", 343);
    // ResetDevice leaves no serial, so StartSearchRecord and SeekPlayByTime refuse until the next
    // bind.
    m_bAvailable = true;
    m_askedPlay = AskedPlay::None;
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_STOP_REALPLAY;
    cmd.liveRequest = ++m_liveRequests;
    push(cmd);
    ResetDevice();
}

// Mode 1 stops a playback and clears its data, but keeps the bound identity. Any other mode stops
// live view, marks the window available and takes a counter number, also without ResetDevice.
void CPlayOper::PlayControl(int mode)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "PlayControl 1");
    m_askedPlay = AskedPlay::None; // either stop ends what plays
    stPlayOperCmd cmd;
    if (mode == kControlStopPlayback) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "PlayControl 2");
        cmd.iCmd = PLAYOPER_STOP_PLAYBACK;
        cmd.bClearData = true;
        cmd.iValue = 0;
        push(cmd);
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "PlayControl 3");
    } else {
        m_bAvailable = true;
        cmd.iCmd = PLAYOPER_STOP_REALPLAY;
        cmd.liveRequest = ++m_liveRequests;
        push(cmd);
    }
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "PlayControl 4");
}

void CPlayOper::ChangePlayModel(int model)
{
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_CHANGE_MODEL;
    cmd.iValue = model;
    push(cmd);
}

void CPlayOper::SetVideoLevel(int level)
{
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_SET_VIDEO_LEVEL;
    cmd.iValue = level;
    push(cmd);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "nLevel=%d, nWndIndex=%d", level, m_iWndIndex);
}

// The previous playback is stopped without clearing, then the new camera is bound.
void CPlayOper::StartPlayBack(const stCameraInfo &camera, bool bMulti, int nValue)
{
    TressicLog(TRESSIC_INFO, kTimesModule, "[%s (%d)] : StartSearchRecord:%llu", "CPlayOper::StartPlayBack", 390,
               Tick());
    StopPlayBack(false, nValue);
    bind(camera);
    m_askedPlay = AskedPlay::Playback;
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_START_SEARCH;
    cmd.stCamera = camera;
    cmd.bMulti = bMulti;
    push(cmd);
    emit sig_AsyncStartSearchRecord(camera);
}

// Needs an earlier bind. Without a serial or with channel -1 it returns, with only the stop
// already pushed. Only class and channel code come from camera; serial and channel number stay
// from the bind.
void CPlayOper::StartSearchRecord(const stCameraInfo &camera, int nValue)
{
    TressicLog(TRESSIC_INFO, kTimesModule, "[%s (%d)] : StartSearchRecord:%llu", "CPlayOper::StartSearchRecord", 364,
               Tick());
    StopPlayBack(false, nValue);
    TressicLog(TRESSIC_INFO, kTimesModule, "[%s (%d)] : StopPlayBack:%llu", "CPlayOper::StartSearchRecord", 366,
               Tick());
    if (!HasDevSerial() || m_iChannelNo == -1)
        return;
    m_iDeviceClass = camera.iDeviceClass;
    m_strChannelCode = camera.strChannelCode.toLocal8Bit().toStdString();
    m_askedPlay = AskedPlay::Playback;
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_START_SEARCH;
    cmd.stCamera = camera;
    cmd.bMulti = false;
    push(cmd);
    emit sig_AsyncStartSearchRecord(camera);
}

// Clearing also forgets the bound device. Without it, the identity stays for a later search or
// seek.
void CPlayOper::StopPlayBack(bool bClearData, int nValue)
{
    // The engine ends a live view with it too.
    m_askedPlay = AskedPlay::None;
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_STOP_PLAYBACK;
    cmd.bClearData = bClearData;
    cmd.iValue = nValue;
    push(cmd);
    if (bClearData)
        ResetDevice();
}

// Checks neither the engine nor the bound device.
void CPlayOper::SearchRecord(RECORDTYPE recordType, PLAYBACKTYPE playbackType, time_t time)
{
    m_askedPlay = AskedPlay::Playback; // a new search of the bound channel
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_SEARCH_AT;
    cmd.enRecordType = recordType;
    cmd.enPlaybackType = playbackType;
    cmd.tStartTime = time;
    push(cmd);
}

// False without an engine or a bound device. The flag is narrowed to int.
bool CPlayOper::SeekPlayByTime(time_t startTime, time_t endTime, long flag)
{
    if (!m_pEngine || !HasDevSerial() || m_iChannelNo == -1)
        return false;
    stPlayOperCmd cmd;
    m_askedPlay = AskedPlay::Playback; // the engine plays the bound channel from there
    cmd.iCmd = PLAYOPER_SEEK;
    cmd.tStartTime = startTime;
    cmd.tEndTime = endTime;
    cmd.iFlag = static_cast<int>(flag);
    push(cmd);
    return true;
}

bool CPlayOper::SetPlayBackScale(int scale)
{
    if (!m_pEngine)
        return false;
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_SET_SCALE;
    // The scale travels in iFlag.
    cmd.iFlag = scale;
    push(cmd);
    return true;
}

void CPlayOper::SyncStop()
{
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_SYNC_STOP;
    push(cmd);
}

void CPlayOper::StartVoiceTalk(TAG_TALK_MODE mode)
{
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_START_TALK;
    cmd.enTalkMode = mode;
    push(cmd);
}

void CPlayOper::StopVoiceTalk()
{
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_STOP_TALK;
    push(cmd);
}

void CPlayOper::PTZCtrl(const stPTZCtrlParam &param)
{
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_PTZ;
    cmd.stPtz = param;
    push(cmd);
}

void CPlayOper::Start3DZoom(const stPointFrame &point)
{
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_3DZOOM;
    cmd.stPoint = point;
    push(cmd);
}

void CPlayOper::StartRecord()
{
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_START_RECORD;
    push(cmd);
}

void CPlayOper::StopRecord()
{
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_STOP_RECORD;
    push(cmd);
}

void CPlayOper::StartQDownload(const QString &startTime, const QString &endTime)
{
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_START_DOWNLOAD;
    cmd.strStartTime = startTime;
    cmd.strEndTime = endTime;
    push(cmd);
}

void CPlayOper::StopQDownload()
{
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_STOP_DOWNLOAD;
    push(cmd);
}

void CPlayOper::StartCapture(ENUM_CAPTURE_TYPE type, int mode)
{
    stPlayOperCmd cmd;
    cmd.iCmd = PLAYOPER_CAPTURE;
    cmd.enCaptureType = type;
    cmd.iValue = mode;
    push(cmd);
}

bool CPlayOper::PlayBackPause()
{
    // Short-circuits: without an engine nothing is emitted and the answer is false. Otherwise it
    // returns the engine slot's answer.
    return m_pEngine && emit sig_SyncPlayBackPause();
}

bool CPlayOper::PlayBackResume()
{
    return m_pEngine && emit sig_SyncPlayBackResume();
}

bool CPlayOper::OpenSound()
{
    return m_pEngine && emit sig_SyncOpenSound();
}

bool CPlayOper::CloseSound()
{
    return m_pEngine && emit sig_SyncCloseSound();
}

bool CPlayOper::SetVolume(int volume)
{
    return m_pEngine && emit sig_SyncSetVolume(volume);
}

void CPlayOper::SetDownloadStatus(bool downloading)
{
    if (m_pEngine)
        emit sig_SetDownloadStatus(downloading);
}

// Without an engine, recording keeps the caller's value.
void CPlayOper::GetRecordStatus(bool &recording)
{
    if (m_pEngine)
        emit sig_SyncGetRecordStatus(recording);
}

void CPlayOper::GetPlayOperStatus(stPlayOperStatus &status)
{
    if (m_pEngine)
        emit sig_SyncGetPlayOperStatus(status);
}

bool CPlayOper::GetChannelResolution(long &width, long &height)
{
    return m_pEngine && emit sig_SyncGetChannelResolution(width, height);
}

bool CPlayOper::SyncCorridorEnable(bool enable)
{
    return m_pEngine && emit sig_SyncCorridorEnable(enable);
}

void CPlayOper::HandleInstantRequest(stInstantRequst &request)
{
    if (m_pEngine)
        emit sig_HandleInstantRequest(request);
}

void CPlayOper::StartFishPlay(HWND window)
{
    if (m_pEngine)
        emit sig_startFishPlay(window);
}

void CPlayOper::StopFishPlay()
{
    if (m_pEngine)
        emit sig_stopFishPlay();
}

void CPlayOper::FishControlParam(const stFisheyeParam &param)
{
    if (m_pEngine)
        emit sig_fishcontrolParam(param);
}

void CPlayOper::SetPlayRegion(const stLocationPos &region)
{
    if (m_pEngine)
        emit sig_setPlayRegion(region);
}

void CPlayOper::ResetPlayRegion()
{
    if (m_pEngine)
        emit sig_resetPlayRegion();
}

void CPlayOper::OpenIntelligent(bool open)
{
    if (m_pEngine)
        emit sig_OpenIntelligent(open);
}

void CPlayOper::OpenMdetection(bool open)
{
    if (m_pEngine)
        emit sig_OpenMdetection(open);
}

bool CPlayOper::OpCmd(stCmd &cmd)
{
    return m_pEngine && emit sig_OpCmd(cmd);
}

void CPlayOper::RefreshDevInfo(const std::string &serial, int channelNo, bool flash)
{
    if (m_pEngine)
        emit sig_RefreshDevInfo(serial, channelNo, flash);
}

bool CPlayOper::SyncGetDevDetailInfo(stDevDetailInfo &detail, bool flash)
{
    if (!m_pEngine)
        return false;
    // The corridor state is cached from the answer whatever the result; GetCorridorStatus reads
    // it.
    const bool result = emit sig_SyncGetDevDetailInfo(detail, flash);
    m_bCorridorOn = detail.bCorridorEnable;
    return result;
}

namespace {

// What the pool thread learnt of the corridor (the requests of the sync path,
// in its order: capabilities and state when not asked before, then the state
// again as the cached read takes it).
struct CorridorAnswer {
    // Whether the device was asked for its capabilities this time.
    bool asked = false;
    bool supported = false;
    // Enable read right after the capabilities; enabled is the second read.
    bool enabledAtAsk = false;
    bool enabled = false;
};

// Runs on a pool thread. A fresh ask makes up to three device reads: capabilities, enable, then
// enable again. Without an ask, only the enable is read, and only when the cache says supported.
// Not asking with no cached support makes no device call and answers all false.
CorridorAnswer AskDevice(const CNetStreamLogic::DeviceApiTarget &target, bool ask, bool cachedSupport)
{
    CorridorAnswer answer;
    answer.asked = ask;
    if (ask) {
        answer.supported = CNetStreamLogic::ReadCapabilities(target);
        answer.enabledAtAsk = answer.supported && CNetStreamLogic::ReadCorridorEnable(target);
    }
    const bool supportedNow = ask ? answer.supported : cachedSupport;
    answer.enabled = supportedNow && CNetStreamLogic::ReadCorridorEnable(target);
    return answer;
}

// Serial and channel number only.
bool SameChannel(const CNetStreamLogic::DeviceApiTarget &a, const CNetStreamLogic::DeviceApiTarget &b)
{
    return a.serial == b.serial && a.channelNo == b.channelNo;
}

} // namespace

// Without an engine, done(false, false) is called at once if the receiver still exists. Otherwise
// the device is asked on the pool, and the answer is applied on the application object's thread.
// It is dropped when the operator or engine is gone or the channel has changed; done learns this
// through its first argument.
void CPlayOper::AskCorridorSupport(QObject *receiver, CorridorDone done)
{
    QPointer<QObject> guard(receiver);
    if (!m_pEngine) {
        if (guard && done)
            done(false, false);
        return;
    }
    const CNetStreamLogic::DeviceApiTarget target = m_pEngine->GetDeviceApiTarget();
    // The device is asked again only when the last answer was not an enabled corridor.
    const bool ask = !m_bCorridorAsked;
    const bool cachedSupport = m_pEngine->GetDevDetail().bSupportCorridor;
    QPointer<CPlayOper> self(this);
    // Only values go to the pool; the pointers are looked at on the GUI
    // thread, where operators and receivers are deleted.
    QtConcurrent::run(QThreadPool::globalInstance(), [self, guard, done, target, ask, cachedSupport] {
        const CorridorAnswer answer = AskDevice(target, ask, cachedSupport);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, guard, done, target, answer] {
                const bool current =
                    self && self->m_pEngine && SameChannel(self->m_pEngine->GetDeviceApiTarget(), target);
                bool supported = false;
                if (current)
                    supported =
                        self->takeCorridorAnswer(answer.asked, answer.supported, answer.enabledAtAsk, answer.enabled);
                if (guard && done)
                    done(current, supported);
            },
            Qt::QueuedConnection);
    });
}

// A fresh ask stores capability and first enable in the engine. The latest enable goes only on a
// local copy. The asked flag ends equal to that enable, for example supported but off gives false,
// so the next ask queries again.
bool CPlayOper::takeCorridorAnswer(bool asked, bool supported, bool enabledAtAsk, bool enabled)
{
    if (asked) {
        m_pEngine->StoreCorridorSupport(supported, enabledAtAsk);
        m_bCorridorAsked = true;
    }
    stDevDetailInfo detail = m_pEngine->ReadDevDetailCopy();
    if (detail.bSupportCorridor)
        detail.bCorridorEnable = enabled;
    // The device is asked again next time whenever the corridor was off.
    m_bCorridorAsked = detail.bCorridorEnable;
    return detail.bSupportCorridor;
}

// False without an engine or when the target is disabled. Otherwise it returns true once the
// switch is queued; the device's answer is neither waited for nor reported.
bool CPlayOper::SwitchCorridor(bool enable)
{
    if (!m_pEngine)
        return false;
    const CNetStreamLogic::DeviceApiTarget target = m_pEngine->GetDeviceApiTarget();
    if (!target.enabled)
        return false;
    QtConcurrent::run(QThreadPool::globalInstance(),
                      [target, enable] { CNetStreamLogic::SwitchCorridor(target, enable); });
    return true;
}

// False without an engine. The target is filled only when asked for.
bool CPlayOper::ReadDevDetailCopy(stDevDetailInfo &detail, CNetStreamLogic::DeviceApiTarget *target) const
{
    if (!m_pEngine)
        return false;
    detail = m_pEngine->ReadDevDetailCopy();
    if (target)
        *target = m_pEngine->GetDeviceApiTarget();
    return true;
}

// Only the value SyncGetDevDetailInfo last cached.
bool CPlayOper::GetCorridorStatus() const
{
    return m_bCorridorOn;
}

bool CPlayOper::HasDevSerial() const
{
    return !m_strDevSerial.empty();
}

QString CPlayOper::GetChannelId() const
{
    return m_strChannelId;
}

std::string CPlayOper::GetDevSerial() const
{
    return m_strDevSerial;
}

int CPlayOper::GetDevClass() const
{
    return m_iDeviceClass;
}

int CPlayOper::GetChannelNo() const
{
    return m_iChannelNo;
}

std::string CPlayOper::GetChannelCode() const
{
    return m_strChannelCode;
}

// VEL_DEV compares serial and channel number; any other class compares serial and channel code.
// After ResetDevice the class is VEL_DEV with an empty serial and channel -1.
bool CPlayOper::IsSameDevice(const std::string &serial, int channelNo, const std::string &channelCode) const
{
    if (m_iDeviceClass == VEL_DEV)
        return serial == m_strDevSerial && channelNo == m_iChannelNo;
    return serial == m_strDevSerial && channelCode == m_strChannelCode;
}

// Channel id and channel code are kept.
void CPlayOper::ResetDevice()
{
    m_strDevSerial.clear();
    m_iChannelNo = -1;
    m_iDeviceClass = VEL_DEV;
}

void CPlayOper::RefreshPlayWnd()
{
    if (m_pEngine)
        m_pEngine->Refresh();
}
