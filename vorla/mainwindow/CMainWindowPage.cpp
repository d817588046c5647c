// The page's commands: the dispatch of "funcName" to the slots, and the
// slots that act directly on the play area (start and stop, snapshots,
// layout, tool flags, POS order type, volume, talk, time-line events).
#include "CMainWindow.h"

#include "CAnimationProgressBar.h"
#include "CMainToolBar.h"
#include "CMultiPlayWndManger.h"
#include "CParamParse.h"
#include "CPublicConfig.h"
#include "CTalkGate.h"
#include "CplaybackToolBar.h"
#include "LayoutManager.h"
#include "PageText.h"
#include "PreviewManager.h"
#include "stCaptureParam.h"
#include "tressic/Tressic.h"
#include "win32/Clock.h"

#include <QDateTime>
#include <QTimer>

namespace {
const char *kModule = "CVorla";
const char *kTimesModule = "OpCountTimes";
const int kTipMs = 5000;
const int kWndPlaying = 1;

QString Q(const std::string &text)
{
    return QString::fromStdString(text);
}
} // namespace

void CMainWindow::BuildPageCommands()
{
    using Arg = const std::string &;
    auto text = [this](void (CMainWindow::*slot)(std::string)) {
        return [this, slot](Arg arguments) { (this->*slot)(arguments); };
    };
    auto plain = [this](void (CMainWindow::*slot)()) { return [this, slot](Arg) { (this->*slot)(); }; };
    // Compared in this order; the first whole, case-sensitive match wins.
    m_pageCommands.Add("Init", text(&CMainWindow::webInitParam));
    m_pageCommands.Add("StartPreview", text(&CMainWindow::webStartPreview));
    m_pageCommands.Add("StartPlayback", text(&CMainWindow::webStartPlayback));
    m_pageCommands.Add("ChangeModel", [this](Arg arguments) { webChangeMode(std::string(arguments)); });
    m_pageCommands.Add("StopAllPreview", plain(&CMainWindow::webStopAllPreview));
    m_pageCommands.Add("StopAllPlayback", plain(&CMainWindow::webStopAllPlayback));
    m_pageCommands.Add("TransFunctionResult", text(&CMainWindow::webTransResult));
    m_pageCommands.Add("StartMultiPreview", text(&CMainWindow::webStartPoolPlay));
    m_pageCommands.Add("CaptureJPG", text(&CMainWindow::webCaptureJPG));
    m_pageCommands.Add("CaptureJPGEx", plain(&CMainWindow::webCaptureJPGNotReportOSS));
    m_pageCommands.Add("GetOCXVersion", plain(&CMainWindow::ReportClientInfo));
    m_pageCommands.Add("OPen_SetLayout", text(&CMainWindow::webSetLayout));
    m_pageCommands.Add("OPen_ShowMainTool", text(&CMainWindow::webShowMainTool));
    m_pageCommands.Add("Open_ShowSmallTool", text(&CMainWindow::webShowSmalTool));
    m_pageCommands.Add("GetLayout", plain(&CMainWindow::webGetLayout));
    m_pageCommands.Add("ChangeOrderType", text(&CMainWindow::webChangePosType));
    m_pageCommands.Add("OperationVolume", text(&CMainWindow::webSwitchVolume));
    m_pageCommands.Add("GetVolumeInfo", [this](Arg arguments) { webGetVolume(std::string(arguments)); });
    m_pageCommands.Add("StopTalk", text(&CMainWindow::webStopTalk));
    m_pageCommands.Add("StartTalk", text(&CMainWindow::webStartTalk));
    m_pageCommands.Add("TimeRecordOrders", text(&CMainWindow::webTimesOrders));
}

void CMainWindow::webRequest(std::string strParam)
{
    std::string funcName;
    std::string arguments;
    if (!CParamParse::ParseWebRequest(strParam, funcName, arguments))
        return;
    RunWebRequest(funcName, arguments);
}

void CMainWindow::RunWebRequest(const std::string &funcName, const std::string &arguments)
{
    if (funcName != "OPen_SetLayout")
        ApplyPendingLayout();
    // Another name does nothing, and is not logged.
    m_pageCommands.Call(Q(funcName), arguments);
}

