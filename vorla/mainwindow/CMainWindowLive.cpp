// Starting live view: one channel from the page, a page of the pool, and the
// restore after a change of mode; the operations that stop, empty and
// forget windows, which playback shares.
#include "CMainWindow.h"

#include "CAnimationProgressBar.h"
#include "CMainToolBar.h"
#include "CMultiPlayWndManger.h"
#include "CParamParse.h"
#include "CPublicConfig.h"
#include "CSinglePlayWnd.h"
#include "CTimePrint.h"
#include "CplaybackToolBar.h"
#include "LiveRules.h"
#include "PageText.h"
#include "PreviewManager.h"
#include "VideoLevelRule.h"
#include "tressic/Tressic.h"
#include "win32/Clock.h"

#include <algorithm>

namespace {
const char *kModule = "CVorla";
const char *kTimesModule = "OpCountTimes";
const int kSingleLayout = 1;
const int kTalkTipMs = 5000;
const int kStateBusy = 2;
const int kCompactLiveMode = 2;

int ParseTick()
{
    return int(win32::GetTickCount64());
}
} // namespace

void CMainWindow::FinishPacedStarts()
{
    m_liveStarter.Finish();
}

void CMainWindow::SetLiveStartGapsForTest(int poolMs, int restoreMs)
{
    m_iPoolStartGapMs = poolMs;
    m_iRestoreStartGapMs = restoreMs;
}

int CMainWindow::LiveStreamLevel(int wndCount) const
{
    return videolevel::WantedLevel(wndCount, CPublicConfig::GetInstance()->GetVideoLevel());
}

void CMainWindow::RegisterWndHandles(int index)
{
    // Both, for every start: instant replay and fisheye draw on the second,
    // and a window that never played before has none registered.
    m_previewManger->SetPlayHwnd(index, m_mulitPlayWnd->GetPlayHwnd(index));
    m_previewManger->SetFishPlayHwnd(index, m_mulitPlayWnd->GetFishPlayHwnd(index));
}

void CMainWindow::ShowConnecting(int index, const stCameraInfo &camera)
{
    m_mulitPlayWnd->SetWndStatusText(index, camera.strChannelName + QLatin1Char(' ') + tr("Connecting"), true, false,
                                     kStateBusy);
}

void CMainWindow::startPreview(std::string strPlayParam)
{
    stCameraInfo camera;
    if (CParamParse::ParsePreviewParam(QString::fromStdString(strPlayParam), camera))
        StartParsedPreview(std::move(camera));
}

void CMainWindow::StartParsedPreview(stCameraInfo camera)
{
    CTimePrint timing(__LINE__, "CMainWindow::startPreview", "ZLEM", 0);
    if (!m_mulitPlayWnd || !m_previewManger || !m_bCreatedFinished)
        return;
    const int index = SelectStartWnd();
    const int wnds = GetLayoutWndNum();
    camera.iVideoLevel = LiveStreamLevel(wnds);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : nLevel=%d, iLayoutNum=%d", __FUNCTION__, __LINE__,
                 camera.iVideoLevel, wnds);
    const std::string serial = camera.strDeviceSerial.toStdString();
    const bool single = m_mulitPlayWnd->GetLayoutType() == kSingleLayout;
    int playing = m_previewManger->FindWndByDevice(serial, camera.iChannelNo, camera.strChannelCode.toStdString());
    const bool hidden = playing >= 0 && !WndShown(playing);
    // A start that does not happen leaves the selected window as it was:
    // no engine of its own, nothing bound to the channel.
    if (playing >= 0 && !hidden && !single) {
        // One channel never plays twice: show where it plays.
        m_mulitPlayWnd->SelectWnd(playing, true);
        return;
    }
    if (m_stPlayOperStatus.bTalking) {
        ShowTip(QStringLiteral("请先退出对讲!"), kTalkTipMs);
        return;
    }
    if (hidden) {
        GiveUpHiddenWnd(playing);
        playing = -1;
    }
    RegisterWndHandles(index);
    m_previewManger->RefreshDevInfo(index, serial, camera.iChannelNo, true);
    TRESSIC_LOGF(TRESSIC_INFO, kTimesModule, "[%s (%d)] : ParsePreviewParam:%d", __FUNCTION__, __LINE__, ParseTick());
    camera.iParseTick = ParseTick();
    m_previewManger->StartPreView(index, camera, false);
    m_mapPreviewCameraInfo[index] = camera;
    if (single)
        m_mulitPlayWnd->SelectWnd(index, true);
    else
        m_mulitPlayWnd->SelectNextIdleWnd(true);
    if (playing >= 0)
        return; // a restart in the single window shows no waiting
    m_mulitPlayWnd->ShowWndWaiting(true, index);
    ShowConnecting(index, camera);
}

