// Every result the engine reports for a play window: the reaction of the
// code's row (CPlayMsgTable), the code's own follow-up step and the common
// ending; and the recording and instant-replay results handled at once.
#include "CMainWindow.h"

#include "CExternLinks.h"
#include "CMultiPlayWndManger.h"
#include "CPublicConfig.h"
#include "CplaybackToolBar.h"
#include "MainWindowUtils.h"
#include "MsgBoxPop.h"
#include "PageText.h"
#include "PlayWndRules.h"
#include "PreviewManager.h"
#include "win32/Clock.h"

#include <QDateTime>
#include <QTimer>

namespace {
const int kStatusTimerMs = 1000;
const int kToolBarShowMs = 5000;
const int kPlayStatePlaying = 1;
const int kPlayStatePaused = 3;
const int kNoticePicture = 1;
const int kNoticeRecording = 2;
const int kCtrlLogRecording = 1;
const int kTalkStarted = 1;
const int kTalkStopped = 0;
const int kTalkFailed = 2;
const char *kLogTimeFormat = "yyyy-MM-dd HH:mm:ss";
const int kCompactLiveMode = 2;

// The compact live view plays live views: their results react as in live
// view, with its channels.
int ResultMode(int playMode)
{
    return playMode == kCompactLiveMode ? 0 : playMode;
}
} // namespace

void CMainWindow::ConnectPlayResults()
{
    m_quietTrimTimer.setSingleShot(true);
    connect(&m_quietTrimTimer, &QTimer::timeout, this, &CMainWindow::ReleaseWhenQuiet);
    connect(m_previewManger, &PreviewManager::sig_ReportPlayResult, this,
            AfterCommands(&CMainWindow::slot_ReportPlayResult), Qt::QueuedConnection);
    connect(m_previewManger, &PreviewManager::SigHandlePlayMsg, this, &CMainWindow::SlotHandlePlayMsg);
    connect(m_previewManger, &PreviewManager::sig_ReportPictureData, this,
            AfterCommands(&CMainWindow::SlotReportPicData), Qt::QueuedConnection);
    connect(m_previewManger, &PreviewManager::sigSendMessage, this, AfterCommands(&CMainWindow::SlotSendMessage),
            Qt::QueuedConnection);
}

void CMainWindow::slot_ReportPlayResult(stPlayResultParam stParam)
{
    // The once-a-second reports of a window go on after a burst and would
    // keep the memory release from ever seeing it quiet.
    if (stParam.enMsgType != PLAYRESULT_DEVINFO_UPDATED && stParam.enMsgType != PLAYRESULT_KEEP_LIVE)
        NoteActivity();
    // A burst of starts would otherwise replay every superseded play's
    // states and tips on the window long after the last command; the page
    // still hears what each play did.
    if (m_previewManger && (m_previewManger->IsStaleLiveResult(stParam) || IsForeignPlaybackResult(stParam))) {
        ReportReplacedLiveResult(stParam);
        return;
    }
    if (stParam.enMsgType == PLAYRESULT_SEARCH_FINISHED)
        SlotRecordSearchEnd(stParam.iWndIndex, stParam.vecRecordFrame);
    if (stParam.enMsgType == PLAYRESULT_TALK_START_FAILED)
        TellTalkFailure(stParam.iErrorCode);
    const QString path = stParam.stFileInfo.strFile;
    const QString address = stParam.stFileInfo.strText;
    SlotProcessPlayMsg(stParam, stParam.iWndIndex, stParam.enMsgType, stParam.iErrorCode, path, address);
}

