// REST calls through the page: the requests ("FireTransFunction") and what
// each answer ("TransFunctionResult") does. Every request sent is awaited by
// the tracker; an answer it does not await is dropped before any handler.
#include "CMainWindow.h"

#include "CAnimationProgressBar.h"
#include "CDevicePresetCall.h"
#include "CMainToolBar.h"
#include "CMultiPlayWndManger.h"
#include "CParamParse.h"
#include "CPublicConfig.h"
#include "CplaybackToolBar.h"
#include "DownloadTimeCheck.h"
#include "PageDays.h"
#include "PageText.h"
#include "PreviewManager.h"
#include "tressic/Tressic.h"

#include <QDateTime>

namespace {
const char *kModule = "CVorla";
const int kConfigEventOrders = 4; // the page fetches alarm events itself
// Display time of the wiper result tips, in milliseconds.
const int kTipMs = 5000;
} // namespace

// Empty when there is no grid or the selected window has no live camera. SendPresetRequest then
// sends nothing for it.
QString CMainWindow::SelectedLiveChannelId() const
{
    if (!m_mulitPlayWnd)
        return QString();
    const auto it = m_mapPreviewCameraInfo.find(m_mulitPlayWnd->GetSelWndIndex());
    return it == m_mapPreviewCameraInfo.end() ? QString() : it->second.strChannelId;
}

// The preset and picture requests need a live channel, the grid and the link.
void CMainWindow::SendPresetRequest(const char *what, const QString &request, const QString &channelId)
{
    // An empty channel drops the request silently, before it is logged.
    if (m_mapPreviewCameraInfo.empty() || !m_mulitPlayWnd || !m_pCommunication || channelId.isEmpty())
        return;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "%s:[%s]", what, channelId.toUtf8().constData());
    SendRequestToWeb(request);
}

// Asks for the selected live channel's preset list, which GetPresetListResult applies. A window
// without a channel gets an empty list on the tool bar at once, with no request sent.
void CMainWindow::updatePresetInfo()
{
    if (m_mapPreviewCameraInfo.empty() || !m_mulitPlayWnd || !m_pCommunication)
        return;
    const int index = m_mulitPlayWnd->GetSelWndIndex();
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "update preset:index = [%d]", index);
    const auto it = m_mapPreviewCameraInfo.find(index);
    if (it != m_mapPreviewCameraInfo.end() && !it->second.strChannelId.isEmpty()) {
        SendRequestToWeb(CParamParse::BuildGetPresetList(it->second.strChannelId, it->second.strStoreId));
        return;
    }
    if (m_pMainToolBar)
        m_pMainToolBar->SetPresetList({});
}

// Uses the given index instead of the selected window, but SendPresetRequest still needs the grid,
// the link and a non-empty channel.
void CMainWindow::updateVideoParam(int index)
{
    const auto it = m_mapPreviewCameraInfo.find(index);
    const QString channelId = it == m_mapPreviewCameraInfo.end() ? QString() : it->second.strChannelId;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "update video param:index = [%d],channelId = [%s]", index,
                 channelId.toUtf8().constData());
    SendPresetRequest("video param", CParamParse::BuildGetVideoParam(channelId), channelId);
}

void CMainWindow::setDeviceVideoParam(stVideoParam param)
{
    // Any channel the caller set is replaced by the selected window's live channel.
    param.channelId = SelectedLiveChannelId();
    SendPresetRequest("set video param", CParamParse::BuildSetVideoParam(param), param.channelId);
}

// Only the channel, name and index are set. The other fields keep their defaults.
stPresetInfo CMainWindow::SelectedPreset(const QString &name, int index) const
{
    stPresetInfo preset;
    preset.channelId = SelectedLiveChannelId();
    preset.presetName = name;
    preset.presetIndex = index;
    return preset;
}

void CMainWindow::AddDevicePreset(QString name, int index)
{
    const stPresetInfo preset = SelectedPreset(name, index);
    SendPresetRequest("add preset", CParamParse::BuildAddPreset(preset), preset.channelId);
}

