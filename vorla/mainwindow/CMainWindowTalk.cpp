// Voice talk on a play window, the page's tool visibility switches and the
// one start-up report.
#include "CMainWindow.h"

#include "CMultiPlayWndManger.h"
#include "CParamParse.h"
#include "CPublicConfig.h"
#include "PreviewManager.h"
#include "halvane/Halvane.h"
#include "tressic/Tressic.h"

namespace {
const char *kModule = "CVorla";
const int kStopTalk = 6; // SUBTOOL_STOPTALK_E
const int kTalkFailureTipMs = 3000;
} // namespace

void CMainWindow::StartTalk(stCmd &request)
{
    int index = request.iWndIndex;
    // A negative index means the selected window.
    if (index < 0)
        index = SelectedWnd();
    stPlayOperStatus status;
    GetPlayOperStatus(index, &status);
    // Talk starts only on a window in play state 1. Otherwise the window asks for playback first.
    if (status.iPlayState != 1) {
        if (m_mulitPlayWnd)
            m_mulitPlayWnd->SetWndStatusText(index, QStringLiteral("请先开启视频播放!"), true, false, 2);
        return;
    }
    if (m_mulitPlayWnd) {
        m_mulitPlayWnd->ShowWndTalkTip(index, true);
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : talkmgr m_mulitPlayWnd->showTalkTipWid true nIndex = %d",
                     __FUNCTION__, __LINE__, index);
    }
    if (m_previewManger) {
        // The window is noted as asked to talk before starting, and StopTalk removes it. The mode
        // comes from the request's result field.
        m_talkAskedWnds.insert(index);
        m_previewManger->StartVoiceTalk(index, TAG_TALK_MODE(request.iResult));
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : talkmgr m_previewManger->StartVoiceTalk nIndex = %d",
                     __FUNCTION__, __LINE__, index);
    }
}

// The strip says only that talk failed; the tip says why, whether the talk
// was asked for by the page or by the window's talk button.
void CMainWindow::TellTalkFailure(int errorCode)
{
    // Not-supported gets its own text. Any other code takes the configured message, and when that
    // is empty, the code itself is shown in parentheses.
    const QString reason = errorCode == HALVANE_ERR_NOT_SUPPORTED
                               ? QStringLiteral("当前通道不支持对讲")
                               : CPublicConfig::GetInstance()->GetErrorMessage(errorCode);
    ShowFailure(reason.isEmpty() ? QStringLiteral("对讲失败(%1)").arg(errorCode)
                                 : QStringLiteral("对讲失败：%1").arg(reason),
                kTalkFailureTipMs);
}

void CMainWindow::StopTalk(int nIndex)
{
    if (m_mulitPlayWnd) {
        // The tip is hidden even without a preview manager; the stop itself needs one.
        m_mulitPlayWnd->ShowWndTalkTip(nIndex, false);
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : talkmgr m_mulitPlayWnd->showTalkTipWid false nIndex = %d",
                     __FUNCTION__, __LINE__, nIndex);
    }
    if (m_previewManger) {
        m_talkAskedWnds.erase(nIndex);
        m_previewManger->SubToolFunction(nIndex, kStopTalk, false, 0);
        TRESSIC_LOGF(TRESSIC_INFO, kModule,
                     "[%s (%d)] : talkmgr m_previewManger->subToolFunction SUBTOOL_STOPTALK_E nIndex = %d",
                     __FUNCTION__, __LINE__, nIndex);
    }
}

void CMainWindow::ShowSmallTool(bool show)
{
    // The flag is passed straight to disabledTool.
    if (m_mulitPlayWnd)
        m_mulitPlayWnd->disabledTool(show);
}

void CMainWindow::SlotCreatedFinshed()
{
    // Runs once: the flag is set before the sends, so a repeated signal does nothing. The init
    // result goes out first, then the key fetch, then the client report.
    if (m_bCreatedFinished)
        return;
    m_bCreatedFinished = true;
    SendRequestToWeb(CParamParse::BuildFireInitResult());
    GetRSAPubKey();
    ReportClientInfo();
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : CreatedFinshed,client has finished init", __FUNCTION__, __LINE__);
}
