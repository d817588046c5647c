// The play windows' events at the main window: selection, the right click
// (its status gathered on Qt's pool), double click, mouse, volume, video
// level and picture parameters, the 3D-zoom rectangle, the zoom region, the
// fisheye drag, retry and close from a window's error tip, and the engine
// front end's start and page reports. The connections of the grid, the live
// view's tool bar and the engine front end to these slots are made here.
#include "CMainWindow.h"

#include "PlayWndRules.h"

#include "CAnimationProgressBar.h"
#include "CMainToolBar.h"
#include "CMultiPlayWndManger.h"
#include "CParamParse.h"
#include "CPublicConfig.h"
#include "CSinglePlayWnd.h"
#include "CplaybackToolBar.h"
#include "PreviewManager.h"
#include "ShowPopupTip.h"
#include "tressic/Tressic.h"
#include "win32/Clock.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {
// Tag passed to TRESSIC_LOGF for this file's log lines.
const char *kModule = "CVorla";
const int kTipMs = 5000;
const int kTalkModeTipMs = 2000;
// Layout type that SlotDoubleClick treats as a single window.
const int kSingleLayout = 1;
// State passed with the status text while a retried playback searches.
const int kStateBusy = 2;
// Type passed with StartPosOrders when a window is selected.
const int kPosOrderType = 1;
// m_ePlayMode value that a right click on a live window keeps unchanged.
const int kCompactLiveMode = 2;
} // namespace

void CMainWindow::ConnectPlayWndCommands()
{
    // The talk types are registered so queued or cross-thread delivery of SigTalkModeChanged can
    // carry them.
    qRegisterMetaType<TAG_TALK_MODE>("TAG_TALK_MODE");
    qRegisterMetaType<enTalkStatus>("enTalkStatus");
    if (CMultiPlayWndManger *grid = m_mulitPlayWnd) {
        using G = CMultiPlayWndManger;
        // Selection changes and the engine's reports are wrapped with AfterCommands and queued, so
        // they run from the event loop rather than inside the emitter.
        connect(grid, &G::SigChangeSelWnd, this, AfterCommands(&CMainWindow::SlotSelWndChange), Qt::QueuedConnection);
        connect(grid, &G::sigSubToolFunction, this, &CMainWindow::SlotSubToolFunction);
        connect(grid, &G::SigTalkFunction, this, &CMainWindow::SlotTalkTipFunction);
        // Direct: the bar reads a status request's answer as soon as its
        // emission returns.
        connect(grid, &G::sigInstantToolFunction, this, &CMainWindow::SlotInstantToolFunction, Qt::DirectConnection);
        connect(grid, &G::sigMenuAction, this, &CMainWindow::SlotMenuFunction);
        connect(grid, &G::SigDoubleClick, this, &CMainWindow::SlotDoubleClick);
        connect(grid, &G::sigRightClick, this, &CMainWindow::SlotRightClick);
        connect(grid, &G::sigMouseEnter, this, &CMainWindow::SlotMouseEnter);
        connect(grid, &G::SigSeekVolume, this, &CMainWindow::SlotVolumeValue);
        connect(grid, &G::SigReportVolumeStatus, this, &CMainWindow::SlotReportVolumeStatus);
        connect(grid, &G::SigVideoBtns, this, &CMainWindow::SlotVideoBtns);
        connect(grid, &G::SigVideoParam, this, &CMainWindow::SlotVideoParam);
        connect(grid, &G::SigMousePoint, this, &CMainWindow::SlotMousePoint);
        connect(grid, &G::SigPlayRegion, this, &CMainWindow::SlotPlayRegion);
        connect(grid, &G::SigFisheyeParam, this, &CMainWindow::SlotFisheyePoint);
        connect(grid, &G::SigSinglePlayAction, this, &CMainWindow::SlotSinglePlayAction);
    }
    if (m_pMainToolBar)
        connect(m_pMainToolBar, &CMainToolBar::SigPtzCmd, this, &CMainWindow::SlotPtzCmd);
    // The engine's start, pick and playback reports are queued like the selection change; the
    // talk-mode report uses the default connection.
    if (PreviewManager *engine = m_previewManger) {
        connect(engine, &PreviewManager::SigStartPreView, this, AfterCommands(&CMainWindow::SlotStartPreView),
                Qt::QueuedConnection);
        connect(engine, &PreviewManager::SigStartPlayBack, this, AfterCommands(&CMainWindow::SlotStartPlayBack),
                Qt::QueuedConnection);
        connect(engine, &PreviewManager::sigPickJson, this, AfterCommands(&CMainWindow::SlotPickJson),
                Qt::QueuedConnection);
        connect(engine, &PreviewManager::SigPlayBackCallBack, this, AfterCommands(&CMainWindow::SlotPlayBackCallBack),
                Qt::QueuedConnection);
        connect(engine, &PreviewManager::SigTalkModeChanged, this, &CMainWindow::SlotTalkModeChanged);
    }
}