void CMainWindow::ModDevicePreset(QString name, int index)
{
    const stPresetInfo preset = SelectedPreset(name, index);
    SendPresetRequest("mod preset", CParamParse::BuildUpdatePreset(preset), preset.channelId);
}

void CMainWindow::DelDevicePreset(int index)
{
    const stPresetInfo preset = SelectedPreset(QString(), index);
    SendPresetRequest("del preset", CParamParse::BuildDeletePreset(preset), preset.channelId);
}

// The keep-watch position's name is not sent.
void CMainWindow::SetKeepWatch(QString, int index)
{
    const stPresetInfo preset = SelectedPreset(QString(), index);
    SendPresetRequest("set keepwatch", CParamParse::BuildSetKeepWatch(preset), preset.channelId);
}

void CMainWindow::DelKeepWatch(QString, int index)
{
    const stPresetInfo preset = SelectedPreset(QString(), index);
    SendPresetRequest("del keepwatch", CParamParse::BuildDelKeepWatch(preset), preset.channelId);
}

// Device classes 0 and 1 go through the page as a move-preset request, answered by
// MovePresetResult. Every other class is called directly with the window's device serial, which is
// read only for that path.
void CMainWindow::InvokeDevicePreset(int index)
{
    if (m_mapPreviewCameraInfo.empty() || !m_mulitPlayWnd || !m_pCommunication || !m_previewManger)
        return;
    const int wnd = m_mulitPlayWnd->GetSelWndIndex();
    const int devClass = m_previewManger->GetDevClass(wnd);
    std::string serial;
    m_previewManger->GetDevSerial(serial, wnd);
    const auto it = m_mapPreviewCameraInfo.find(wnd);
    stPresetInfo preset;
    preset.presetIndex = index;
    if (it != m_mapPreviewCameraInfo.end()) {
        preset.channelId = it->second.strChannelId;
        preset.channelCode = it->second.strChannelCode;
    }
    if (devClass == 0 || devClass == 1) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "window:[%d],add:[%s],presetid: [%d]", wnd,
                     preset.channelId.toUtf8().constData(), index);
        SendPresetRequest("move preset", CParamParse::BuildMovePreset(preset), preset.channelId);
        return;
    }
    preset.deviceSerial = QString::fromStdString(serial);
    InvokeDevicePresetEx(preset);
}

void CMainWindow::InvokeDevicePresetEx(stPresetInfo preset)
{
    // Off the GUI thread: the HTTP client may wait for its time-outs. The
    // outcome is logged there.
    CDevicePresetCall::Start(
        CDevicePresetCall::FromConfig(preset.deviceSerial, preset.channelCode, preset.presetIndex));
}

// Only the year and month of the given time are sent. This writes the shared m_stPlayOperStatus.
void CMainWindow::getMonthOfDayRecord(QDateTime month, int index)
{
    if (m_mapPlaybackCameraInfo.empty() || !m_mulitPlayWnd || !m_pCommunication)
        return;
    if (m_previewManger)
        m_previewManger->GetPlayOperStatus(index, m_stPlayOperStatus);
    // The configured record source is used, unless the window's play state is 1; then the window's
    // own record type is used.
    int videoType = GetRecordSourceSetting();
    if (m_stPlayOperStatus.iPlayState == 1)
        videoType = m_mulitPlayWnd->GetWndRecordType(index);
    const auto it = m_mapPlaybackCameraInfo.find(index);
    const stCameraInfo camera = it == m_mapPlaybackCameraInfo.end() ? stCameraInfo() : it->second;
    const QDate day = month.date();
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "getMonthOfDayRecord:index = [%d],year = [%d],month = [%d],channelNo = [%d]",
                 index, day.year(), day.month(), camera.iChannelNo);
    // No serial means no month to ask for. Both the tool bar's and the download dialog's day marks
    // are cleared so no stale days stay marked.
    if (camera.strDeviceSerial.isEmpty()) {
        if (m_pPlaybackToolBar)
            m_pPlaybackToolBar->ClearDayMarks();
        if (m_pDownloadTimeCheck)
            m_pDownloadTimeCheck->ClearDayMarks();
        return;
    }
    // Only devices of class 0 keep their records where the page can count them.
    if (camera.iDeviceClass == 0)
        SendRequestToWeb(CParamParse::BuildDayOfRecord(camera.strDeviceSerial, day.year(), day.month(),
                                                       camera.iChannelNo, videoType));
}

