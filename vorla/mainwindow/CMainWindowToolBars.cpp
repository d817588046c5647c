// The tool bars' side of the main window: building the live-view and
// playback bars, Space as play/pause, and the status, preset and record-day
// results shown on them.
#include "CMainWindow.h"

#include "MainWidget.h"

#include "CAnimationProgressBar.h"
#include "CMainToolBar.h"
#include "CMultiPlayWndManger.h"
#include "CplaybackToolBar.h"
#include "DownloadTimeCheck.h"
#include "PreviewManager.h"
#include "garrow/GarrowInterface.h"
#include "tressic/Tressic.h"

#include <QDateTime>
#include <QVBoxLayout>

#include <algorithm>
#include <new>

namespace {
const int kBarStretch = 1;
const int kPlayPauseTool = 0;
// A window's play states in its status.
const int kStateStopped = 0;
const int kStatePlaying = 1;
const int kStatePaused = 3;

bool AnyPlaying(const std::map<int, int> &states)
{
    return std::any_of(states.begin(), states.end(), [](const auto &s) { return s.second == 1; });
}
} // namespace

void CMainWindow::CreateMainToolBar(int toolMode)
{
    if (!m_pMainToolBar && m_pMainLayout) {
        m_pMainToolBar = new (std::nothrow) CMainToolBar(m_pMainWidget);
        // Its buttons, layout, PTZ, ratio and settings signals are wired by
        // the tool-bar command handlers.
        if (m_pMainToolBar)
            m_pMainLayout->addWidget(m_pMainToolBar, kBarStretch);
        ConnectToolBarCommands();
        ConnectConfigPath(m_pMainToolBar);
    }
    if (m_pPlaybackToolBar)
        m_pPlaybackToolBar->hide();
    if (m_pTimeBar)
        m_pTimeBar->hide();
    if (!m_pMainToolBar)
        return;
    m_pMainToolBar->show();
    m_pMainToolBar->SetRatioText(m_iChannelRatio);
    if (m_pPlaybackToolBar)
        m_pPlaybackToolBar->SetRatioText(m_iChannelRatio);
    if (toolMode >= 0 && toolMode <= 2)
        m_pMainToolBar->SetToolMode(toolMode + 1);
    // A mode switched while full screen shows this bar's button too.
    ShowFullScreenState();
}

void CMainWindow::CreatePlaybackToolBar()
{
    if (!m_pPlaybackToolBar && m_pMainLayout) {
        m_pPlaybackToolBar = new (std::nothrow) CplaybackToolBar(m_pMainWidget, m_bIsRecord);
        ConnectConfigPath(m_pPlaybackToolBar);
        if (m_pPlaybackToolBar) {
            m_pMainLayout->addWidget(m_pPlaybackToolBar, kBarStretch);
            m_pPlaybackToolBar->show();
            m_pPlaybackToolBar->SetLayoutPopupCompact(true);
            ConnectToolBarCommands();
        }
    }
    if (!m_pPlaybackToolBar)
        return;
    m_pPlaybackToolBar->SetRatioText(m_iChannelRatio);
    if (m_pMainToolBar) {
        m_pMainToolBar->SetRatioText(m_iChannelRatio);
        m_pMainToolBar->HidePtzPanel();
        m_pMainToolBar->hide();
    }
    m_pPlaybackToolBar->show();
    if (m_pTimeBar)
        m_pTimeBar->show();
    ShowFullScreenState();
}

void CMainWindow::ShowFullScreenState()
{
    const bool fullScreen = m_pMainWidget && m_pMainWidget->isFullScreen() && !m_pMainWidget->IsLeavingFullScreen();
    GarrowInterface::SetTipWindow(fullScreen ? static_cast<QWidget *>(m_pMainWidget) : this, kTipAboveCentre);
    if (m_pMainToolBar)
        m_pMainToolBar->SetFullScreenChecked(fullScreen);
    if (m_pPlaybackToolBar)
        m_pPlaybackToolBar->SetFullScreenChecked(fullScreen);
}

void CMainWindow::TogglePlayPauseOfSelected()
{
    if (!m_previewManger || !m_mulitPlayWnd || !m_pPlaybackToolBar)
        return;
    // Space is ▶/❚❚: a stopped window plays again, as by the button.
    if (ReplayStoppedWnd(SelectedWnd()))
        return;
    // The button follows at once, as a click on it would: the next Space
    // reads it before the status timer has shown the pause.
    const bool pause = !m_pPlaybackToolBar->IsPlayPauseChecked();
    m_pPlaybackToolBar->SetPlayPauseChecked(pause);
    m_previewManger->PlaybackToolFunction(SelectedWnd(), kPlayPauseTool, pause, m_bSyncPlay);
}

