/*
 * Runs one play window's engine. A command loop on the engine's own thread pops queued play
 * commands and hands each to its slot, skipping a live start that a later start or stop already
 * overrides. Construction starts the device-detail worker, a player thread and three timer threads
 * whose slots run directly on those threads; the worker's result hook wakes the report timer,
 * which pops one result per tick until none is held and then stops. The keep-alive tick counts
 * checks without data, reports a stall or a start that never brought data, and leaves a reconnect
 * wanted. Destruction stops the replay, command loop, session, report timer, worker and remaining
 * threads in a fixed order before the player is freed.
 */
#include "CNetStreamLogic.h"

#include "CDeviceDetail.h"
#include "CPublicConfig.h"
#include "EngineSwitches.h"
#include "tressic/Tressic.h"
#include "win32/Clock.h"

#include <QTimer>
#include <algorithm>
#include <chrono>

namespace {

const char kModule[] = "CVorla";

// g_testMutex guards only the observer; g_timersEnabled is process-wide, so clearing it affects
// every engine built afterwards and every later wakeReport.
std::mutex g_testMutex;
std::function<void(int, const stPlayOperCmd &)> g_commandObserver;
std::atomic<bool> g_timersEnabled{true};

// The observer is copied under the lock and called outside it, so an observer that replaces itself
// does not deadlock, and a concurrent replacement does not destroy the function while it runs.
void NotifyObserver(int wndIndex, const stPlayOperCmd &cmd)
{
    std::function<void(int, const stPlayOperCmd &)> observer;
    {
        std::lock_guard<std::mutex> lock(g_testMutex);
        observer = g_commandObserver;
    }
    if (observer)
        observer(wndIndex, cmd);
}

// States in which keep-live reports go out; STATE_STOPPED is the only state left out.
bool IsActiveState(int state)
{
    return state == CNetStreamLogic::STATE_PLAYING || state == CNetStreamLogic::STATE_CONNECTING ||
           state == CNetStreamLogic::STATE_PAUSED;
}

} // namespace

// The keep-live clock starts at construction, so the first keep-live report can come only after
// the configured time has passed.
CNetStreamLogic::CNetStreamLogic()
    : m_pDavo(new CDavoCtrl), m_bIntelligent(engine::IsIntelligentDefault()),
      m_bMdetection(engine::IsMotionDetectionDefault()), m_lastKeepLive(win32::GetTickCount64())
{
    // The connections made on this object in setUpThreads are direct, so the engine's slots run on
    // the emitting thread whatever the affinity.
    moveToThread(this);
    setUpThreads();
}

CNetStreamLogic::~CNetStreamLogic()
{
    // The replay's position check runs on the replay's own thread and may be
    // stopping the replay through this engine right now: wait for it first.
    m_pInstant->MuteStop();
    // The owner normally ended the command loop already.
    SetRunning(false);
    // run() has its own loop, not an event loop: SetRunning(false) and its notify end it, and
    // wait() returns only after run has returned, so no command runs during the rest of the
    // teardown.
    quit();
    wait();
    // The SDK's callbacks reach the device-detail worker and the player: end
    // the session before they go.
    endSession();
    // A running replay holds a port and two files, and its copy tasks use it.
    tearDownInstantReplay();
    // With the speed at 0, a speed re-apply result popped during teardown does not call
    // SetPlayBackScale.
    m_iPlaySpeed = 0;
    TimerThread report;
    {
        // The worker's result hook no longer reaches the report timer.
        std::lock_guard<std::mutex> lock(m_reportWakeMutex);
        // The swap leaves m_report empty under the same lock wakeReport takes, so a hook that
        // fires from here on finds no timer and returns.
        std::swap(report, m_report);
    }
    // The thread is deleted here; its timer is left to the deleteLater connected to the thread's
    // finished signal.
    stopTimerThread(report);
    // The worker stops only after the report thread, so no tick is running when m_pDeviceDetail is
    // reset and the tick's HeldResults call can no longer reach it.
    m_pDeviceDetail->SetRunning(false);
    m_pDeviceDetail->quit();
    m_pDeviceDetail->wait();
    m_pDeviceDetail.reset();
    disconnect(this, &CNetStreamLogic::sig_TesmarMsgHandle, this, &CNetStreamLogic::slot_TesmarMsgHandle);
    disconnect(this, &CNetStreamLogic::SigUpdateDeviceInfo, this, &CNetStreamLogic::slot_UpdateDeviceInfo);
    disconnect(this, &CNetStreamLogic::SigUpdateCorridorInfo, this, &CNetStreamLogic::slot_UpdateCorridorInfo);
    // These slots run directly on their timer threads; once the threads are stopped, no stall
    // check or reconnect touches the engine.
    stopTimerThread(m_keepAlive);
    stopTimerThread(m_reconnect);
    m_playerThread->quit();
    m_playerThread->wait();
    // This second endSession runs after the player thread has ended; its SDK part runs only while
    // a session is held.
    endSession();
    // CDavoCtrl lives on m_playerThread, so it is deleted only after that thread has stopped.
    delete m_pDavo;
    m_pDavo = nullptr;
    delete m_playerThread;
    m_playerThread = nullptr;
    handOverInstantReplay();
}