bool CMainWindow::IsForeignPlaybackResult(const stPlayResultParam &result)
{
    switch (result.enMsgType) {
    case PLAYRESULT_SEARCH_STARTED:
    case PLAYRESULT_SEARCH_FAILED:
    case PLAYRESULT_SEARCH_FINISHED:
    case PLAYRESULT_PLAYBACK_STARTING:
    case PLAYRESULT_PLAYBACK_STARTED:
    case PLAYRESULT_PLAYBACK_FAILED:
    case PLAYRESULT_PLAYBACK_END:
    case PLAYRESULT_PLAYBACK_EXCEPTION:
    case PLAYRESULT_PLAYBACK_RECONNECTING:
    case PLAYRESULT_PLAYBACK_RECONNECT_FAILED:
        break;
    default:
        return false;
    }
    // The result of a playback that no longer plays there: a late search
    // or segment end would seek what plays now (a live view, another
    // channel), a late start would show the window busy.
    const QString serial = result.stDevDetail.strDevSerial;
    if (m_ePlayMode != wndcmd::kPlaybackMode || (m_mapPlaybackCameraInfo.count(result.iWndIndex) &&
                                                 !PlaysBack(result.iWndIndex, serial, result.stDevDetail.iChannelNo)))
        return true;
    // A window whose playback a stop ended (its channel forgotten, its
    // operator gone).
    stPlayOperStatus status;
    return !m_mapPlaybackCameraInfo.count(result.iWndIndex) &&
           !m_previewManger->ReadPlayOperStatus(result.iWndIndex, status);
}

void CMainWindow::NoteActivity()
{
    m_quietTrim.Note(static_cast<int64_t>(win32::GetTickCount64()));
    if (!m_quietTrimTimer.isActive())
        m_quietTrimTimer.start(static_cast<int>(m_quietTrim.QuietMs()));
}

void CMainWindow::ReleaseWhenQuiet()
{
    const int64_t next = m_quietTrim.Tick(static_cast<int64_t>(win32::GetTickCount64()));
    if (next >= 0)
        m_quietTrimTimer.start(static_cast<int>(next));
}

std::map<int, stCameraInfo> *CMainWindow::CameraMapOfMode(int mode)
{
    if (mode == 0)
        return &m_mapPreviewCameraInfo;
    if (mode == 1)
        return &m_mapPlaybackCameraInfo;
    return nullptr;
}

CPlayMsgTable::Input CMainWindow::PlayMsgInput(int index, int code, int errorCode, const QString &title) const
{
    CPlayMsgTable::Input in;
    in.code = code;
    in.mode = ResultMode(m_ePlayMode);
    in.errorCode = errorCode;
    // The lookup checks the settings file each time: most codes never show it.
    if (CPlayMsgTable::ShowsErrorText(code))
        in.errorText = CPublicConfig::GetInstance()->GetErrorMessage(errorCode);
    in.title = title;
    in.syncPlay = m_bSyncPlay;
    in.showPlayStopTip = m_bShowPlayStopTip;
    in.talkTipShown = m_mulitPlayWnd->IsWndTalkTipShown(index);
    in.pictureShown = m_mulitPlayWnd->WndShowsPicture(index);
    const std::map<int, int> states = m_mulitPlayWnd->GetWndStateMap();
    const auto state = states.find(index);
    in.gridPlaying = state != states.end() && state->second == kPlayStatePlaying;
    in.paused = m_stPlayOperStatus.iPlayState == kPlayStatePaused;
    if (code == PLAYRESULT_PLAYBACK_END) {
        // A segment end moves on unless the reporting window itself is
        // paused, whichever window is selected.
        stPlayOperStatus own;
        m_previewManger->GetPlayOperStatus(index, own);
        in.paused = own.iPlayState == kPlayStatePaused;
    }
    return in;
}

