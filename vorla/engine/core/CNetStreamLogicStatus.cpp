// The engine's answers to the front end's synchronous questions (status,
// device details, picture size) and its display requests (fisheye view, play
// region, overlays). They run on the caller's thread and read the engine's
// state through its atomics and copy-out accessors.
#include "CDeviceDetail.h"
#include "CInstancePlay.h"
#include "CNetStreamLogic.h"
#include "CTimePrint.h"
#include "tressic/Tressic.h"

namespace {

const char kModule[] = "CVorla";

// Playing or paused: a picture is on screen. Fisheye needs one.
bool IsShowingState(int state)
{
    return state == CNetStreamLogic::STATE_PLAYING || state == CNetStreamLogic::STATE_PAUSED;
}

} // namespace

time_t CNetStreamLogic::GetCurrentPlayTime() const
{
    return m_tPlayTime;
}

bool CNetStreamLogic::IsPlayRegionSet() const
{
    return m_bPlayRegion;
}

// Fills the status from the engine's flags. Volume reads 0 while stopped or connecting, and sound
// counts as closed during a talk. For a playback with data, it also reads the play time off the
// picture's time overlay.
void CNetStreamLogic::slot_GetPlayOperStatus(stPlayOperStatus &stParam)
{
    const int state = m_iPlayState;
    stParam.iModel = m_iPlayModel;
    stParam.bAutoCapture = m_bCaptureToFile;
    stParam.bRecording = m_bRecording;
    stParam.bTalking = m_bTalking;
    stParam.bInstantPlaying = m_pInstant->IsInstantPlaying();
    stParam.iVolume = state == STATE_STOPPED || state == STATE_CONNECTING ? 0 : m_iVolume.load();
    stParam.iPlayState = state;
    stParam.iPlayScale = m_iPlaySpeed;
    stParam.bFirstData = m_bFirstData;
    stParam.iVideoLevel = m_iVideoLevel;
    stParam.bInstantFlag = m_bInstantInPlayback;
    stParam.bFishEye = m_bFishEye;
    stParam.bSoundOpen = !m_bTalking && m_pDavo->IsSoundOpen();
    stParam.bIntelligent = m_bIntelligent;
    stParam.bMdetection = m_bMdetection;
    stParam.bDownloading = m_bDownloading;
    // Live view, or a playback before its first data, leaves tPlayTime as the caller gave it.
    if (m_iPlayModel != MODEL_PLAYBACK || !m_bFirstData)
        return;
    uint64_t seq = 0;
    {
        std::lock_guard<std::mutex> lock(m_playTimeMutex);
        // While a seek's time is held, that time is reported and the picture is not read.
        if (m_bSeekTimeHeld) {
            stParam.tPlayTime = m_tPlayTime;
            return;
        }
        // The sequence number is taken so that a seek between this read and the write below can be
        // detected.
        seq = m_playTimeSeq;
    }
    // Year, month, day, hour, minute and second, in the order the date and time below are built
    // from.
    int shown[6] = {};
    if (!GetCurrentOsdTime(shown))
        return;
    const QDateTime when(QDate(shown[0], shown[1], shown[2]), QTime(shown[3], shown[4], shown[5]));
    // An unreadable overlay, for example all zeros, leaves both the stored and the reported time
    // untouched.
    if (!when.isValid())
        return;
    std::lock_guard<std::mutex> lock(m_playTimeMutex);
    // A seek since the look at the picture: that picture is the old stream's.
    if (!m_bSeekTimeHeld && seq == m_playTimeSeq)
        m_tPlayTime = when.toSecsSinceEpoch();
    stParam.tPlayTime = m_tPlayTime;
}

void CNetStreamLogic::slot_SetDownloadStatus(bool bIsDownload)
{
    m_bDownloading = bIsDownload;
}

void CNetStreamLogic::slot_GetRecordStatus(bool &bRecord)
{
    bRecord = m_bRecording;
}