void CNetStreamLogic::setUpThreads()
{
    // Registration lets stTesmarMsgHandler travel through queued signals.
    qRegisterMetaType<stTesmarMsgHandler>("stTesmarMsgHandler");
    m_pDeviceDetail = std::make_unique<CDeviceDetail>(&m_tesmar);
    m_pDeviceDetail->SetResultHook([this] { wakeReport(); });
    // The hook and the running flag are set before start(); the worker's header asks for the hook
    // to be set by then.
    m_pDeviceDetail->SetRunning(true);
    m_pDeviceDetail->start(QThread::InheritPriority);
    // Direct connections run the slot synchronously on the emitter's thread. For example,
    // SigUpdateDeviceInfo emitted on the report thread updates m_stDevDetail before
    // slot_ReportDevinfo goes on to Report.
    connect(this, &CNetStreamLogic::sig_TesmarMsgHandle, this, &CNetStreamLogic::slot_TesmarMsgHandle,
            Qt::DirectConnection);
    connect(this, &CNetStreamLogic::SigUpdateDeviceInfo, this, &CNetStreamLogic::slot_UpdateDeviceInfo,
            Qt::DirectConnection);
    connect(this, &CNetStreamLogic::SigUpdateCorridorInfo, this, &CNetStreamLogic::slot_UpdateCorridorInfo,
            Qt::DirectConnection);
    setUpInstantReplay();

    // One tick every 10 s; slot_checkstream runs on the keep-alive thread itself.
    m_keepAlive = makeTimerThread(kKeepAliveIntervalMs, "keep-alive");
    connect(m_keepAlive.timer, &QTimer::timeout, this, &CNetStreamLogic::slot_checkstream, Qt::DirectConnection);
    m_keepAlive.thread->start(QThread::InheritPriority);
    {
        // Ticks only while the worker holds results (wakeReport starts it):
        // an idle window's report thread sleeps instead of waking each second.
        std::lock_guard<std::mutex> lock(m_reportWakeMutex);
        m_report = makeTimerThread(kReportIntervalMs, "report", false);
        QTimer *timer = m_report.timer;
        connect(
            timer, &QTimer::timeout, this,
            [this, timer] {
                slot_ReportDevinfo();
                if (m_pDeviceDetail->HeldResults() == 0) {
                    timer->stop();
                    m_bReportTicking = false;
                }
            },
            Qt::DirectConnection);
        m_report.thread->start(QThread::InheritPriority);
    }
    // One tick every 30 s, running slot_StartReconnect on the reconnect thread.
    m_reconnect = makeTimerThread(kReconnectIntervalMs, "reconnect");
    connect(m_reconnect.timer, &QTimer::timeout, this, &CNetStreamLogic::slot_StartReconnect, Qt::DirectConnection);
    m_reconnect.thread->start(QThread::InheritPriority);

    // The watermark switch and overlay text are read once, at construction.
    CPublicConfig *config = CPublicConfig::GetInstance();
    m_bWaterMark = config->IsWaterMark();
    m_pDavo->SetOverlayText(config->GetUserName());
    // A resolution change from the player is forwarded as the engine's own signal and also handled
    // by slot_ResolutionChange, both on the emitting thread.
    connect(m_pDavo, &CDavoCtrl::sigResolutionChange, this, &CNetStreamLogic::sigResolutionChange,
            Qt::DirectConnection);
    connect(m_pDavo, &CDavoCtrl::sigResolutionChange, this, &CNetStreamLogic::slot_ResolutionChange,
            Qt::DirectConnection);
    m_playerThread = new QThread;
    m_playerThread->setObjectName("player");
    // The player is moved to its thread after its connections exist and before the thread starts.
    m_pDavo->moveToThread(m_playerThread);
    m_playerThread->start(QThread::InheritPriority);

    // The SDK version is read once; the statistics and every Report carry it.
    m_strSdkVersion = CTesmarWapper::Tesmar_GetSdkVersion_SDK();
    m_stVideoInfo.stError.strSdkVersion = QString::fromStdString(m_strSdkVersion);
    m_stVideoInfo.stStream.iTermType = kTerminalType;
    m_stVideoInfo.stStream.strLqVersion = m_stVideoInfo.stError.strSdkVersion;
    m_stVideoInfo.stStream.iDeviceType = 0;
}