void CMainWindow::SendRequestToWeb(const QString &strEvent)
{
    if (strEvent.isEmpty())
        return;
    const CSentEventNotes::Note note = m_sentNotes.Of(strEvent);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "SendRequestToWeb strJson:[%s]", note.shown.c_str());
    if (note.request)
        m_transTracker.Register(note.callBack, note.url);
    {
        std::lock_guard<std::mutex> lock(m_sendStartMutex);
        if (!m_bSendThreadStarted) {
            m_webRequest.StartSendThread();
            m_bSendThreadStarted = true;
        }
    }
    if (m_eventTap)
        m_eventTap(strEvent);
    m_webRequest.PushRequest(m_pCommunication, strEvent);
}

bool CMainWindow::HasSelectedVideo() const
{
    const std::map<int, int> states = m_mulitPlayWnd->GetWndStateMap();
    const auto it = states.find(m_mulitPlayWnd->GetSelWndIndex());
    return it != states.end() && it->second == kWndPlaying;
}

void CMainWindow::webStartPreview(std::string strPlayParam)
{
    if (strPlayParam.empty())
        return;
    const std::string shown = page::LogText(strPlayParam);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "web webStartPreview param %s", shown.c_str());
    stCameraInfo camera;
    if (!CParamParse::ParsePreviewParam(Q(strPlayParam), camera)) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "[error]ParsePreviewParam failed! strPlayParam= [%s]", shown.c_str());
        return;
    }
    if (!m_previewRepeat.Accept(strPlayParam)) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "the same preview param");
        return;
    }
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "new preview param");
    StartParsedPreview(std::move(camera)); // parsed once per start
}

void CMainWindow::webStartPlayback(std::string strParam)
{
    const std::string shown = page::LogText(strParam);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "web webStartPlayback param %s", shown.c_str());
    TRESSIC_LOGF(TRESSIC_INFO, kTimesModule, "webStartPlayback start %llu",
                 static_cast<unsigned long long>(win32::GetTickCount64()));
    if (strParam.empty())
        return;
    if (!m_playbackRepeat.Accept(strParam)) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "the same playback param");
    } else {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "new playback param");
        startPlayback(strParam);
    }
    TRESSIC_LOGF(TRESSIC_INFO, kTimesModule, "webStartPlayback end %llu",
                 static_cast<unsigned long long>(win32::GetTickCount64()));
}

void CMainWindow::webStopAllPreview()
{
    if (!m_previewManger || !m_pMainToolBar)
        return;
    NoteActivity();
    // A stop of all also stops what a chain still has to start.
    FinishPacedStarts();
    m_previewManger->StopAllPreview();
    ForgetLiveViews();
    // In playback the stop ends the playbacks too: none comes back with a
    // return to playback.
    if (m_ePlayMode == 1)
        ForgetPlaybacks();
    else
        FreeStoppedWnds();
    m_pMainToolBar->SetToolMode(1);
    if (m_mulitPlayWnd)
        m_mulitPlayWnd->SelectFirstWnd();
    ShowSelectedWndState();
}

void CMainWindow::webStopAllPlayback()
{
    // Playbacks, not live views.
    if (!m_previewManger)
        return;
    // A page of the pool or a restore still starting: what it starts is
    // stopped with the rest (and a live one keeps its windows).
    FinishPacedStarts();
    m_previewManger->StopAllPlayBack(false);
    ForgetPlaybacks();
    // The next start fills the first window; the page hears nothing of it,
    // as of the stop itself.
    if (m_ePlayMode == 1 && m_mulitPlayWnd) {
        m_mulitPlayWnd->SelectWnd(0, false);
        if (m_pPlaybackToolBar)
            m_pPlaybackToolBar->SetCurWndIndex(0);
    }
    ShowSelectedWndState();
}

void CMainWindow::webStartPoolPlay(std::string strParam)
{
    if (strParam.empty())
        return;
    stChannelPageParam param;
    if (!CParamParse::ParsePoolPlayParam(Q(strParam), param))
        return;
    if (m_ePlayMode == 1) {
        m_stPlaybackPageParam.groupId = param.groupId;
        m_stPlaybackPageParam.storeId = param.storeId;
        GetPoolPlaybackParam();
    } else if (m_ePlayMode == 0) {
        // Only the group and store: the requests fill page number and size.
        m_stPreviewPageParam.groupId = param.groupId;
        m_stPreviewPageParam.storeId = param.storeId;
        GetPoolPreviewParam();
    }
}

