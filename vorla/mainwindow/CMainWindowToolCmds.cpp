// The commands of the bars around the grid: the live-view tool bar's
// buttons, the playback tool bar's buttons, the layout, ratio and speed
// pop-ups of both, the time line's POS marks and the grid's window count;
// closing one window.
#include "CMainWindow.h"

#include "CAnimationProgressBar.h"
#include "CMainToolBar.h"
#include "CMultiPlayWndManger.h"
#include "CParamParse.h"
#include "CPickMgr.h"
#include "CPlayOper.h"
#include "CPublicConfig.h"
#include "CTimePrint.h"
#include "CplaybackToolBar.h"
#include "PreviewManager.h"
#include "ShowPopupTip.h"
#include "tressic/Tressic.h"

#include <QTimer>

#include <list>
#include <set>

namespace {
// Tag passed to TRESSIC_LOGF so this file's log lines carry the module name.
const char *kModule = "CVorla";

// Main tool bar.
enum MainTool {
    // Codes the live-view bar sends as type to SlotMainToolBtns; a code not listed here reaches
    // SlotMainToolFunction's default and does nothing.
    kRecordAll = 0,
    kSnapAll = 3,
    kCloseAll = 4,
    kNextPage = 5,
    kPrevPage = 6,
    kMaxMin = 8,
    kPtz = 9,
    kFisheye = 11,
};
// Playback tool bar.
enum PlaybackTool {
    // Codes the playback bar sends; a code not listed here that PlaybackBarCommand declines goes
    // to the engine's PlaybackToolFunction unchanged, with value 0.
    kPbPlayPause = 0,
    kPbStop = 1,
    kPbCloseAll = 7,
    kPbSync = 13,
    kPbSlower = 20,
    kPbFaster = 21,
    kPbFullScreen = 23,
    kPbForward = 24,
    kPbBack = 25,
};

// Ratio choice that sizes each playing window from its own channel resolution instead of giving
// every window one ratio.
const int kNativeRatio = 4;
// Sub-tool mode set on a window while fisheye is on; 0 puts the window back when fisheye is turned
// off.
const int kFisheyeLiveTool = 3;
// Id recorded with CPickMgr each time the playback bar's full-screen button is pressed.
const int kFullScreenPick = 90;
} // namespace

// Each bar, the time line, the grid and both timers are connected only if their pointer is set, so
// a missing one is skipped. Qt::UniqueConnection makes a second call of this method add no
// duplicate connections, so a slot never runs twice per signal.
void CMainWindow::ConnectToolBarCommands()
{
    const auto unique = Qt::UniqueConnection;
    if (m_pMainToolBar) {
        connect(m_pMainToolBar, &CMainToolBar::SigMainToolBtns, this, &CMainWindow::SlotMainToolBtns, unique);
        connect(m_pMainToolBar, &CMainToolBar::SigSetLayout, this, &CMainWindow::SlotSetPlayerLayout, unique);
        connect(m_pMainToolBar, &CMainToolBar::sigChangeChannelRatioBtns, this,
                &CMainWindow::SlotChangeChannelRatioBtns, unique);
    }
    if (m_pPlaybackToolBar) {
        connect(m_pPlaybackToolBar, &CplaybackToolBar::SigPlaybackToolBtns, this, &CMainWindow::SlotPlaybackToolBtns,
                unique);
        connect(m_pPlaybackToolBar, &CplaybackToolBar::sig_YearMonthChanged, this, &CMainWindow::SlotYearMonthChanged,
                unique);
        connect(m_pPlaybackToolBar, &CplaybackToolBar::SigSetLayout, this, &CMainWindow::SlotSetPlayerLayout, unique);
        connect(m_pPlaybackToolBar, &CplaybackToolBar::SigBatchSetRatio, this, &CMainWindow::SlotBatchSetRatio, unique);
        connect(m_pPlaybackToolBar, &CplaybackToolBar::sigChangeChannelRatioBtns, this,
                &CMainWindow::SlotChangeChannelRatioBtns, unique);
        connect(m_pPlaybackToolBar, &CplaybackToolBar::sigChangePlayBackScaleBtns, this,
                &CMainWindow::SlotChangePlayBackScaleBtns, unique);
        connect(m_pPlaybackToolBar, &CplaybackToolBar::sig_DateTimeChanged, this, &CMainWindow::SlotDateTimeChanged,
                unique);
    }
    // A click on the time line seeks through SlotTimeseek, and a POS mark's id goes on to the page
    // through SlotSendPosInfo.
    if (m_pTimeBar) {
        connect(m_pTimeBar, &CAnimationProgressBar::SignalClickedAtTime, this, &CMainWindow::SlotTimeseek, unique);
        connect(m_pTimeBar, &CAnimationProgressBar::SignalPosInfo, this, &CMainWindow::SlotSendPosInfo, unique);
    }
    if (m_mulitPlayWnd)
        connect(m_mulitPlayWnd, &CMultiPlayWndManger::SigReportWndCount, this, &CMainWindow::SlotReportWndCountChange,
                unique);
    // The judge timer only runs while the playback bar's sync button is on (see kPbSync below);
    // each timeout calls SlotJudgePlayTime.
    if (m_pJudgePlayTimeTimer)
        connect(m_pJudgePlayTimeTimer, &QTimer::timeout, this, &CMainWindow::SlotJudgePlayTime, unique);
    if (m_pUpdateStatusTimer)
        connect(m_pUpdateStatusTimer, &QTimer::timeout, this, &CMainWindow::SlotUpdatePlayStatus, unique);
}