// Runs on the thread that pushed the result. The lock keeps the destructor from swapping the timer
// away between the null check and the post.
void CNetStreamLogic::wakeReport()
{
    std::lock_guard<std::mutex> lock(m_reportWakeMutex);
    QTimer *timer = m_report.timer;
    if (!timer || !g_timersEnabled)
        return;
    // On the report thread: the first result goes out at once, the ones
    // held behind it a tick apart, as the running timer pops them.
    QMetaObject::invokeMethod(
        timer,
        [this, timer] {
            // An active timer will pop this result on one of its next ticks, and starting it again
            // would push back the next tick.
            if (timer->isActive())
                return;
            m_bReportTicking = true;
            slot_ReportDevinfo();
            timer->start();
        },
        Qt::QueuedConnection);
}

// The timer has no parent, which lets it be moved to the new thread. The caller owns the thread
// (stopTimerThread deletes it); the timer is deleted through deleteLater once the thread finishes.
// With timers disabled for tests, the timer never starts.
CNetStreamLogic::TimerThread CNetStreamLogic::makeTimerThread(int intervalMs, const char *name, bool startWithThread)
{
    TimerThread result;
    result.thread = new QThread;
    result.thread->setObjectName(name);
    result.timer = new QTimer;
    result.timer->setInterval(intervalMs);
    result.timer->moveToThread(result.thread);
    if (g_timersEnabled && startWithThread)
        connect(result.thread, &QThread::started, result.timer, QOverload<>::of(&QTimer::start));
    connect(result.thread, &QThread::finished, result.timer, &QObject::deleteLater);
    return result;
}

void CNetStreamLogic::stopTimerThread(TimerThread &timerThread)
{
    // A null thread means it was never made or was already stopped, so a second call does nothing.
    if (!timerThread.thread)
        return;
    timerThread.thread->quit();
    timerThread.thread->wait();
    delete timerThread.thread;
    // Resetting both pointers makes later calls return at the check above.
    timerThread = TimerThread();
}

// The data callback is cleared before the session is freed. Stopping and freeing the player port
// happens whether or not a session was held.
void CNetStreamLogic::endSession()
{
    if (m_tesmar.IsSessionHeld()) {
        m_tesmar.Tesmar_SetDataCallBack_SDK(nullptr, nullptr);
        m_tesmar.Tesmar_FreeSession_SDK();
    }
    m_pDavo->StopPlay();
    m_pDavo->FreePlayPort();
}