// Resets the record and fills the corridor from the engine's state. It fills the identity and
// fetches under the request lock, then stores the result as the cached detail even when the fetch
// failed.
bool CNetStreamLogic::DoGetDevDetailInfo(stDevDetailInfo &stDevDetail)
{
    CTimePrint timing(3650, "CNetStreamLogic::DoGetDevDetailInfo", "ZLEM", 0);
    stDevDetail.Reset();
    // Each fresh request has its own re-fetches.
    stDevDetail.iRetryCount = 0;
    // -1 means the state is not yet known. It is then learnt from the flag the reset record
    // carries and kept as 1 or 0. Later calls read any value of 1 or more as supported.
    if (m_iCorridorState < 0) {
        m_iCorridorState = stDevDetail.bSupportCorridor ? 1 : 0;
        stDevDetail.bSupportCorridor = m_iCorridorState == 1;
    } else {
        stDevDetail.bSupportCorridor = m_iCorridorState >= 1;
    }
    if (stDevDetail.bSupportCorridor)
        stDevDetail.bCorridorEnable = GetCorridorEnable();
    const stBoundChannel bound = GetBoundChannel();
    bool result = false;
    {
        // The whole fetch holds this lock, so one engine's detail requests run one at a time. The
        // request copy is stored before the fetch.
        std::lock_guard<std::mutex> lock(m_devRequestMutex);
        stDevDetail.iWndIndex = m_iWndIndex;
        stDevDetail.iDeviceClass = bound.iDeviceClass;
        stDevDetail.iVideoLevel = m_iVideoLevel;
        stDevDetail.strDevSerial = QString::fromStdString(bound.strDeviceSerial);
        stDevDetail.iChannelNo = bound.iChannelNo;
        stDevDetail.bFlash = false;
        m_stDevRequest = stDevDetail;
        m_stDevRequest.iRequestTick = static_cast<int>(CTimePrint::Now());
        result = GetDevDetail(stDevDetail);
    }
    std::lock_guard<std::mutex> lock(m_bindMutex);
    m_stDevDetail = stDevDetail;
    return result;
}

// True only when the class check passes and FetchDetail succeeds. Only then is the updated detail
// emitted, under the report lock. The logged iRet is always 0.
bool CNetStreamLogic::GetDevDetail(stDevDetailInfo &stDevDetail)
{
    // Only ordinary devices, or any record while the engine shows a code device.
    if (stDevDetail.iDeviceClass != VEL_DEV && GetBoundChannel().iDeviceClass != GB_CODE_DEV)
        return false;
    if (!CDeviceDetail::FetchDetail(&m_tesmar, stDevDetail))
        return false;
    stDevDetail.iRetryCount = 0;
    TressicLog(TRESSIC_INFO, kModule,
               "[%s (%d)] : Tesmar_Data_GetDevDetailInfo_SDK iRet = %d,m_iVideoLevel=%d,stDevDetail.iVideoLevel=%d,"
               "m_strDeviceSerial = %s, m_iChannelNo = %d,",
               "CNetStreamLogic::GetDevDetail", __LINE__, 0, m_iVideoLevel.load(), stDevDetail.iVideoLevel,
               stDevDetail.strDevSerial.toLocal8Bit().constData(), stDevDetail.iChannelNo);
    stPlayResultParam param(PLAYRESULT_DEVINFO_UPDATED, stDevDetail.iWndIndex, 0);
    param.stDevDetail = stDevDetail;
    std::lock_guard<std::mutex> lock(m_reportMutex);
    emit sig_ReportPlayResult(param);
    return true;
}

// Reads no device details and always returns true. Only the corridor enable is asked live.
bool CNetStreamLogic::GetCachedDevDetail(stDevDetailInfo &stDevDetail)
{
    stDevDetail = GetDevDetail();
    // The corridor can be switched from elsewhere: its state is read live.
    if (stDevDetail.bSupportCorridor)
        stDevDetail.bCorridorEnable = GetCorridorEnable();
    return true;
}

// Asks the device's capabilities on every call. The enable is read only when supported, and both
// answers are stored.
bool CNetStreamLogic::slot_GetIsSupportCorridor()
{
    const bool supported = GetDevCapabilities();
    const bool enabled = supported && GetCorridorEnable();
    StoreCorridorSupport(supported, enabled);
    return supported;
}

// An unsupported corridor leaves the stored enable flag as it was.
void CNetStreamLogic::StoreCorridorSupport(bool supported, bool enabled)
{
    m_iCorridorState = supported ? 1 : 0;
    std::lock_guard<std::mutex> lock(m_bindMutex);
    m_stDevDetail.bSupportCorridor = supported;
    if (supported)
        m_stDevDetail.bCorridorEnable = enabled;
}

// Writes the bound channel's identity into the cached detail before copying it, so the cache
// follows the binding. The device class goes only on the copy.
stDevDetailInfo CNetStreamLogic::ReadDevDetailCopy()
{
    const stBoundChannel bound = GetBoundChannel();
    stDevDetailInfo copy;
    {
        std::lock_guard<std::mutex> lock(m_bindMutex);
        m_stDevDetail.strDevSerial = QString::fromStdString(bound.strDeviceSerial);
        m_stDevDetail.iChannelNo = bound.iChannelNo;
        m_stDevDetail.bFlash = false;
        copy = m_stDevDetail;
    }
    copy.iDeviceClass = bound.iDeviceClass;
    return copy;
}

