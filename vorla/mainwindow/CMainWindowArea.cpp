// The play area: the grid, the tool bar of live view, the time line and the
// tool bar of playback in the central MainWidget; the switch between the two
// arrangements; the stream level by window count; full screen.
#include "CMainWindow.h"

#include "MainWidget.h"
#include "VideoLevelRule.h"

#include "CAnimationProgressBar.h"
#include "CMultiPlayWndManger.h"
#include "CPickMgr.h"
#include "CPlayOper.h"
#include "CPublicConfig.h"
#include "LayoutManager.h"
#include "PreviewManager.h"
#include "tressic/Tressic.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>

#include <new>

namespace {
const char *kModule = "CVorla";
// The grid gets this stretch factor in the main layout, while the time bar is added with stretch
// 0, so the grid takes all spare height.
const int kGridStretch = 8;
const int kTimeBarHeight = 48;
} // namespace

// Mode 0 builds the live view grid and main tool bar. Mode 1 builds the playback grid, a visible
// time bar and the playback tool bar, resets the play state and puts the grid's sub tools in mode
// 1. Any other mode builds nothing, but it is still stored as m_ePlayMode.
void CMainWindow::CreatePlayArea(int mode)
{
    CPublicConfig *config = CPublicConfig::GetInstance();
    if (mode == 0) {
        // The page's initialisation holds over the stored layout, so that
        // the page never sees the stored layout's window count.
        const bool initLayout =
            m_bInitAwaitsPlayArea && m_iWndType != 1 && !LayoutManager::Placement(LAYOUT(m_iLayout)).empty();
        // The page's own layout is used only while the page's initialisation awaits the play area,
        // the window type is not 1 and that layout has a placement. Otherwise the stored live view
        // layout is used.
        CreateMulitPlayWnd(initLayout ? m_iLayout : config->GetLayout(false));
        CreateMainToolBar(0);
    } else if (mode == 1) {
        CreateMulitPlayWnd(config->GetLayout(true));
        CreateTimeBar(true);
        CreatePlaybackToolBar();
        ResetPlayMode(1);
        if (m_mulitPlayWnd)
            m_mulitPlayWnd->SetSubToolMode(1, -1);
    }
    m_ePlayMode = mode;
}

// The grid is made only once and only when the main layout exists. A failed allocation leaves
// m_mulitPlayWnd null, and then no layout is applied. Each call reapplies the given layout to an
// existing grid.
void CMainWindow::CreateMulitPlayWnd(int layout)
{
    if (!m_mulitPlayWnd && m_pMainLayout) {
        m_mulitPlayWnd = new (std::nothrow) CMultiPlayWndManger(m_pMainWidget);
        if (m_mulitPlayWnd) {
            ConnectGrid();
            m_pMainLayout->addWidget(m_mulitPlayWnd, kGridStretch);
            m_mulitPlayWnd->show();
            m_mulitPlayWnd->disabledTool(m_bShowSubTool);
            TRESSIC_LOGF(TRESSIC_INFO, kModule, "ShowSubTool=%d, bShowMainTool=%d", int(m_bShowSubTool),
                         int(m_bShowMainTool));
        }
    }
    if (m_mulitPlayWnd)
        m_mulitPlayWnd->SetLayout(LAYOUT(layout), 0);
}

// The close signal uses a direct connection, so the talk check and the close run in the emitting
// thread before the emit returns.
void CMainWindow::ConnectGrid()
{
    // The grid's other signals are wired by the parts that serve them.
    connect(m_mulitPlayWnd, &CMultiPlayWndManger::SigClosePlay, this, &CMainWindow::CloseWndWithTalkCheck,
            Qt::DirectConnection);
    connect(m_mulitPlayWnd, &CMultiPlayWndManger::SigQualityAction, this, &CMainWindow::SlotSetVideoQuality);
    ConnectToolBarCommands();
}

void CMainWindow::CloseWndWithTalkCheck(int index)
{
    // Pick 14 is recorded in live view and 46 in any other mode, before the talk check. This means
    // a refused close is counted too.
    CPickMgr::GetInstance()->AddPick(m_ePlayMode == 0 ? 14 : 46);
    if (m_ePlayMode == 0) {
        stPlayOperStatus status;
        GetPlayOperStatus(index, &status);
        // In live view, a window that is talking stays open and the user gets a five second tip.
        if (status.bTalking) {
            ShowTip(QStringLiteral("请先退出对讲!"), 5000);
            return;
        }
    }
    SlotClosePlay(index);
}