void CNetStreamLogic::SetRunning(bool running)
{
    {
        // The flag is changed under the command mutex, so run's wait cannot check its predicate,
        // miss the change and then sleep.
        std::lock_guard<std::mutex> lock(m_cmdMutex);
        m_bRunning = running;
    }
    m_cmdWake.notify_all();
    // A stop also stops and frees the player port at once, without waiting for the command loop to
    // end.
    if (!running) {
        m_pDavo->StopPlay();
        m_pDavo->FreePlayPort();
    }
}

bool CNetStreamLogic::IsRunning() const
{
    return m_bRunning;
}

void CNetStreamLogic::PushCommand(const stPlayOperCmd &cmd)
{
    {
        // The running check and the push share the lock with run's pop, so a command accepted here
        // is seen by the loop unless the loop has already cleared m_bRunning.
        std::lock_guard<std::mutex> lock(m_cmdMutex);
        if (!m_bRunning)
            return;
        m_commands.push_back(cmd);
    }
    m_cmdWake.notify_one();
}

void CNetStreamLogic::EndAfterQueued()
{
    {
        std::lock_guard<std::mutex> lock(m_cmdMutex);
        // The loop reads this flag only when the queue is empty, so the commands already queued
        // run first.
        m_bEndWhenIdle = true;
    }
    m_cmdWake.notify_all();
}

void CNetStreamLogic::run()
{
    // m_bRunning is atomic; its lockless read only decides whether to take another turn.
    while (m_bRunning) {
        std::unique_lock<std::mutex> lock(m_cmdMutex);
        if (m_commands.empty()) {
            if (m_bEndWhenIdle) {
                // Clearing running under the command mutex makes PushCommand drop any later
                // command.
                m_bRunning = false;
                return;
            }
            // Woken by a command or by the stop: an idle engine costs nothing.
            m_cmdWake.wait(lock, [this] { return !m_bRunning || !m_commands.empty() || m_bEndWhenIdle; });
            continue;
        }
        // The command is copied before it is popped, so it stays valid after the lock is released.
        const stPlayOperCmd cmd = m_commands.front();
        m_commands.pop_front();
        // Supersession is judged against the queue as it stands now. For example, queued start A,
        // start B and stop: A is skipped because B follows, B because the stop follows, and only
        // the stop runs.
        const bool superseded = supersededLocked(cmd);
        // The lock is released before the command runs, so other threads can keep queuing while a
        // slow command executes.
        lock.unlock();
        if (superseded) {
            // Opening a stream only to stop it again is what makes a burst of
            // switches take seconds per window; only the newest start runs.
            NotifyObserver(m_iWndIndex, cmd);
            TRESSIC_LOGF(TRESSIC_INFO, kModule, "live start superseded before it ran, window:%d",
                         static_cast<int>(m_iWndIndex));
            continue;
        }
        execCommand(cmd);
    }
}

bool CNetStreamLogic::supersededLocked(const stPlayOperCmd &cmd) const
{
    // Only live starts can be superseded; a stop or any other command always runs.
    if (cmd.iCmd != PLAYOPER_START_REALPLAY)
        return false;
    // Any later live start or stop counts, even with other commands between, such as a PTZ
    // command.
    return std::any_of(m_commands.begin(), m_commands.end(), [](const stPlayOperCmd &later) {
        return later.iCmd == PLAYOPER_START_REALPLAY || later.iCmd == PLAYOPER_STOP_REALPLAY;
    });
}