void CMainWindow::UpdatePlaybackStatus(int index, stPlayOperStatus *status)
{
    if (!status)
        return;
    const bool anyPlaying = m_mulitPlayWnd && AnyPlaying(m_mulitPlayWnd->GetWndStateMap());
    // The compact live view (mode 2) shows the live bar as mode 0 does.
    if (m_ePlayMode != 1) {
        if (m_pMainToolBar) {
            m_pMainToolBar->SetPlayButtonsEnabled(anyPlaying);
            m_pMainToolBar->SetRecordAllChecked(status->bAnyRecording);
            m_pMainToolBar->SetFisheyeChecked(status->bFishEye);
            if (anyPlaying) {
                SetWndRecordIndicator(index, status->bRecording, 0, false);
                if (!m_bVolumeSet && m_mulitPlayWnd)
                    m_mulitPlayWnd->SetWndSoundState(index, status->bSoundOpen, status->iVolume);
            }
        }
    } else {
        if (status->iPlayState == kStatePlaying)
            ApplyPlaybackTime(index, *status);
        if (m_pPlaybackToolBar)
            ApplyPlaybackButtons(index, *status, anyPlaying);
    }
    if (m_mulitPlayWnd)
        m_mulitPlayWnd->SetSelWndHandCursor(status->bFishEye);
}

void CMainWindow::ApplyPlaybackTime(int index, const stPlayOperStatus &status)
{
    m_tSeekTime = status.tPlayTime;
    // A time in the future is not shown (the clock of a device may run
    // ahead), yet it is where the play began.
    if (m_tSeekTime > 0 && m_tSeekTime < time(nullptr)) {
        if (m_pPlaybackToolBar)
            m_pPlaybackToolBar->SetPlayTime(m_tSeekTime);
        m_tShownPlayTime = m_tSeekTime;
        if (m_pTimeBar)
            m_pTimeBar->SetCurrentTime(QDateTime::fromSecsSinceEpoch(m_tSeekTime), false, 1000, 0);
    }
    if (!m_bVolumeSet && m_mulitPlayWnd)
        m_mulitPlayWnd->SetWndSoundState(index, status.bSoundOpen, status.iVolume);
    m_tPlayBeginTime = m_tSeekTime;
}

void CMainWindow::ApplyPlaybackButtons(int index, const stPlayOperStatus &status, bool anyPlaying)
{
    // The record's spare value carries the frame-step mode.
    const bool frameStep = status.iValue != 0;
    // ▶ of a stopped window plays it again when it can, else it is dimmed.
    m_pPlaybackToolBar->SetPlayPauseUsable(status.iPlayState != kStateStopped || CanReplayStoppedWnd(index));
    // ■ stops the playing windows.
    m_pPlaybackToolBar->SetStopUsable(anyPlaying);
    if (anyPlaying || status.iPlayState != 0) {
        m_pPlaybackToolBar->UpdatePlayButtons(true);
        if (m_mulitPlayWnd)
            m_pPlaybackToolBar->SetRecordSource(m_mulitPlayWnd->GetWndRecordType(index));
    } else {
        m_pPlaybackToolBar->UpdatePlayButtons(false);
    }
    // Checked shows "play": a paused window, and a stopped one, which has
    // nothing to pause.
    if (status.iPlayState == kStatePaused || status.iPlayState == kStateStopped)
        m_pPlaybackToolBar->SetPlayPauseChecked(true);
    else if (status.iPlayState == kStatePlaying)
        m_pPlaybackToolBar->SetPlayPauseChecked(false);
    else
        m_pPlaybackToolBar->SetPlayPauseChecked(frameStep);
    m_pPlaybackToolBar->SetFrameStepMode(frameStep);
    m_pPlaybackToolBar->SetPlaySpeed(status.iPlayScale);
    m_pPlaybackToolBar->SetFrameStepButtonsHidden(status.bFishEye);
    if (m_pTimeBar)
        m_pTimeBar->setEnabled(!frameStep);
}

void CMainWindow::FillPresetChannels(std::map<int, stPresetInfo> &presets, const std::map<int, stCameraInfo> &channels)
{
    for (auto &entry : presets) {
        stPresetInfo &preset = entry.second;
        for (const auto &channel : channels) {
            const stCameraInfo &camera = channel.second;
            if (camera.iDeviceClass == GB_CODE_DEV && camera.strChannelId == preset.channelId) {
                preset.deviceSerial = camera.strDeviceSerial;
                preset.channelCode = camera.strChannelCode;
                break;
            }
        }
    }
}

void CMainWindow::ApplyPresetList(std::map<int, stPresetInfo> presets)
{
    if (!m_pMainToolBar)
        return;
    FillPresetChannels(presets, m_mapPreviewCameraInfo);
    const bool any = !presets.empty();
    m_pMainToolBar->SetPresetList(std::move(presets));
    auto selected = m_mapPreviewCameraInfo.find(SelectedWnd());
    if (any && selected != m_mapPreviewCameraInfo.end())
        m_pMainToolBar->SetPtzChannel(selected->second.strChannelCode, selected->second.strDeviceSerial);
}

void CMainWindow::ApplyMonthRecordDays(stMonthRecordInfo days)
{
    if (m_pPlaybackToolBar)
        m_pPlaybackToolBar->SetRecordDays(days);
    if (m_pDownloadTimeCheck)
        m_pDownloadTimeCheck->SetRecordDays(days);
}

void CMainWindow::ShowMainTool(bool show)
{
    if (!show) {
        if (m_ePlayMode == 1) {
            if (m_pMainToolBar)
                m_pMainToolBar->hide();
        } else {
            if (m_pPlaybackToolBar)
                m_pPlaybackToolBar->hide();
            if (m_pTimeBar)
                m_pTimeBar->hide();
        }
    }
    update();
}
