/*
 * Keeps one CPlayOper per play window, keyed by window index, and routes the page's requests to
 * it. GetPlayOper makes an operator on first use, while findPlayOper only looks one up, for paths
 * that must not bring a window back. The map is guarded by m_operMutex; walks that call other
 * locking methods work on a snapshot copy instead. Operators leave the map through DeleteOper or a
 * live stop-all and are torn down on a DeleteOperThread, with their newest live request number
 * kept for the window's next operator. Engine results arrive through PlayMsgCB, are translated
 * into the manager's own signals, and each one is then re-emitted as sig_ReportPlayResult.
 */
#include "PreviewManager.h"

#include "CNetStreamLogic.h"
#include "CPlayOper.h"
#include "CPublicConfig.h"
#include "CTimePrint.h"
#include "DeleteOperThread.h"
#include "EngineSwitches.h"
#include "tressic/Tressic.h"

#include <QKeyEvent>
#include <algorithm>
#include <new>

namespace {

// Module tag passed to every log line written by this file.
const char kModule[] = "CVorla";

// Instant-replay request types sent by the manager.
constexpr int kInstantStart = 1;
// kInstantStop is also sent by ClosePlay, so closing a window ends its instant replay along with
// the play.
constexpr int kInstantStop = 4;
constexpr int kInstantStepBack = 5;
constexpr int kInstantStepForward = 6;
constexpr int kInstantSave = 9;
// Values of stInstantRequst::iDirection; the requests that carry no direction pass -1 instead.
constexpr int kDirectionBack = 0;
constexpr int kDirectionForward = 1;

// The sound command that reads a window's sound and volume back (stCmd::iKind).
constexpr int kSoundRead = 1;

// Play states of the status record.
constexpr int kStatePlaying = 1;
// Connecting counts as a playback for pausing and for recording, but the captures need a picture,
// so they accept only playing and paused.
constexpr int kStateConnecting = 2;
constexpr int kStatePaused = 3;

// Sub tool bar commands.
enum SubTool {
    // Values of the type argument of SubToolFunction; a value not listed here does nothing there.
    SUBTOOL_SOUND_A = 1,
    SUBTOOL_SOUND_B = 2,
    SUBTOOL_CAPTURE = 3,
    SUBTOOL_RECORD_E = 4,
    SUBTOOL_TALK = 5,
    SUBTOOL_STOPTALK_E = 6,
    SUBTOOL_INSTANT = 7,
    SUBTOOL_INSTANT_BACK = 12,
    SUBTOOL_INSTANT_FORWARD = 13,
    SUBTOOL_INSTANT_SAVE = 14,
    SUBTOOL_INSTANT_STOP = 15,
    SUBTOOL_PAUSE = 16,
    SUBTOOL_RESUME = 17,
    SUBTOOL_STOP_PLAYBACK = 18,
    SUBTOOL_RECORD_START = 19,
    SUBTOOL_RECORD_STOP = 20,
    SUBTOOL_CLOSE = 24,
};

// Playback tool bar commands.
enum PlaybackTool {
    // Values of the type argument of PlaybackToolFunction; the two SCALE values act alike.
    PBTOOL_PAUSE = 0,
    PBTOOL_STOP_ALL = 1,
    PBTOOL_CAPTURE_ALL = 2,
    PBTOOL_STOP_ALL_CLEAR = 7,
    PBTOOL_SCALE_A = 20,
    PBTOOL_SCALE_B = 21,
    PBTOOL_STEP_FORWARD = 24,
    PBTOOL_STEP_BACK = 25,
};

// Whether the window has a playback to pause or resume: pausing an idle one
// would take a player port and leave it marked as playing.
bool HasPlayback(CPlayOper *oper)
{
    // Synchronous read: the engine's slot fills the record on this thread before the state is
    // tested.
    stPlayOperStatus status;
    oper->GetPlayOperStatus(status);
    return status.iPlayState == kStatePlaying || status.iPlayState == kStateConnecting ||
           status.iPlayState == kStatePaused;
}

// The walks of playback leave a live view, started or still queued.
bool IsAskedLive(const CPlayOper *oper)
{
    // Reads the play last asked for rather than the engine's state, so a live start still waiting
    // in the queue already counts as live.
    return oper->LastAskedPlay() == CPlayOper::AskedPlay::Live;
}

// LogNullOper below differs from this only in the text of its message.
void LogNoOper(const char *function, int line, int index)
{
    TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : CPlayOper* pOper指针为空,窗口索引为:%d", function, line, index);
}

void LogNullOper(const char *function, int line, int index)
{
    TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : CPlayOper* pOper is null,window:%d", function, line, index);
}

} // namespace

// The parent argument is not read, so the manager is always made without a QObject parent.
// Registering std::string and stDevDetailInfo lets them travel as queued signal arguments.
// sig_InsTransSucess loops back into this object, where it replays a tool command. The current and
// wanted talk modes both start from the stored setting.
PreviewManager::PreviewManager(QObject *) : QObject(nullptr)
{
    qRegisterMetaType<std::string>("std::string");
    qRegisterMetaType<stDevDetailInfo>("stDevDetailInfo");
    connect(this, &PreviewManager::sig_InsTransSucess, this, &PreviewManager::slotInsTransSucess);
    m_iTalkModeWanted = CPublicConfig::GetInstance()->GetTalkMode();
    m_iTalkMode = m_iTalkModeWanted;
    // The main window loads the setting again right after connecting.
    m_bOpenSound = CPublicConfig::GetInstance()->IsOpenSound();
}

