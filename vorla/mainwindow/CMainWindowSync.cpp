// Synchronised playback and status polling: the ten-second check that
// brings drifted windows back to the shared playback time, and the
// one-second refresh of the selected window's status on the bars.
#include "CMainWindow.h"

#include "CSyncDriftCheck.h"

#include "CBusiness.h"
#include "CMultiPlayWndManger.h"
#include "PreviewManager.h"
#include "tressic/Tressic.h"

#include <QDateTime>
#include <QTimer>

namespace {
const char *kModule = "CVorla";
const int kSyncTipMs = 4000;
const int kSeekingState = 2;
} // namespace

QString CMainWindow::GetWndPlayingText(int index)
{
    // The text comes from CSyncDriftCheck alone, keyed by the window index.
    return CSyncDriftCheck::PlayingText(index);
}

void CMainWindow::SlotJudgePlayTime()
{
    if (!m_previewManger || !m_mulitPlayWnd)
        return;
    int reference = m_mulitPlayWnd->GetSelWndIndex();
    // In async mode, the drift check stops its own timer, so no further checks run until it is
    // started again.
    if (!m_bSyncPlay) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : async mode", __FUNCTION__, __LINE__);
        if (m_pJudgePlayTimeTimer)
            m_pJudgePlayTimeTimer->stop();
        return;
    }
    // When the selected window is not in state 1, FindPlayingWnd picks the reference. If it finds
    // none, nothing is checked.
    if (GetWndState(reference) != 1) {
        reference = -1;
        FindPlayingWnd(&reference);
    }
    if (reference < 0)
        return;
    std::vector<CSyncDriftCheck::Window> windows;
    std::map<int, stPlayOperStatus> statuses;
    // Every window except the reference gives its status. Statuses are kept by index so each
    // planned step seeks with its own window's status.
    for (const auto &entry : m_mulitPlayWnd->GetWndStateMap()) {
        if (entry.first == reference)
            continue;
        stPlayOperStatus status;
        GetPlayOperStatus(entry.first, &status);
        statuses[entry.first] = status;
        windows.push_back(CSyncDriftCheck::Window{entry.first, status.tPlayTime});
    }
    const time_t shared = m_tPlayBeginTime;
    // Plan decides which windows to bring back to the shared begin time. A step that fails shows
    // its error while the rest still run.
    for (const CSyncDriftCheck::Step &step : CSyncDriftCheck::Plan(shared, reference, windows)) {
        QString error;
        if (!SeekSyncPlay(shared, step.index, statuses[step.index], &error))
            ShowFailure(error, kSyncTipMs);
    }
}

bool CMainWindow::SeekSyncPlay(time_t t, int index, stPlayOperStatus status, QString *pError)
{
    if (!m_previewManger || !m_mulitPlayWnd)
        return false;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : ------start sync play-----", __FUNCTION__, __LINE__);
    auto camera = m_mapPlaybackCameraInfo.find(index);
    // For another local day, the window is not sought. Its playback restarts over t's whole day,
    // and pending answers are dropped first so old records cannot seek the new playback.
    if (!CSyncDriftCheck::SameLocalDay(t, status.tPlayTime)) {
        stCameraInfo copy = camera == m_mapPlaybackCameraInfo.end() ? stCameraInfo() : camera->second;
        CSyncDriftCheck::WholeDayTexts(t, copy.strStartTime, copy.strEndTime);
        NormalizePlaybackTimes(copy, false);
        SetPlayTimes(index, LastPlayTimes());
        RequestAlarmMsgOrders(true, -1, t);
        DropPlaybackAnswers(index);
        m_previewManger->StartPlayBack(index, copy, false, 0);
        return true;
    }
    int64_t end = 0;
    // A limited time shows the window's text with an error and does not seek. Otherwise end
    // receives the segment's end.
    if (CBusiness::GetInstance()->IsTimeLimited(t, index, m_mapRecordFrame, end)) {
        if (pError)
            *pError = GetWndPlayingText(index) + QStringLiteral("无录像或无访问权限！");
        return false;
    }
    if (camera != m_mapPlaybackCameraInfo.end())
        camera->second.tStartTime = t;
    RequestAlarmMsgOrders(true, -1, t);
    m_mulitPlayWnd->SetWndStatusText(index, tr("Seeking"), true, false, kSeekingState);
    // The segment end becomes the played end, for the move to the next segment.
    m_mapPlayEndTime[index] = time_t(end);
    m_previewManger->SeekPlayByTime(index, t, time_t(end), long(clock()));
    return true;
}

void CMainWindow::SlotUpdatePlayStatus()
{
    if (!m_previewManger || !m_mulitPlayWnd)
        return;
    const int selected = m_mulitPlayWnd->GetSelWndIndex();
    stPlayOperStatus status;
    // The selected window's status is shown on the bars and kept as the last known status.
    GetPlayOperStatus(selected, &status);
    UpdatePlaybackStatus(selected, &status);
    m_stPlayOperStatus = status;
}