void CMainWindow::SlotProcessPlayMsg(stPlayResultParam &stParam, int iwndIndex, int ptype, int iErrorCode,
                                     QString param, QString param2)
{
    if (!m_mulitPlayWnd || !m_previewManger)
        return;
    // The window's channel; a window without one gets an empty record while
    // the mode's map holds others, and empty texts while it is empty.
    stCameraInfo camera;
    QString title;
    if (std::map<int, stCameraInfo> *cameras = CameraMapOfMode(ResultMode(m_ePlayMode))) {
        if (!cameras->empty()) {
            // Read, not made: a late result of a window that no longer
            // plays must not leave it a channel that a return would restore.
            const auto it = cameras->find(iwndIndex);
            if (it != cameras->end())
                camera = it->second;
            title = camera.strStoreName + QLatin1Char(' ') + camera.strChannelName;
        }
    }
    CPlayMsgTable::Input in = PlayMsgInput(iwndIndex, ptype, iErrorCode, title);
    // Code 4 reads the state after the window has been given back.
    if (ptype == PLAYRESULT_REALPLAY_STOPPED && in.mode == 0) {
        m_mulitPlayWnd->SetWndUpdatesEnabled(iwndIndex, true, 0);
        const std::map<int, int> states = m_mulitPlayWnd->GetWndStateMap();
        const auto state = states.find(iwndIndex);
        in.gridPlaying = state != states.end() && state->second == kPlayStatePlaying;
    }
    const CPlayMsgTable::Reaction r = CPlayMsgTable::React(in);
    if (r.applies) {
        ApplyPlayReaction(iwndIndex, iErrorCode, r, title);
        RunPlayFollow(r.follow, stParam, iwndIndex, param, param2, camera, title);
    }
    if (r.endEarly)
        return;
    FinishPlayMsg(stParam, iwndIndex, r.reportText);
}

void CMainWindow::ApplyPlayReaction(int index, int errorCode, const CPlayMsgTable::Reaction &r, const QString &title)
{
    if (r.timer == CPlayMsgTable::kOn && m_pUpdateStatusTimer)
        m_pUpdateStatusTimer->start(kStatusTimerMs);
    else if (r.timer == CPlayMsgTable::kOff && m_pUpdateStatusTimer)
        m_pUpdateStatusTimer->stop();
    if (r.waiting != CPlayMsgTable::kKeep)
        m_mulitPlayWnd->ShowWndWaiting(r.waiting == CPlayMsgTable::kOn, index);
    if (r.errorTipOff)
        m_mulitPlayWnd->ShowWndErrorTip(index, false, 0, false);
    if (r.setStatus)
        m_mulitPlayWnd->SetWndStatusText(index, r.statusShown ? r.status : QString(), r.statusPlaying, false, r.state);
    switch (r.errorTip) {
    case CPlayMsgTable::kErrorTipWithCode:
        m_mulitPlayWnd->ShowWndErrorTip(index, true, errorCode, false);
        break;
    case CPlayMsgTable::kErrorTipZero:
        m_mulitPlayWnd->ShowWndErrorTip(index, true, 0, false);
        break;
    case CPlayMsgTable::kErrorTipStopped:
        m_mulitPlayWnd->ShowWndErrorTip(index, true, -1, false);
        break;
    case CPlayMsgTable::kNoErrorTip:
        break;
    }
    if (r.setCaption)
        m_mulitPlayWnd->SetWndChannelName(index, title, r.caption);
    if (r.recordIndicatorOff)
        SetWndRecordIndicator(index, false, 0, false);
    if (r.tipKind)
        ShowTip(r.tip, r.tipMs, r.tipKind);
}

