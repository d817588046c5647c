// Starting playback: one channel from the page, a page of the pool, the
// restore after a change of mode; choosing the day, the record source and
// the time of the selected window.
#include "CMainWindow.h"

#include "CAnimationProgressBar.h"
#include "CBusiness.h"
#include "CMultiPlayWndManger.h"
#include "CParamParse.h"
#include "CPublicConfig.h"
#include "CTimePrint.h"
#include "CplaybackToolBar.h"
#include "LiveRules.h"
#include "PlaybackTimes.h"
#include "PreviewManager.h"
#include "tressic/Tressic.h"
#include "win32/Clock.h"

#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {
const char *kModule = "CVorla";
const int kSingleLayout = 1;
const int kStateBusy = 2;
const int kRightTipMs = 2000;
const int kTimeErrorTipMs = 5000;
const int kSeekPauseMs = 10;
const int kSourceLocal = 1;
// These are the record source used when the settings name none, and the order type passed to
// StartPosOrders.
const int kPosOrderType = 1;
// Stop flags of the stop before a day's search: bit 0 keeps the speed.
const int kDaySearchFlags = 1;

// Each start stamps its camera with this tick, truncated to int, as iParseTick.
int ParseTick()
{
    return int(win32::GetTickCount64());
}

// Wall-clock seconds, used as "now" for time normalization and for rejecting days that have not
// ended yet.
time_t Now()
{
    return time_t(QDateTime::currentSecsSinceEpoch());
}
} // namespace

void CMainWindow::SetPlaybackStartGapsForTest(int poolMs, int restoreMs)
{
    m_iPoolPlaybackGapMs = poolMs;
    m_iRestorePlaybackGapMs = restoreMs;
}

// Only a Record/RecordType value of exactly "0" or "1" counts. Any other value, empty included,
// returns false and leaves *source as the caller set it. Callers pass kSourceLocal or the camera's
// own type as that default.
bool CMainWindow::RecordSourceIsSet(int *source)
{
    const QString type =
        CPublicConfig::GetInstance()->ReadValue(QStringLiteral("Record"), QStringLiteral("RecordType"));
    if (type != QLatin1String("1") && type != QLatin1String("0"))
        return false;
    *source = GetRecordSourceSetting();
    return true;
}

void CMainWindow::ShowSearching(int index, const stCameraInfo &camera)
{
    // State 2 marks the window busy while the search runs.
    m_mulitPlayWnd->SetWndStatusText(index, camera.strChannelName + QLatin1Char(' ') + tr("Searching"), true, false,
                                     kStateBusy);
}

// A window with no stored times falls back to LastPlayTimes().
CMainWindow::WndPlayTimes CMainWindow::PlayTimesOf(int index) const
{
    const auto it = m_mapWndPlayTimes.find(index);
    return it == m_mapWndPlayTimes.end() ? LastPlayTimes() : it->second;
}

// The shared start and end always change. An index of -1 or less stores nothing per window.
void CMainWindow::SetPlayTimes(int index, WndPlayTimes times)
{
    m_tPlayStartTime = times.start;
    m_tPlayEndTime = times.end;
    if (index >= 0)
        m_mapWndPlayTimes[index] = times;
}

// The camera's text times, the sync flag, the begin time and "now" go to playback::NormalizeTimes.
// Its result is written back into the camera's start and end texts, the camera's tStartTime, and
// the shared play start and end. allowedTimes is true only when m_strInitType equals "vashe".
void CMainWindow::NormalizePlaybackTimes(stCameraInfo &camera, bool useEnd)
{
    playback::TimesIn in;
    in.start = camera.strStartTime;
    in.end = camera.strEndTime;
    in.useEnd = useEnd;
    in.allowedTimes = m_strInitType == QLatin1String("vashe");
    in.syncPlay = m_bSyncPlay;
    in.playBeginTime = m_tPlayBeginTime;
    in.now = Now();
    const playback::TimesOut out = playback::NormalizeTimes(in);
    camera.strStartTime = out.start;
    camera.strEndTime = out.end;
    camera.tStartTime = out.cameraStart;
    m_tPlayStartTime = out.playStart;
    m_tPlayEndTime = out.playEnd;
}