void CMainWindow::GetPoolPreviewParam()
{
    if (!m_pCommunication || !m_mulitPlayWnd)
        return;
    m_bToolBarVisible = true;
    m_stPreviewPageParam.pageSize = GetLayoutWndNum();
    m_stPreviewPageParam.pageNo =
        live::NextPageNo(m_stPreviewPageParam.pageNo, m_bPageTurning, m_stPreviewPageInfo.totalPage);
    const QString request = CParamParse::BuildGetChannelsByPage(m_stPreviewPageParam);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : get pool preview param form web,the request :<%s>", __FUNCTION__,
                 __LINE__, request.toUtf8().constData());
    SendRequestToWeb(request);
}

void CMainWindow::StartPoolPreview(stChannelPageInfo page)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : ---------------start pool preview-----------", __FUNCTION__,
                 __LINE__);
    StopAllPreviewAndClear();
    ReleaseWnd(-1, false);
    m_mapPreviewCameraInfo.clear();
    if (m_pMainToolBar) {
        const int pageNo = live::ShownPageNo(page.pageNo, page.totalPage);
        m_pMainToolBar->SetPageText(pageNo, page.totalPage);
        m_iPreviewPageNo = pageNo;
        m_iPreviewPageCount = page.totalPage;
        m_pMainToolBar->SetToolMode(CMainToolBar::kModePool);
    }
    if (!m_mulitPlayWnd || !m_previewManger)
        return;
    const bool multiRow = page.rows.size() >= 2;
    std::deque<CPacedStarter::Step> steps;
    for (const stCameraInfo &row : page.rows)
        steps.push_back([this, row, multiRow] { StartOneOfPool(row, multiRow); });
    m_liveStarter.Run(std::move(steps), m_iPoolStartGapMs, [this] {
        if (m_mulitPlayWnd)
            m_mulitPlayWnd->SelectWnd(0, true);
    });
}

void CMainWindow::StartOneOfPool(const stCameraInfo &row, bool multiRow)
{
    if (!m_mulitPlayWnd || !m_previewManger)
        return;
    stCameraInfo camera = row;
    camera.iParseTick = ParseTick();
    const int index = std::max(0, m_mulitPlayWnd->GetSelWndIndex());
    ShowConnecting(index, camera);
    RegisterWndHandles(index);
    m_mapPreviewCameraInfo[index] = camera;
    m_previewManger->StartPreView(index, camera, true);
    m_mulitPlayWnd->ShowWndWaiting(true, index);
    m_mulitPlayWnd->SelectWnd(index, false);
    if (multiRow)
        m_mulitPlayWnd->SelectNextIdleWnd(false);
}

void CMainWindow::StartPreview()
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : pool StartPreview", __FUNCTION__, __LINE__);
    StopAllPlaybackAndClear();
    m_bShowPlayStopTip = false;
    m_bSyncPlay = false;
    if (!m_mulitPlayWnd || !m_previewManger)
        return;
    m_mulitPlayWnd->SetLayout(LAYOUT(m_iPreviewLayout), 0);
    for (int i = 0; i < m_mulitPlayWnd->WndCount(); ++i)
        m_mulitPlayWnd->ShowWndErrorTip(i, false, 0, false);
    if (m_mapPreviewCameraInfo.empty())
        return;
    if (m_pMainToolBar)
        m_pMainToolBar->SetPageText(m_iPreviewPageNo, m_iPreviewPageCount);
    CPublicConfig *config = CPublicConfig::GetInstance();
    const int wnds = m_mulitPlayWnd->GetLayoutWndNum(LAYOUT(config->GetLayout(false)));
    const int level = LiveStreamLevel(wnds);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : nLevel=%d, iLayoutNum=%d", __FUNCTION__, __LINE__, level, wnds);

    // Each step writes its window's entry as it starts it: a result, event
    // or command meets the channel the window plays from that moment on.
    // Whatever comes in before the chain ends finishes it first.
    const std::vector<stCameraInfo> order = live::RestoreOrder(m_mapPreviewCameraInfo);
    m_mapPreviewCameraInfo.clear();
    std::deque<CPacedStarter::Step> steps;
    for (int k = 0; k < int(order.size()); ++k)
        steps.push_back([this, k, camera = order[k], level] { RestoreOneLiveView(k, camera, level); });
    m_liveStarter.Run(std::move(steps), m_iRestoreStartGapMs);
}

void CMainWindow::RestoreOneLiveView(int k, stCameraInfo camera, int level)
{
    if (!m_mulitPlayWnd || !m_previewManger)
        return;
    RegisterWndHandles(k);
    ShowConnecting(k, camera);
    camera.iParseTick = ParseTick();
    camera.iVideoLevel = level;
    m_mapPreviewCameraInfo[k] = camera;
    m_previewManger->StartPreView(k, camera, false);
    m_mulitPlayWnd->SelectNextIdleWnd(true);
}

