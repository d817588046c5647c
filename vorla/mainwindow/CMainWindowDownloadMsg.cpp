// Messages of the main window's download session and stopping a download:
// every ending clears the download state before it tells the user, so a new
// download can be asked for at once, and reports the state to the page.
// What went wrong is told in the failure look, in one tip per message.
#include "CMainWindow.h"

#include "CMultiPlayWndManger.h"
#include "CParamParse.h"
#include "CplaybackToolBar.h"
#include "MainWindowUtils.h"
#include "MsgBoxPop.h"
#include "PreviewManager.h"
#include "tressic/Tressic.h"

#include <QFileInfo>
#include <QMessageBox>

namespace {
const char *kModule = "CVorla";
const int kTipMs = 5000;
const char kStoppedTip[] = "下载终止";
// Kind of notice handed to ShowNotice when a finished download left a file behind.
const int kNoticeDownload = 2;

// Message types that slot_MsgHandle routes; 4, 6 and any other value fall through to
// OnDefaultHandle.
enum DownloadMsg {
    kMsgException = 1,
    kMsgFinished = 2,
    kMsgStart = 3,
    kMsgUserStop = 5,
    kMsgSearchFailed = 7,
    kMsgTimeOut = 8,
    kMsgStreamFailed = 9,
};

// Wraps the message text and code for the failure tip, e.g. messageInfo "abc" with code 12 gives
// "(abc:12)"; an empty messageInfo gives "(:12)".
QString CodeSuffix(const QByteArray &messageInfo, int code)
{
    return QStringLiteral("(") + QString::fromUtf8(messageInfo) + QStringLiteral(":") + QString::number(code) +
           QStringLiteral(")");
}
} // namespace

// Empty unless a test sets it; ConfirmStopDownload hands it the ready box just before exec, so the
// test can press a button on it.
std::function<void(QMessageBox *)> CMainWindow::s_stopQuestionHook;

void CMainWindow::SetStopQuestionHookForTest(std::function<void(QMessageBox *)> hook)
{
    s_stopQuestionHook = std::move(hook);
}

void CMainWindow::slot_MsgHandle(int iMsgType, int iErrorCode, QByteArray messageInfo)
{
    switch (iMsgType) {
    case kMsgException:
        OnDownloadException(iErrorCode, messageInfo);
        break;
    case kMsgFinished:
        OnDownloadFinished(iErrorCode, messageInfo);
        break;
    case kMsgStart:
        OnDownloadStart(iErrorCode, messageInfo);
        break;
    case kMsgUserStop:
        OnUserStopDownload(iErrorCode, messageInfo);
        break;
    case kMsgSearchFailed:
        OnSearchRecordFailed(iErrorCode, messageInfo);
        break;
    case kMsgTimeOut:
        OnQDownloadTimeOut(iErrorCode, messageInfo);
        break;
    case kMsgStreamFailed:
        OnMOSKStreamFailed(iErrorCode, messageInfo);
        break;
    default:
        OnDefaultHandle(iMsgType, iErrorCode);
        break;
    }
}

// Sends 1 while m_bDownloading is set and 0 otherwise, so right after StopQDownload it reports 0.
void CMainWindow::ReportDownloadState()
{
    SendRequestToWeb(CParamParse::BuildFireDownloadState(m_bDownloading ? 1 : 0));
}

// The preview manager hears about the end with the old window index, so the index is reset to -1
// only after that call. The session is freed after the download is stopped.
void CMainWindow::StopQDownload()
{
    m_bDownloading = false;
    if (m_previewManger)
        m_previewManger->SetDownloadStatus(m_iDownloadWndIndex, false);
    m_qDownloadClass.StopDownload();
    m_iDownloadWndIndex = -1;
    if (m_pPlaybackToolBar)
        m_pPlaybackToolBar->ResetDownloadState();
    m_qDownloadClass.Tesmar_FreeSession_SDK();
    // The selected window of the play area, or -1 when there is none; QDownloadControl gets it
    // with empty texts.
    const int index = m_mulitPlayWnd ? m_mulitPlayWnd->GetSelWndIndex() : -1;
    // Without a preview manager the page is not told here; the callers that report again cover
    // that case.
    if (!m_previewManger)
        return;
    ReportDownloadState();
    m_previewManger->QDownloadControl(index, QString(), QString(), false);
}