void CMainWindow::SlotSelWndChange(int iwndIndex)
{
    if (!m_previewManger || !m_mulitPlayWnd)
        return;
    const int i = iwndIndex;
    // Refills the cached status that SelectedWndPlays and the right-click menu read, now for the
    // newly selected window.
    m_previewManger->GetPlayOperStatus(i, m_stPlayOperStatus);
    const bool playing = m_stPlayOperStatus.iPlayState == 1;
    if (m_ePlayMode == wndcmd::kPlaybackMode) {
        const int source = m_mulitPlayWnd->GetWndRecordType(i);
        if (m_pPlaybackToolBar) {
            m_pPlaybackToolBar->SetCurWndIndex(i);
            // The speed is always taken from the status; the record source is only set while the
            // window plays.
            m_pPlaybackToolBar->SetPlaySpeed(m_stPlayOperStatus.iPlayScale);
            if (playing)
                m_pPlaybackToolBar->SetRecordSource(source);
        }
        if (m_pTimeBar) {
            // All three marks are cleared first, so the previous window's marks never stay on a
            // window that has none.
            m_pTimeBar->SetRecordFrames({});
            m_pTimeBar->SetPosOrders({});
            m_pTimeBar->SetAlarmEvents({});
            // Frames are read under m_mutexRecord; a window missing from a non-empty map gets an
            // empty frame list.
            QMutexLocker lock(&m_mutexRecord);
            if (!m_mapRecordFrame.empty()) {
                TRESSIC_LOGF(TRESSIC_INFO, kModule, "find recordframe:[%d]", i);
                const auto frames = m_mapRecordFrame.find(i);
                m_pTimeBar->SetRecordFrames(frames == m_mapRecordFrame.end() ? RecordFrameVector() : frames->second);
            }
        }
        const auto it = m_mapPlaybackCameraInfo.find(i);
        if (it != m_mapPlaybackCameraInfo.end() && !it->second.strChannelId.isEmpty()) {
            const stCameraInfo &camera = it->second;
            // Alarm orders are requested only for a window with a playback channel; POS orders are
            // also requested when m_iSetPos is 1.
            RequestAlarmMsgOrders(playing, i, camera.tStartTime);
            if (m_iSetPos == 1) {
                // A playing window uses its begin time as yyyy-MM-dd; otherwise, the first ten
                // characters of the camera's start time string are used.
                const QString day = playing ? QDateTime::fromTime_t(uint(m_tPlayBeginTime)).toString("yyyy-MM-dd")
                                            : camera.strStartTime.left(10);
                StartPosOrders(camera.strChannelId, day, kPosOrderType);
            }
            SendRequestToWeb(CParamParse::BuildGetPresetList(camera.strChannelId, camera.strStoreId));
        } else if (m_pMainToolBar) {
            // A window without a channel has no presets to ask the page for.
            m_pMainToolBar->SetPresetList({});
        }
        // Record days are asked for in the current month, whether or not the window has a camera.
        getMonthOfDayRecord(QDateTime::currentDateTime(), i);
    } else {
        const auto it = m_mapPreviewCameraInfo.find(i);
        const QString serial = it == m_mapPreviewCameraInfo.end() ? QString() : it->second.strDeviceSerial;
        const auto zoom = m_mapZoomState.find(serial);
        // The 3D-zoom button is lit only if the zoom map holds 2 for the window's device serial.
        const bool zoom3D = zoom != m_mapZoomState.end() && zoom->second == 2;
        if (m_pMainToolBar) {
            m_pMainToolBar->SetPtz3DZoomActive(zoom3D);
            m_iPtzWndIndex = i;
        }
        updatePresetInfo();
    }
    // Reported in both modes.
    ReportWndInfo(i);
}

