// Record-search results and segment playback: the first seek after a
// search, the allowed replay times asked of the page for the "vashe" type,
// and the move to the next segment when one ends.
#include "CMainWindow.h"

#include "CAnimationProgressBar.h"
#include "CBusiness.h"
#include "CMultiPlayWndManger.h"
#include "CPublicConfig.h"
#include "CplaybackToolBar.h"
#include "DetailSearchRecordoThread.h"
#include "PlaybackTimes.h"
#include "PlayWndRules.h"
#include "PreviewManager.h"
#include "SegmentRules.h"
#include "tressic/Tressic.h"

#include <QTimer>

#include <algorithm>

namespace {
// Log module tags: the timing lines stamped with clock() go under kTimesModule, and everything
// else goes under kModule.
const char *kModule = "CVorla";
const char *kTimesModule = "OpCountTimes";
// The state value passed with every status text this file sets on a window.
const int kStateBusy = 2;
const int kTipMs = 2000;
const int kEmbeddedOneWnd = 1;
// When m_strInitType equals this, a search's records wait for the page's allowed times
// (SearchRecordDetailWithThread, then PlayAllowedRecords). Any other type chooses the first seek
// at once in SlotRecordSearchEnd_open.
const char kAllowedTimesType[] = "vashe";
const char kTimeoutGroup[] = "Record";
// The config group and key for the allowed-time request timeout. LimitedTimeoutSetting falls back
// to CLimitedRequests::kDefaultTimeoutMs when the value is missing or not a number.
const char kTimeoutKey[] = "LimitedTimeoutMs";

// For the log: each call's text lives to the end of the full expression.
std::string Text(time_t t)
{
    return playback::TimeText(t).toStdString();
}
} // namespace

void CMainWindow::ConnectPlayback()
{
    // A search's records come with its play result (slot_ReportPlayResult),
    // which names the channel searched: a result whose window plays
    // something else by now is told from the window's own.
    if (!m_pLimitedTimer) {
        // Created once, so repeated calls keep the same timer. Until it exists, ArmLimitedTimer
        // returns early and no request deadline is watched.
        m_pLimitedTimer = new QTimer(this);
        m_pLimitedTimer->setSingleShot(true);
        connect(m_pLimitedTimer, &QTimer::timeout, this, &CMainWindow::CheckLimitedTimeouts);
    }
}

// Every playback step here bails out when this is false, so in live view a late search or answer
// changes nothing.
bool CMainWindow::PlaybackPartsReady() const
{
    // Not in the compact live view either, though it keeps the time line.
    return m_ePlayMode == wndcmd::kPlaybackMode && m_pTimeBar && m_previewManger && m_mulitPlayWnd &&
           m_pPlaybackToolBar;
}

// With an empty serial, any window that has a playback camera with a device serial counts.
// Otherwise both serial and channel must match. For example, window 2 playing channel 1 gives true
// for channel 1 of that serial and false for channel 3.
bool CMainWindow::PlaysBack(int index, const QString &serial, int channelNo) const
{
    if (m_ePlayMode != wndcmd::kPlaybackMode)
        return false;
    const auto it = m_mapPlaybackCameraInfo.find(index);
    if (it == m_mapPlaybackCameraInfo.end() || it->second.strDeviceSerial.isEmpty())
        return false;
    return serial.isEmpty() || (it->second.strDeviceSerial == serial && it->second.iChannelNo == channelNo);
}

void CMainWindow::DropPlaybackAnswers(int index)
{
    // Index -1 stands for every window. The map below is cleared whole in that case, rather than
    // erasing a key -1.
    CancelLimitedTime(index, CLimitedObj::kPurposePlayback);
    if (index == -1)
        m_mapAwaitingAllowed.clear();
    else
        m_mapAwaitingAllowed.erase(index);
}

void CMainWindow::ShowPlaybackText(int index, const QString &tail)
{
    const auto it = m_mapPlaybackCameraInfo.find(index);
    // A window with no camera entry gets a default stCameraInfo, so its text is just the tail
    // after the name fields and spaces.
    const stCameraInfo camera = it == m_mapPlaybackCameraInfo.end() ? stCameraInfo() : it->second;
    m_mulitPlayWnd->SetWndStatusText(
        index, camera.strStoreName + QLatin1Char(' ') + camera.strChannelName + QLatin1Char(' ') + tail, true, false,
        kStateBusy);
}