void CMainWindow::RunPlayFollow(CPlayMsgTable::Follow follow, stPlayResultParam &stParam, int index,
                                const QString &path, const QString &address, const stCameraInfo &camera,
                                const QString &title)
{
    switch (follow) {
    case CPlayMsgTable::kLiveStarted:
        m_mulitPlayWnd->SetWndUpdatesEnabled(index, false, kPlayStatePlaying);
        m_mulitPlayWnd->SetSubToolMode(0, index);
        if (m_bShowSubTool)
            m_mulitPlayWnd->ShowStartedWndToolBarTimed(index, kToolBarShowMs);
        webSendSucessLog(index, 0);
        break;
    case CPlayMsgTable::kPlaybackStarted:
        m_mulitPlayWnd->ShowWndToolBarTimed(index, kToolBarShowMs);
        m_mulitPlayWnd->SetSubToolMode(1, index);
        if (m_bShowSubTool)
            m_mulitPlayWnd->ShowWndToolBarTimed(index, 0);
        break;
    case CPlayMsgTable::kPlaybackStopped:
        m_mulitPlayWnd->EnableWndUpdates(true, index);
        ShowSelectedWndState(); // its bar counts the windows still playing
        break;
    case CPlayMsgTable::kRefreshStatus:
        m_previewManger->GetPlayOperStatus(index, m_stPlayOperStatus);
        break;
    case CPlayMsgTable::kNextSegment:
        PlayNextSegment(index, 0);
        break;
    case CPlayMsgTable::kTalkStarted:
        m_bTalking = true;
        m_iTalkWndIndex = index;
        ReportTalkStatus(PLAYRESULT_TALK_STARTED, stParam);
        break;
    case CPlayMsgTable::kTalkStopped:
        m_bTalking = false;
        ReportTalkStatus(PLAYRESULT_TALK_STOPPED, stParam);
        break;
    case CPlayMsgTable::kTalkFailed:
        m_bTalking = false;
        m_iTalkWndIndex2 = index;
        ReportTalkStatus(PLAYRESULT_TALK_EXCEPTION, stParam);
        break;
    case CPlayMsgTable::kPictureSaved:
        ShowSavedFileNotice(kNoticePicture, path);
        m_mulitPlayWnd->SetWndToolBarVisible(index, true);
        break;
    case CPlayMsgTable::kReportCapture:
        ReportCapture(address, title, camera.strChannelId, camera.strStoreName, camera.strStoreId);
        break;
    case CPlayMsgTable::kReportEmptyCapture:
        ReportCapture(QString(), QString(), QString(), QString(), QString());
        break;
    case CPlayMsgTable::kVolumeSet:
        m_bVolumeSet = false;
        break;
    case CPlayMsgTable::kSoundSwitched:
        webGetVolume();
        m_bVolumeSet = false;
        break;
    case CPlayMsgTable::kRefreshDevice:
        StartGetDeviceInfo(index);
        break;
    case CPlayMsgTable::kFisheyeFailed:
        m_bFisheye = false;
        m_mulitPlayWnd->SetSelWndFisheye(false);
        m_mulitPlayWnd->SetSubToolMode(m_ePlayMode == 1 ? 1 : 0, index);
        if (m_pExternLinks)
            m_pExternLinks->show();
        break;
    case CPlayMsgTable::kKeepLive:
        ReportPlayKeepLive(&stParam);
        break;
    case CPlayMsgTable::kLiveStopped:
        ShowSelectedWndState(); // its bar counts the windows still playing
        break;
    case CPlayMsgTable::kNoFollow:
        break;
    }
}

// The page events of a result whose live start a newer start or stop has
// replaced: the window shows that newer one, so none of its own texts, tips
// or states change; the events name the channel the replaced start played.
void CMainWindow::ReportReplacedLiveResult(stPlayResultParam &stParam)
{
    // Most of a burst's results (connecting, all stopped, details) send
    // nothing to the page: they cost nothing here.
    const int code = stParam.enMsgType;
    if (!m_mulitPlayWnd || !m_previewManger || (!IsReportedPlayError(code) && code != PLAYRESULT_KEEP_LIVE))
        return;
    const int index = stParam.iWndIndex;
    CPlayMsgTable::Input in = PlayMsgInput(index, code, stParam.iErrorCode, QString());
    in.gridPlaying = false; // what the grid plays is the newer start
    const CPlayMsgTable::Reaction r = CPlayMsgTable::React(in);
    // A play a stop ended before it started is no success to report.
    stPlayOperStatus status;
    const bool stopped = !m_previewManger->ReadPlayOperStatus(index, status);
    if (r.applies && r.follow == CPlayMsgTable::kLiveStarted && !stopped)
        SendPlaySuccess(index, 0, stParam.stDevDetail.strExtra2);
    else if (r.applies && r.follow == CPlayMsgTable::kKeepLive)
        ReportPlayKeepLive(&stParam);
    if (!r.endEarly)
        ReportPlayError(&stParam, r.reportText);
}

void CMainWindow::FinishPlayMsg(stPlayResultParam &stParam, int index, const QString &reportText)
{
    ReportPlayError(&stParam, reportText);
    stPlayOperStatus status;
    m_previewManger->GetPlayOperStatus(index, status);
    if (status.iPlayState == kPlayStatePlaying) {
        // The player paints the surface.
        m_mulitPlayWnd->SetWndUpdatesEnabled(index, false, kPlayStatePlaying);
        m_mulitPlayWnd->EnableWndUpdates(false, index);
    } else {
        m_mulitPlayWnd->EnableWndUpdates(true, index);
    }
}

