// The playback tool bar's commands that move the playback in time: the day
// buttons, a time chosen on the time line, a date chosen in the calendar,
// and the record source and page buttons; and ▶ on a stopped window, which
// plays it again.
#include "CMainWindow.h"

#include "CAnimationProgressBar.h"
#include "CBusiness.h"
#include "CMultiPlayWndManger.h"
#include "CParamParse.h"
#include "CPublicConfig.h"
#include "CplaybackToolBar.h"
#include "PlaybackTimes.h"
#include "PreviewManager.h"
#include "ShowPopupTip.h"
#include "tressic/Tressic.h"

#include <QDateTime>
#include <QTimer>

namespace {
const char *kModule = "CVorla";
// One step of the day buttons, 86400 seconds, added to local midnight of the date shown on the
// bar.
const int kDaySeconds = 86400;
// Passed as the type of every position-order sequence this file starts for a day.
const int kPosOrderType = 1;
// A play window's state in the grid when nothing plays in it.
const int kWndStopped = 0;

using playback::SameDay;
using playback::TimeText;
} // namespace

// Dispatches a playback bar button by its type. sDt is read only by the day buttons and bpress
// only by the page buttons. It returns false for any type not listed, and for ▶ when the selected
// window cannot be replayed, so those presses stay unhandled here.
bool CMainWindow::PlaybackBarCommand(int type, bool bpress, const QString &sDt)
{
    switch (type) {
    case CplaybackToolBar::kPlayPause:
        // A playing or paused window makes this false, so the press is not taken as a replay.
        return ReplayStoppedWnd(m_mulitPlayWnd->GetSelWndIndex());
    case CplaybackToolBar::kPreDay:
    case CplaybackToolBar::kNextDay:
        // The previous-day button steps by −86400 and the next-day button by +86400.
        ChangeDayFromBar(sDt, type == CplaybackToolBar::kPreDay ? -kDaySeconds : kDaySeconds);
        return true;
    case CplaybackToolBar::kPrevPage:
    case CplaybackToolBar::kNextPage:
        // The button sends its direction: true from next, false from previous.
        m_bPageTurning = bpress;
        // Updates are enabled with index -1 and state 0 before the pool playback parameters for
        // the turned page are fetched.
        m_mulitPlayWnd->SetWndUpdatesEnabled(-1, true, 0);
        GetPoolPlaybackParam();
        return true;
    case CplaybackToolBar::kLocal:
        ChangeRecordSource(CplaybackToolBar::kSourceLocal);
        // The source is switched first and then persisted under Record/RecordType: "1" for local,
        // "0" for cloud. The last argument is what SettingRefusalAt gives for the pressed button.
        CPublicConfig::GetInstance()->WriteConfigFile("Record", "RecordType", "1",
                                                      SettingRefusalAt(BarButton("tBtn_Local")));
        return true;
    case CplaybackToolBar::kCloud:
        ChangeRecordSource(CplaybackToolBar::kSourceCloud);
        CPublicConfig::GetInstance()->WriteConfigFile("Record", "RecordType", "0",
                                                      SettingRefusalAt(BarButton("tBtn_Cloud")));
        return true;
    default:
        return false;
    }
}

// True only when the grid exists, the window is stopped or has no entry in the state map, and the
// window has a playback camera with a non-empty device serial. A window missing from the state map
// therefore counts as stopped.
bool CMainWindow::CanReplayStoppedWnd(int index) const
{
    if (!m_mulitPlayWnd)
        return false;
    // Stopped, not starting: a window still searching has its start coming.
    const std::map<int, int> states = m_mulitPlayWnd->GetWndStateMap();
    const auto state = states.find(index);
    if (state != states.end() && state->second != kWndStopped)
        return false;
    const auto it = m_mapPlaybackCameraInfo.find(index);
    return it != m_mapPlaybackCameraInfo.end() && !it->second.strDeviceSerial.isEmpty();
}