void CMainWindow::ShowNoRecord(int index, const QString &firstText)
{
    // The error tip is always shown. The text is added only while some playback camera is known.
    m_mulitPlayWnd->ShowWndErrorTip(index, true, 0, false);
    if (!m_mapPlaybackCameraInfo.empty())
        ShowPlaybackText(index, firstText + QStringLiteral(" 无录像文件!"));
}

bool CMainWindow::IsOtherDaySearch(int index, const RecordFrameVector &frames) const
{
    const auto own = m_mapWndPlayTimes.find(index);
    // Without a positive start of its own, the window has no day to compare, so the search is
    // kept.
    if (own == m_mapWndPlayTimes.end() || own->second.start <= 0)
        return false;
    return !segments::AnswersDay(frames, own->second.start);
}

void CMainWindow::SlotRecordSearchEnd(int iwndIndex, RecordFrameVector vecRecordFrameEx)
{
    TRESSIC_LOGF(TRESSIC_INFO, kTimesModule, "[%s (%d)] : SlotRecordSearchEnd:%d", __FUNCTION__, __LINE__,
                 int(clock()));
    // A search belongs to the playback that asked for it: in live view, or
    // in a window whose playback was closed since, its records would seek
    // whatever plays there now.
    if (!PlaysBack(iwndIndex)) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : window %d plays no playback, records dropped", __FUNCTION__,
                     __LINE__, iwndIndex);
        return;
    }
    // The search of a playback the window has since replaced by another
    // day's: its records would seek the new one to the old day.
    if (IsOtherDaySearch(iwndIndex, vecRecordFrameEx)) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : window %d: records of another day, dropped", __FUNCTION__,
                     __LINE__, iwndIndex);
        return;
    }
    // Seeds the window's end time with its asked start before either path runs, so the
    // next-segment search has a starting point.
    m_mapPlayEndTime[iwndIndex] = PlayTimesOf(iwndIndex).start;
    if (m_strInitType != QLatin1String(kAllowedTimesType)) {
        SlotRecordSearchEnd_open(iwndIndex, vecRecordFrameEx);
        return;
    }
    // Without the playback parts or the worker, the records are neither kept nor searched.
    if (PlaybackPartsReady() && m_pSearchThread) {
        // The worker paces the windows; the records wait here, where a new
        // playback of the window drops them (DropPlaybackAnswers).
        m_mapAwaitingAllowed[iwndIndex] = vecRecordFrameEx;
        m_pSearchThread->PushSearchResult(iwndIndex, vecRecordFrameEx);
    }
}

void CMainWindow::RunAwaitingSearch(int index)
{
    const auto it = m_mapAwaitingAllowed.find(index);
    if (it == m_mapAwaitingAllowed.end())
        return; // the window's playback changed since
    // Moved out and erased before the search, so a second call for the same window finds nothing
    // and returns.
    const RecordFrameVector frames = std::move(it->second);
    m_mapAwaitingAllowed.erase(it);
    SearchRecordDetailWithThread(index, frames);
}

void CMainWindow::SearchRecordDetailWithThread(int index, RecordFrameVector frames)
{
    // On the GUI thread: the worker hands its results over queued.
    TRESSIC_LOGF(TRESSIC_INFO, kTimesModule, "[%s (%d)] : getLimitedRecord start :%d", __FUNCTION__, __LINE__,
                 int(clock()));
    if (!PlaybackPartsReady() || !PlaysBack(index))
        return;
    // Stored before asking, so SlotWebRqFinished can fetch this window's records when the answer
    // comes.
    m_mapRecordFrame[index] = frames;
    // The request is made for the day of the window's asked start.
    CLimitedObj *request = RequestLimitedTime(CLimitedObj::kPurposePlayback, index, PlayTimesOf(index).start);
    if (!request) {
        // Nothing to ask about: an unanswered request restricts nothing.
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "[%s (%d)] : no channel id, window %d plays unrestricted", __FUNCTION__,
                     __LINE__, index);
        PlayAllowedRecords(index, frames, RecordFrameVector());
        return;
    }
    // The answer reaches SlotWebRqFinished, which reads the window index from the request object
    // itself.
    connect(request, &CLimitedObj::SigWebRqFinished, this, &CMainWindow::SlotWebRqFinished);
}