// Sent only while alarm overlay is on. The old types are cleared first, so none remain if no
// answer comes.
void CMainWindow::RequestAlarmType()
{
    if (!m_bPlayBackAlarmOverlying)
        return;
    m_vecAlarmTypes.clear();
    SendRequestToWeb(CParamParse::BuildGetAlarmTypes());
}

// A t of -1 uses the play begin time, and an index of -1 means the selected window. The day range
// and channel come from GetWndDayRange.
void CMainWindow::RequestAlarmMsgOrders(bool playing, int index, time_t t)
{
    time_t when = t == -1 ? m_tPlayBeginTime : t;
    QString start;
    QString end;
    const QString channelId = GetWndDayRange(playing, &when, start, end, index);
    RequestAlarmMsgOrdersInRange(start, end, channelId);
}

void CMainWindow::ClearAlarmMarks()
{
    if (m_pTimeBar)
        m_pTimeBar->SetAlarmEvents({});
}

// The alarm message list is cleared even when nothing is sent. Config item 4 takes precedence over
// the overlay flag. With neither, no request is made and the marks stay as they are. Empty start
// and end, as left by a window without a channel, clear the marks instead of sending.
void CMainWindow::RequestAlarmMsgOrdersInRange(QString start, QString end, QString channelId)
{
    m_vecAlarmMsg.clear();
    const bool none = start.isEmpty() && end.isEmpty();
    if (CPublicConfig::GetInstance()->HasConfigItem(kConfigEventOrders)) {
        if (none)
            ClearAlarmMarks();
        else
            SendRequestToWeb(CParamParse::BuildNotifyEventOrders(start, end, channelId));
    } else if (m_bPlayBackAlarmOverlying) {
        if (none)
            ClearAlarmMarks();
        else
            SendRequestToWeb(CParamParse::BuildGetAlarmMsgOrders(start, end, channelId));
    }
}

// The first range comes from the camera's stored start time. A positive *t then replaces that
// start, and the range is recomputed from *t only when useTime is set. So with useTime false, the
// range is the previous day while the stored start moves. Without a channel, start and end are
// left untouched and an empty id is returned.
QString CMainWindow::GetWndDayRange(bool useTime, time_t *t, QString &start, QString &end, int index)
{
    if (index == -1)
        index = SelectedWnd();
    const auto it = m_mapPlaybackCameraInfo.find(index);
    if (it == m_mapPlaybackCameraInfo.end() || it->second.strChannelId.isEmpty())
        return QString();
    const time_t now = QDateTime::currentSecsSinceEpoch();
    page::DayRangeOf(it->second.tStartTime, now, start, end);
    // 0 is "no time" as well (nothing played yet): it must not become the
    // channel's day.
    if (t && *t > 0) {
        it->second.tStartTime = *t;
        if (useTime)
            page::DayRangeOf(*t, now, start, end);
    }
    return it->second.strChannelId;
}

// Forgetting before starting makes the tracker drop late pages of the old sequence in
// webTransResult. The page limit is read from the setting again for each sequence.
void CMainWindow::StartPosOrders(const QString &channelId, const QString &day, int type)
{
    // A new sequence replaces the old one, and its pages are no longer awaited.
    m_transTracker.Forget(QStringLiteral("GetTimeOrders"));
    m_posSequence.SetMaxPages(CPosOrderSequence::MaxPagesSetting());
    const QString request = m_posSequence.Start(channelId, day, type);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "--------------%s---------", page::LogText(request).c_str());
    SendRequestToWeb(request);
}