PreviewManager::~PreviewManager()
{
    // The map is swapped out under the lock, so deleting the operators, which joins their engines,
    // runs without holding m_operMutex.
    OperMap left;
    {
        QMutexLocker lock(&m_operMutex);
        left.swap(m_opers);
    }
    // Joins each engine here; the results still queued to a front end die with it.
    for (auto &entry : left)
        delete entry.second;
    // Waits for every teardown thread still running; the operators they handled are deleted later
    // on this thread through deleteLater.
    for (DeleteOperThread *thread : m_deleteThreads)
        thread->wait();
    // Their queued results must not reach this front end once it is gone.
    for (const QPointer<CPlayOper> &oper : m_retiredOpers)
        if (oper)
            oper->SetResultCallback(nullptr, nullptr);
}

// Negative indexes map to window 0. An existing operator gets the current sound setting again on
// each lookup. A missing or null entry is replaced by a new operator, so any caller of this method
// may create one; nullptr comes back only when allocation fails.
CPlayOper *PreviewManager::GetPlayOper(int index)
{
    QMutexLocker lock(&m_operMutex);
    if (index < 0)
        index = 0;
    auto it = m_opers.find(index);
    if (it != m_opers.end() && it->second) {
        it->second->SetOpenSound(m_bOpenSound);
        return it->second;
    }
    return makePlayOper(index);
}

CPlayOper *PreviewManager::makePlayOper(int index)
{
    // With nothrow new an allocation failure yields nullptr, which every public method treats as a
    // window that is not there.
    CPlayOper *oper = new (std::nothrow) CPlayOper(index);
    if (!oper)
        return nullptr;
    oper->SetResultCallback(&PreviewManager::PlayMsgCB, this);
    connectOper(oper);
    // A window whose earlier operator was retired continues that operator's live request numbers.
    // For example, if the old operator reached 7, a late result numbered 7 reads as stale in
    // IsStaleLiveResult once the new operator queues a start numbered above 7.
    const auto retired = m_lastLiveRequests.find(index);
    if (retired != m_lastLiveRequests.end())
        oper->ContinueLiveRequests(retired->second);
    m_opers[index] = oper;
    oper->SetOpenSound(m_bOpenSound);
    return oper;
}

// Picture data, start notices and JSON answers are queued to this thread; the download and message
// signals use the default connection type.
void PreviewManager::connectOper(CPlayOper *oper)
{
    connect(oper, &CPlayOper::sig_ReportPictureData, this, &PreviewManager::sig_ReportPictureData,
            Qt::QueuedConnection);
    connect(oper, &CPlayOper::SigStartQDownload, this, &PreviewManager::SigStartQDownload);
    connect(oper, &CPlayOper::sigSendMessage, this, &PreviewManager::sigSendMessage);
    connect(oper, &CPlayOper::sig_AsyncStartRealPlay, this, &PreviewManager::slotAsyncStartRealPlay,
            Qt::QueuedConnection);
    connect(oper, &CPlayOper::sig_AsyncStartSearchRecord, this, &PreviewManager::slotAsyncStartSearchRecord,
            Qt::QueuedConnection);
    connect(oper, &CPlayOper::sigPickJson, this, &PreviewManager::sigPickJson, Qt::QueuedConnection);
    connect(oper, &CPlayOper::SigPlayBackCallBack, this, &PreviewManager::SigPlayBackCallBack, Qt::QueuedConnection);
}

// Lookup only: unlike GetPlayOper, this never creates an operator, and it returns nullptr both for
// a missing window and for a null entry.
CPlayOper *PreviewManager::findPlayOper(int index)
{
    QMutexLocker lock(&m_operMutex);
    if (index < 0)
        index = 0;
    auto it = m_opers.find(index);
    return it == m_opers.end() ? nullptr : it->second;
}

// Hands the caller the map itself, not a copy.
void PreviewManager::GetPlayOperMap(OperMap *&map)
{
    map = &m_opers;
}

// Appends to the list without clearing it. The copy is taken under the mutex, so callers can walk
// it while calling other methods that lock.
void PreviewManager::GetPlayOperList(std::list<std::pair<int, CPlayOper *>> &list)
{
    QMutexLocker lock(&m_operMutex);
    for (auto &entry : m_opers)
        list.emplace_back(entry.first, entry.second);
}

std::list<std::pair<int, CPlayOper *>> PreviewManager::snapshot()
{
    std::list<std::pair<int, CPlayOper *>> list;
    GetPlayOperList(list);
    return list;
}

// The window handles are kept apart from the operators, so they outlive an operator's retirement
// and are written into the camera record of each start.
void PreviewManager::SetPlayHwnd(int index, HWND hwnd)
{
    m_playWnds[index] = hwnd;
}

void PreviewManager::SetFishPlayHwnd(int index, HWND hwnd)
{
    m_fishWnds[index] = hwnd;
}

// Gives 0 for a window that was never given a handle; GetFishPlayHwnd below does the same.
HWND PreviewManager::GetPlayHwnd(int index) const
{
    auto it = m_playWnds.find(index);
    return it == m_playWnds.end() ? 0 : it->second;
}

HWND PreviewManager::GetFishPlayHwnd(int index) const
{
    auto it = m_fishWnds.find(index);
    return it == m_fishWnds.end() ? 0 : it->second;
}