void CMainWindow::SwitchPlayModel(int mode)
{
    // Only playback needs the time line: live views come back without it.
    if (!m_previewManger || !m_mulitPlayWnd || (mode == 1 && !m_pTimeBar))
        return;
    m_mulitPlayWnd->SetWndUpdatesEnabled(-1, true, 0);
    m_previewManger->ChangePlayModelAll(mode);
    m_previewManger->DeleteOper(-1);
    if (mode == 0) {
        RestorePageDisplay(0);
        StartPreview();
    } else if (mode == 1) {
        m_pTimeBar->ClearRecords();
        {
            QMutexLocker lock(&m_mutexRecord);
            m_mapRecordFrame.clear();
        }
        RestorePageDisplay(1);
        StartPlayback();
    }
}

void CMainWindow::StopAllPreviewAndClear()
{
    m_liveStarter.Cancel();
    if (!m_previewManger || !m_mulitPlayWnd)
        return;
    m_previewManger->StopAllPreview();
    m_strPreviewParam.clear(); // the same start plays again
    if (m_mulitPlayWnd->GetLayoutType() != kSingleLayout)
        m_mulitPlayWnd->SetSelWndIndex(0);
    m_mulitPlayWnd->ClearWnd(-1);
}

void CMainWindow::StopAllPlaybackAndClear()
{
    m_liveStarter.Cancel();
    // What the stopped playbacks still had coming would act on whatever
    // plays next (a restored live view in the compact view too).
    DropPlaybackAnswers(-1);
    if (!m_previewManger || !m_mulitPlayWnd)
        return;
    m_previewManger->StopAllPlayBack(true);
    if (m_mulitPlayWnd->GetLayoutType() != kSingleLayout)
        m_mulitPlayWnd->SetSelWndIndex(0);
    m_mulitPlayWnd->ClearWnd(-1);
}

void CMainWindow::ReleaseWnd(int index, bool)
{
    if (m_mulitPlayWnd) {
        m_mulitPlayWnd->SelectWndByIndex(index);
        m_mulitPlayWnd->ClearWnd(index);
        m_mulitPlayWnd->SetWndUpdatesEnabled(index, true, 0);
    }
    // The compact live view plays live views.
    ForgetWndCamera(index, m_ePlayMode == kCompactLiveMode ? 0 : m_ePlayMode);
}

void CMainWindow::ForgetWndCamera(int index, int mode)
{
    if (mode == 0) {
        if (index == -1) {
            for (const auto &entry : m_mapPreviewCameraInfo) {
                if (m_previewManger)
                    m_previewManger->DeleteOper(entry.first);
            }
            m_mapPreviewCameraInfo.clear();
        } else {
            if (m_mulitPlayWnd) {
                m_mulitPlayWnd->ClearWnd(index);
                m_mulitPlayWnd->SetWndUpdatesEnabled(index, true, 0);
            }
            if (m_previewManger)
                m_previewManger->DeleteOper(index);
            m_mapPreviewCameraInfo.erase(index);
        }
        m_strPreviewParam.clear();
    } else if (mode == 1) {
        DropPlaybackAnswers(index);
        std::vector<int> segmentWnds;
        {
            QMutexLocker lock(&m_mutexRecord);
            for (const auto &entry : m_mapRecordFrame) {
                if (index == -1 || entry.first == index)
                    segmentWnds.push_back(entry.first);
            }
            for (const int wnd : segmentWnds)
                m_mapRecordFrame.erase(wnd);
        }
        for (auto it = m_mapPlaybackCameraInfo.begin(); it != m_mapPlaybackCameraInfo.end();) {
            if (index != -1 && it->first != index) {
                ++it;
                continue;
            }
            if (m_previewManger)
                m_previewManger->DeleteOper(it->first);
            m_mapWndPlayTimes.erase(it->first);
            it = m_mapPlaybackCameraInfo.erase(it);
        }
        if (index == -1 && m_mulitPlayWnd) {
            for (const int wnd : segmentWnds) {
                m_mulitPlayWnd->ClearWnd(wnd);
                m_mulitPlayWnd->SetWndUpdatesEnabled(wnd, true, 0);
            }
        }
        if (m_pTimeBar)
            m_pTimeBar->ClearRecords();
        m_strPlaybackParam.clear();
    }
}

bool CMainWindow::WndShown(int index) const
{
    const CSinglePlayWnd *wnd = m_mulitPlayWnd ? m_mulitPlayWnd->Wnd(index) : nullptr;
    return wnd && wnd->isVisibleTo(m_mulitPlayWnd);
}