void CMainWindow::startPlayback(std::string strParam)
{
    CTimePrint timing(__LINE__, "CMainWindow::startPlayback", "ZLEM", 0);
    // Nothing starts until the window is fully created and the grid, tool bar and play manager
    // exist.
    if (!m_mulitPlayWnd || !m_pPlaybackToolBar || !m_previewManger || !m_bCreatedFinished)
        return;
    // The start window and the record source are chosen before the page text is parsed. A parse
    // failure therefore still leaves the tool bar showing the new source.
    const int index = SelectStartWnd();
    int source = GetRecordSourceSetting();
    const bool sourceSet = RecordSourceIsSet(&source);
    if (sourceSet)
        m_pPlaybackToolBar->SetRecordSource(source);
    stCameraInfo camera;
    if (!CParamParse::ParsePlaybackParam(QString::fromStdString(strParam), camera))
        return;
    camera.iRecordType = source;
    camera.iParseTick = ParseTick();
    m_tLimitCheckTime = 0;
    m_tLimitedStart = camera.tLimitedStart;
    m_tLimitedEnd = camera.tLimitedEnd;
    // The event check reads the page's start time before normalization rewrites it.
    const bool eventPlayback = !camera.strStartTime.isEmpty();
    NormalizePlaybackTimes(camera, true);
    RequestAlarmMsgOrdersInRange(camera.strStartTime, camera.strEndTime, camera.strChannelId);

    const bool single = m_mulitPlayWnd->GetLayoutType() == kSingleLayout;
    int playing = m_previewManger->FindWndByDevice(camera.strDeviceSerial.toStdString(), camera.iChannelNo,
                                                   camera.strChannelCode.toStdString());
    // A window that plays the channel but is not shown is given up, and the start continues as if
    // the channel played nowhere.
    if (playing >= 0 && !WndShown(playing)) {
        GiveUpHiddenWnd(playing);
        playing = -1;
    }
    // Only the window that plays takes the handles and the record source:
    // a selected window the start passes by stays as it was.
    const int target = playing >= 0 && !single ? playing : index;
    RegisterWndHandles(target);
    if (sourceSet)
        m_mulitPlayWnd->SetWndRecordType(target, source);
    if (playing >= 0) {
        // One channel never plays twice: the asked range plays where it
        // plays (the single window is the selected one).
        DropPlaybackAnswers(target);
        // m_iWndTypeCur is 1 for an event playback and 0 for a normal one. ChangeRecordSource
        // later passes it as the playback type of a new search.
        m_iWndTypeCur = eventPlayback ? 1 : 0;
        m_mapPlaybackCameraInfo[target] = camera;
        // The window keeps the times LastPlayTimes() gives right after normalization. Restores and
        // source changes read them back.
        SetPlayTimes(target, LastPlayTimes());
        m_previewManger->StartPlayBack(target, camera, false, 0);
        m_mulitPlayWnd->SelectWnd(target, true);
        // When the channel was already playing, the calendar fetched is always the current month,
        // even for an event start.
        getMonthOfDayRecord(QDateTime::currentDateTime(), SelectedWnd());
        m_qDownloadClass.SetDevSerial(camera.strDeviceSerial);
        return;
    }
    m_mulitPlayWnd->ShowWndWaiting(true, index);
    ShowSearching(index, camera);
    DropPlaybackAnswers(index);
    m_iWndTypeCur = eventPlayback ? 1 : 0;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : --------------%s playback---------", __FUNCTION__, __LINE__,
                 eventPlayback ? "event" : "normal");
    m_mapPlaybackCameraInfo[index] = camera;
    SetPlayTimes(index, LastPlayTimes());
    m_previewManger->StartPlayBack(index, camera, false, 0);
    // An event start or a single layout keeps the new window selected. Otherwise the selection
    // moves on through SelectNextIdleWnd.
    if (eventPlayback || single)
        m_mulitPlayWnd->SelectWnd(index, true);
    else
        m_mulitPlayWnd->SelectNextIdleWnd(true);
    // The event's start text must match "yyyy-MM-dd hh:mm:ss". Any other form gives an invalid
    // QDateTime to the month request.
    const QDateTime month = eventPlayback ? QDateTime::fromString(camera.strStartTime, "yyyy-MM-dd hh:mm:ss")
                                          : QDateTime::currentDateTime();
    getMonthOfDayRecord(month, index);
    m_qDownloadClass.SetDevSerial(camera.strDeviceSerial);
}

void CMainWindow::GetPoolPlaybackParam()
{
    if (!m_pCommunication || !m_mulitPlayWnd)
        return;
    m_bToolBarVisible = true;
    m_stPlaybackPageParam.pageSize = GetLayoutWndNum();
    // The page size is the layout's window count. The next page number depends on whether a page
    // turn is under way and on the known total.
    m_stPlaybackPageParam.pageNo =
        live::NextPageNo(m_stPlaybackPageParam.pageNo, m_bPageTurning, m_stPlaybackPageInfo.totalPage);
    const QString request = CParamParse::BuildGetChannelsByPage(m_stPlaybackPageParam);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : get pool playback param form web,the request:<%s>", __FUNCTION__,
                 __LINE__, request.toUtf8().constData());
    SendRequestToWeb(request);
}

