// CNetStreamLogic: the SDK session, live view (start, stop, quality) and the
// reconnection timer. The slots run on the engine thread, except
// slot_StartReconnect (reconnect thread), which copies the bound channel
// under its lock and reaches the session only through the wrapper's
// serialisation. No slot holds the engine mutex while it frees the session
// or stops the player: the SDK's and the player's callbacks take it.
#include "CNetStreamLogic.h"

#include "CPublicConfig.h"
#include "EngineWait.h"
#include "tressic/Tressic.h"
#include "win32/Clock.h"

#include <QDateTime>
#include <algorithm>
#include <ctime>

namespace {

const char kModule[] = "CVorla";
// A separate module tag for the timing log of a play start.
const char kTimesModule[] = "OpCountTimes";

// SDK configuration keys of the session start.
constexpr int kConfigKey2 = 2;
constexpr int kConfigFastStream = 13;
// Quality levels.
constexpr int kMinLevel = 0;
// DoSetVideoLevel clamps to this range, so 5 becomes 3 and -1 becomes 0.
constexpr int kMaxLevel = 3;
// Pause between the stop and the restart of a quality change.
constexpr int kLevelRestartWaitMs = 10;

} // namespace

// Returns at once if a session is already held, so the config keys are set only for a new session.
bool CNetStreamLogic::InitTesmarParam()
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "start initsdk");
    if (m_tesmar.IsSessionHeld())
        return true;
    CPublicConfig *config = CPublicConfig::GetInstance();
    m_tesmar.Tesmar_SetConfigInfo_SDK(kConfigKey2, 0);
    m_tesmar.Tesmar_SetConfigInfo_SDK(kConfigFastStream, config->IsSupportFastStream() ? 1 : 0);
    const QString token = config->GetAccessToken();
    // Without a token it fails before any allocation, so there is nothing for endSession to free.
    if (token.isEmpty()) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "initsdk: no access token");
        return false;
    }
    // The steps run in order: token, then the session with the message callback, then the data
    // callback. The first non-zero result skips the rest and frees whatever was set up. Both
    // callbacks are given this, so the object must outlive the session.
    int result = m_tesmar.Tesmar_SetAccessToken_SDK(token.toStdString());
    if (result == 0)
        result = m_tesmar.Tesmar_AllocSessionEx_SDK(&CNetStreamLogic::Tesmar_MsgHandlerCB, this);
    if (result == 0)
        result = m_tesmar.Tesmar_SetDataCallBack_SDK(&CNetStreamLogic::Tesmar_DataCB, this);
    if (result != 0) {
        logLastError();
        endSession();
        return false;
    }
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "end initsdk");
    return true;
}

bool CNetStreamLogic::EndSession()
{
    endSession();
    return true;
}

void CNetStreamLogic::logLastError()
{
    TressicLog(TRESSIC_ERROR, kModule, "%s", CTesmarWapper::GetLastErrorText().c_str());
}

// Stops recording, talk and instant replay, using the channel that is still bound. It then reports
// ALL_STOPPED if asked, marks the device as changed and sets the corridor state back to -1 (not
// read).
void CNetStreamLogic::ResetForNewPlay(bool report, bool liveStarting)
{
    if (m_bRecording)
        DoStopRecord();
    if (m_bTalking)
        DoStopVoiceTalk(false);
    resetInstantReplay();
    if (report) {
        stPlayResultParam param(PLAYRESULT_ALL_STOPPED, m_iWndIndex, 0);
        param.liveStarting = liveStarting;
        Report(param);
    }
    m_bDeviceChanged = true;
    m_iCorridorState = -1;
}

// The new model's value is not used; the call only resets.
void CNetStreamLogic::slot_ChangePlayModel(int)
{
    ResetForNewPlay(true);
}