void CNetStreamLogic::execCommand(const stPlayOperCmd &cmd)
{
    NotifyObserver(m_iWndIndex, cmd);
    // A nonzero request number is kept for Report; zero leaves the last one in place, so later
    // results keep the number of the last live start or stop that carried one.
    if (cmd.liveRequest != 0)
        m_liveRequestRun = cmd.liveRequest;
    switch (cmd.iCmd) {
    case PLAYOPER_CHANGE_MODEL:
        slot_ChangePlayModel(cmd.iValue);
        break;
    case PLAYOPER_START_REALPLAY:
        slot_StartRealPlay(cmd.stCamera, cmd.bMulti);
        break;
    case PLAYOPER_STOP_REALPLAY:
        slot_StopRealPlay();
        break;
    case PLAYOPER_SET_VIDEO_LEVEL:
        slot_SetVideoLevel(cmd.iValue);
        break;
    case PLAYOPER_START_SEARCH:
        slot_StartSearchRecord(cmd.stCamera, cmd.bMulti);
        break;
    case PLAYOPER_SEARCH_AT:
        slot_SearchRecord(cmd.enRecordType, cmd.enPlaybackType, cmd.tStartTime);
        break;
    // Playback control.
    case PLAYOPER_STOP_PLAYBACK:
        slot_StopPlayBack(cmd.bClearData, cmd.iValue);
        break;
    case PLAYOPER_SYNC_STOP:
        slot_SyncStop();
        break;
    case PLAYOPER_SEEK:
        slot_SeekPlayByTime(cmd.tStartTime, cmd.tEndTime, cmd.iFlag);
        break;
    case PLAYOPER_SET_SCALE:
        slot_SetPlayBackScale(cmd.iFlag);
        break;
    // Sound, talk, PTZ, recording, download and capture.
    case PLAYOPER_START_TALK:
        slot_StartVoiceTalk(cmd.enTalkMode);
        break;
    case PLAYOPER_STOP_TALK:
        slot_StopVoiceTalk();
        break;
    case PLAYOPER_PTZ:
        slot_PTZCtrl(cmd.stPtz);
        break;
    case PLAYOPER_3DZOOM:
        slot_Start3DZoom(cmd.stPoint);
        break;
    case PLAYOPER_START_RECORD:
        slot_StartRecord();
        break;
    case PLAYOPER_STOP_RECORD:
        slot_StopRecord();
        break;
    case PLAYOPER_START_DOWNLOAD:
        slot_StartQDownload(cmd.strStartTime, cmd.strEndTime);
        break;
    case PLAYOPER_STOP_DOWNLOAD:
        slot_StopQDownload();
        break;
    case PLAYOPER_CAPTURE:
        slot_StartCapture(cmd.enCaptureType, cmd.iValue);
        break;
    // Instant replay.
    case PLAYOPER_START_INSTANT:
        slot_StartInstantPlay();
        break;
    case PLAYOPER_STOP_INSTANT:
        slot_StopInstantPlay();
        break;
    case PLAYOPER_INSTANT_PREV_FRAME:
        slot_InstantPlayPrevFrame();
        break;
    case PLAYOPER_INSTANT_NEXT_FRAME:
        slot_InstantPlayNextFrame();
        break;
    default:
        // Codes whose slot this engine does not have (7 and 24-28 among
        // them) are consumed without effect.
        break;
    }
}

void CNetStreamLogic::SetWndIndex(int index)
{
    m_iWndIndex = index;
}

int CNetStreamLogic::GetWndIndex() const
{
    return m_iWndIndex;
}

void CNetStreamLogic::SetDefaultSound(bool on)
{
    m_bSoundDefault = on;
}

void CNetStreamLogic::Refresh()
{
    m_pDavo->RefreshWnd();
}

stDevDetailInfo CNetStreamLogic::newDevRequest(const std::string &serial, int channelNo, bool flag, int tick)
{
    // The binding lock is taken and released here, before the device-request lock, so the two are
    // never held together.
    const int deviceClass = GetBoundChannel().iDeviceClass;
    std::lock_guard<std::mutex> lock(m_devRequestMutex);
    // The record is reset and refilled under its lock. The level is the engine's current one, and
    // the worker re-fetches until the device reports that level.
    m_stDevRequest.Reset();
    // A new request starts its own count of level re-fetches.
    m_stDevRequest.iRetryCount = 0;
    m_stDevRequest.strDevSerial = QString::fromStdString(serial);
    m_stDevRequest.iChannelNo = channelNo;
    m_stDevRequest.bFlash = flag;
    m_stDevRequest.iWndIndex = m_iWndIndex;
    m_stDevRequest.iRequestTick = tick;
    m_stDevRequest.iDeviceClass = deviceClass;
    m_stDevRequest.iVideoLevel = m_iVideoLevel;
    // The caller gets its own copy, so the worker's task is unaffected by later requests.
    return m_stDevRequest;
}