void CMainWindow::StartPoolPlayback(stChannelPageInfo page)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : ---------------start pool playback-----------", __FUNCTION__,
                 __LINE__);
    // Every playback, window, stored channel, stored time and pending answer is cleared before the
    // new page starts. Stale entries would otherwise restore windows the page no longer holds.
    StopAllPlaybackAndClear();
    ReleaseWnd(-1, false);
    m_mapPlaybackCameraInfo.clear();
    m_mapWndPlayTimes.clear();
    DropPlaybackAnswers(-1);
    if (m_pPlaybackToolBar) {
        const int pageNo = live::ShownPageNo(page.pageNo, page.totalPage);
        m_pPlaybackToolBar->SetPageText(pageNo, page.totalPage);
        m_pPlaybackToolBar->SetPageFrameVisible(true);
        int source = kSourceLocal;
        if (RecordSourceIsSet(&source))
            m_pPlaybackToolBar->SetRecordSource(source);
        m_iPlaybackPageNo = pageNo;
        m_iPlaybackPageCount = page.totalPage;
    }
    if (!m_mulitPlayWnd || !m_previewManger)
        return;
    // With a single row the selection stays on that window rather than moving on.
    const bool multiRow = page.rows.size() >= 2;
    std::deque<CPacedStarter::Step> steps;
    for (const stCameraInfo &row : page.rows)
        steps.push_back([this, row, multiRow] { StartOneOfPlaybackPool(row, multiRow); });
    // The starts run one after another, m_iPoolPlaybackGapMs apart. The closing callback selects
    // window 0.
    m_liveStarter.Run(std::move(steps), m_iPoolPlaybackGapMs, [this] {
        if (m_mulitPlayWnd)
            m_mulitPlayWnd->SelectWnd(0, true);
    });
}

void CMainWindow::StartOneOfPlaybackPool(const stCameraInfo &row, bool multiRow)
{
    if (!m_mulitPlayWnd || !m_previewManger)
        return;
    stCameraInfo camera = row;
    camera.iParseTick = ParseTick();
    // Each step picks its window when it runs, from the current selection, and uses 0 when nothing
    // is selected. The previous step's move to the next window spreads the rows over the grid.
    const int index = std::max(0, m_mulitPlayWnd->GetSelWndIndex());
    ShowSearching(index, camera);
    RegisterWndHandles(index);
    NormalizePlaybackTimes(camera, true);
    m_mapPlaybackCameraInfo[index] = camera;
    SetPlayTimes(index, LastPlayTimes());
    m_previewManger->StartSearchRecord(index, camera, 0);
    // A pool row searches its records and starts playback together, passing true where a page
    // start passes false.
    m_previewManger->StartPlayBack(index, camera, true, 0);
    m_mulitPlayWnd->ShowWndWaiting(true, index);
    m_mulitPlayWnd->SelectWnd(index, false);
    if (multiRow)
        m_mulitPlayWnd->SelectNextIdleWnd(false);
}

// Previews stop, the playback layout returns and every window's error tip is cleared before the
// saved channels play again.
void CMainWindow::StartPlayback()
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : pool StartPlayback", __FUNCTION__, __LINE__);
    StopAllPreviewAndClear();
    m_bShowPlayStopTip = false;
    if (!m_mulitPlayWnd || !m_previewManger)
        return;
    m_mulitPlayWnd->SetLayout(LAYOUT(m_iPlaybackLayout), 0);
    for (int i = 0; i < m_mulitPlayWnd->WndCount(); ++i)
        m_mulitPlayWnd->ShowWndErrorTip(i, false, 0, false);
    if (m_mapPlaybackCameraInfo.empty())
        return;
    int source = kSourceLocal;
    if (m_pPlaybackToolBar) {
        m_pPlaybackToolBar->SetPageText(m_iPlaybackPageNo, m_iPlaybackPageCount);
        if (RecordSourceIsSet(&source))
            m_pPlaybackToolBar->SetRecordSource(source);
    }
    // As the live restore: each step writes its window's entry, and each
    // playback keeps the times it was asked for.
    std::vector<std::pair<stCameraInfo, WndPlayTimes>> order;
    // Windows without a device serial are skipped. Restored channels fill windows 0, 1, … in key
    // order, so channels saved in windows 1 and 3 come back in windows 0 and 1.
    for (const auto &entry : m_mapPlaybackCameraInfo) {
        if (!entry.second.strDeviceSerial.isEmpty())
            order.emplace_back(entry.second, PlayTimesOf(entry.first));
    }
    // The maps are emptied before the steps run, and each step writes its own entry back with the
    // times it was saved with.
    m_mapPlaybackCameraInfo.clear();
    m_mapWndPlayTimes.clear();
    std::deque<CPacedStarter::Step> steps;
    for (int k = 0; k < int(order.size()); ++k)
        steps.push_back(
            [this, k, played = order[k], source] { RestoreOnePlayback(k, played.first, played.second, source); });
    m_liveStarter.Run(std::move(steps), m_iRestorePlaybackGapMs);
}