void CNetStreamLogic::slot_StartRealPlay(stCameraInfo stPlayParam, bool bMulti)
{
    // The tick is taken at slot entry, so beginOperation measures from here and not from the start
    // call.
    const uint64_t tick = win32::GetTickCount64();
    TressicLog(TRESSIC_INFO, kTimesModule, "[%s (%d)] : emit slot_StartRealPlay:%d", "slot_StartRealPlay", __LINE__,
               static_cast<int>(clock()));
    m_bDeviceChanged = true;
    m_iCorridorState = -1;
    // The reset runs before bindCamera, so recording and talk are stopped on the old channel.
    ResetForNewPlay(true, true);
    bindCamera(stPlayParam);
    m_bPlayRequested = true;
    m_bPlayerRefused = false;
    m_iConnectChecks = 0;
    m_bMultiPreview = bMulti;
    beginOperation(OPER_LIVE, "预览总耗时", "预览前置耗时", tick);
    DoStartRealPlayWithStreamType(-1, stPlayParam.iVideoLevel);
}

// Starts from the current binding, so fields not set here keep their values: stream type and the
// playback start, end and record type. BindChannel then publishes the result for the reconnect
// thread.
void CNetStreamLogic::bindCamera(const stCameraInfo &camera)
{
    CPublicConfig *config = CPublicConfig::GetInstance();
    stBoundChannel bound = GetBoundChannel();
    bound.strDeviceSerial = camera.strDeviceSerial.toStdString();
    bound.iChannelNo = camera.iChannelNo;
    bound.hPlayWnd = camera.hPlayWnd;
    bound.strStoreName = camera.strStoreName;
    bound.strChannelId = camera.strChannelId;
    bound.strDeviceModel = camera.strDeviceModel;
    bound.strChannelName = camera.strChannelName;
    bound.strAppKey = config->GetAppKey();
    bound.strPlatformId = config->GetPlatformId();
    bound.strStreamKey = camera.strValidateCode.toStdString();
    bound.iDeviceClass = camera.iDeviceClass;
    bound.strChannelCode = camera.strChannelCode.toStdString();
    BindChannel(bound);
    m_pDavo->SetPlayWnd(camera.hPlayWnd);
    m_pDavo->SetStreamKey(bound.strStreamKey);
}

bool CNetStreamLogic::DoStartRealPlayWithStreamType(int streamType, int level)
{
    {
        std::lock_guard<std::mutex> lock(m_bindMutex);
        // Stored under m_bindMutex because slot_StartReconnect reads it, through GetBoundChannel,
        // on its own thread.
        m_bound.iStreamType = streamType;
    }
    m_iPlayModel = MODEL_LIVE;
    nameDumpFile();
    // If the session fails, the failure is reported and the state set to connecting. The method
    // then goes on to the connecting report and the start attempt below.
    if (!InitTesmarParam()) {
        stPlayResultParam failed(PLAYRESULT_SESSION_FAILED, m_iWndIndex, CTesmarWapper::Tesmar_GetLastErrorCode_SDK());
        Report(failed);
        SetPlayState(STATE_CONNECTING);
    }
    stPlayResultParam connecting(PLAYRESULT_REALPLAY_CONNECTING, m_iWndIndex, 0);
    Report(connecting);

    const stBoundChannel bound = GetBoundChannel();
    int result = -1;
    // Only these two device classes try a start. Any other class keeps result -1 and takes the
    // failure path.
    if (bound.iDeviceClass == VEL_DEV || bound.iDeviceClass == GB_CODE_DEV) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule,
                     "start level:%d,start preview with level channel name:%s,serial:%s,channel:%d,window:%d", level,
                     bound.strChannelName.toUtf8().constData(), bound.strDeviceSerial.c_str(), bound.iChannelNo,
                     static_cast<int>(m_iWndIndex));
        statStart(TIMER_QUALITY_OR_SEARCH, "预览前设置清晰度耗时");
        // The quality is set before the stream is requested. A failed quality change does not stop
        // the start.
        DoSetVideoLevel(level);
        statLiveStreamRequest();
        result = m_tesmar.Tesmar_StartRealPlayEx_SDK(0, bound.strDeviceSerial, bound.iChannelNo, bound.strStreamKey);
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "end level,%d", CTesmarWapper::Tesmar_GetLastErrorCode_SDK());
    }
    if (result != 0) {
        // The refusal is this start's result: no no-data check may later
        // overwrite it with a stall, nor start a reconnect.
        m_bPlayRequested = false;
        m_iConnectChecks = -1;
        SetPlayState(STATE_CONNECTING);
        logLastError();
        // The error code is read before the stop and endSession, which could replace the SDK's
        // last error.
        const int code = CTesmarWapper::Tesmar_GetLastErrorCode_SDK();
        m_tesmar.Tesmar_StopRealPlayEx_SDK();
        endSession();
        if (m_iPlayModel == MODEL_LIVE) {
            stPlayResultParam failed(PLAYRESULT_REALPLAY_START_FAILED, m_iWndIndex, code);
            Report(failed);
        }
        return false;
    }
    // The volume is reset only on a successful start.
    m_iVolume = 0;
    return true;
}