bool CNetStreamLogic::slot_SyncCorridorEnable(bool bEnable)
{
    return DoCorridorEnable(bEnable);
}

// The caller first gets the cached detail. A refresh after a device change fetches in full.
// Without a change it only refreshes the corridor enable and answers false. Without a refresh, the
// cached read answers true.
bool CNetStreamLogic::slot_GetDevDetailInfo(stDevDetailInfo &stDevDetail, bool bFlash)
{
    const stBoundChannel bound = GetBoundChannel();
    {
        std::lock_guard<std::mutex> lock(m_bindMutex);
        m_stDevDetail.strDevSerial = QString::fromStdString(bound.strDeviceSerial);
        m_stDevDetail.iChannelNo = bound.iChannelNo;
        m_stDevDetail.bFlash = false;
        stDevDetail = m_stDevDetail;
    }
    bool result = false;
    if (bFlash) {
        if (m_bDeviceChanged) {
            stDevDetailInfo fresh = GetDevDetail();
            result = DoGetDevDetailInfo(fresh);
            // Cleared even after a failed fetch, so a retry needs another bind that sets it.
            m_bDeviceChanged = false;
        } else if (GetDevDetail().bSupportCorridor) {
            const bool enabled = GetCorridorEnable();
            std::lock_guard<std::mutex> lock(m_bindMutex);
            m_stDevDetail.bCorridorEnable = enabled;
        }
        stDevDetail = GetDevDetail();
    } else {
        result = GetCachedDevDetail(stDevDetail);
    }
    stDevDetail.iDeviceClass = bound.iDeviceClass;
    return result;
}

// Always true. Zero sizes stay if the player gives none.
bool CNetStreamLogic::slot_SyncGetChannelResolution(long &lW, long &lH)
{
    int width = 0, height = 0;
    m_pDavo->GetResolution(width, height);
    lW = width;
    lH = height;
    return true;
}

void CNetStreamLogic::slot_startFishPlay(HWND hd)
{
    if (!IsShowingState(m_iPlayState))
        return;
    // On success the view starts at pan, tilt and zoom 0.
    m_bFishEye = m_pDavo->enable_FEC_play(hd);
    if (m_bFishEye) {
        m_pDavo->FEC_SetPreviewParam(0, 0, 0);
        return;
    }
    TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : start fisheye failed", "slot_startFishPlay", __LINE__);
    stPlayResultParam param(PLAYRESULT_FISHEYE_FAILED, m_iWndIndex, 0);
    Report(param);
}

void CNetStreamLogic::slot_stopFishPlay()
{
    m_pDavo->del_FEC_port();
    m_bFishEye = false;
}

void CNetStreamLogic::slot_setcontrolParam(stFisheyeParam stParam)
{
    m_pDavo->FEC_SetPreviewParam(stParam.fPan, stParam.fTilt, stParam.fZoom);
}

// A zero width or height is ignored. A negative one, for example left 0.2 and right 0.1, resets
// the region.
void CNetStreamLogic::slot_setplayRegion(stLocationPos stLocation)
{
    const float width = stLocation.fRight - stLocation.fLeft;
    const float height = stLocation.fBottom - stLocation.fTop;
    if (width == 0 || height == 0)
        return;
    if (width < 0 || height < 0) {
        slot_resetPlayRegion();
        return;
    }
    // The flag holds the player's own answer, so a failed set reads as no region.
    m_bPlayRegion = m_pDavo->setPlayRegion(stLocation);
    if (m_bPlayRegion)
        return;
    stPlayResultParam param(PLAYRESULT_REGION_NOT_SET, m_iWndIndex, 0);
    Report(param);
}

void CNetStreamLogic::slot_resetPlayRegion()
{
    // A default region clears the player's region.
    m_pDavo->setPlayRegion(stLocationPos());
    m_bPlayRegion = false;
}

void CNetStreamLogic::slot_OpenIntelligent(bool bOpen)
{
    // The flag holds the overlay's actual state, also after a failed switch.
    m_bIntelligent = m_pDavo->openIntelligent(bOpen) ? bOpen : !bOpen;
}

void CNetStreamLogic::slot_OpenMdetection(bool bOpen)
{
    // Same rule as the intelligent overlay: a failed switch leaves the opposite state.
    m_bMdetection = m_pDavo->openMdetection(bOpen) ? bOpen : !bOpen;
}
