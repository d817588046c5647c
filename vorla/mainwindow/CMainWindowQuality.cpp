// The small slots that answer the grid, the engine front end, the device
// threads and the download range dialog: video quality, resolution, range.
#include "CMainWindow.h"

#include "CMultiPlayWndManger.h"
#include "DownloadTimeCheck.h"
#include "MainWindowUtils.h"
#include "PreviewManager.h"
#include "brantel/CDialogWithBottom.h"
#include "tressic/Tressic.h"

namespace {
const char *kModule = "CVorla";
const int kStateBusy = 2;
// The engine's message of a new video resolution.
const long kMsgResolution = 1;
} // namespace

void CMainWindow::SlotSetVideoQuality(int type)
{
    if (!m_previewManger || !m_mulitPlayWnd)
        return;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : set videoLevel: [%d]", __FUNCTION__, __LINE__, type);
    const int index = m_mulitPlayWnd->GetSelWndIndex();
    m_mulitPlayWnd->SetWndUpdatesEnabled(index, true, kStateBusy);
    m_mulitPlayWnd->SetWndStatusText(index, QStringLiteral("清晰度切换中,请稍后......"), true, false, kStateBusy);
    m_previewManger->SetVideoLevel(index, type);
}

void CMainWindow::SlotGetVideoQuality(int index, stDevDetailInfo detail)
{
    stPlayOperStatus status;
    if (m_previewManger)
        m_previewManger->GetPlayOperStatus(index, status);
    detail.iVideoLevel = status.iVideoLevel;
    m_mapDevDetailInfo[index] = detail;
    if (m_mulitPlayWnd)
        m_mulitPlayWnd->SetWndQualityText(status.iVideoLevel, index);
}

void CMainWindow::SlotSendMessage(long lCmd, long lParam, long wParam)
{
    if (lCmd != kMsgResolution)
        return;
    const int index = int(lParam);
    const mainwnd::Resolution size = mainwnd::ResolutionFromWParam(wParam);
    if (m_mulitPlayWnd)
        m_mulitPlayWnd->SetWndRatioByIndex(index, size.width, size.height, m_iChannelRatio);
    if (m_previewManger)
        m_previewManger->GetPlayOperStatus(index, m_stPlayOperStatus);
    UpdatePlaybackStatus(index, &m_stPlayOperStatus);
}

void CMainWindow::SlotDateRangeOk()
{
    if (!m_pDownloadTimeCheck)
        return;
    // A refused range leaves the dialog open, and so marked: only an
    // accepted one (emitted, and the dialog closed) clears the flag.
    bool accepted = false;
    const QMetaObject::Connection watch = connect(
        m_pDownloadTimeCheck.data(), &DownloadTimeCheck::SignalDateTimeRangeEx, this, [&accepted] { accepted = true; });
    m_pDownloadTimeCheck->slot_onBtnOkClicked();
    disconnect(watch);
    if (accepted)
        m_bDateRangeDlgShow = false;
}

void CMainWindow::SlotDateRangeClosed()
{
    m_bDateRangeDlgShow = false;
    if (m_pDateRangeDlg)
        m_pDateRangeDlg->hide();
}