bool CMainWindow::CaptureTargetReady()
{
    if (!m_mulitPlayWnd || !m_pGarrow)
        return false;
    if (HasSelectedVideo())
        return true;
    // The page's request is answered, empty.
    ReportCapture(QString(), QString(), QString(), QString(), QString());
    ShowTip(QStringLiteral("请选择有视频的窗口进行抓图 "), kTipMs);
    return false;
}

void CMainWindow::webCaptureJPG(std::string strParam)
{
    if (!CaptureTargetReady())
        return;
    stCaptureParam param;
    if (!CParamParse::ParseCaptureParam(Q(strParam), param))
        return;
    CPublicConfig::GetInstance()->SetCaptureParam(param);
    if (m_previewManger)
        m_previewManger->StartCaptureJPG(m_mulitPlayWnd->GetSelWndIndex(), param.captureMode);
}

void CMainWindow::webCaptureJPGNotReportOSS()
{
    if (!CaptureTargetReady())
        return;
    if (m_previewManger)
        m_previewManger->StartWebCaptureNotReportOSS(m_mulitPlayWnd->GetSelWndIndex());
}

void CMainWindow::webSetLayout(std::string strJson)
{
    if (strJson.empty())
        return;
    int kind = -1;
    if (!CParamParse::ParseSetLayout(Q(strJson), &kind) || !m_mulitPlayWnd)
        return;
    // The grid refuses a kind it cannot show and answers the count on
    // screen: the switch waiting before it is built first, none is replaced.
    if (LayoutManager::Placement(kind).empty()) {
        ApplyPendingLayout();
        m_mulitPlayWnd->SetLayout(LAYOUT(kind), m_mulitPlayWnd->GetSelWndIndex());
        return;
    }
    m_iOrderedLayoutKind = kind;
    // A newer switch is already on its way: this one is never shown, nor is
    // the one still waiting before it.
    if (m_layoutLedger.NewerSwitchAfter(m_iCommandTurn)) {
        m_iPendingLayoutKind = -1;
        m_iPendingLayoutTurn = 0;
        return;
    }
    // Built after the commands already queued: a flood of switches builds
    // only the last one.
    m_iPendingLayoutKind = kind;
    m_iPendingLayoutTurn = m_iCommandTurn;
    if (m_bLayoutApplyQueued)
        return;
    m_bLayoutApplyQueued = true;
    QTimer::singleShot(0, this, [this] { ApplyPendingLayout(); });
}

void CMainWindow::ApplyPendingLayout()
{
    m_bLayoutApplyQueued = false;
    // Replaced before it could be shown: the newer switch brings its own.
    if (m_iPendingLayoutKind < 0 || m_layoutLedger.NewerSwitchAfter(m_iPendingLayoutTurn))
        return;
    const int kind = m_iPendingLayoutKind;
    m_iPendingLayoutKind = -1;
    m_iPendingLayoutTurn = 0;
    m_iOrderedLayoutKind = -1;
    if (!m_mulitPlayWnd || kind == m_mulitPlayWnd->GetLayoutType())
        return;
    m_mulitPlayWnd->SetLayout(LAYOUT(kind), m_mulitPlayWnd->GetSelWndIndex());
    m_mulitPlayWnd->EnableIdleWndUpdates();
    NoteActivity();
    // The grid refuses a kind it cannot show; only a kind on screen is kept.
    if (m_mulitPlayWnd->GetLayoutType() == kind) {
        ChangeLayoutKind(kind);
        CPublicConfig::GetInstance()->SetLayout(kind, m_ePlayMode == 1);
    }
}

void CMainWindow::webGetLayout()
{
    if (!m_mulitPlayWnd)
        return;
    // In a flood the last switch asked for may not be built yet (a newer one
    // replaces it): the answer is still the count of that switch.
    const int count = m_iOrderedLayoutKind >= 0 ? LayoutManager::GetWndCount(m_iOrderedLayoutKind)
                                                : m_mulitPlayWnd->GetCurLayoutWndNum();
    auto built = m_wndCountEvents.find(count);
    if (built == m_wndCountEvents.end())
        built = m_wndCountEvents.emplace(count, CParamParse::BuildFireWndCount(count)).first;
    const QString event = built->second;
    SendRequestToWeb(event);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "strSendInfo %s; wndCount = %d", m_sentNotes.Of(event).shown.c_str(), count);
}