void CNetStreamLogic::RequestDevDetail(bool flag)
{
    const stBoundChannel bound = GetBoundChannel();
    // Tick 0 here; slot_AnsyGetDevDetailInfo stores a request with the current tick and binds the
    // channel, without adding a task.
    m_pDeviceDetail->AddTask(newDevRequest(bound.strDeviceSerial, bound.iChannelNo, flag, 0));
}

void CNetStreamLogic::RequestSpeedReapply()
{
    // Only the kind and window are set; when the report timer pops its result, m_iPlaySpeed is
    // applied again.
    stDevDetailInfo task;
    task.iKind = CDeviceDetail::kKindSpeedReapply;
    task.iWndIndex = m_iWndIndex;
    m_pDeviceDetail->AddTask(task);
}

void CNetStreamLogic::Report(stPlayResultParam &param)
{
    const stBoundChannel bound = GetBoundChannel();
    param.iWndIndex = m_iWndIndex;
    param.stDevDetail.strDevSerial = QString::fromStdString(bound.strDeviceSerial);
    param.stDevDetail.iChannelNo = bound.iChannelNo;
    param.stDevDetail.strExtra2 = bound.strChannelId;
    param.stDevDetail.strExtra4 = bound.strDeviceModel;
    // iParam is overwritten with the play model whatever the caller put there.
    param.iParam = m_iPlayModel;
    param.strMsg = QString::fromStdString(m_strSdkVersion);
    param.liveRequest = m_liveRequestRun;
    // Report runs on the engine, report and keep-alive threads; the mutex sends their results out
    // one at a time.
    std::lock_guard<std::mutex> lock(m_reportMutex);
    emit sig_ReportPlayResult(param);
}

int CNetStreamLogic::GetPlayState() const
{
    return m_iPlayState;
}

void CNetStreamLogic::SetPlayState(int state)
{
    // Holding the engine mutex serialises this with slot_checkstream's stall and no-data block.
    std::lock_guard<std::recursive_mutex> lock(m_engineMutex);
    m_iPlayState = state;
}

int CNetStreamLogic::GetPlayModel() const
{
    return m_iPlayModel;
}

void CNetStreamLogic::SetPlayModel(int model)
{
    m_iPlayModel = model;
}

bool CNetStreamLogic::IsPlayRequested() const
{
    return m_bPlayRequested;
}

void CNetStreamLogic::SetPlayRequested(bool on)
{
    m_bPlayRequested = on;
}

bool CNetStreamLogic::IsReconnectWanted() const
{
    return m_bReconnectWanted;
}

bool CNetStreamLogic::IsFirstData() const
{
    return m_bFirstData;
}

bool CNetStreamLogic::IsRateMeterOn() const
{
    return m_bRateMeterOn;
}

void CNetStreamLogic::AddMeasuredRate(int rate)
{
    // The keep-alive check reads and zeroes this sum with exchange, so each check sees only the
    // data since the previous one.
    m_iMeasuredRate += rate;
}

int CNetStreamLogic::GetStallCount() const
{
    return m_iStallCount;
}

int CNetStreamLogic::GetVideoLevel() const
{
    return m_iVideoLevel;
}

int CNetStreamLogic::GetCorridorState() const
{
    return m_iCorridorState;
}

bool CNetStreamLogic::IsDeviceChanged() const
{
    return m_bDeviceChanged;
}

bool CNetStreamLogic::IsIntelligentOn() const
{
    return m_bIntelligent;
}

bool CNetStreamLogic::IsMdetectionOn() const
{
    return m_bMdetection;
}

stBoundChannel CNetStreamLogic::GetBoundChannel() const
{
    std::lock_guard<std::mutex> lock(m_bindMutex);
    return m_bound;
}

void CNetStreamLogic::BindChannel(const stBoundChannel &channel)
{
    std::lock_guard<std::mutex> lock(m_bindMutex);
    m_bound = channel;
}

stDevDetailInfo CNetStreamLogic::GetDevDetail() const
{
    std::lock_guard<std::mutex> lock(m_bindMutex);
    return m_stDevDetail;
}