void CMainWindow::SlotRecordSearchEnd_open(int iwndIndex, RecordFrameVector vecRecordFrame)
{
    if (!PlaybackPartsReady())
        return;
    // The first record's info prefixes every message shown below. It is empty when no record came.
    const QString firstText = vecRecordFrame.empty() ? QString() : vecRecordFrame.front().strInfo;
    // The window's own times: another window's request may have come since.
    const WndPlayTimes asked = PlayTimesOf(iwndIndex);
    // Both times set and reversed, for example a start at 10:00 with an end at 09:00: the error is
    // shown and nothing seeks.
    if (asked.start > 0 && asked.end > 0 && asked.end < asked.start) {
        ShowPlaybackText(iwndIndex, firstText + QStringLiteral(" 时间设置错误!"));
        return;
    }
    m_pPlaybackToolBar->SetDayButtonsEnabled(true);
    // Record type 1 is used when the search returned no record.
    m_mulitPlayWnd->SetWndRecordType(iwndIndex, vecRecordFrame.empty() ? 1 : vecRecordFrame.front().iFileSource);

    segments::FirstSeekIn in;
    in.frames = vecRecordFrame;
    in.playStart = asked.start;
    in.playEnd = asked.end;
    in.limits.start = m_tLimitedStart;
    in.limits.end = m_tLimitedEnd;
    // The event-time choice is made only in the embedded one-window mode.
    in.eventTime = m_iWndType == kEmbeddedOneWnd;
    in.syncPlay = m_bSyncPlay;
    in.playBeginTime = m_tPlayBeginTime;
    // Today's start is the local start of the current day, for ChooseFirstSeek to compare against.
    in.todayStart = playback::DayStart(time_t(QDateTime::currentSecsSinceEpoch()));
    if (in.limits.Exist())
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : strLimited_start=%s, strLimited_end=%s", __FUNCTION__,
                     __LINE__, Text(m_tLimitedStart).c_str(), Text(m_tLimitedEnd).c_str());
    const segments::FirstSeekOut out = segments::ChooseFirstSeek(in);
    // Only the Play outcome goes on; each other outcome shows its text and leaves the window
    // unsought.
    switch (out.outcome) {
    case segments::Outcome::TimeSettingError:
        ShowPlaybackText(iwndIndex, firstText + QStringLiteral(" 时间设置错误!"));
        return;
    case segments::Outcome::NoPermission:
        ShowPlaybackText(iwndIndex, firstText + QStringLiteral(" 该时间内无录像文件或者无播放权限!"));
        return;
    case segments::Outcome::NoRecord:
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : no record", __FUNCTION__, __LINE__);
        ShowNoRecord(iwndIndex, firstText);
        return;
    case segments::Outcome::Play:
        break;
    }
    // The chosen records replace the stored ones. The time bar shows them only when this window is
    // the selected one.
    m_mapRecordFrame[iwndIndex] = out.frames;
    if (m_mulitPlayWnd->GetSelWndIndex() == iwndIndex)
        m_pTimeBar->SetRecordFrames(out.frames);
    SetPlayTimes(iwndIndex, WndPlayTimes{out.playStart, out.playEnd});
    m_tPlayBeginTime = out.playBeginTime;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : %s mode, %s to %s", __FUNCTION__, __LINE__,
                 out.synced ? "sync" : "async", Text(out.start).c_str(), Text(out.end).c_str());
    // The seek's end becomes the played end, so PlayNextSegment continues from there when this
    // segment ends.
    m_mapPlayEndTime[iwndIndex] = out.end;
    m_previewManger->SeekPlayByTime(iwndIndex, out.start, out.end, 0);
}

void CMainWindow::SlotPlayNextSegment(int nIndex, int nSeekFrom)
{
    // The slot only forwards, so signal and direct calls run the same code.
    PlayNextSegment(nIndex, nSeekFrom);
}