bool CNetStreamLogic::DoSetVideoLevel(int level)
{
    level = std::max(kMinLevel, std::min(kMaxLevel, level));
    const stBoundChannel bound = GetBoundChannel();
    // GB code devices return true without calling the SDK, so m_iVideoLevel is not updated and no
    // report is sent.
    if (bound.iDeviceClass == GB_CODE_DEV)
        return true;
    TRESSIC_LOGF(TRESSIC_INFO, kModule,
                 "start Tesmar_SetVideoLevel_SDK chName:%s,DevSerial:%s,chNo:%d,nWndInxex:%d,iLevel=%d",
                 bound.strChannelName.toUtf8().constData(), bound.strDeviceSerial.c_str(), bound.iChannelNo,
                 static_cast<int>(m_iWndIndex), level);
    if (m_tesmar.Tesmar_SetVideoLevel_SDK(bound.strDeviceSerial, bound.iChannelNo, level) != 0) {
        logLastError();
        TRESSIC_LOGF(TRESSIC_ERROR, kModule,
                     "Tesmar_SetVideoLevel_SDK failed! chName:%s,DevSerial:%s,chNo:%d,nWndInxex:%d, iLevel=%d",
                     bound.strChannelName.toUtf8().constData(), bound.strDeviceSerial.c_str(), bound.iChannelNo,
                     static_cast<int>(m_iWndIndex), level);
        return false;
    }
    // Only after the SDK accepts the level are the device details refreshed, the level stored and
    // the details reported.
    RequestDevDetail(true);
    m_iVideoLevel = level;
    stPlayResultParam param(PLAYRESULT_DEVINFO_UPDATED, m_iWndIndex, 0);
    param.stDevDetail = GetDevDetail();
    Report(param);
    return true;
}

void CNetStreamLogic::slot_SetVideoLevel(int iLevel)
{
    const uint64_t tick = win32::GetTickCount64();
    // GB code devices return before anything is stopped, so their stream keeps playing.
    if (GetBoundChannel().iDeviceClass == GB_CODE_DEV) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "GB_CODE_DEV not support to SetVideoLevel");
        return;
    }
    // Order: reset, stop, wait kLevelRestartWaitMs, clear the connect flags, then restart at the
    // new level.
    ResetForNewPlay(true);
    DoStopRealPlay();
    engine::Wait(kLevelRestartWaitMs);
    m_bPlayRequested = true;
    m_bPlayerRefused = false;
    m_iConnectChecks = 0;
    beginOperation(OPER_QUALITY, "设置清晰度总耗时", "设置清晰度前置耗时", tick);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "nLevel=%d, nWndIndex=%d", iLevel, static_cast<int>(m_iWndIndex));
    DoStartRealPlayWithStreamType(-1, iLevel);
}

void CNetStreamLogic::slot_StopRealPlay()
{
    // The stream is stopped before the reset, and the session is ended only after the replay
    // buffer has been released.
    DoStopRealPlay();
    ResetForNewPlay(true);
    // Each window kept its replay ring (5 MB and more) until its next live
    // view; a stopped view has no use for it.
    m_pInstant->ReleaseBuffer();
    endSession();
}