// Index -1 retires every operator. In each case the device binding is reset before the teardown
// thread starts, and the entries leave the map. Both paths use the plain shutdown (finishQueued
// false), unlike the live stop-all.
void PreviewManager::DeleteOper(int index)
{
    QMutexLocker lock(&m_operMutex);
    if (index == -1) {
        for (auto &entry : m_opers) {
            if (!entry.second)
                continue;
            entry.second->ResetDevice();
            StartDeleteOperTheard(entry.second);
        }
        m_opers.clear();
        return;
    }
    auto it = m_opers.find(index);
    if (it == m_opers.end() || !it->second)
        return;
    CPlayOper *oper = it->second;
    oper->ResetDevice();
    m_opers.erase(it);
    StartDeleteOperTheard(oper);
}

void PreviewManager::StartDeleteOperTheard(CPlayOper *oper)
{
    startDeleteThread(oper, false);
}

void PreviewManager::startDeleteThread(CPlayOper *oper, bool finishQueued)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "启动删除对象线程");
    // Remembers the window's newest live request before the operator goes, so makePlayOper can
    // continue numbering from it.
    m_lastLiveRequests[oper->GetWndIndex()] = oper->LiveRequest();
    // Drops the pointers of retired operators that are already deleted; the list then holds only
    // those whose deleteLater has not run yet, and the destructor silences their callbacks.
    m_retiredOpers.remove_if([](const QPointer<CPlayOper> &retired) { return retired.isNull(); });
    m_retiredOpers.emplace_back(oper);
    // The thread is parented to the manager and listed, so the destructor can wait for it. When it
    // finishes, the lambda runs on the manager's thread, unlists the thread and deletes it.
    auto *thread = new DeleteOperThread(this);
    thread->SetOper(this, oper, finishQueued);
    m_deleteThreads.push_back(thread);
    connect(thread, &QThread::finished, this, [this, thread] {
        m_deleteThreads.remove(thread);
        thread->deleteLater();
    });
    thread->start(QThread::InheritPriority);
}

// Each operator takes the new setting at its next GetPlayOper, which hands the setting on.
void PreviewManager::LoadOpenSoundSetting()
{
    m_bOpenSound = CPublicConfig::GetInstance()->IsOpenSound();
}

// Returns the first window found bound to that channel, or -1 when there is none.
int PreviewManager::FindWndByDevice(const std::string &serial, int channelNo, const std::string &channelCode)
{
    QMutexLocker lock(&m_operMutex);
    for (auto &entry : m_opers)
        if (entry.second && entry.second->IsSameDevice(serial, channelNo, channelCode))
            return entry.first;
    return -1;
}

void PreviewManager::GetDevSerial(std::string &serial, int index)
{
    // This lookup may create an operator; the serial is empty only when none could be made.
    CPlayOper *oper = GetPlayOper(index);
    serial = oper ? oper->GetDevSerial() : std::string();
}

int PreviewManager::GetDevClass(int index)
{
    CPlayOper *oper = GetPlayOper(index);
    if (!oper) {
        LogNoOper("PreviewManager::GetDevClass", __LINE__, index);
        // -1 is the answer when no operator can be made.
        return -1;
    }
    return oper->GetDevClass();
}

bool PreviewManager::GetChannelId(int index, QString &channelId)
{
    // A window without operator shows no channel; asking makes none.
    CPlayOper *oper = findPlayOper(index);
    if (!oper) {
        channelId.clear();
        return false;
    }
    // This is also false for an operator that is not yet bound to any channel, since its id is
    // empty.
    channelId = oper->GetChannelId();
    return !channelId.isEmpty();
}

int PreviewManager::StartPreView(int index, stCameraInfo &camera, bool bMulti)
{
    // Returns -1 only when no operator can be made. The start itself reports its outcome later, as
    // a result.
    CPlayOper *oper = GetPlayOper(index);
    if (!oper)
        return -1;
    // Writes the window's handle into the caller's own camera record before queuing the start; the
    // handle is 0 when none was set.
    camera.hPlayWnd = GetPlayHwnd(index);
    oper->StartPreView(camera, bMulti);
    return 0;
}

int PreviewManager::StartPlayBack(int index, stCameraInfo &camera, bool bMulti, int nValue)
{
    CPlayOper *oper = GetPlayOper(index);
    if (!oper)
        return -1;
    camera.hPlayWnd = GetPlayHwnd(index);
    oper->StartPlayBack(camera, bMulti, nValue);
    return 0;
}

void PreviewManager::StartSearchRecord(int index, stCameraInfo &camera, int nValue)
{
    // Index -1 sends the search, with value 0, to every window not last asked for live play. This
    // path does not write a window handle into the shared camera record.
    if (index == -1) {
        for (auto &entry : snapshot())
            if (entry.second && !IsAskedLive(entry.second))
                entry.second->StartSearchRecord(camera, 0);
        return;
    }
    CPlayOper *oper = GetPlayOper(index);
    if (!oper)
        return;
    camera.hPlayWnd = GetPlayHwnd(index);
    oper->StartSearchRecord(camera, nValue);
}

void PreviewManager::SearchRecord(int index, RECORDTYPE recordType, PLAYBACKTYPE playbackType, time_t time)
{
    if (CPlayOper *oper = GetPlayOper(index))
        oper->SearchRecord(recordType, playbackType, time);
}

void PreviewManager::SeekPlayByTime(int index, time_t startTime, time_t endTime, long flag)
{
    // Index -1 skips the windows last asked for live play, and each window's boolean answer is
    // dropped.
    if (index == -1) {
        for (auto &entry : snapshot())
            if (entry.second && !IsAskedLive(entry.second))
                entry.second->SeekPlayByTime(startTime, endTime, flag);
        return;
    }
    if (CPlayOper *oper = GetPlayOper(index))
        oper->SeekPlayByTime(startTime, endTime, flag);
}