// Both checks must pass. The engine's play state comes from GetPlayOperStatus and the grid state
// from CanReplayStoppedWnd. Only a window stopped in both is replayed.
bool CMainWindow::ReplayStoppedWnd(int index)
{
    stPlayOperStatus status;
    GetPlayOperStatus(index, &status);
    // A playing or paused window's ▶ is play/pause.
    if (status.iPlayState != kWndStopped || !CanReplayStoppedWnd(index))
        return false;
    // As its "重新播放" does; the button's panel goes first.
    m_mulitPlayWnd->ShowWndErrorTip(index, false, 0, false);
    // Asks for single-window play of that index. Returns true even though the play itself starts
    // later.
    SlotSinglePlayAction(true, index);
    return true;
}

// Does nothing before any playback began (m_tPlayBeginTime still 0) or when the selected window
// does not play.
void CMainWindow::ChangeDayFromBar(const QString &sDt, int step)
{
    if (m_tPlayBeginTime == 0 || !SelectedWndPlays())
        return;
    // Cleared before sDt is checked, so an empty or unparsable date still resets the limit check
    // time.
    m_tLimitCheckTime = 0;
    if (sDt.isEmpty()) {
        ShowTip(QStringLiteral("请稍作等待或点击日期进行选择"), 2000);
        return;
    }
    // sDt must match "yyyy/MM/dd hh:mm:ss". Only its date is kept, and the time of day is dropped.
    // A string in any other form gives an invalid date and a silent return.
    const QDate date = QDateTime::fromString(sDt, QStringLiteral("yyyy/MM/dd hh:mm:ss")).date();
    if (!date.isValid())
        return;
    // Midnight of that date plus the step. If that midnight is M seconds, the previous day gives M
    // − 86400 and the next day gives M + 86400.
    const time_t t = time_t(QDateTime(date, QTime(0, 0)).toSecsSinceEpoch()) + step;
    ChangePlaybackDay(t);
    // Alarm orders are asked for every new day, unlike the position orders below.
    RequestAlarmMsgOrders(true, -1, t);
    // The orders of a day that has not begun yet are not asked for.
    if (step < 0 || t <= time(nullptr))
        RequestBarDayPosOrders(t);
}

// Runs only when m_iSetPos is 1 and the selected window has a playback channel. The day is
// formatted in local time as yyyy-MM-dd.
void CMainWindow::RequestBarDayPosOrders(time_t day)
{
    if (m_iSetPos != 1 || !m_mulitPlayWnd)
        return;
    const auto it = m_mapPlaybackCameraInfo.find(m_mulitPlayWnd->GetSelWndIndex());
    if (it == m_mapPlaybackCameraInfo.end() || it->second.strChannelId.isEmpty())
        return;
    StartPosOrders(it->second.strChannelId,
                   QDateTime::fromSecsSinceEpoch(qint64(day)).toString(QStringLiteral("yyyy-MM-dd")), kPosOrderType);
    // The old day's position marks are cleared at once. OnTimeOrders fills the bar again as the
    // new sequence's pages arrive.
    if (m_pTimeBar)
        m_pTimeBar->SetPosOrders({});
}