bool CNetStreamLogic::DoStopRealPlay()
{
    // Late data must not count as the first picture of a new play.
    m_bFirstData = true;
    if (m_bRecording)
        DoStopRecord();
    CloseSound();
    if (m_bTalking)
        DoStopVoiceTalk(false);
    // The flags are cleared whatever the result, so no connect check follows a stop.
    const int result = m_tesmar.Tesmar_StopRealPlayEx_SDK();
    m_bPlayRequested = false;
    m_iConnectChecks = -1;
    const stBoundChannel bound = GetBoundChannel();
    const bool ok = result == 0;
    // A window without a session or a live stream had nothing to stop.
    const bool idle = result == CTesmarWapper::kNoSession || result == HALVANE_ERR_NOT_PLAYING;
    // After a stop, m_bFirstData is false on success. On failure it is true only while a session
    // is still held.
    m_bFirstData = ok ? false : m_tesmar.IsSessionHeld();
    TRESSIC_LOGF(ok || idle ? TRESSIC_INFO : TRESSIC_ERROR, kModule,
                 "stop realplay %s chName:%s,DevSerial:%s,chNo:%d,nWndInxex:%d,code:%d",
                 ok     ? "ok"
                 : idle ? "idle"
                        : "failed",
                 bound.strChannelName.toUtf8().constData(), bound.strDeviceSerial.c_str(), bound.iChannelNo,
                 static_cast<int>(m_iWndIndex), result);
    // The state becomes STOPPED even when the stop failed.
    SetPlayState(STATE_STOPPED);
    return ok;
}

void CNetStreamLogic::slot_StartReconnect()
{
    // Runs on the reconnect thread and works from a copy of the bound channel.
    if (!m_bReconnectWanted)
        return;
    const stBoundChannel bound = GetBoundChannel();
    const bool classKnown = bound.iDeviceClass == VEL_DEV || bound.iDeviceClass == GB_CODE_DEV;
    if (m_iPlayModel == MODEL_LIVE) {
        // The new attempt gets its own connect time.
        m_iConnectChecks = 0;
        int result = -1;
        if (classKnown)
            result = m_tesmar.Tesmar_StartPlayWithStreamType_SDK(0, bound.strDeviceSerial, bound.iChannelNo,
                                                                 bound.strStreamKey, bound.iStreamType);
        TRESSIC_LOGF(TRESSIC_INFO, kModule,
                     "realPlay reconnect... iPlayRet = %d,m_iStreamType = %d,serial:%s,channel:%d", result,
                     bound.iStreamType, bound.strDeviceSerial.c_str(), bound.iChannelNo);
        return;
    }
    // Playback restarts from m_tPlayTime when it is positive, formatted as local time "yyyy-MM-dd
    // hh:mm:ss". Otherwise it uses the bound start time.
    const time_t playTime = m_tPlayTime;
    const QString start =
        playTime > 0 ? QDateTime::fromSecsSinceEpoch(playTime).toString("yyyy-MM-dd hh:mm:ss") : bound.strStartTime;
    int result = -1;
    if (bound.iDeviceClass == VEL_DEV) {
        result = m_tesmar.Tesmar_StartPlayBackEx_SDK(0, bound.strDeviceSerial, bound.iChannelNo, bound.strStreamKey,
                                                     start.toStdString(), bound.strEndTime.toStdString());
    } else if (bound.iDeviceClass == GB_CODE_DEV) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "playBack reconnect start:%s", start.toUtf8().constData());
        const auto record =
            CTesmarWapper::MakeTimeRecord(start.toStdString(), bound.strEndTime.toStdString(), bound.iRecordType);
        result = m_tesmar.Tesmar_StartPlayBackNoCheck_SDK(0, bound.strDeviceSerial, bound.strChannelCode,
                                                          bound.iChannelNo, bound.strStreamKey, record);
    }
    // The result is only logged; nothing is reported to the window.
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "playBack reconnect... iPlayRet = %d,,serial:%s,channel:%d", result,
                 bound.strDeviceSerial.c_str(), bound.iChannelNo);
}