bool PreviewManager::SetPlayBackScale(int index, int scale)
{
    // False both when no operator can be made and when the operator refuses the scale.
    CPlayOper *oper = GetPlayOper(index);
    return oper && oper->SetPlayBackScale(scale);
}

void PreviewManager::SyncStop(int index)
{
    if (CPlayOper *oper = GetPlayOper(index))
        oper->SyncStop();
}

void PreviewManager::ClosePlay(int index, bool bStop, int mode)
{
    CPlayOper *oper = GetPlayOper(index);
    // Nothing happens unless bStop is set. The binding is then cleared, the mode goes to
    // PlayControl, and any instant replay is stopped, in that order.
    if (!oper || !bStop)
        return;
    oper->ResetDevice();
    oper->PlayControl(mode);
    stInstantRequst request(kInstantStop);
    oper->HandleInstantRequest(request);
}

// Each stop of the two stop-alls is queued to its window's own engine thread,
// so the stops run side by side and this thread does not wait: a start for
// another window sent meanwhile is taken at once. Each window's results keep
// their order, as one engine thread reports them all.
//
// A stopped live window keeps nothing its next start needs: its operator is
// retired with the stop (the engine runs it, reports it, then ends with its
// threads) and the window's next use makes a new one.
//
// Each stop-all leaves the windows last asked for the other kind of play,
// whether their engine runs that start or still has it queued: the engine's
// own state says nothing of a start it has not taken yet.
void PreviewManager::StopAllPreview()
{
    // The operator mutex is held for the whole walk. StopPreView only queues, while
    // IsRetiredWithStop asks the engine synchronously.
    QMutexLocker lock(&m_operMutex);
    for (auto it = m_opers.begin(); it != m_opers.end();) {
        CPlayOper *oper = it->second;
        if (oper && oper->LastAskedPlay() == CPlayOper::AskedPlay::Playback) {
            ++it;
            continue;
        }
        if (oper)
            oper->StopPreView();
        // Null entries and operators that keep their engine stay in the map. The rest are retired
        // with finishQueued, so the stop just queued still runs and reports before the engine
        // ends.
        if (!oper || !IsRetiredWithStop(oper)) {
            ++it;
            continue;
        }
        startDeleteThread(oper, true);
        // erase returns the next iterator, which keeps the walk valid while entries are removed.
        it = m_opers.erase(it);
    }
}

bool PreviewManager::IsRetiredWithStop(CPlayOper *oper)
{
    // Read synchronously; only a live-model operator with no download running is retired.
    stPlayOperStatus status;
    oper->GetPlayOperStatus(status);
    // A playback window and a download of its records keep their operator.
    return status.iModel == CNetStreamLogic::MODEL_LIVE && !status.bDownloading;
}

void PreviewManager::StopAllPlayBack(bool bClearData)
{
    // Windows last asked for live play are left alone. Every other operator, idle ones included,
    // gets a queued StopPlayBack with value 0.
    QMutexLocker lock(&m_operMutex);
    for (auto &entry : m_opers) {
        // A playback stop on a live session ends the live view too.
        if (entry.second && !IsAskedLive(entry.second))
            entry.second->StopPlayBack(bClearData, 0);
    }
}

// Each player pauses or resumes at once; nothing waits between the windows.
void PreviewManager::PauseAll(bool bPause)
{
    QMutexLocker lock(&m_operMutex);
    for (auto &entry : m_opers) {
        // Windows last asked for live play and windows with no playback are skipped, for the
        // reason given at HasPlayback.
        if (!entry.second || IsAskedLive(entry.second) || !HasPlayback(entry.second))
            continue;
        if (bPause)
            entry.second->PlayBackPause();
        else
            entry.second->PlayBackResume();
    }
}

void PreviewManager::ChangePlayModelAll(int model)
{
    // Every operator gets the model, live and playback alike.
    QMutexLocker lock(&m_operMutex);
    for (auto &entry : m_opers)
        if (entry.second)
            entry.second->ChangePlayModel(model);
}

void PreviewManager::RefreshPlayWnd(int index)
{
    QMutexLocker lock(&m_operMutex);
    // A single index only refreshes an operator that already exists; it never makes one.
    if (index != -1) {
        auto it = m_opers.find(index);
        if (it != m_opers.end() && it->second)
            it->second->RefreshPlayWnd();
        return;
    }
    for (auto &entry : m_opers)
        if (entry.second)
            entry.second->RefreshPlayWnd();
}

void PreviewManager::SetVideoLevel(int index, int level)
{
    if (CPlayOper *oper = GetPlayOper(index))
        oper->SetVideoLevel(level);
    // The log line is written even when no operator could be made.
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "nLevel=%d, nWndIndex=%d", level, index);
}

bool PreviewManager::SetWndVolume(int index, int volume)
{
    CPlayOper *oper = GetPlayOper(index);
    if (!oper)
        return false;
    // A volume of 0 mutes the window; any other value opens the sound first. The answer is that of
    // SetVolume alone.
    if (volume != 0)
        oper->OpenSound();
    else
        oper->CloseSound();
    return oper->SetVolume(volume);
}

void PreviewManager::SwitchVolume(stCmd &cmd)
{
    // A read of a window without operator answers as a stopped engine would
    // (silent, muted) and makes none: the page asks after every stop.
    if (cmd.iKind == kSoundRead && !findPlayOper(cmd.iWndIndex)) {
        cmd.iVolume = 0;
        cmd.iSoundOn = 0;
        // A negative window index is answered as window 0, just as GetPlayOper would map it.
        cmd.iWndIndex = std::max(0, cmd.iWndIndex);
        return;
    }
    CPlayOper *oper = GetPlayOper(cmd.iWndIndex);
    if (!oper) {
        LogNoOper("PreviewManager::SwitchVolume", __LINE__, cmd.iWndIndex);
        return;
    }
    oper->OpCmd(cmd);
}