void CMainWindow::ShowSelectedWndState()
{
    // Every close and stop in this file ends here, so the bars show the selected window's state
    // after the command.
    SlotUpdatePlayStatus();
}

bool CMainWindow::SelectedWndPlays() const
{
    // Reads the cached m_stPlayOperStatus, which SlotSelWndChange and the right-click path refill.
    // It reflects the selected window at its last refresh, not a fresh engine query.
    return m_stPlayOperStatus.iPlayState == 1;
}

void CMainWindow::ShowRatioTexts()
{
    // Both bars are given the same ratio text, so a change made from either bar shows on both.
    if (m_pMainToolBar)
        m_pMainToolBar->SetRatioText(m_iChannelRatio);
    if (m_pPlaybackToolBar)
        m_pPlaybackToolBar->SetRatioText(m_iChannelRatio);
}

// ---- Live-view tool bar ----

void CMainWindow::SlotMainToolBtns(int type, bool bPress)
{
    // Full screen is toggled even without an engine or grid; every other code goes through
    // SlotMainToolFunction, which returns early when either is missing.
    if (type == kMaxMin)
        setFullScreen();
    else
        SlotMainToolFunction(type, bPress);
}

void CMainWindow::SlotMainToolFunction(int type, bool bpress)
{
    if (!m_previewManger || !m_mulitPlayWnd)
        return;
    const int s = m_mulitPlayWnd->GetSelWndIndex();
    switch (type) {
    case kRecordAll:
        // Without the record right a tip shows and nothing records; bpress is the button's new
        // state, so true starts recording on all windows and false stops it.
        if (!m_bIsRecord) {
            ShowPopupTip(QStringLiteral("当前账号无剪辑录像权限!"), 3000);
            return;
        }
        m_previewManger->RecordAll(bpress);
        // Only the selected window's indicator is set here, with the current play mode.
        SetWndRecordIndicator(s, bpress, m_ePlayMode, true);
        break;
    case kSnapAll:
        m_mulitPlayWnd->SetWndToolBarVisible(s, false);
        m_previewManger->CaptureAll();
        break;
    case kCloseAll:
        CloseAllWithTalkCheck();
        break;
    case kNextPage:
    case kPrevPage:
        // The button sends its direction: true from next, false from previous.
        m_bPageTurning = bpress;
        m_mulitPlayWnd->SetWndUpdatesEnabled(-1, true, 0);
        GetPoolPreviewParam();
        break;
    case kPtz:
        // The PTZ panel opens only for an account with the PTZ right; otherwise a tip shows for 5
        // seconds.
        if (CPublicConfig::GetInstance()->IsPtzRight()) {
            if (m_pMainToolBar)
                m_pMainToolBar->TogglePtzPanel();
        } else {
            ShowTip(QStringLiteral("当前账号无权限控制云台"), 5000);
        }
        break;
    case kFisheye:
        // Uses the cached status, so fisheye is switched only if the selected window was playing
        // at its last refresh; otherwise the press is ignored.
        if (SelectedWndPlays())
            SetFisheye(s, bpress);
        break;
    default:
        break;
    }
}