// Maps each answer's callback name to its handler. The preset names share one handler that
// refreshes the list. The code-only answers share one that shows a non-zero code.
void CMainWindow::BuildTransCallbacks()
{
    using A = const TransAnswer &;
    auto preset = [this](A answer) { OnPresetChanged(answer); };
    auto codeTip = [this](A answer) { OnResultCodeTip(answer); };
    m_transCallbacks.Add("GetChannelsByPageResult", [this](A answer) { OnChannelsByPage(answer); });
    m_transCallbacks.Add("GetPresetListResult", [this](A answer) {
        PresetInfoMap presets;
        stTransResponseBase result;
        // A parse failure leaves the shown preset list as it was.
        if (CParamParse::ParsePresetList(answer.response, presets, result))
            ApplyPresetList(presets);
    });
    m_transCallbacks.Add("AddPresetResult", preset);
    m_transCallbacks.Add("UpdatePresetResult", preset);
    m_transCallbacks.Add("DeletePresetResult", preset);
    m_transCallbacks.Add("MovePresetResult", codeTip);
    m_transCallbacks.Add("SetKeepWatch", preset);
    m_transCallbacks.Add("DelKeepWatch", preset);
    m_transCallbacks.Add("DayOfResult", [this](A answer) {
        stMonthRecordInfo month;
        stTransResponseBase result;
        if (CParamParse::ParseDayOfResult(answer.response, month, result))
            ApplyMonthRecordDays(month);
    });
    m_transCallbacks.Add("GetVideoParamResult", [this](A answer) {
        stVideoParam param;
        stTransResponseBase result;
        if (CParamParse::ParseVideoParam(answer.response, param, result))
            ApplyVideoParam(param);
        else
            ShowResultError(result.code, tr("Do Not Sup opertion!"));
    });
    m_transCallbacks.Add("SetVideoParamResult", codeTip);
    m_transCallbacks.Add("PTZ_3DZoomResult", codeTip);
    // A parse failure returns without answering, so m_mapLimitedObj gets nothing for that url.
    m_transCallbacks.Add("LimitedTime", [this](A answer) {
        RecordFrameVector allowed;
        if (!CParamParse::ParseLimitedTime(answer.response, allowed))
            return;
        TRESSIC_LOGF(TRESSIC_INFO, "OpCountTimes", "[%s (%d)] : getLimitedRecord end :%d", __FUNCTION__, __LINE__,
                     int(clock()));
        // An empty list ends the requests too: it restricts nothing.
        m_mapLimitedObj.Answer(answer.url, allowed);
    });
    m_transCallbacks.Add("ManualWiper", [this](A answer) { OnResultManualWiper(answer.response); });
    m_transCallbacks.Add("GetTimeOrders", [this](A answer) { OnTimeOrders(answer); });
    // The parse result is not checked. Whatever was parsed, possibly nothing, becomes the type
    // list.
    m_transCallbacks.Add("GetAlarmTypes", [this](A answer) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "strResponse param：%s", page::LogText(answer.response).c_str());
        m_vecAlarmTypes.clear();
        stTransResponseBase result;
        CParamParse::ParseAlarmTypes(answer.response, m_vecAlarmTypes, result);
    });
    m_transCallbacks.Add("GetAlarmMsgOrders", [this](A answer) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "strResponse param：%s", page::LogText(answer.response).c_str());
        m_vecAlarmMsg.clear();
        stTransResponseBase result;
        CParamParse::ParseAlarmMsgOrders(answer.response, m_vecAlarmMsg, result);
        if (m_pTimeBar)
            m_pTimeBar->SetAlarmEvents(m_vecAlarmMsg); // also what a broken answer gave
    });
}