void CMainWindow::RestoreOnePlayback(int k, stCameraInfo camera, WndPlayTimes times, int source)
{
    if (!m_mulitPlayWnd || !m_previewManger)
        return;
    // Window k is the channel's place in the restore order, not the window it was saved from.
    RegisterWndHandles(k);
    ShowSearching(k, camera);
    camera.iParseTick = ParseTick();
    camera.iRecordType = source;
    m_mapPlaybackCameraInfo[k] = camera;
    SetPlayTimes(k, times);
    m_previewManger->StartPlayBack(k, camera, false, 0);
    m_mulitPlayWnd->SelectNextIdleWnd(true);
}

void CMainWindow::ChangePlaybackDay(time_t t)
{
    // The right check comes first. The calendar refresh and the plugin message below are sent even
    // when the day is then rejected as not yet over.
    if (IsOutsideReplayRight(t)) {
        ShowTip(QStringLiteral("该时间无播放权限"), kRightTipMs);
        return;
    }
    const int index = SelectedWnd();
    getMonthOfDayRecord(QDateTime::fromSecsSinceEpoch(qint64(t)), index);
    SendRequestToWeb(CParamParse::BuildFirePluginMoved());
    // Any t at or after the current second is rejected with the tip, and the selected window's
    // search is left as it was.
    if (t >= Now()) {
        ShowTip(tr("time error"), kTimeErrorTipMs);
        return;
    }
    if (m_pTimeBar) {
        m_pTimeBar->SetCurrentTime(QDateTime::fromSecsSinceEpoch(qint64(t)), false, 1000, 0);
        m_pTimeBar->SetRecordFrames(RecordFrameVector());
    }
    // The status timer stays stopped while the day's records are searched.
    if (m_pUpdateStatusTimer)
        m_pUpdateStatusTimer->stop();
    const auto known = m_mapPlaybackCameraInfo.find(index);
    // A window with no stored channel searches with a default camera that carries only the day's
    // start and end texts.
    stCameraInfo camera = known == m_mapPlaybackCameraInfo.end() ? stCameraInfo() : known->second;
    camera.strStartTime = playback::TimeText(playback::DayStart(t));
    camera.strEndTime = playback::TimeText(playback::DayEnd(t));
    SetPlayTimes(index, WndPlayTimes{playback::DayStart(t), playback::DayEnd(t)});
    // StartSeekPlay compares a seek's day against this value to decide whether it must restart
    // playback.
    m_tPlayBeginTime = t;
    m_bShowPlayStopTip = false;
    if (!m_mulitPlayWnd || !m_previewManger)
        return;
    DropPlaybackAnswers(index);
    ShowSearching(index, camera);
    m_previewManger->StartSearchRecord(index, camera, kDaySearchFlags);
}

void CMainWindow::ChangeRecordSource(int source)
{
    if (m_pTimeBar)
        m_pTimeBar->SetRecordFrames(RecordFrameVector());
    if (m_pPlaybackToolBar)
        m_pPlaybackToolBar->SetRecordSource(source);
    if (!m_mulitPlayWnd || !m_previewManger)
        return;
    const int index = SelectedWnd();
    const std::map<int, int> states = m_mulitPlayWnd->GetWndStateMap();
    const auto state = states.find(index);
    // A window with no recorded state, or with state 0, only gets the new source on the tool bar
    // and time bar.
    if (state == states.end() || state->second == 0)
        return;
    m_mulitPlayWnd->SetWndRecordType(index, source);
    DropPlaybackAnswers(index);
    // The window's playback stops before the new search. The search uses the same playback type
    // and the window's stored start time.
    m_previewManger->SyncStop(index);
    m_mulitPlayWnd->SetWndStatusText(index, QStringLiteral("录像切换中,请稍候..."), true, false, kStateBusy);
    m_previewManger->SearchRecord(index, RECORDTYPE(source), PLAYBACKTYPE(m_iWndTypeCur), PlayTimesOf(index).start);
}