void CMainWindow::PlayNextSegment(int nIndex, int nSeekFrom)
{
    if (!m_mulitPlayWnd || !m_previewManger)
        return;
    segments::NextIn in;
    const auto frames = m_mapRecordFrame.find(nIndex);
    if (frames != m_mapRecordFrame.end())
        in.frames = frames->second;
    // No usable records: the window shows the no-record tip instead of seeking.
    if (segments::IsNoRecord(in.frames)) {
        ShowNoRecord(nIndex, QString());
        return;
    }
    in.source = m_mulitPlayWnd->GetWndRecordType(nIndex);
    const auto played = m_mapPlayEndTime.find(nIndex);
    // A window never seeked has a played end of 0.
    in.playedEnd = played == m_mapPlayEndTime.end() ? 0 : played->second;
    in.allowedTimes = m_strInitType == QLatin1String(kAllowedTimesType);
    in.playEnd = PlayTimesOf(nIndex).end;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : end time: %s", __FUNCTION__, __LINE__, Text(in.playedEnd).c_str());
    const segments::NextOut next = segments::ChooseNextSegment(in);
    if (next.found) {
        // Stores the new end so that the next call moves past this segment instead of replaying
        // it.
        m_mapPlayEndTime[nIndex] = next.playedEnd;
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : play time: %s", __FUNCTION__, __LINE__,
                     Text(next.start).c_str());
        m_previewManger->SeekPlayByTime(nIndex, next.start, next.end, 0);
        return;
    }
    // With nSeekFrom 1, only a tip is shown and the window is left as it is. PlayAllowedRecords
    // passes 0, which marks the playback as ended.
    if (nSeekFrom == 1) {
        ShowFailure(QStringLiteral("该时间未找到可以播放的录像，请重新搜索录像"), kTipMs);
        return;
    }
    m_mulitPlayWnd->EnableWndUpdates(true, nIndex);
    m_mulitPlayWnd->ShowWndErrorTip(nIndex, true, -1, m_bSyncPlay);
    m_mulitPlayWnd->SetWndStatusText(nIndex, QStringLiteral("回放已结束!"), true, false, kStateBusy);
}

int CMainWindow::LimitedTimeoutSetting() const
{
    bool ok = false;
    const int ms =
        CPublicConfig::GetInstance()->ReadValue(QLatin1String(kTimeoutGroup), QLatin1String(kTimeoutKey)).toInt(&ok);
    // An unreadable or absent setting yields the default.
    return ok ? ms : CLimitedRequests::kDefaultTimeoutMs;
}

CLimitedObj *CMainWindow::RequestLimitedTime(int purpose, int index, time_t day)
{
    QString request;
    QString url;
    // Fills request and url from the window's playback camera. An empty URL means there is nothing
    // to ask, and the caller gets nullptr.
    CBusiness::GetInstance()->GetLimitedRecord_url(index, QDateTime::fromSecsSinceEpoch(qint64(day)),
                                                   m_mapPlaybackCameraInfo, request, url);
    if (url.isEmpty())
        return nullptr;
    // The timeout is set before Add, so the new entry gets the current setting.
    m_mapLimitedObj.SetTimeoutMs(LimitedTimeoutSetting());
    bool first = false;
    // first is true only for the first request under this URL, so later ones send nothing and wait
    // for the same answer.
    CLimitedObj *added = m_mapLimitedObj.Add(url, purpose, index, day, &first);
    // One answer serves every request waiting under its URL.
    if (first)
        SendRequestToWeb(request);
    // Re-armed so the timer fires at the earliest deadline, including this new one.
    ArmLimitedTimer();
    return added;
}

void CMainWindow::CancelLimitedTime(int index, int purpose)
{
    m_mapLimitedObj.CancelWindow(index, purpose);
    // Re-armed after cancelling, so a timer set for a cancelled deadline does not linger.
    ArmLimitedTimer();
}

void CMainWindow::ArmLimitedTimer()
{
    if (!m_pLimitedTimer)
        return;
    const int64_t ms = m_mapLimitedObj.MsToNextDeadline();
    // A negative wait means no deadline is pending, so the timer stops. Longer waits are cut to
    // kMaxTimeoutMs and fit in int; an early fire just re-arms through CheckLimitedTimeouts.
    if (ms < 0)
        m_pLimitedTimer->stop();
    else
        m_pLimitedTimer->start(int(std::min<int64_t>(ms, CLimitedRequests::kMaxTimeoutMs)));
}