// Seek from the time line. A time at or after now is refused, where now comes from m_fnNow if set
// and from the system clock otherwise. With now = N, a seek to N is refused and N−1 is accepted.
void CMainWindow::SlotTimeseek(time_t Seektime)
{
    SendRequestToWeb(CParamParse::BuildFirePluginMoved());
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "seek to %s", TimeText(Seektime).toUtf8().constData());
    if (!m_mulitPlayWnd || !m_previewManger || !m_pTimeBar || !m_pGarrow)
        return;
    if (Seektime >= (m_fnNow ? m_fnNow() : time(nullptr))) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "select err time selDate > curDate %d", int(Seektime));
        ShowTip(tr("time error"), 5000);
        return;
    }
    // The status timer is stopped while the seek is started. It is restarted only if StartSeekPlay
    // refuses.
    if (m_pUpdateStatusTimer)
        m_pUpdateStatusTimer->stop();
    const auto it = m_mapPlaybackCameraInfo.find(m_mulitPlayWnd->GetSelWndIndex());
    // Only a selected window with a playback camera and a device serial is sought. Otherwise just
    // the stop-tip flag below is cleared.
    if (!m_mapPlaybackCameraInfo.empty() && it != m_mapPlaybackCameraInfo.end() &&
        !it->second.strDeviceSerial.isEmpty()) {
        if (!StartSeekPlay(Seektime, true, 1)) {
            if (m_pUpdateStatusTimer)
                m_pUpdateStatusTimer->start(m_pUpdateStatusTimer->interval());
            return;
        }
        // The seek, limit check and play begin times all move to the new point, and only after
        // StartSeekPlay accepted it.
        m_tSeekTime = m_tLimitCheckTime = m_tPlayBeginTime = Seektime;
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "control show time: %s", TimeText(Seektime).toUtf8().constData());
    }
    m_bShowPlayStopTip = false;
}

// Date chosen in the calendar. The month marks are requested and the time bar is moved before the
// future-date and camera checks, so they follow the choice even when play is then refused.
void CMainWindow::SlotDateTimeChanged(time_t time)
{
    if (!m_mulitPlayWnd || !m_previewManger || !m_pPlaybackToolBar || !m_pGarrow)
        return;
    if (IsOutsideReplayRight(time)) {
        ShowTip(QStringLiteral("该时间无播放权限"), 2000);
        return;
    }
    const int s = m_mulitPlayWnd->GetSelWndIndex();
    SendRequestToWeb(CParamParse::BuildFirePluginMoved());
    getMonthOfDayRecord(QDateTime::fromSecsSinceEpoch(qint64(time)), s);
    m_bShowPlayStopTip = false;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "calendar select time: %s", TimeText(time).toUtf8().constData());
    if (m_pTimeBar)
        m_pTimeBar->SetCurrentTime(QDateTime::fromSecsSinceEpoch(qint64(time)), false, 1000, 0);
    // Unlike SlotTimeseek, this compares calendar dates. Any time today passes, and only a later
    // date is refused.
    if (QDateTime::fromSecsSinceEpoch(qint64(time)).date() > QDate::currentDate()) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "select err time selDate > curDate %d", int(time));
        ShowTip(tr("time error"), 5000);
        return;
    }
    if (m_mapPlaybackCameraInfo.empty()) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "empty play mapset");
        return;
    }
    const auto it = m_mapPlaybackCameraInfo.find(s);
    if (it == m_mapPlaybackCameraInfo.end()) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "do not find camera");
        return;
    }
    if (it->second.strDeviceSerial.isEmpty()) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "current select cameraName is empty,break");
        return;
    }
    // Stored before the play starts, so GetWndDayRange later computes this window's day from it.
    it->second.tStartTime = time;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "already find,start process");
    // For a different day, the seek is started with false and 1, and that day's alarm and position
    // orders are requested. For the same day, IsTimeLimited is checked against m_mapRecordFrame
    // first, then the seek uses 0.
    if (!SameDay(time, m_tPlayBeginTime)) {
        StartSeekPlay(time, false, 1);
        RequestAlarmMsgOrders(true, -1, time);
        RequestBarDayPosOrders(time);
    } else {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "same day,seek to play");
        int64_t end = 0;
        if (CBusiness::GetInstance()->IsTimeLimited(time, s, m_mapRecordFrame, end)) {
            ShowTip(QStringLiteral("该时间无播放权限或无录像文件！"), 2000);
            return;
        }
        StartSeekPlay(time, false, 0);
    }
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "show time: %s", TimeText(time).toUtf8().constData());
    // The seek time is not changed here, unlike SlotTimeseek.
    m_tLimitCheckTime = m_tPlayBeginTime = time;
}