stDevDetailInfo CNetStreamLogic::GetDevRequest() const
{
    std::lock_guard<std::mutex> lock(m_devRequestMutex);
    return m_stDevRequest;
}

std::string CNetStreamLogic::GetSdkVersion() const
{
    return m_strSdkVersion;
}

CTesmarWapper *CNetStreamLogic::GetTesmar()
{
    return &m_tesmar;
}

CDavoCtrl *CNetStreamLogic::GetDavoCtrl()
{
    return m_pDavo;
}

CDeviceDetail *CNetStreamLogic::GetDeviceDetail()
{
    return m_pDeviceDetail.get();
}

void CNetStreamLogic::slot_UpdateDeviceInfo(stDevDetailInfo stDevDetail)
{
    // Runs directly on the report thread from slot_ReportDevinfo. m_bDeviceChanged is cleared
    // because the record now matches the device.
    m_iVideoLevel = stDevDetail.iVideoLevel;
    m_bDeviceChanged = false;
    {
        std::lock_guard<std::mutex> lock(m_bindMutex);
        // A chosen set of fields is copied; the corridor fields stay as slot_UpdateCorridorInfo
        // set them.
        m_stDevDetail.strCapability = stDevDetail.strCapability;
        m_stDevDetail.strDevSerial = stDevDetail.strDevSerial;
        m_stDevDetail.iDownload = stDevDetail.iDownload;
        m_stDevDetail.iSupportQuickplayWay = stDevDetail.iSupportQuickplayWay;
        m_stDevDetail.iChannelNo = stDevDetail.iChannelNo;
        m_stDevDetail.iVideoLevel = stDevDetail.iVideoLevel;
        m_stDevDetail.iType = stDevDetail.iType;
        m_stDevDetail.bIsEncrypt = stDevDetail.bIsEncrypt;
        m_stDevDetail.bSupportTalk = stDevDetail.bSupportTalk;
        m_stDevDetail.bSupportPtz = stDevDetail.bSupportPtz;
        m_stDevDetail.bPtzTopBottom = stDevDetail.bPtzTopBottom;
        m_stDevDetail.bPtzLeftRight = stDevDetail.bPtzLeftRight;
        m_stDevDetail.bPtzPreset = stDevDetail.bPtzPreset;
        m_stDevDetail.videoQualityInfos = stDevDetail.videoQualityInfos;
    }
    // The device request is replaced with the whole result only after the binding lock is
    // released, so the two locks are not nested.
    std::lock_guard<std::mutex> lock(m_devRequestMutex);
    m_stDevRequest = stDevDetail;
}

void CNetStreamLogic::slot_UpdateCorridorInfo(stDevDetailInfo stDevDetail)
{
    // The corridor state is -1 until the first update, and 1 or 0 afterwards.
    m_iCorridorState = stDevDetail.bSupportCorridor ? 1 : 0;
    std::lock_guard<std::mutex> lock(m_bindMutex);
    m_stDevDetail.bSupportCorridor = stDevDetail.bSupportCorridor;
    m_stDevDetail.bCorridorEnable = stDevDetail.bCorridorEnable;
}

bool CNetStreamLogic::slot_AnsyGetDevDetailInfo(std::string sDevSer, int nChan, bool bFlash)
{
    // The request is only recorded, with the current tick; no task goes to the worker, and the
    // result is always true.
    newDevRequest(sDevSer, nChan, bFlash, static_cast<int>(win32::GetTickCount()));
    std::lock_guard<std::mutex> lock(m_bindMutex);
    m_bound.strDeviceSerial = sDevSer;
    m_bound.iChannelNo = nChan;
    return true;
}

void CNetStreamLogic::slot_TesmarMsgHandle(stTesmarMsgHandler) {}

