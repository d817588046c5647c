// The tool bars' side of the main window: building the live-view and
// playback bars, Space as play/pause, and the status, preset and record-day
// results shown on them.
#include "CMainWindow.h"

#include "tressic/Tressic.h"

namespace {
const char *kModule = "CVorla";
}

void CMainWindow::CreateMainToolBar(int toolMode)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "live-view tool bar (mode %d): not yet served", toolMode);
}

void CMainWindow::CreatePlaybackToolBar()
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "playback tool bar: not yet served");
}

void CMainWindow::UncheckFullScreen() {}

void CMainWindow::TogglePlayPauseOfSelected() {}

void CMainWindow::UpdatePlaybackStatus(int index, stPlayOperStatus *status)
{
    Q_UNUSED(index)
    Q_UNUSED(status)
}

void CMainWindow::ApplyPresetList(std::map<int, stPresetInfo> presets)
{
    Q_UNUSED(presets)
}

void CMainWindow::ApplyMonthRecordDays(stMonthRecordInfo days)
{
    Q_UNUSED(days)
}

void CMainWindow::ShowMainTool(bool show)
{
    Q_UNUSED(show)
}