// In live view (mode 0), any window whose operator reports a talk is skipped with a tip naming its
// 1-based number (index 2 shows window 3). Every other window is closed through SlotClosePlay, and
// the first window is reselected after each close.
void CMainWindow::CloseAllWithTalkCheck()
{
    // A page of the pool or a restore still starting stops here too, as
    // with the page's stop of all.
    FinishPacedStarts();
    std::list<std::pair<int, CPlayOper *>> opers;
    // The engine fills a local list of (window index, operator) pairs, so the closes below do not
    // change what the loop walks.
    m_previewManger->GetPlayOperList(opers);
    std::set<int> talking;
    for (const auto &oper : opers) {
        const int i = oper.first;
        // The talk check runs only in mode 0; in any other mode every listed window closes.
        if (m_ePlayMode == 0) {
            stPlayOperStatus status;
            GetPlayOperStatus(i, &status);
            if (status.bTalking) {
                ShowTip(QStringLiteral("窗口%1请先退出对讲!").arg(i + 1), 5000);
                talking.insert(i);
                continue;
            }
        }
        SlotClosePlay(i);
        m_mulitPlayWnd->SelectFirstWnd();
    }
    // Windows stopped before (their operators gone) are forgotten too: only
    // a talking window still plays.
    if (m_ePlayMode != 1)
        ForgetLiveViews(talking);
    // Paging is left, and the bars are refreshed only after all the closes have run.
    LeavePaging();
    ShowSelectedWndState();
}

// m_bFisheye also gates SlotFisheyePoint, so drags reach the engine only while fisheye is on.
// Turning it on hands the engine the window's own fisheye play handle.
void CMainWindow::SetFisheye(int index, bool on)
{
    m_bFisheye = on;
    m_mulitPlayWnd->SetSelWndFisheye(on);
    if (on) {
        m_mulitPlayWnd->SetSubToolMode(kFisheyeLiveTool, index);
        m_previewManger->startFishPlay(true, m_mulitPlayWnd->GetFishPlayHwnd(index), index);
    } else {
        m_mulitPlayWnd->SetSubToolMode(0, index);
        m_previewManger->stopFishPlay(index);
    }
}

void CMainWindow::SlotClosePlay(int iwndIndex)
{
    // The timing object lives for the whole method.
    CTimePrint timing(__LINE__, "CMainWindow::SlotClosePlay", "ZLEM", 0);
    if (!m_previewManger)
        return;
    m_bShowPlayStopTip = false;
    // Order: the page is told about the close first, then the engine closes the window's play,
    // then the window is released.
    ReportWndClose(iwndIndex);
    m_previewManger->ClosePlay(iwndIndex, true, m_ePlayMode);
    ReleaseWnd(iwndIndex, true);
    ShowSelectedWndState();
}

// ---- Playback tool bar ----

void CMainWindow::SlotPlaybackToolBtns(int type, bool bpress, QString sDt)
{
    // All three pointers are needed. PlaybackBarCommand gets each code first, and a true return
    // means it has handled the code.
    if (!m_previewManger || !m_mulitPlayWnd || !m_pPlaybackToolBar)
        return;
    if (PlaybackBarCommand(type, bpress, sDt))
        return;
    // The play state is read from the cached status once, before the switch.
    const bool plays = SelectedWndPlays();
    const int s = m_mulitPlayWnd->GetSelWndIndex();
    switch (type) {
    case kPbPlayPause:
        m_bShowPlayStopTip = false;
        // For play/pause, the sync flag is passed as the engine's value argument.
        m_previewManger->PlaybackToolFunction(s, type, bpress, m_bSyncPlay);
        break;
    case kPbStop:
        StopPlayingWnds();
        break;
    case kPbCloseAll:
        ClosePlaybackAll(bpress);
        break;
    case kPbSync:
        // The flag is stored even without a timer. While sync is on, the judge timer fires every
        // kSyncCheckMs; turning sync off stops it.
        m_bSyncPlay = bpress;
        if (m_pJudgePlayTimeTimer) {
            if (bpress)
                m_pJudgePlayTimeTimer->start(kSyncCheckMs);
            else
                m_pJudgePlayTimeTimer->stop();
        }
        break;
    case kPbSlower:
    case kPbFaster:
        // Speed changes apply only to a playing selected window, and they carry the bar's batch
        // ratio as the value.
        if (plays)
            m_previewManger->PlaybackToolFunction(s, type, bpress, m_pPlaybackToolBar->GetBatchRatio());
        break;
    case kPbFullScreen:
        setFullScreen();
        CPickMgr::GetInstance()->AddPick(kFullScreenPick);
        break;
    case kPbForward:
        // Forward and back send a Right or Left key press together with the current seek time,
        // truncated to int.
        m_previewManger->InstantPlayKeyPress(Qt::Key_Right, s, int(m_tSeekTime), 0);
        break;
    case kPbBack:
        m_previewManger->InstantPlayKeyPress(Qt::Key_Left, s, int(m_tSeekTime), 0);
        break;
    default:
        m_bShowPlayStopTip = false;
        m_previewManger->PlaybackToolFunction(s, type, bpress, 0);
        break;
    }
}

