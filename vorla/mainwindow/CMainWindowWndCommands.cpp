// Play-window commands of the main window: the sub tool bar, the talk strip,
// the instant-replay bar, the right-click menu and the PTZ panel of the live
// view's tool bar. Each decides from the window's play status and the
// account's rights whether a command may run and hands it to the engine.
#include "CMainWindow.h"

#include "PlayWndRules.h"

#include "CBusiness.h"
#include "CMainToolBar.h"
#include "CMultiPlayWndManger.h"
#include "CPickMgr.h"
#include "CplaybackToolBar.h"
#include "PreviewManager.h"
#include "ShowPopupTip.h"
#include "tressic/Tressic.h"

#include <QGuiApplication>

namespace {
// Tag passed to TRESSIC_LOGF for this file's log lines.
const char *kModule = "CVorla";
// Tip and pop-up durations, in milliseconds.
const int kTalkTipMs = 5000;
const int kPopupMs = 3000;
const int kCorridorTipMs = 5000;

// Engine sub-tool types this file sends.
const int kEngineSoundOpen = 1;
const int kEngineSoundClose = 2;
const int kEngineTalk = 5;
const int kEngineStopTalk = 6;
const int kEnginePause = 16;
const int kEngineResume = 17;
// Also a menu type: SlotMenuFunction drops it outside playback mode.
const int kEngineStopPlayback = 18;

// Instant-replay request types: the status read and the save.
const int kInstantStatus = 8;
// A save is always preceded by a status request of kInstantStatus, made from a copy of the
// request.
const int kInstantSave = 9;

// Shown in each place below where a record command meets an account without the record right.
const char *kNoRecordRight = "当前账号无剪辑录像权限!";
} // namespace

void CMainWindow::AddWndPick(int id)
{
    // Ids of zero or less are dropped. Otherwise the optional m_wndPickTap callback sees the id
    // before CPickMgr records it.
    if (id <= 0)
        return;
    if (m_wndPickTap)
        m_wndPickTap(id);
    CPickMgr::GetInstance()->AddPick(id);
}

void CMainWindow::StartWndTalk(int index)
{
    // Only one window may talk: if another window holds the talk, a tip shows and nothing starts.
    // The same window, or no talk at all, goes on.
    if (m_bTalking && m_iTalkWndIndex != index) {
        ShowTip(tr("Please Close Talking"), kTalkTipMs);
        return;
    }
    m_mulitPlayWnd->ShowWndTalkTip(index, true);
    // The window is marked as asked, so a later strip reset stops the talk even before the engine
    // reports it.
    m_talkAskedWnds.insert(index);
    m_previewManger->StartVoiceTalk(index, TAG_TALK_MODE(0));
}

void CMainWindow::StopWndTalk(int index)
{
    // Leaving the asked set first means a later strip reset does not send a second stop for this
    // window.
    m_talkAskedWnds.erase(index);
    m_previewManger->SubToolFunction(index, kEngineStopTalk, false, 0);
}

void CMainWindow::SwitchWndFisheye(int index, bool on)
{
    m_bFisheye = on;
    m_mulitPlayWnd->SetSelWndFisheye(on);
    if (on) {
        // On: sub-tool mode 4 in playback and 3 otherwise. Off: the window's sub-tool mode is set
        // back to the play mode number.
        m_mulitPlayWnd->SetSubToolMode(m_ePlayMode == wndcmd::kPlaybackMode ? 4 : 3, index);
        m_previewManger->startFishPlay(true, m_mulitPlayWnd->GetFishPlayHwnd(index), index);
    } else {
        m_mulitPlayWnd->SetSubToolMode(m_ePlayMode, index);
        m_previewManger->stopFishPlay(index);
    }
}