void CMainWindow::webShowMainTool(std::string strJson)
{
    int show = 0;
    if (!strJson.empty() && CParamParse::ParseShowMainTool(Q(strJson), &show))
        ShowMainTool(show != 0);
}

void CMainWindow::webShowSmalTool(std::string strJson)
{
    int show = 0;
    if (!strJson.empty() && CParamParse::ParseShowSmallTool(Q(strJson), &show))
        ShowSmallTool(show != 0);
}

void CMainWindow::webChangePosType(std::string strParam)
{
    stOrderTypeParam order;
    if (!CParamParse::ParseChangePosType(Q(strParam), &order) || !m_mulitPlayWnd)
        return;
    const int index = m_mulitPlayWnd->GetSelWndIndex();
    const auto it = m_mapPlaybackCameraInfo.find(index);
    if (it == m_mapPlaybackCameraInfo.end() || it->second.strChannelId.isEmpty())
        return;
    const stCameraInfo camera = it->second;
    const bool playing = m_stPlayOperStatus.iPlayState == 1;
    RequestAlarmMsgOrders(playing, index, time_t(camera.tStartTime));
    if (m_iSetPos != 1)
        return;
    const QString day =
        playing ? QDateTime::fromSecsSinceEpoch(qint64(m_tPlayBeginTime)).toString(QStringLiteral("yyyy-MM-dd"))
                : camera.strStartTime.left(10);
    StartPosOrders(camera.strChannelId, day, order.orderType);
}

void CMainWindow::webSwitchVolume(std::string strParam)
{
    if (!m_mulitPlayWnd || !m_pGarrow)
        return;
    if (!HasSelectedVideo()) {
        ShowTip(QStringLiteral("请选择有视频的窗口打开声音 "), kTipMs);
        return;
    }
    stCmd command;
    if (!CParamParse::ParseVolumeParam(Q(strParam), command))
        return;
    if (command.iWndIndex < 0)
        command.iWndIndex = std::max(0, m_mulitPlayWnd->GetSelWndIndex());
    if (m_previewManger)
        m_previewManger->SwitchVolume(command);
    webGetVolume(std::string());
}

void CMainWindow::webGetVolume()
{
    webGetVolume(std::string());
}

void CMainWindow::webGetVolume(std::string strParam)
{
    if (!m_mulitPlayWnd || !m_pGarrow)
        return;
    stCmd command;
    if (!strParam.empty()) {
        CParamParse::ParseVolumeParam(Q(strParam), command); // a failed parse does not stop the read
        if (command.iWndIndex < 0 && HasSelectedVideo())
            command.iWndIndex = m_mulitPlayWnd->GetSelWndIndex();
    }
    command.iKind = 1;
    if (m_previewManger)
        m_previewManger->SwitchVolume(command);
    const QString event = CParamParse::BuildFireOcxVolumeInfo(command);
    SendRequestToWeb(event);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "strSendInfo %s; ", page::LogText(event).c_str());
}

void CMainWindow::webStopTalk(std::string)
{
    if (!CTalkGate(uint64_t(m_llCreateClock)).IsOpen())
        return;
    StopTalk(m_iTalkWndIndex >= 0 ? m_iTalkWndIndex : m_iTalkWndIndex2);
}

void CMainWindow::webStartTalk(std::string strParam)
{
    if (!CTalkGate(uint64_t(m_llCreateClock)).IsOpen() || strParam.empty())
        return;
    stCmd command;
    if (!CParamParse::ParseTalkParam(Q(strParam), command))
        return;
    if (command.iWndIndex < 0) {
        for (const auto &entry : m_mapPreviewCameraInfo) {
            if (entry.second.strDeviceSerial == command.strParam1 && entry.second.iChannelNo == command.iValue) {
                command.iWndIndex = entry.first;
                break;
            }
        }
    }
    StartTalk(command);
}

void CMainWindow::webTimesOrders(std::string strArgJson)
{
    m_vecTimeRecordOrders.clear();
    stCmd title;
    if (CParamParse::ParseTimeRecordOrders(Q(strArgJson), title, m_vecTimeRecordOrders) && m_pTimeBar)
        m_pTimeBar->SetTimeEvents(m_vecTimeRecordOrders, title);
}