int CMainWindow::SelectStartWnd()
{
    const int selected = std::max(0, m_mulitPlayWnd->SelectWndForStart());
    if (WndShown(selected))
        return selected;
    // A smaller layout left the selection on a window it hides: the start
    // goes to the first window in view that plays nothing, else the first.
    const std::map<int, int> states = m_mulitPlayWnd->GetWndStateMap();
    int first = -1;
    for (int i = 0; i < m_mulitPlayWnd->WndCount(); ++i) {
        if (!WndShown(i))
            continue;
        const auto state = states.find(i);
        if (state == states.end() || state->second == 0) {
            first = i;
            break;
        }
        if (first < 0)
            first = i;
    }
    if (first < 0)
        return selected;
    m_mulitPlayWnd->SelectWnd(first, false);
    return first;
}

void CMainWindow::GiveUpHiddenWnd(int index)
{
    // The page hears the window close, as after its close button.
    ReportWndClose(index);
    m_previewManger->ClosePlay(index, true, m_ePlayMode);
    m_mulitPlayWnd->ClearWnd(index);
    m_mulitPlayWnd->SetWndUpdatesEnabled(index, true, 0);
    // The start under way stays the last start: its repeat is still one.
    const std::string preview = m_strPreviewParam;
    const std::string playback = m_strPlaybackParam;
    ForgetWndCamera(index, m_ePlayMode == kCompactLiveMode ? 0 : m_ePlayMode);
    m_strPreviewParam = preview;
    m_strPlaybackParam = playback;
}

void CMainWindow::ForgetLiveViews(const std::set<int> &kept)
{
    // A stopped window's channel comes back neither with a return to live
    // view nor as a repeat of the last start.
    for (auto it = m_mapPreviewCameraInfo.begin(); it != m_mapPreviewCameraInfo.end();)
        it = kept.count(it->first) ? std::next(it) : m_mapPreviewCameraInfo.erase(it);
    m_strPreviewParam.clear();
}

void CMainWindow::FreeStoppedWnds()
{
    // Free at once, not when their stops report: a start right after the
    // stop fills them in order.
    if (!m_mulitPlayWnd)
        return;
    for (const auto &entry : m_mulitPlayWnd->GetWndStateMap()) {
        if (entry.second == CMultiPlayWndManger::kIdle)
            continue;
        m_mulitPlayWnd->ClearWnd(entry.first);
        m_mulitPlayWnd->SetWndUpdatesEnabled(entry.first, true, 0);
    }
}

void CMainWindow::ForgetPlaybacks()
{
    if (m_ePlayMode != 1) {
        // The windows show live views: only what a return to playback would
        // bring back goes.
        m_mapPlaybackCameraInfo.clear();
        m_mapWndPlayTimes.clear();
        m_strPlaybackParam.clear();
        return;
    }
    std::vector<int> stopped;
    for (const auto &entry : m_mapPlaybackCameraInfo)
        stopped.push_back(entry.first);
    // Their operators go too: a stopped window no longer holds its channel,
    // so a later start of it is a new one.
    ForgetWndCamera(-1, 1);
    if (!m_mulitPlayWnd)
        return;
    for (const int wnd : stopped) {
        m_mulitPlayWnd->ClearWnd(wnd);
        m_mulitPlayWnd->SetWndUpdatesEnabled(wnd, true, 0);
    }
}

void CMainWindow::LeavePaging()
{
    if (m_ePlayMode == 1) {
        m_stPlaybackPageInfo = stChannelPageInfo();
        m_bPlaybackPaged = false;
    } else if (m_ePlayMode == 0) {
        m_stPreviewPageInfo = stChannelPageInfo();
        m_bPreviewPaged = false;
    }
}

void CMainWindow::RestorePageDisplay(int mode)
{
    if (mode == 0 && m_bPreviewPaged && m_pMainToolBar) {
        m_pMainToolBar->SetPageText(m_stPreviewPageInfo.pageNo, m_stPreviewPageInfo.totalPage);
        m_pMainToolBar->SetToolMode(CMainToolBar::kModePool);
    } else if (mode == 1 && m_bPlaybackPaged && m_pPlaybackToolBar) {
        m_pPlaybackToolBar->SetPageText(m_stPlaybackPageInfo.pageNo, m_stPlaybackPageInfo.totalPage);
        m_pPlaybackToolBar->SetPageFrameVisible(true);
    }
}

void CMainWindow::ChangeLayoutKind(int kind)
{
    // The compact view shows the live view's layout: its switches are that
    // layout's, and a return to playback finds its own.
    if (m_ePlayMode == 1) {
        m_iPlaybackLayout = kind;
    } else {
        m_iPreviewLayout = kind;
        OnChangelVideoLevel();
    }
}