void CMainWindow::SlotSubToolFunction(int type, bool bChecked, int nWndIndex)
{
    if (!m_previewManger || !m_mulitPlayWnd)
        return;
    const int i = nWndIndex;
    stPlayOperStatus status;
    // The status is read for the window in the signal, which may not be the selected one. Commands
    // handled in the switch return there; the rest pass SubToolPasses and then go to the engine.
    GetPlayOperStatus(i, &status);
    const bool playing = status.iPlayState == 1;
    switch (type) {
    case wndcmd::kSubSound:
        // The status decides, not the button: its state may lag the engine's.
        if (status.bSoundOpen)
            SubToolCommandPreview(kEngineSoundClose, i);
        else
            SubToolCommandPlayback(kEngineSoundOpen, i);
        return;
    case wndcmd::kSubTalk:
        if (bChecked) {
            StartWndTalk(i);
        } else if (m_bTalking && m_iTalkWndIndex != i) {
            ShowTip(tr("Please Close Talking"), kTalkTipMs);
        } else {
            m_mulitPlayWnd->ShowWndTalkTip(i, false);
            StopWndTalk(i);
        }
        return;
    case wndcmd::kSubDigitalZoom:
        // Digital zoom only acts on a playing window; turning it off resets the play region before
        // zoom mode 0 is set.
        if (!playing)
            return;
        if (!bChecked)
            m_previewManger->resetPlayRegion(i);
        SetWndZoomMode(i, bChecked ? 1 : 0, false);
        return;
    case wndcmd::kSubQuality: {
        const auto it = m_mapDevDetailInfo.find(i);
        // A window without stored device details gets the list built from a default
        // stDevDetailInfo.
        m_mulitPlayWnd->SetWndQualityList(it == m_mapDevDetailInfo.end() ? stDevDetailInfo() : it->second, i);
        return;
    }
    case wndcmd::kSubVideoParam:
        updateVideoParam(i);
        return;
    case wndcmd::kSubFisheye:
        SwitchWndFisheye(i, bChecked);
        return;
    case wndcmd::kSubZoomAtMax:
        ShowPopupTip(QStringLiteral("当前画面缩放已达到最大限制!"), kPopupMs);
        return;
    case wndcmd::kSubZoomAtMin:
        ShowPopupTip(QStringLiteral("当前画面缩放已达到最小限制!"), kPopupMs);
        return;
    default:
        break;
    }
    // The rule in PlayWndRules decides, from the type, the checked state and whether the window
    // plays, if the command goes to the engine at all.
    if (!wndcmd::SubToolPasses(type, bChecked, playing))
        return;
    if (type == wndcmd::kSubRecord) {
        // A playing window without the record right gets a tip and no command. A window that is
        // not playing has its indicator cleared whatever bChecked says, and the command still goes
        // to the engine.
        if (playing && !m_bIsRecord) {
            ShowPopupTip(QString::fromUtf8(kNoRecordRight), kPopupMs);
            return;
        }
        SetWndRecordIndicator(i, playing ? bChecked : false, 0, false);
    }
    m_previewManger->SubToolFunction(i, type, bChecked, 0);
}

void CMainWindow::SlotTalkTipFunction(int type, bool bChecked, int nWndIndex)
{
    if (!m_previewManger)
        return;
    // Type 0 comes from the strip's talk button: its checked state is passed both as the flag and
    // as the value 1 or 0. Type 1 is a strip reset; other types are ignored.
    if (type == 0) {
        m_talkAskedWnds.insert(nWndIndex);
        m_previewManger->SubToolFunction(nWndIndex, kEngineTalk, bChecked, bChecked ? 1 : 0);
    } else if (type == 1) {
        // Clearing a window resets its strip, which stops a talk: a window
        // without an engine has none, and asking would make one; a window
        // that neither talks nor was asked to would only reopen its sound
        // (every stopped live view resets its strip).
        stPlayOperStatus status;
        if (!m_previewManger->ReadPlayOperStatus(nWndIndex, status))
            return;
        if (status.bTalking || m_talkAskedWnds.count(nWndIndex))
            StopWndTalk(nWndIndex);
    }
}

void CMainWindow::SlotInstantToolFunction(stInstantRequst &stRequst)
{
    if (!m_previewManger || !m_mulitPlayWnd)
        return;
    // Connected directly, so the engine fills the caller's struct before the emission returns.
    // Requests other than a save pass through unchanged.
    if (stRequst.iType != kInstantSave) {
        m_previewManger->HandleInstantRequest(stRequst.iWndIndex, stRequst);
        return;
    }
    // A save while the last file is still being written would cut it short.
    stInstantRequst query = stRequst;
    query.iType = kInstantStatus;
    m_previewManger->HandleInstantRequest(query.iWndIndex, query);
    // The save runs only if the status query reports the file ready; otherwise a tip asks the user
    // to try later.
    if (query.stInfo.bFileReady)
        m_previewManger->HandleInstantRequest(stRequst.iWndIndex, stRequst);
    else
        ShowPopupTip(QStringLiteral("当前录像正在保存，请稍后再试!"), kPopupMs);
}