void PreviewManager::StartVoiceTalk(int index, TAG_TALK_MODE mode)
{
    // The current mode is taken at once. When it differs from the wanted mode, the started or
    // failed notice in EmitTalkModeChanged reports the wanted mode rather than this one.
    m_iTalkMode = mode;
    if (CPlayOper *oper = GetPlayOper(index))
        oper->StartVoiceTalk(mode);
}

void PreviewManager::PTZCtrl(int index, stPTZCtrlParam &param)
{
    if (CPlayOper *oper = GetPlayOper(index))
        oper->PTZCtrl(param);
}

int PreviewManager::Start3DZoom(int index, stPointFrame &point)
{
    CPlayOper *oper = GetPlayOper(index);
    // -1 only when no operator can be made.
    if (!oper)
        return -1;
    oper->Start3DZoom(point);
    return 0;
}

void PreviewManager::RefreshDevInfo(int index, const std::string &serial, int channelNo, bool bFlash)
{
    if (CPlayOper *oper = GetPlayOper(index))
        oper->RefreshDevInfo(serial, channelNo, bFlash);
}

void PreviewManager::GetDevDetailInfo(int index, stDevDetailInfo &detail, bool bFlash)
{
    if (CPlayOper *oper = GetPlayOper(index))
        oper->SyncGetDevDetailInfo(detail, bFlash);
}

bool PreviewManager::ReadDevDetailInfo(int index, stDevDetailInfo &detail)
{
    // Never creates an operator. The cached record and the request target are copied under the
    // mutex; only the corridor read runs after the lock is released.
    CNetStreamLogic::DeviceApiTarget target;
    {
        QMutexLocker lock(&m_operMutex);
        auto it = m_opers.find(index < 0 ? 0 : index);
        if (it == m_opers.end() || !it->second || !it->second->ReadDevDetailCopy(detail, &target))
            return false;
    }
    // The GUI thread takes this mutex for every operator: a slow device must
    // not hold it.
    if (detail.bSupportCorridor)
        detail.bCorridorEnable = CNetStreamLogic::ReadCorridorEnable(target);
    return true;
}

bool PreviewManager::GetCachedDevDetail(int index, stDevDetailInfo &detail)
{
    // Unlike ReadDevDetailInfo, this may create the operator, and it makes no device request,
    // because the target is null.
    CPlayOper *oper = GetPlayOper(index);
    return oper && oper->ReadDevDetailCopy(detail, nullptr);
}

void PreviewManager::GetPlayOperStatus(int index, stPlayOperStatus &status)
{
    // A window without operator is stopped; asking makes none (a stop's
    // results would otherwise bring back the engine the stop retired).
    CPlayOper *oper = findPlayOper(index);
    if (oper) {
        oper->GetPlayOperStatus(status);
    } else {
        status = stPlayOperStatus();
        // The overlay flags of a missing window fall back to the process-wide defaults that an
        // engine starts with.
        status.bIntelligent = engine::IsIntelligentDefault();
        status.bMdetection = engine::IsMotionDetectionDefault();
    }
    // bAnyRecording covers all windows and is only ever set to true here. The walk uses a snapshot
    // and stops at the first recording window.
    for (auto &entry : snapshot()) {
        if (!entry.second)
            continue;
        bool recording = false;
        entry.second->GetRecordStatus(recording);
        if (recording) {
            status.bAnyRecording = true;
            break;
        }
    }
}

bool PreviewManager::ReadPlayOperStatus(int index, stPlayOperStatus &status)
{
    // Like GetPlayOperStatus, but this returns false for a missing window, never creates one, and
    // holds the mutex through both reads.
    QMutexLocker lock(&m_operMutex);
    auto it = m_opers.find(index < 0 ? 0 : index);
    if (it == m_opers.end() || !it->second)
        return false;
    it->second->GetPlayOperStatus(status);
    for (auto &entry : m_opers) {
        bool recording = false;
        if (entry.second)
            entry.second->GetRecordStatus(recording);
        if (recording) {
            status.bAnyRecording = true;
            break;
        }
    }
    return true;
}

void PreviewManager::SetDownloadStatus(int index, bool downloading)
{
    if (CPlayOper *oper = GetPlayOper(index))
        oper->SetDownloadStatus(downloading);
}

void PreviewManager::QDownloadControl(int index, const QString &startTime, const QString &endTime, bool bStart)
{
    // The start or the stop is only queued; nothing here waits for the download.
    CPlayOper *oper = GetPlayOper(index);
    if (!oper)
        return;
    if (bStart)
        oper->StartQDownload(startTime, endTime);
    else
        oper->StopQDownload();
}

void PreviewManager::IsSupportCorridor(int index, QObject *receiver,
                                       std::function<void(bool answered, bool supported)> done)
{
    // When no operator can be made, done is answered at once on the caller's thread with false and
    // false.
    if (CPlayOper *oper = GetPlayOper(index))
        oper->AskCorridorSupport(receiver, std::move(done));
    else if (done)
        done(false, false);
}

bool PreviewManager::SetCorridorEnable(int index, bool enable)
{
    // False when no operator can be made or when no request was started.
    CPlayOper *oper = GetPlayOper(index);
    return oper && oper->SwitchCorridor(enable);
}