void CMainWindow::ConfirmStopDownload()
{
    QMessageBox box(this);
    box.setText(QStringLiteral("提示"));
    box.setInformativeText(QStringLiteral("确定要终止下载录像吗?"));
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setButtonText(QMessageBox::Ok, QStringLiteral("确 定"));
    box.setButtonText(QMessageBox::Cancel, QStringLiteral("取 消"));
    box.setDefaultButton(QMessageBox::Ok);
    box.setStyleSheet(QStringLiteral("background-color:#3A3A3A"));
    Qt::WindowFlags flags = box.windowFlags();
    // Takes the title-bar close button away, leaving the two buttons to answer the box.
    if (flags & Qt::WindowCloseButtonHint)
        flags &= ~Qt::WindowCloseButtonHint;
    // exec makes it modal; setting the modality here would reset the flags.
    box.setWindowFlags(flags | Qt::FramelessWindowHint);
    if (s_stopQuestionHook)
        s_stopQuestionHook(&box);
    // Only Ok stops the download; Cancel or any other result leaves it running.
    if (box.exec() == QMessageBox::Ok)
        StopQDownload();
}

void CMainWindow::OnDownloadException(int iErrorCode, QByteArray messageInfo)
{
    StopQDownload();
    // The stop and its reason in one tip: a second tip a moment later would
    // take the first one's place.
    ShowFailure(QString::fromUtf8(kStoppedTip) + QLatin1Char('\n') + GetStreamLimitTip(messageInfo.constData()) +
                    CodeSuffix(messageInfo, iErrorCode),
                kTipMs);
}

void CMainWindow::OnDownloadFinished(int, QByteArray)
{
    // Folder and name are read while the session is still held, before StopQDownload frees it.
    // They stay empty when the file is missing, and then no notice is shown.
    const QString fullName = m_qDownloadClass.GetFullFileName();
    QString folder;
    QString fileName;
    if (!fullName.isEmpty() && QFileInfo::exists(fullName)) {
        TRESSIC_LOGF(TRESSIC_DEBUG, kModule, "[qsAbsFilePath = %s]", fullName.toUtf8().constData());
        folder = m_qDownloadClass.GetSavePath();
        fileName = m_qDownloadClass.GetFileName();
    }
    StopQDownload();
    if (m_pMsgBoxPop && !folder.isEmpty())
        m_pMsgBoxPop->ShowNotice(kNoticeDownload, folder, fileName);
    // This report also covers the case where StopQDownload returned early for lack of a preview
    // manager.
    ReportDownloadState();
}

void CMainWindow::OnDownloadStart(int, QByteArray)
{
    // Only the flag and the preview status change here; the page learns of the new state at the
    // next report.
    m_bDownloading = true;
    if (m_previewManger)
        m_previewManger->SetDownloadStatus(m_iDownloadWndIndex, true);
    // The start tip is shown only when m_pGarrow is set.
    if (m_pGarrow)
        ShowTip(QStringLiteral("开始下载录像"), kTipMs);
}

void CMainWindow::OnUserStopDownload(int, QByteArray)
{
    StopQDownload();
    ShowTip(QString::fromUtf8(kStoppedTip), kTipMs);
}

void CMainWindow::OnSearchRecordFailed(int, QByteArray)
{
    StopQDownload();
    ShowFailure(QStringLiteral("该时段无录像"), kTipMs);
    if (m_pPlaybackToolBar)
        m_pPlaybackToolBar->ResetDownloadState();
    ReportDownloadState();
}

void CMainWindow::OnQDownloadTimeOut(int, QByteArray)
{
    StopQDownload();
    ShowFailure(QStringLiteral("下载超时，请重新发起下载。 "), kTipMs);
    if (m_pPlaybackToolBar)
        m_pPlaybackToolBar->ResetDownloadState();
    ReportDownloadState();
}

void CMainWindow::OnMOSKStreamFailed(int iErrorCode, QByteArray messageInfo)
{
    // The tip text is built from the code and message before the download state is cleared.
    const QString text = GetStreamErrorTip(iErrorCode, messageInfo);
    StopQDownload();
    ShowFailure(text, kTipMs);
    if (m_pPlaybackToolBar)
        m_pPlaybackToolBar->ResetDownloadState();
    ReportDownloadState();
}

// Unknown types are only logged, and the download state stays as it was. The type is printed as
// unsigned, so a negative type appears as a large number.
void CMainWindow::OnDefaultHandle(int iMsgType, int iErrorCode)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : OnDefaultHandle unknow Msg = %u ,err = %d",
                 "CMainWindow::OnDefaultHandle", __LINE__, static_cast<unsigned>(iMsgType), iErrorCode);
}