// Menu types 19 and 20 arrive here as start and stop. The engine gets the menu type itself, with
// the play mode as the value.
void CMainWindow::RecordFromMenu(int index, bool start, int type)
{
    if (!m_bIsRecord) {
        ShowPopupTip(QString::fromUtf8(kNoRecordRight), kPopupMs);
        return;
    }
    SetWndRecordIndicator(index, start, 0, false);
    m_previewManger->SubToolFunction(index, type, start, m_ePlayMode);
}

void CMainWindow::SlotMenuFunction(int type)
{
    if (!m_previewManger || !m_mulitPlayWnd)
        return;
    // Stopping is a playback command: in live view the entry does nothing.
    if (type == kEngineStopPlayback && m_ePlayMode != wndcmd::kPlaybackMode)
        return;
    const int s = m_mulitPlayWnd->GetSelWndIndex();
    // MenuPickOf says which id to record and whether to record it before the command; picked
    // tracks whether it was recorded, so the end of the method records it only if nothing did
    // earlier.
    const wndcmd::MenuPick pick = wndcmd::MenuPickOf(type, m_ePlayMode);
    if (pick.first)
        AddWndPick(pick.id);
    bool picked = pick.first;
    // Every forward goes to the window that was selected when the menu action arrived.
    auto forward = [this, s](int t, bool checked, int value) {
        m_previewManger->SubToolFunction(s, t, checked, value);
    };
    switch (type) {
    case 1:
        SubToolCommandPlayback(kEngineSoundOpen, s);
        break;
    case 2:
        SubToolCommandPreview(kEngineSoundClose, s);
        break;
    case 3:
        // The snapshot always records its pick itself, after hiding the window's tool bar.
        m_mulitPlayWnd->SetWndToolBarVisible(s, false);
        AddWndPick(pick.id);
        picked = true;
        forward(wndcmd::kSubCapture, false, m_ePlayMode);
        break;
    case 5:
        StartWndTalk(s);
        break;
    case 6:
        m_mulitPlayWnd->ShowWndTalkTip(s, false);
        StopWndTalk(s);
        break;
    case 8:
        SetWndZoomMode(s, 1, false);
        break;
    case 9:
        SetWndZoomMode(s, 0, false);
        m_previewManger->resetPlayRegion(s);
        break;
    case 10: {
        const auto it = m_mapDevDetailInfo.find(s);
        m_mulitPlayWnd->SetWndQualityList(it == m_mapDevDetailInfo.end() ? stDevDetailInfo() : it->second, s);
        break;
    }
    case 11:
        updateVideoParam(s);
        break;
    case kEnginePause:
        // Pause and resume keep the playback bar's play/pause button in step with the menu.
        if (m_pPlaybackToolBar)
            m_pPlaybackToolBar->SetPlayPauseChecked(true);
        forward(kEnginePause, false, m_ePlayMode);
        break;
    case kEngineResume:
        if (m_pPlaybackToolBar)
            m_pPlaybackToolBar->SetPlayPauseChecked(false);
        forward(kEngineResume, true, m_ePlayMode);
        break;
    // Stop sets the error tip and clears the indicator before the engine stops the window in
    // playback mode, then shows the stopped text.
    case kEngineStopPlayback:
        m_mulitPlayWnd->ShowWndErrorTip(s, true, -1, false);
        SetWndRecordIndicator(s, false, 0, false);
        forward(kEngineStopPlayback, false, wndcmd::kPlaybackMode);
        m_mulitPlayWnd->SetWndStatusText(s, QStringLiteral("播放已停止"), false, false, 0);
        break;
    case 19:
    case 20:
        RecordFromMenu(s, type == 19, type);
        break;
    case 21:
        OnMenuManualWiper();
        break;
    case 22:
        OnMenuCorridor();
        break;
    case 23:
        AskCorridorThenSwitch(s);
        break;
    case 24: {
        stPlayOperStatus status;
        // A talking window is not closed; the user is told to leave the talk first.
        GetPlayOperStatus(s, &status);
        if (status.bTalking)
            ShowTip(QStringLiteral("请先退出对讲!"), kTalkTipMs);
        else
            SlotClosePlay(s);
        break;
    }
    case 27:
    // Types 27 and 29 open these functions; 28 and 30 close them.
    case 28:
        m_previewManger->openMdetection(s, type == 27);
        break;
    case 29:
    case 30:
        m_previewManger->openIntelligent(s, type == 29);
        break;
    case 31:
        OnMenuStartDownload(s);
        break;
    default:
        // Any other menu type goes straight to the engine for the selected window, with the play
        // mode as the value.
        forward(type, false, m_ePlayMode);
        break;
    }
    if (!picked)
        AddWndPick(pick.id);
}