bool PreviewManager::GetCorridorStatus(int index)
{
    CPlayOper *oper = GetPlayOper(index);
    return oper && oper->GetCorridorStatus();
}

bool PreviewManager::GetChannelResolution(int index, long &width, long &height)
{
    // Width and height are left as the caller passed them when no operator can be made.
    CPlayOper *oper = GetPlayOper(index);
    return oper && oper->GetChannelResolution(width, height);
}

void PreviewManager::StartCaptureJPG(int index, int mode)
{
    CPlayOper *oper = GetPlayOper(index);
    if (!oper) {
        LogNoOper("PreviewManager::StartCaptureJPG", __LINE__, index);
        return;
    }
    // A web-upload capture with the caller's mode; StartWebCaptureNotReportOSS below instead
    // captures web data with mode 0.
    oper->StartCapture(CAPTURE_WEB_UPLOAD, mode);
}

void PreviewManager::StartWebCaptureNotReportOSS(int index)
{
    CPlayOper *oper = GetPlayOper(index);
    if (!oper) {
        LogNoOper("PreviewManager::StartWebCaptureNotReportOSS", __LINE__, index);
        return;
    }
    oper->StartCapture(CAPTURE_WEB_DATA, 0);
}

// The captures and recordings of the walks below are queued to each window's
// own engine thread, so they run side by side and this thread does not wait.
// Their file names stay apart without pacing: each takes its own number of
// the process-wide file sequence.
void PreviewManager::CaptureAll()
{
    // The mutex is held through the walk while each status is read synchronously; only playing or
    // paused windows capture, and the capture goes to a file.
    QMutexLocker lock(&m_operMutex);
    for (auto &entry : m_opers) {
        if (!entry.second)
            continue;
        stPlayOperStatus status;
        entry.second->GetPlayOperStatus(status);
        if (status.iPlayState == kStatePlaying || status.iPlayState == kStatePaused)
            entry.second->StartCapture(CAPTURE_TO_FILE, 0);
    }
}

void PreviewManager::RecordAll(bool bStart)
{
    // Walks a snapshot because GetPlayOperStatus locks the mutex again. A start reaches only
    // playing windows, and a stop reaches only those that are recording.
    for (auto &entry : snapshot()) {
        if (!entry.second)
            continue;
        stPlayOperStatus status;
        GetPlayOperStatus(entry.first, status);
        if (status.iPlayState == kStatePlaying || status.iPlayState == kStateConnecting) {
            if (bStart && status.iPlayState == kStatePlaying)
                entry.second->StartRecord();
            else if (status.bRecording)
                entry.second->StopRecord();
        }
    }
}

void PreviewManager::CapturePlayingAll()
{
    // Same filter as CaptureAll, but the walk runs on a snapshot and reads each status through
    // GetPlayOperStatus, without holding the mutex during the captures.
    for (auto &entry : snapshot()) {
        if (!entry.second)
            continue;
        stPlayOperStatus status;
        GetPlayOperStatus(entry.first, status);
        if (status.iPlayState != kStatePlaying && status.iPlayState != kStatePaused)
            continue;
        entry.second->StartCapture(CAPTURE_TO_FILE, 0);
    }
}

void PreviewManager::HandleInstantRequest(int index, stInstantRequst &request)
{
    if (CPlayOper *oper = GetPlayOper(index))
        oper->HandleInstantRequest(request);
}

void PreviewManager::sendInstantRequest(CPlayOper *oper, int type, int index, HWND fishWnd, int direction)
{
    // A single request that carries the window, the fish window and the direction; callers pass -1
    // and 0 for the fields they leave unset.
    stInstantRequst request(type);
    request.iWndIndex = index;
    request.hFishWnd = fishWnd;
    request.iDirection = direction;
    oper->HandleInstantRequest(request);
}

void PreviewManager::stepInstant(int index, int direction, int value1, int value2)
{
    CPlayOper *oper = GetPlayOper(index);
    if (!oper)
        return;
    // A step is a start request with a direction and the two step values, not one of the step
    // request types.
    stInstantRequst request(kInstantStart);
    request.iDirection = direction;
    request.iStepValue1 = value1;
    request.iStepValue2 = value2;
    request.hFishWnd = GetFishPlayHwnd(index);
    oper->HandleInstantRequest(request);
}

void PreviewManager::InstantPlayKeyPress(int key, int index, int value1, int value2)
{
    // Keys other than left and right are ignored.
    if (key == Qt::Key_Left)
        stepInstant(index, kDirectionBack, value1, value2);
    else if (key == Qt::Key_Right)
        stepInstant(index, kDirectionForward, value1, value2);
}

void PreviewManager::OnKeyPress(QKeyEvent *event, int index, int value1, int value2)
{
    if (event)
        InstantPlayKeyPress(event->key(), index, value1, value2);
}

void PreviewManager::startFishPlay(bool, HWND hwnd, int index)
{
    // The bool argument is not read.
    CPlayOper *oper = GetPlayOper(index);
    if (!oper) {
        LogNullOper("PreviewManager::startFishPlay", __LINE__, index);
        return;
    }
    oper->StartFishPlay(hwnd);
}

void PreviewManager::stopFishPlay(int index)
{
    CPlayOper *oper = GetPlayOper(index);
    if (!oper) {
        LogNullOper("PreviewManager::stopFishPlay", __LINE__, index);
        return;
    }
    oper->StopFishPlay();
}