// Returns a default status, with nothing else filled, when the engine has no operator for the
// window. The mode comes from the status's iModel; live windows also take their download,
// corridor-support and corridor-on flags from the device details when the engine has them.
CMainWindow::RightClickStatus CMainWindow::GatherRightClickStatus(PreviewManager *engine, int index)
{
    // On a pool thread: only the engine's reads for other threads, which
    // make no operator and keep the window's operator alive while they read.
    RightClickStatus out;
    if (!engine->ReadPlayOperStatus(index, out.status))
        return out;
    out.mode = out.status.iModel;
    if (out.mode == wndcmd::kLiveMode) {
        stDevDetailInfo detail;
        if (engine->ReadDevDetailInfo(index, detail)) {
            out.status.bCanDownload = detail.iDownload > 0;
            out.status.bCorridorSupported = detail.bSupportCorridor;
            out.status.bCorridorOn = detail.bCorridorEnable;
        }
    }
    return out;
}

void CMainWindow::SlotRightClick(int iwndIndex)
{
    if (!m_mulitPlayWnd || !m_previewManger)
        return;
    PreviewManager *engine = m_previewManger;
    // The engine outlives every task: teardown waits for them first.
    m_rightClickTasks.Run<RightClickStatus>(
        this, [engine, iwndIndex] { return GatherRightClickStatus(engine, iwndIndex); },
        [this](const RightClickStatus &gathered) {
            const int state = gathered.status.iPlayState;
            if (state != 1 && state != 3)
                return;
            m_stPlayOperStatus = gathered.status;
            // The compact live view is a live view too: a window's own
            // mode must not end it.
            if (!(m_ePlayMode == kCompactLiveMode && gathered.mode == wndcmd::kLiveMode))
                m_ePlayMode = gathered.mode;
            SlotShowRightMenuAction();
        });
}

void CMainWindow::SlotShowRightMenuAction()
{
    const int state = m_stPlayOperStatus.iPlayState;
    if (m_mulitPlayWnd && (state == 1 || state == 3))
        m_mulitPlayWnd->ShowRightMenu(m_stPlayOperStatus);
}

void CMainWindow::SlotDoubleClick(bool bExit)
{
    if (!m_mulitPlayWnd)
        return;
    const int previous = m_mulitPlayWnd->GetPrevLayoutType();
    const int current = m_mulitPlayWnd->GetLayoutType();
    // Nothing happens when both the current and the previous layout are single.
    if (current == kSingleLayout && previous == kSingleLayout)
        return;
    CPublicConfig *config = CPublicConfig::GetInstance();
    // Exit goes to the single layout and keeps the selected window; otherwise the previous layout
    // returns with window 0 selected.
    const int kind = bExit ? kSingleLayout : previous;
    m_mulitPlayWnd->SetLayout(LAYOUT(kind), bExit ? m_mulitPlayWnd->GetSelWndIndex() : 0);
    ChangeLayoutKind(kind);
    config->SetLayout(kind, m_ePlayMode == wndcmd::kPlaybackMode, SettingRefusalAt(m_mulitPlayWnd));
    m_mulitPlayWnd->EnableIdleWndUpdates();
    // Toolbar visibility flips on each switch, and the page frame of a paged mode follows it.
    m_bToolBarVisible = !m_bToolBarVisible;
    if (m_ePlayMode == wndcmd::kPlaybackMode && m_bPlaybackPaged && m_pPlaybackToolBar)
        m_pPlaybackToolBar->SetPageFrameVisible(m_bToolBarVisible);
    else if (m_ePlayMode == wndcmd::kLiveMode && m_bPreviewPaged && m_pMainToolBar)
        m_pMainToolBar->SetPageFrameVisible(m_bToolBarVisible);
    // Pending events, such as the new layout's repaint, run before the slot returns.
    QCoreApplication::processEvents();
}

void CMainWindow::SlotMouseEnter(int iwndIndex)
{
    // The hovered window is remembered for error-tip actions that name no window.
    if (m_mulitPlayWnd && m_previewManger)
        m_iMouseEnterIndex = iwndIndex;
}