void CMainWindow::OnMenuManualWiper()
{
    if (!m_mulitPlayWnd)
        return;
    QString request;
    // The request is built from the selected window and the live-view camera map, then sent to the
    // page.
    CBusiness::GetInstance()->ManualWiper(m_mulitPlayWnd->GetSelWndIndex(), m_mapPreviewCameraInfo, request);
    SendRequestToWeb(request);
}

void CMainWindow::OnMenuCorridor()
{
    if (!m_previewManger || !m_mulitPlayWnd)
        return;
    SwitchCorridorOf(m_mulitPlayWnd->GetSelWndIndex());
}

void CMainWindow::SwitchCorridorOf(int index)
{
    // Toggles the corridor state from what the engine reports now.
    if (m_previewManger)
        m_previewManger->SetCorridorEnable(index, !m_previewManger->GetCorridorStatus(index));
}

void CMainWindow::AskCorridorThenSwitch(int index)
{
    // One wait cursor per pending query, counted in m_corridorWaits.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ++m_corridorWaits;
    // The window asked about is switched, whichever is selected by then.
    m_previewManger->IsSupportCorridor(index, this, [this, index](bool answered, bool supported) {
        // The wait ends before anything else, so the cursor is restored even when the query got no
        // answer; with no answer nothing switches.
        EndCorridorWait();
        if (!answered)
            return;
        if (!supported)
            ShowTip(QStringLiteral("不支持走廊模式"), kCorridorTipMs);
        else
            SwitchCorridorOf(index);
    });
}

void CMainWindow::EndCorridorWait()
{
    // The counter keeps the cursor restores from outnumbering the waits begun here; extra calls do
    // nothing.
    if (m_corridorWaits <= 0)
        return;
    --m_corridorWaits;
    QGuiApplication::restoreOverrideCursor();
}

// Dispatches on PtzKindOf(iKind) to the preset, keep-watch, 3D-zoom and move helpers. Zoom and
// move act on the selected window.
void CMainWindow::SlotPtzCmd(stPTZCtrlParam ptzParam)
{
    if (!m_mulitPlayWnd || !m_previewManger)
        return;
    const int s = m_mulitPlayWnd->GetSelWndIndex();
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "window :[%d],ptz type:[%d],preset:[%d]", s, ptzParam.iCommand, ptzParam.iKind);
    switch (wndcmd::PtzKindOf(ptzParam.iKind)) {
    case wndcmd::PtzKind::kAddPreset:
        AddDevicePreset(ptzParam.strPresetName, ptzParam.iPresetNo);
        break;
    case wndcmd::PtzKind::kDelPreset:
        DelDevicePreset(ptzParam.iPresetNo);
        break;
    case wndcmd::PtzKind::kModPreset:
        ModDevicePreset(ptzParam.strPresetName, ptzParam.iPresetNo);
        break;
    case wndcmd::PtzKind::kInvokePreset:
        InvokeDevicePreset(ptzParam.iPresetNo);
        break;
    case wndcmd::PtzKind::kSwitch3DZoom:
        // Mode 2 when the flag is set, 0 otherwise. The bar then reads m_iZoomState after
        // SetWndZoomMode, so its button shows the mode actually reached.
        SetWndZoomMode(s, ptzParam.bFlag ? 2 : 0, false);
        if (m_pMainToolBar) {
            m_pMainToolBar->SetPtz3DZoomActive(m_iZoomState == 2);
            m_iPtzWndIndex = s;
        }
        break;
    case wndcmd::PtzKind::kSetKeepWatch:
        SetKeepWatch(ptzParam.strChannelText1, ptzParam.iPresetNo);
        break;
    case wndcmd::PtzKind::kDelKeepWatch:
        DelKeepWatch(ptzParam.strChannelText1, ptzParam.iPresetNo);
        break;
    case wndcmd::PtzKind::kMove:
        // Without the device's details the engine cannot know what it may move.
        if (m_mapDevDetailInfo.count(s))
            m_previewManger->PTZCtrl(s, ptzParam);
        break;
    }
}