void PreviewManager::resetPlayRegion(int index)
{
    CPlayOper *oper = GetPlayOper(index);
    if (!oper) {
        LogNullOper("PreviewManager::resetPlayRegion", __LINE__, index);
        return;
    }
    oper->ResetPlayRegion();
}

void PreviewManager::setFishControlParam(int index, stFisheyeParam param)
{
    CPlayOper *oper = GetPlayOper(index);
    if (!oper) {
        LogNullOper("PreviewManager::setFishControlParam", __LINE__, index);
        return;
    }
    oper->FishControlParam(param);
}

void PreviewManager::setPlayRegion(int index, stLocationPos pos)
{
    CPlayOper *oper = GetPlayOper(index);
    if (!oper) {
        LogNullOper("PreviewManager::setPlayRegion", __LINE__, index);
        return;
    }
    oper->SetPlayRegion(pos);
}

void PreviewManager::openIntelligent(int index, bool bOpen)
{
    CPlayOper *oper = GetPlayOper(index);
    if (!oper) {
        LogNullOper("PreviewManager::openIntelligent", __LINE__, index);
        return;
    }
    oper->OpenIntelligent(bOpen);
}

void PreviewManager::openMdetection(int index, bool bOpen)
{
    CPlayOper *oper = GetPlayOper(index);
    if (!oper) {
        LogNullOper("PreviewManager::openMdetection", __LINE__, index);
        return;
    }
    oper->OpenMdetection(bOpen);
}

void PreviewManager::SubToolFunction(int index, int type, bool bChecked, int param)
{
    // The window's operator is made if it is missing, even for a type that does nothing.
    CPlayOper *oper = GetPlayOper(index);
    if (!oper)
        return;
    switch (type) {
    case SUBTOOL_SOUND_A:
    case SUBTOOL_SOUND_B:
        // A param of 1 opens the sound; any other value closes it.
        if (param == 1)
            oper->OpenSound();
        else
            oper->CloseSound();
        break;
    case SUBTOOL_CAPTURE:
        oper->StartCapture(CAPTURE_TO_FILE, 0);
        break;
    case SUBTOOL_RECORD_E:
        if (bChecked)
            oper->StartRecord();
        else
            oper->StopRecord();
        break;
    case SUBTOOL_TALK:
        oper->StartVoiceTalk(static_cast<TAG_TALK_MODE>(param));
        // The mode asked for becomes the wanted one, which the later talk notices report.
        m_iTalkModeWanted = param;
        break;
    case SUBTOOL_STOPTALK_E:
        oper->StopVoiceTalk();
        break;
    case SUBTOOL_INSTANT:
        // Only this start request carries the window index and the fish window; the other replay
        // requests send -1 and 0.
        sendInstantRequest(oper, kInstantStart, index, GetFishPlayHwnd(index), -1);
        break;
    case SUBTOOL_INSTANT_BACK:
        sendInstantRequest(oper, kInstantStepBack, -1, 0, -1);
        break;
    case SUBTOOL_INSTANT_FORWARD:
        sendInstantRequest(oper, kInstantStepForward, -1, 0, -1);
        break;
    case SUBTOOL_INSTANT_SAVE:
        sendInstantRequest(oper, kInstantSave, -1, 0, -1);
        break;
    case SUBTOOL_INSTANT_STOP:
        sendInstantRequest(oper, kInstantStop, -1, 0, -1);
        break;
    case SUBTOOL_PAUSE:
        oper->PlayBackPause();
        break;
    case SUBTOOL_RESUME:
        oper->PlayBackResume();
        break;
    case SUBTOOL_STOP_PLAYBACK:
        // bChecked decides whether the stop clears the playback data.
        oper->StopPlayBack(bChecked, 0);
        break;
    case SUBTOOL_RECORD_START:
        oper->StartRecord();
        break;
    case SUBTOOL_RECORD_STOP:
        oper->StopRecord();
        break;
    case SUBTOOL_CLOSE:
        // A non-zero param closes a playback and clears its data, while zero closes a live view.
        // Either way the binding is reset after the stop is queued.
        if (param != 0)
            oper->StopPlayBack(true, 0);
        else
            oper->StopPreView();
        oper->ResetDevice();
        break;
    default:
        break;
    }
}

void PreviewManager::PlaybackToolFunction(int index, int type, bool bFlag, int value)
{
    // The operator is made even for the commands that act on all windows.
    CPlayOper *oper = GetPlayOper(index);
    if (!oper)
        return;
    switch (type) {
    case PBTOOL_PAUSE:
        // A non-zero value pauses or resumes every playback window. Otherwise only this window is
        // affected, and only when it has a playback.
        if (value != 0)
            PauseAll(bFlag);
        else if (!HasPlayback(oper))
            break;
        else if (bFlag)
            oper->PlayBackPause();
        else
            oper->PlayBackResume();
        break;
    case PBTOOL_STOP_ALL:
        StopAllPlayBack(false);
        break;
    case PBTOOL_CAPTURE_ALL:
        CapturePlayingAll();
        break;
    case PBTOOL_STOP_ALL_CLEAR:
        StopAllPlayBack(true);
        break;
    case PBTOOL_SCALE_A:
    case PBTOOL_SCALE_B:
        oper->SetPlayBackScale(value);
        break;
    case PBTOOL_STEP_FORWARD:
        sendInstantRequest(oper, kInstantStart, -1, GetFishPlayHwnd(index), kDirectionForward);
        break;
    case PBTOOL_STEP_BACK:
        sendInstantRequest(oper, kInstantStart, -1, GetFishPlayHwnd(index), kDirectionBack);
        break;
    default:
        break;
    }
}