void CMainWindow::SlotVolumeValue(int iValue)
{
    if (!m_mulitPlayWnd || !m_previewManger)
        return;
    // A value of 0 still marks the volume as set, but it is not applied to the window.
    m_bVolumeSet = true;
    if (iValue != 0)
        SetWndVolume(m_mulitPlayWnd->GetSelWndIndex(), iValue);
}

void CMainWindow::SlotReportVolumeStatus()
{
    webGetVolume(std::string());
}

void CMainWindow::SlotVideoBtns(int level, int iWndIndex)
{
    if (!m_mulitPlayWnd || !m_previewManger)
        return;
    // A negative index means the selected window. Only devices of class 0 take a video level;
    // others get an error.
    const int i = iWndIndex < 0 ? m_mulitPlayWnd->GetSelWndIndex() : iWndIndex;
    if (m_previewManger->GetDevClass(i) == 0)
        m_previewManger->SetVideoLevel(i, level);
    else
        ShowResultError(0, tr("Do Not Sup opertion!"));
}

void CMainWindow::SlotVideoParam(stVideoParam stParam)
{
    setDeviceVideoParam(stParam);
}

void CMainWindow::SlotMousePoint(stPointFrame stPoint)
{
    if (!m_mulitPlayWnd || !m_previewManger)
        return;
    const int s = m_mulitPlayWnd->GetSelWndIndex();
    const auto it = m_mapPreviewCameraInfo.find(s);
    // A selected window without a live camera gives an empty channel id and device type.
    const stCameraInfo camera = it == m_mapPreviewCameraInfo.end() ? stCameraInfo() : it->second;
    stPoint.strChannelId = camera.strChannelId;
    const QString &type = camera.strDeviceType;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[iDevType = %s]", type.toUtf8().constData());
    // Which 3D-zoom path is used depends on whether the device type appears in the direct or the
    // proxy type list.
    const wndcmd::ZoomPath path = wndcmd::Choose3DZoomPath(m_strDirect3DZoomTypes, m_strProxy3DZoomTypes, type);
    if (path != wndcmd::ZoomPath::kPage) {
        // Before the start-up report the device path is not ready, and the
        // page must not be asked instead.
        if (m_bCreatedFinished) {
            stPoint.bDirect = path == wndcmd::ZoomPath::kDirect;
            m_previewManger->Start3DZoom(s, stPoint);
        }
        return;
    }
    TRESSIC_LOGF(
        TRESSIC_INFO, kModule, "mouse position:[statrtX = %d],[startY = %d],[endX = %d],[endY = %d],[channelId = %s]",
        stPoint.iStartX, stPoint.iStartY, stPoint.iEndX, stPoint.iEndY, stPoint.strChannelId.toUtf8().constData());
    // The page path sends a request only when the window has a channel id.
    if (!stPoint.strChannelId.isEmpty())
        SendRequestToWeb(CParamParse::BuildPtz3DZoom(stPoint));
}

void CMainWindow::SlotPlayRegion(stLocationPos stPoint)
{
    if (m_mulitPlayWnd && m_previewManger)
        m_previewManger->setPlayRegion(m_mulitPlayWnd->GetSelWndIndex(), stPoint);
}

void CMainWindow::SlotFisheyePoint(stFisheyeParam stPoint)
{
    // Fisheye drags reach the engine only while m_bFisheye is on, as set by the fisheye switches.
    if (m_bFisheye && m_mulitPlayWnd && m_previewManger)
        m_previewManger->setFishControlParam(m_mulitPlayWnd->GetSelWndIndex(), stPoint);
}

void CMainWindow::SlotSinglePlayAction(bool rePlay, int nIndex)
{
    if (!m_mulitPlayWnd)
        return;
    // The tip's own index wins; -1 falls back to the hovered window.
    const int w = nIndex >= 0 ? nIndex : m_iMouseEnterIndex;
    // No window named and none hovered yet: -1 would mean every window.
    if (w < 0) {
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "error tip action without a window dropped");
        return;
    }
    if (!rePlay) {
        // Close from the tip needs the engine; without one the action is dropped.
        if (m_previewManger)
            CloseFromErrorTip(w);
        return;
    }
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "again play");
    // A live window plays its live-view channel again; searching the
    // playback map there would replay nothing, or an old playback channel.
    if (m_ePlayMode == wndcmd::kLiveMode)
        RetryLiveView(w);
    else
        RetryPlayback(w);
}