// Collects the windows whose grid state is 1 and does nothing when there are none. For each one,
// the page is told about the close if a channel id is known, the error tip is set and the record
// indicator is cleared.
void CMainWindow::StopPlayingWnds()
{
    std::vector<int> playing;
    for (const auto &entry : m_mulitPlayWnd->GetWndStateMap())
        if (entry.second == 1)
            playing.push_back(entry.first);
    if (playing.empty())
        return;
    for (int i : playing) {
        QString channelId;
        if (m_previewManger->GetChannelId(i, channelId) && !channelId.isEmpty())
            SendRequestToWeb(CParamParse::BuildFireWndCloseData(i, channelId));
        m_mulitPlayWnd->ShowWndErrorTip(i, true, -1, false);
        SetWndRecordIndicator(i, false, 0, false);
    }
    // One stop reaches every operator (with a pause after each); asking it
    // once per playing window would repeat the whole round each time.
    m_previewManger->PlaybackToolFunction(playing.front(), kPbStop, false, 0);
    for (int i : playing)
        m_mulitPlayWnd->SetWndStatusText(i, QStringLiteral("播放已停止"), false, false, 0);
    // The engines stop on their own threads; their stop reports follow.
    ShowSelectedWndState();
}

// Every window that has an operator is reported closed before one engine call closes them all.
// Then the page frame is hidden, the cameras of all windows (-1) are forgotten, paging is left and
// every window is cleared.
void CMainWindow::ClosePlaybackAll(bool bpress)
{
    FinishPacedStarts(); // a page of the pool or a restore still starting stops too
    std::list<std::pair<int, CPlayOper *>> opers;
    m_previewManger->GetPlayOperList(opers);
    for (const auto &oper : opers)
        ReportWndClose(oper.first);
    m_previewManger->PlaybackToolFunction(m_mulitPlayWnd->GetSelWndIndex(), kPbCloseAll, bpress, 0);
    m_pPlaybackToolBar->SetPageFrameVisible(false);
    ForgetWndCamera(-1, m_ePlayMode);
    LeavePaging();
    m_mulitPlayWnd->ClearWnd(-1);
    ShowSelectedWndState();
}

// Works on the selected window's playback camera. With no entry or an empty serial, the bar's day
// marks are cleared; otherwise the month's record days are asked for, starting at midnight on the
// first day of the month.
void CMainWindow::SlotYearMonthChanged(int nYear, int nMonth)
{
    if (!m_mulitPlayWnd)
        return;
    const int s = m_mulitPlayWnd->GetSelWndIndex();
    const auto it = m_mapPlaybackCameraInfo.find(s);
    // The log shows -1 as the channel when the window has no playback camera.
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "update:index = [%d],year = [%d],month = [%d],channelNo = [%d]", s, nYear,
                 nMonth, it == m_mapPlaybackCameraInfo.end() ? -1 : it->second.iChannelNo);
    if (it == m_mapPlaybackCameraInfo.end() || it->second.strDeviceSerial.isEmpty()) {
        if (m_pPlaybackToolBar)
            m_pPlaybackToolBar->ClearDayMarks();
        return;
    }
    getMonthOfDayRecord(QDateTime(QDate(nYear, nMonth, 1), QTime(0, 0)), s);
}

// ---- Time line ----

void CMainWindow::SlotSendPosInfo(QString posResultId)
{
    // A POS mark's id from the time line is sent to the page as a time-order event.
    SendRequestToWeb(CParamParse::BuildFireTimeOrderEvent(posResultId));
}

// ---- Layout, ratio and speed pop-ups, window count ----

QWidget *CMainWindow::BarButton(const char *name)
{
    // Picks the playback bar in mode 1 and the main bar otherwise. It returns the named child, or
    // the bar if there is no such child, or the main window if the bar is missing, so the caller
    // always gets a widget.
    QWidget *bar = m_ePlayMode == 1 ? static_cast<QWidget *>(m_pPlaybackToolBar) : m_pMainToolBar;
    if (!bar)
        return this;
    QWidget *button = bar->findChild<QWidget *>(QLatin1String(name));
    return button ? button : bar;
}