void CMainWindow::CheckLimitedTimeouts()
{
    // Expires the requests whose deadlines passed, logs how many, then re-arms for the ones left.
    const int expired = m_mapLimitedObj.ExpireDue();
    if (expired > 0)
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : %d allowed-time request(s) unanswered, unrestricted",
                     __FUNCTION__, __LINE__, expired);
    ArmLimitedTimer();
}

void CMainWindow::SlotWebRqFinished(RecordFrameVector vecLimited)
{
    // Called directly, sender() gives no CLimitedObj and the call returns.
    auto *request = qobject_cast<CLimitedObj *>(sender());
    // A download's request is connected by its own requester.
    if (!request || request->m_iPurpose != CLimitedObj::kPurposePlayback)
        return;
    TRESSIC_LOGF(TRESSIC_INFO, kTimesModule, "[%s (%d)] : WebRqFinished start :%d", __FUNCTION__, __LINE__,
                 int(clock()));
    const int index = request->m_iWndIndex;
    const auto it = m_mapRecordFrame.find(index);
    // A window without stored records plays an empty list, which PlayAllowedRecords turns into the
    // no-record tip.
    PlayAllowedRecords(index, it == m_mapRecordFrame.end() ? RecordFrameVector() : it->second, vecLimited);
}

void CMainWindow::PlayAllowedRecords(int index, RecordFrameVector records, const RecordFrameVector &allowed)
{
    if (!m_mulitPlayWnd || !m_previewManger || !PlaysBack(index))
        return;
    // Allowed segments that miss every record leave none: nothing plays.
    CBusiness::GetInstance()->IntersectRecordWithLimited(records, allowed);
    if (segments::IsNoRecord(records)) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : no record index = %d", __FUNCTION__, __LINE__, index);
        ShowNoRecord(index, QString());
        return;
    }
    if (m_pPlaybackToolBar)
        m_pPlaybackToolBar->SetDayButtonsEnabled(true);
    const int source = records.front().iFileSource;
    m_mapRecordFrame[index] = records;
    m_mulitPlayWnd->SetWndRecordType(index, source);
    if (index == m_mulitPlayWnd->GetSelWndIndex() && m_pTimeBar)
        m_pTimeBar->SetRecordFrames(records);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : recordFrame number: %d, index = %d", __FUNCTION__, __LINE__,
                 int(records.size()) - 1, index);
    const WndPlayTimes asked = PlayTimesOf(index);
    if (m_iWndType == kEmbeddedOneWnd) {
        // Embedded one-window mode starts from the limit check time when it is set, or else from
        // the asked start. It leaves m_tLimitCheckTime as it is.
        m_mapPlayEndTime[index] = m_tLimitCheckTime != 0 ? m_tLimitCheckTime : asked.start;
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : eventTime =%s", __FUNCTION__, __LINE__,
                     Text(asked.start).c_str());
        SlotPlayNextSegment(index, 0);
        return;
    }
    // Picks the start from the allowed records. The limit check time is used once, then cleared so
    // a later answer does not reuse it.
    time_t start = segments::AllowedStartTime(records, m_tLimitCheckTime, asked.start);
    m_tLimitCheckTime = 0;
    // In sync play, the window jumps to the shared begin time unless that time is limited for it.
    // In that case it keeps the allowed start and a tip is shown.
    if (m_tPlayBeginTime != 0 && m_bSyncPlay) {
        int64_t segmentEnd = 0;
        if (!CBusiness::GetInstance()->IsTimeLimited(m_tPlayBeginTime, index, m_mapRecordFrame, segmentEnd))
            start = m_tPlayBeginTime;
        else
            ShowFailure(QStringLiteral("当前选中的窗口和时间无法进行同步！"), kTipMs);
    }
    // Seeding the played end with the start makes the following PlayNextSegment seek the segment
    // that holds it.
    m_mapPlayEndTime[index] = start;
    SetPlayTimes(index, WndPlayTimes{start, asked.end});
    SlotPlayNextSegment(index, 0);
    TRESSIC_LOGF(TRESSIC_INFO, kTimesModule, "[%s (%d)] : WebRqFinished end:%d", __FUNCTION__, __LINE__, int(clock()));
}