// Order matters. The answer is parsed, then the tracker must accept the whole argument text, and
// only then is the request url read and the handler for the callback name called.
void CMainWindow::webTransResult(std::string strJson)
{
    const QString arguments = QString::fromStdString(strJson);
    TransAnswer answer;
    QString key;
    if (!CParamParse::ParseTransResult(arguments, answer.callBack, key, answer.response))
        return;
    // Checked before any handler, so an answer of a forgotten request, such as an old
    // position-order page, never reaches OnTimeOrders.
    if (!m_transTracker.Accept(arguments)) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "answer not awaited, dropped: %s", page::LogText(answer.callBack).c_str());
        return;
    }
    answer.url = CParamParse::ParseTransRequest(arguments);
    m_transCallbacks.Call(answer.callBack, answer);
}

// Silent when parsing fails or the code is 0.
void CMainWindow::OnResultCodeTip(const TransAnswer &answer)
{
    stTransResponseBase result;
    if (CParamParse::ParseResultCode(answer.response, result) && result.code != 0)
        ShowResultError(result.code, result.message);
}

// The list is refreshed after an error code too, so it shows what the device holds. Only a parse
// failure skips the refresh.
void CMainWindow::OnPresetChanged(const TransAnswer &answer)
{
    stTransResponseBase result;
    if (!CParamParse::ParseResultCode(answer.response, result))
        return;
    if (result.code != 0)
        ShowResultError(result.code, result.message);
    updatePresetInfo();
}

void CMainWindow::OnChannelsByPage(const TransAnswer &answer)
{
    const int layoutWnds = GetLayoutWndNum();
    // More than 4 windows in the layout force level 0. A 9-window layout gets 0, while a 4-window
    // layout gets the configured level.
    const int level = layoutWnds > 4 ? 0 : CPublicConfig::GetInstance()->GetVideoLevel();
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "nLevel=%d, iLayoutNum=%d", level, layoutWnds);
    stChannelPageInfo page;
    stTransResponseBase result;
    if (!CParamParse::ParseChannelsByPage(answer.response, page, result, level)) {
        ShowResultError(result.code, result.message);
        return;
    }
    // Mode 1 fills the playback page state and mode 0 the preview page state. For any other mode
    // the parsed page is dropped.
    if (m_ePlayMode == 1) {
        m_bPlaybackPaged = true;
        m_stPlaybackPageInfo = page;
        StartPoolPlayback(page);
        if (m_pPlaybackToolBar)
            m_pPlaybackToolBar->DelayEnablePageButtons();
    } else if (m_ePlayMode == 0) {
        m_bPreviewPaged = true;
        m_stPreviewPageInfo = page;
        StartPoolPreview(page);
        if (m_pMainToolBar)
            m_pMainToolBar->DelayEnablePageButtons();
    }
}

// An unpaged url replaces the whole order list at once. A paged answer goes through the sequence
// instead.
void CMainWindow::OnTimeOrders(const TransAnswer &answer)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "strResponse param：%s", page::LogText(answer.response).c_str());
    if (!CParamParse::IsPagedTimeOrdersUrl(answer.url)) {
        m_vecPosOrders.clear();
        stTransResponseBase result;
        CParamParse::ParsePlainTimeOrders(answer.response, m_vecPosOrders, result);
        if (m_pTimeBar)
            m_pTimeBar->SetPosOrders(m_vecPosOrders);
        return;
    }
    const CPosOrderSequence::Step step = m_posSequence.OnAnswer(answer.response);
    if (step.outcome == CPosOrderSequence::Outcome::Dropped)
        return;
    // While pages remain, the next page is requested. The rows so far are still shown, marked as
    // paged once more than one page was taken.
    if (step.outcome == CPosOrderSequence::Outcome::Next)
        SendRequestToWeb(step.nextRequest);
    if (m_pTimeBar)
        m_pTimeBar->UpdatePosOrders(m_posSequence.Rows(), m_posSequence.PagesTaken() > 1);
}

// Shows a success tip or a failure, both for 5000 ms.
void CMainWindow::OnResultManualWiper(QString response)
{
    if (CParamParse::ParseManualWiperResult(response))
        ShowTip(QStringLiteral("调用成功"), kTipMs);
    else
        ShowFailure(QStringLiteral("调用失败"), kTipMs);
}