void CMainWindow::SlotSetPlayerLayout(int layout)
{
    if (m_mulitPlayWnd) {
        // Choosing the current layout again returns at once, so nothing is saved and no page is
        // requested.
        if (layout == m_mulitPlayWnd->GetLayoutType())
            return;
        // The new layout keeps the selected window, and it is saved per mode, with a refusal shown
        // at the layout button.
        m_mulitPlayWnd->SetLayout(LAYOUT(layout), m_mulitPlayWnd->GetSelWndIndex());
        ChangeLayoutKind(layout);
        m_mulitPlayWnd->EnableIdleWndUpdates();
        CPublicConfig::GetInstance()->SetLayout(layout, m_ePlayMode == 1,
                                                SettingRefusalAt(BarButton("tBtn_ChgLayout")));
        const int windows = m_mulitPlayWnd->GetLayoutWndNum(LAYOUT(layout));
        // Only the current mode's paging restarts. For example, switching to a nine-window layout
        // while paged asks for page 0 with size 9.
        if (m_ePlayMode == 1 && m_bPlaybackPaged) {
            m_stPlaybackPageParam.pageSize = windows;
            m_stPlaybackPageParam.pageNo = 0;
            GetPoolPlaybackParam();
        } else if (m_ePlayMode == 0 && m_bPreviewPaged) {
            // The first page again, sized to the new layout.
            m_stPreviewPageParam.pageSize = windows;
            m_stPreviewPageParam.pageNo = 0;
            GetPoolPreviewParam();
        }
    }
    // Ratio texts and the engine's redraw of all windows (-1) run even when there is no grid.
    ShowRatioTexts();
    if (m_previewManger)
        m_previewManger->RefreshPlayWnd(-1);
}

void CMainWindow::SlotReportWndCountChange(int iCount)
{
    // The count is not used; webGetLayout reports the layout itself.
    Q_UNUSED(iCount)
    webGetLayout();
}

void CMainWindow::SlotChangeChannelRatioBtns(int nRatio)
{
    // The ratio is stored even without a grid or engine, so both bars still show it.
    m_iChannelRatio = nRatio;
    if (m_mulitPlayWnd && m_previewManger) {
        // With the native ratio, each playing operator that reports its resolution gets its window
        // sized from that width and height. Windows that are not playing, or whose resolution is
        // unknown, keep their ratio.
        if (nRatio == kNativeRatio) {
            PreviewManager::OperMap *opers = nullptr;
            m_previewManger->GetPlayOperMap(opers);
            // A null map makes the loop walk an empty temporary, so nothing happens.
            for (const auto &oper : opers ? *opers : PreviewManager::OperMap()) {
                if (!oper.second)
                    continue;
                stPlayOperStatus status;
                oper.second->GetPlayOperStatus(status);
                long width = 0;
                long height = 0;
                if (status.iPlayState == 1 && oper.second->GetChannelResolution(width, height))
                    m_mulitPlayWnd->SetWndRatio(kNativeRatio, oper.first, int(width), int(height));
            }
        } else {
            // Any other ratio is applied to all windows at once (-1).
            m_mulitPlayWnd->SetWndRatio(nRatio, -1, 0, 0);
        }
    }
    ShowRatioTexts();
}

// Only windows in grid state 1 are touched, and the scale is set only where it differs from
// iRatio, so windows already at that scale are not asked again.
void CMainWindow::SlotBatchSetRatio(int iRatio)
{
    if (!m_previewManger || !m_mulitPlayWnd)
        return;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "set batchratio: [%d]", iRatio);
    for (const auto &entry : m_mulitPlayWnd->GetWndStateMap()) {
        if (entry.second != 1)
            continue;
        stPlayOperStatus status;
        GetPlayOperStatus(entry.first, &status);
        if (status.iPlayScale != iRatio)
            m_previewManger->SetPlayBackScale(entry.first, iRatio);
    }
}

void CMainWindow::SlotChangePlayBackScaleBtns(int nRatio)
{
    // The speed pop-up changes only the selected window, and only while it plays.
    if (m_previewManger && m_mulitPlayWnd && SelectedWndPlays())
        m_previewManger->SetPlayBackScale(m_mulitPlayWnd->GetSelWndIndex(), nRatio);
}