void CMainWindow::CreateTimeBar(bool visible)
{
    // The time bar is made once. Later calls keep the existing bar and its visibility.
    if (m_pTimeBar || !m_pMainLayout)
        return;
    m_pTimeBar = new (std::nothrow) CAnimationProgressBar(m_pMainWidget);
    if (!m_pTimeBar)
        return;
    ConnectToolBarCommands();
    m_pMainLayout->addWidget(m_pTimeBar, 0);
    // A fixed height with stretch 0 keeps the bar at 48 px whatever the window size.
    m_pTimeBar->setFixedHeight(kTimeBarHeight);
    m_pTimeBar->setVisible(visible);
}

void CMainWindow::ResetPlayMode(int mode)
{
    // The playback request starts afresh: requested times, limits and the
    // limit-check time as at construction, no segments or segment ends.
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "reset of the play state for mode %d", mode);
    m_tPlayStartTime = 0;
    m_tPlayEndTime = 0;
    m_mapWndPlayTimes.clear();
    m_tLimitedStart = 0;
    m_tLimitedEnd = 0;
    m_tLimitCheckTime = 0;
    // The lock covers only the record segment maps. The fields above are reset without it.
    QMutexLocker lock(&m_mutexRecord);
    m_mapRecordFrame.clear();
    m_mapPlayEndTime.clear();
}

// Each non-null play operation gives an entry with its index, play state, device and current
// level. LevelChanges turns these, the window count, the configured level and the hovered window
// into (window index, level) pairs, and each pair is applied.
void CMainWindow::OnChangelVideoLevel()
{
    if (!m_previewManger)
        return;
    const int windows = GetLayoutWndNum();
    PreviewManager::OperMap *opers = nullptr;
    m_previewManger->GetPlayOperMap(opers);
    if (!opers)
        return;
    std::vector<videolevel::Entry> entries;
    for (const auto &oper : *opers) {
        if (!oper.second)
            continue;
        stPlayOperStatus status;
        oper.second->GetPlayOperStatus(status);
        videolevel::Entry entry;
        // An operation stored under a negative key stands for the grid's selected window. Without
        // a grid, the negative key is kept as it is.
        entry.index = oper.first < 0 && m_mulitPlayWnd ? m_mulitPlayWnd->GetSelWndIndex() : oper.first;
        entry.playing = status.iPlayState == 1;
        entry.hasDevice = oper.second->HasDevSerial();
        entry.deviceClass = m_previewManger->GetDevClass(entry.index);
        entry.currentLevel = status.iVideoLevel;
        entries.push_back(entry);
    }
    const int initLevel = CPublicConfig::GetInstance()->GetVideoLevel();
    for (const auto &change : videolevel::LevelChanges(windows, initLevel, m_iMouseEnterIndex, entries)) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "nLevel=%d, iLayoutNum=%d，nWndIndex=%d", change.second, windows,
                     change.first);
        m_previewManger->SetVideoLevel(change.first, change.second);
    }
}

// Full screen is toggled. When leaving it, the main window is raised and activated. Pending events
// are processed so the change takes effect before this returns.
void CMainWindow::setFullScreen()
{
    if (!m_pMainWidget)
        return;
    if (m_pMainWidget->isFullScreen()) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "showNormal");
        m_pMainWidget->LeaveFullScreen();
        raise();
        activateWindow();
    } else {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "showFullScreen");
        m_pMainWidget->EnterFullScreen();
    }
    if (m_mulitPlayWnd)
        m_mulitPlayWnd->EnableIdleWndUpdates();
    QCoreApplication::processEvents();
}

void CMainWindow::ShowSwitchModeTip()
{
    // Both timers are stopped for the switch. The tip names the mode being switched to: preview
    // when in playback (mode 1), playback otherwise, shown for three seconds.
    if (m_pJudgePlayTimeTimer)
        m_pJudgePlayTimeTimer->stop();
    if (m_pUpdateStatusTimer)
        m_pUpdateStatusTimer->stop();
    ShowTip(m_ePlayMode == 1 ? QStringLiteral("正在为您切换至预览模式,请稍候......")
                             : QStringLiteral("正在为您切换至回放模式,请稍候......"),
            3000);
}