void PreviewManager::slotInsTransSucess(int iwndIndex, int type, bool param, int param1)
{
    // Answers of a deleted window's replay bring no operator back.
    if (!findPlayOper(iwndIndex))
        return;
    // Replays the tool command as if it were pressed, with param as bChecked and param1 as the
    // tool's param.
    SubToolFunction(iwndIndex, type, param, param1);
}

void PreviewManager::slotAsyncStartRealPlay()
{
    // sender() is the operator that emitted the signal; emitStartNotice maps it back to its window
    // index.
    emitStartNotice(sender(), true);
}

void PreviewManager::slotAsyncStartSearchRecord()
{
    emitStartNotice(sender(), false);
}

void PreviewManager::emitStartNotice(QObject *sender, bool realPlay)
{
    // Walks the whole map, so an operator that is no longer in it sends no notice.
    for (auto &entry : m_opers) {
        if (entry.second != sender)
            continue;
        if (realPlay)
            emit SigStartPreView(entry.first);
        else
            emit SigStartPlayBack(entry.first);
    }
}

bool PreviewManager::IsStaleLiveResult(const stPlayResultParam &param)
{
    // Only live-play and session results can be stale.
    switch (param.enMsgType) {
    case PLAYRESULT_SESSION_FAILED:
    case PLAYRESULT_REALPLAY_CONNECTING:
    case PLAYRESULT_REALPLAY_STARTED:
    case PLAYRESULT_REALPLAY_STOPPED:
    case PLAYRESULT_REALPLAY_START_FAILED:
    case PLAYRESULT_REALPLAY_EXCEPTION:
    case PLAYRESULT_REALPLAY_RECONNECTING:
    case PLAYRESULT_REALPLAY_RECONNECT_FAILED:
    case PLAYRESULT_NO_STREAM:
    case PLAYRESULT_ALL_STOPPED:
    case PLAYRESULT_DEVINFO_FAILED:
    case PLAYRESULT_DEVINFO_UPDATED:
    case PLAYRESULT_KEEP_LIVE:
        break;
    default:
        return false; // talk, capture, record, playback ...: each is its own answer
    }
    // A liveRequest of 0 carries no number and always counts as current. For example, a result
    // numbered 3 is stale once the window's operator has queued request 5, and current when it
    // carries 5.
    if (param.liveRequest == 0)
        return false;
    // A window whose operator a stop retired plays nothing of it any more.
    const CPlayOper *oper = findPlayOper(param.iWndIndex);
    return !oper || param.liveRequest < oper->LiveRequest();
}

void PreviewManager::PlayMsgCB(stPlayResultParam param, void *user)
{
    // user is the manager, as set in makePlayOper; a null user drops the result.
    auto *manager = static_cast<PreviewManager *>(user);
    if (!manager)
        return;
    manager->handleResult(param);
}

void PreviewManager::handleResult(stPlayResultParam &param)
{
    // A late result of a deleted window must not bring back an operator (and
    // its engine threads): look it up only.
    CPlayOper *oper = findPlayOper(param.iWndIndex);
    const int index = param.iWndIndex;
    // Only the types listed get their own signal; every result, listed or not, then goes out as
    // sig_ReportPlayResult.
    switch (param.enMsgType) {
    case PLAYRESULT_SEARCH_FINISHED:
        emit SigRecordSearchEnd(index, param.vecRecordFrame);
        break;
    case PLAYRESULT_TALK_STARTED:
        EmitTalkModeChanged(oper, index, TALK_STATUS_STARTED);
        break;
    case PLAYRESULT_TALK_STOPPED:
        EmitTalkModeChanged(oper, index, TALK_STATUS_STOPPED);
        break;
    case PLAYRESULT_TALK_EXCEPTION:
    case PLAYRESULT_TALK_START_FAILED:
        EmitTalkModeChanged(oper, index, TALK_STATUS_FAILED);
        break;
    case PLAYRESULT_RECORD_STARTED:
    case PLAYRESULT_RECORD_SAVED:
    case PLAYRESULT_REGION_NOT_SET:
    case PLAYRESULT_INSTANT_ANSWER_A:
    case PLAYRESULT_INSTANT_ANSWER_B:
    case PLAYRESULT_INSTANT_STOPPED:
    case PLAYRESULT_INSTANT_POSITION:
    case PLAYRESULT_INSTANT_END:
    case PLAYRESULT_INSTANT_STOPPED_RESUMED:
    case PLAYRESULT_RESERVED_59:
    case PLAYRESULT_ALL_STOPPED:
        emit SigHandlePlayMsg(param);
        break;
    case PLAYRESULT_INSTANT_SAVED:
        // An instant-save answer loops back through sig_InsTransSucess as a tool command for the
        // same window; slotInsTransSucess drops it if the window has no operator any more.
        emit sig_InsTransSucess(index, kInsTransTool, false, 0);
        break;
    default:
        break;
    }
    CTimePrint timing(434, "PreviewManager::PlayMsgCB", "ZLEM", 0);
    emit sig_ReportPlayResult(param);
}

void PreviewManager::EmitTalkModeChanged(CPlayOper *, int index, enTalkStatus status)
{
    // Started and failed notices restore the wanted mode first, while a stopped notice keeps the
    // current one. The operator argument is not read.
    if ((status == TALK_STATUS_STARTED || status == TALK_STATUS_FAILED) && m_iTalkMode != m_iTalkModeWanted)
        m_iTalkMode = m_iTalkModeWanted;
    emit SigTalkModeChanged(index, static_cast<TAG_TALK_MODE>(m_iTalkMode), status);
}