void CNetStreamLogic::slot_ReportDevinfo()
{
    stDevDetailInfo result;
    // At most one result goes out per call; a reset worker or an empty result queue ends the call.
    if (!m_pDeviceDetail || !m_pDeviceDetail->PopResult(result))
        return;
    // A speed re-apply result carries no details: it sets the kept speed again.
    if (result.iKind == CDeviceDetail::kKindSpeedReapply) {
        const int speed = m_iPlaySpeed;
        if (speed != 0)
            SetPlayBackScale(speed);
        return;
    }
    // The capability record is updated through the direct connection before the device-info result
    // is reported.
    emit SigUpdateDeviceInfo(result);
    stPlayResultParam param(PLAYRESULT_DEVINFO_UPDATED, m_iWndIndex, 0);
    param.stDevDetail = result;
    Report(param);
}

void CNetStreamLogic::slot_checkstream()
{
    // Keep-live runs on every tick, even when no play is requested.
    checkKeepLive();
    if (!m_bPlayRequested)
        return;
    // Any data since the last check clears the reconnect wish; a check without data counts one
    // more stall.
    if (m_iMeasuredRate.exchange(0) != 0)
        m_bReconnectWanted = false;
    else
        ++m_iStallCount;
    std::lock_guard<std::recursive_mutex> lock(m_engineMutex);
    // A live start that never brought data ends like a stall after as many
    // checks, instead of showing "connecting" for good; the reconnect retries.
    if (m_iConnectChecks >= 0 && m_bPlayRequested && !m_bFirstData && ++m_iConnectChecks >= kStallChecks) {
        m_iConnectChecks = -1;
        TressicLog(TRESSIC_WARN, kModule, "no data %d s after the live start, wnd:%d",
                   kStallChecks * kKeepAliveIntervalMs / 1000, static_cast<int>(m_iWndIndex));
        stPlayResultParam param(PLAYRESULT_NO_STREAM, m_iWndIndex, -1);
        Report(param);
        m_iStallCount = 0;
        m_bReconnectWanted = true;
        return;
    }
    // A stall is reported only while playing, after 5 checks without data, which is about 50 s at
    // 10 s ticks.
    if (m_iStallCount < kStallChecks || m_iPlayState != STATE_PLAYING)
        return;
    stPlayResultParam param(PLAYRESULT_NO_STREAM, m_iWndIndex, -1);
    Report(param);
    // The rate meter goes off, first data is cleared and the state drops to connecting; the
    // reconnect flag is left for the reconnect timer.
    m_bRateMeterOn = false;
    m_iStallCount = 0;
    m_bFirstData = false;
    m_iPlayState = STATE_CONNECTING;
    m_bReconnectWanted = true;
}

void CNetStreamLogic::checkKeepLive()
{
    CPublicConfig *config = CPublicConfig::GetInstance();
    if (!config->IsPlayKeepLiveEnabled())
        return;
    const uint64_t now = win32::GetTickCount64();
    // The unsigned difference is cast to signed before it is compared with the configured
    // keep-live time.
    const uint64_t elapsed = now - m_lastKeepLive;
    // The timestamp moves only when a report goes out, so time spent inactive still counts. For
    // example, with a 25000 ms setting and ticks at 10, 20 and 30 s, the report goes out at 30 s.
    if (static_cast<int64_t>(elapsed) < config->GetPlayKeepLiveTime() || !IsActiveState(m_iPlayState))
        return;
    m_lastKeepLive = now;
    TressicLog(TRESSIC_INFO, kModule, "Playkeeplive tTotalDif=%llu", static_cast<unsigned long long>(elapsed));
    stPlayResultParam param(PLAYRESULT_KEEP_LIVE, m_iWndIndex, 0);
    Report(param);
}

void CNetStreamLogic::SetCommandObserverForTest(std::function<void(int, const stPlayOperCmd &)> observer)
{
    std::lock_guard<std::mutex> lock(g_testMutex);
    g_commandObserver = std::move(observer);
}

bool CNetStreamLogic::IsReportTickingForTest() const
{
    return m_bReportTicking;
}

void CNetStreamLogic::SetTimersEnabledForTest(bool enabled)
{
    // The switch affects only timer threads made afterwards and later wakeReport calls; timers
    // already started keep running.
    g_timersEnabled = enabled;
}