void CMainWindow::ShowSavedFileNotice(int kind, const QString &path)
{
    const mainwnd::SplitPath split = mainwnd::SplitSavedPath(path);
    if (m_pMsgBoxPop)
        m_pMsgBoxPop->ShowNotice(kind, split.folder, split.fileName);
}

void CMainWindow::ReportTalkStatus(int code, stPlayResultParam &stParam)
{
    ST_VIDEO_LOG log;
    switch (code) {
    case PLAYRESULT_TALK_STARTED:
        log.optResult = kTalkStarted;
        break;
    case PLAYRESULT_TALK_STOPPED:
        log.optResult = kTalkStopped;
        break;
    case PLAYRESULT_TALK_EXCEPTION:
        log.optResult = kTalkFailed;
        break;
    default:
        return;
    }
    log.index = stParam.iWndIndex;
    log.channelId = stParam.stDevDetail.strExtra2;
    log.channelNo = stParam.stDevDetail.iChannelNo;
    log.devSerial = stParam.stDevDetail.strDevSerial;
    log.playMode = m_ePlayMode;
    webSendTalkSucessLog(log);
}

void CMainWindow::SlotHandlePlayMsg(stPlayResultParam &stPlayMsg)
{
    if (!m_mulitPlayWnd || !m_previewManger || m_previewManger->IsStaleLiveResult(stPlayMsg))
        return;
    const int index = stPlayMsg.iWndIndex;
    const int code = stPlayMsg.enMsgType;
    switch (code) {
    case PLAYRESULT_RECORD_STARTED:
        m_mapHandlePlayMsg[index] = int(stPlayMsg.stFileInfo.llValue);
        break;
    case PLAYRESULT_RECORD_SAVED: {
        ShowSavedFileNotice(kNoticeRecording, stPlayMsg.stFileInfo.strFile);
        const auto started = m_mapHandlePlayMsg.find(index);
        if (started == m_mapHandlePlayMsg.end())
            break;
        const qint64 start = started->second;
        const qint64 end = stPlayMsg.stFileInfo.llValue;
        if (end - start > 0 && start > 0)
            webSendCtrlLog(index, m_ePlayMode, kCtrlLogRecording,
                           QDateTime::fromSecsSinceEpoch(start).toString(kLogTimeFormat),
                           QDateTime::fromSecsSinceEpoch(end).toString(kLogTimeFormat));
        break;
    }
    case PLAYRESULT_INSTANT_ANSWER_A:
        m_mulitPlayWnd->SetWndStatusText(index, QString(), true, false, kPlayStatePlaying);
        m_mulitPlayWnd->HandleInstantPlayMsg(index, code, stPlayMsg.stInstantInfo, m_ePlayMode);
        break;
    case PLAYRESULT_INSTANT_ANSWER_B:
    case PLAYRESULT_INSTANT_STOPPED:
    case PLAYRESULT_INSTANT_POSITION:
    case PLAYRESULT_INSTANT_END:
        m_mulitPlayWnd->HandleInstantPlayMsg(index, code, stPlayMsg.stInstantInfo, m_ePlayMode);
        break;
    case PLAYRESULT_INSTANT_STOPPED_RESUMED:
        if (m_pUpdateStatusTimer && m_pPlaybackToolBar) {
            m_pUpdateStatusTimer->start(m_pUpdateStatusTimer->interval());
            m_pPlaybackToolBar->SetControlsEnabled(true);
            m_mulitPlayWnd->HandleInstantPlayMsg(index, code, stPlayMsg.stInstantInfo, m_ePlayMode);
        }
        break;
    case PLAYRESULT_ALL_STOPPED:
        if (stPlayMsg.liveStarting)
            m_mulitPlayWnd->StopWndForLiveStart(index);
        else
            m_mulitPlayWnd->StopWnd(index);
        break;
    default:
        break;
    }
}