void CMainWindow::RequestDayOrders(const stCameraInfo &camera, time_t t)
{
    const QString start = playback::TimeText(playback::DayStart(t));
    const QString end = playback::TimeText(playback::DayEnd(t));
    RequestAlarmMsgOrdersInRange(start, end, camera.strChannelId);
    // Order data for the day is requested only when m_iSetPos is 1 and the channel has an id.
    if (m_iSetPos == 1 && !camera.strChannelId.isEmpty())
        StartPosOrders(camera.strChannelId, QDateTime::fromSecsSinceEpoch(qint64(t)).toString("yyyy-MM-dd"),
                       kPosOrderType);
}

// The result is true when a restart or a seek was started. It is false when nothing is available,
// including the jump to the next allowed segment.
bool CMainWindow::StartSeekPlay(time_t t, bool setStart, int stopFlags)
{
    if (!m_previewManger || !m_mulitPlayWnd)
        return false;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : ------start async play-----", __FUNCTION__, __LINE__);
    const int index = SelectedWnd();
    // A time on another day restarts the window's playback from t to the end of that day.
    if (!playback::SameDay(t, m_tPlayBeginTime)) {
        const auto it = m_mapPlaybackCameraInfo.find(index);
        stCameraInfo camera = it == m_mapPlaybackCameraInfo.end() ? stCameraInfo() : it->second;
        camera.strStartTime = playback::TimeText(t);
        camera.strEndTime = playback::TimeText(playback::DayEnd(t));
        int source = camera.iRecordType;
        if (RecordSourceIsSet(&source))
            camera.iRecordType = source;
        NormalizePlaybackTimes(camera, false);
        RequestDayOrders(camera, t);
        if (setStart)
            m_tPlayStartTime = t;
        SetPlayTimes(index, LastPlayTimes());
        DropPlaybackAnswers(index);
        m_previewManger->StartPlayBack(index, camera, false, stopFlags);
        return true;
    }
    // The limit check works on a copy of the record frames. It reports the end of the segment that
    // holds t.
    const WndRecordMap records = m_mapRecordFrame;
    int64_t segmentEnd = 0;
    if (!CBusiness::GetInstance()->IsTimeLimited(t, index, records, segmentEnd)) {
        const auto it = m_mapPlaybackCameraInfo.find(index);
        if (it != m_mapPlaybackCameraInfo.end())
            it->second.tStartTime = t;
        RequestDayOrders(it == m_mapPlaybackCameraInfo.end() ? stCameraInfo() : it->second, t);
        m_mulitPlayWnd->SetWndStatusText(index, tr("Seeking"), true, false, kStateBusy);
        // The window shows "Seeking" and waits 10 ms before the seek is sent.
        QThread::msleep(kSeekPauseMs);
        // The segment end is stored per window and passed with the seek.
        m_mapPlayEndTime[index] = time_t(segmentEnd);
        m_previewManger->SeekPlayByTime(index, t, time_t(segmentEnd), long(clock()));
        return true;
    }
    int64_t next = t;
    if (!CBusiness::GetInstance()->FindNextAllowedSegment(next, index, records, segmentEnd))
        return false;
    // The next allowed segment plays from its start.
    SetPlayTimes(index, WndPlayTimes{t, PlayTimesOf(index).end});
    m_mapPlayEndTime[index] = t;
    SlotPlayNextSegment(index, 0);
    return false;
}

void CMainWindow::SearchRecordOnWnd(stCameraInfo &camera, int index)
{
    if (!m_previewManger || !m_mulitPlayWnd)
        return;
    // In sync play every window searches (-1). Otherwise an index of -1 means the selected window.
    if (m_bSyncPlay)
        index = -1;
    else if (index == -1)
        index = SelectedWnd();
    DropPlaybackAnswers(index);
    m_previewManger->StartSearchRecord(index, camera, 0);
}

bool CMainWindow::IsOutsideReplayRight(time_t t)
{
    // With both bounds at 0 or less, no time is refused.
    if (m_tLimitedStart <= 0 && m_tLimitedEnd <= 0)
        return false;
    // A bound of 0 or less is open.
    if ((m_tLimitedStart > 0 && t <= m_tLimitedStart) || (m_tLimitedEnd > 0 && t >= m_tLimitedEnd))
        return true;
    // Past the bounds, a time at or after the end of the selected window's last record frame is
    // outside. A window with no frames refuses nothing further.
    const auto it = m_mapRecordFrame.find(SelectedWnd());
    if (it == m_mapRecordFrame.end() || it->second.empty())
        return false;
    return t >= it->second.back().tEndTime;
}