void CMainWindow::RetryLiveView(int index)
{
    const auto it = m_mapPreviewCameraInfo.find(index);
    if (it == m_mapPreviewCameraInfo.end() || it->second.strDeviceSerial.isEmpty()) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "current select window empty,break");
        return;
    }
    if (!m_previewManger)
        return;
    stCameraInfo camera = it->second;
    // The stream level follows the current number of windows, and the parse tick is taken now.
    camera.iVideoLevel = LiveStreamLevel(GetLayoutWndNum());
    camera.iParseTick = int(win32::GetTickCount64());
    m_mulitPlayWnd->ShowWndErrorTip(index, false, 0, false);
    RegisterWndHandles(index);
    m_previewManger->RefreshDevInfo(index, camera.strDeviceSerial.toStdString(), camera.iChannelNo, true);
    m_previewManger->StartPreView(index, camera, false);
    // Stored after the start, so the map holds the new level and tick.
    m_mapPreviewCameraInfo[index] = camera;
    m_mulitPlayWnd->ShowWndWaiting(true, index);
    ShowConnecting(index, camera);
}

// A window with no playback entry is still searched, using a default camera; an entry with an
// empty serial stops the retry.
void CMainWindow::RetryPlayback(int index)
{
    stCameraInfo camera;
    const auto it = m_mapPlaybackCameraInfo.find(index);
    if (it != m_mapPlaybackCameraInfo.end()) {
        if (it->second.strDeviceSerial.isEmpty()) {
            TRESSIC_LOGF(TRESSIC_INFO, kModule, "current select window empty,break");
            return;
        }
        camera = it->second;
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "found,start process");
    }
    m_mulitPlayWnd->SetWndStatusText(index, camera.strChannelName + QLatin1Char(' ') + tr("Searching"), true, false,
                                     kStateBusy);
    const QString setting = CPublicConfig::GetInstance()->ReadConfigFile("Record", "RecordType", "-1");
    // The record source comes from the Record/RecordType setting (default "-1"), combined with the
    // camera's own type by RetryRecordSource.
    camera.iRecordType = wndcmd::RetryRecordSource(setting, camera.iRecordType);
    camera.iParseTick = int(win32::GetTickCount64());
    SearchRecordOnWnd(camera, index);
}

void CMainWindow::CloseFromErrorTip(int index)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "close action");
    QString channelId;
    // The page is told only when a channel id is known; the window is released in any case.
    if (m_previewManger->GetChannelId(index, channelId) && !channelId.isEmpty())
        SendRequestToWeb(CParamParse::BuildFireWndCloseData(index, channelId));
    ReleaseWnd(index, true);
}

void CMainWindow::SlotStartPreView(int index)
{
    // Sends the page the start log for the window, tagged with the mode.
    webSendLog(index, wndcmd::kLiveMode);
}

void CMainWindow::SlotStartPlayBack(int index)
{
    webSendLog(index, wndcmd::kPlaybackMode);
}

void CMainWindow::SlotPickJson(QString strJson)
{
    // Empty JSON from the engine is dropped.
    if (!strJson.isEmpty())
        SendRequestToWeb(strJson);
}

void CMainWindow::SlotPlayBackCallBack(QString strJson)
{
    if (!strJson.isEmpty())
        SendRequestToWeb(strJson);
}

void CMainWindow::SlotTalkModeChanged(int iWndIndex, TAG_TALK_MODE mode, enTalkStatus bStatus)
{
    if (m_mulitPlayWnd)
        m_mulitPlayWnd->SetWndTalkTipStatus(iWndIndex, mode, bStatus);
    const QString tip = wndcmd::TalkModeTip(bStatus);
    // A tip shows only when TalkModeTip gives text for the status.
    if (!tip.isEmpty())
        ShowTip(tip, kTalkModeTipMs);
    // Stored after a failed switch too: the next talk asks for the same mode.
    QWidget *wnd = m_mulitPlayWnd ? static_cast<QWidget *>(m_mulitPlayWnd->Wnd(iWndIndex)) : nullptr;
    // Any settings refusal is shown at the window, or at the main window when there is no grid or
    // no such window.
    CPublicConfig::GetInstance()->SetTalkMode(mode, SettingRefusalAt(wnd ? wnd : this));
}
