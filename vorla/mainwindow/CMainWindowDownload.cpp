// Handing a recording download to the download program: the range dialog,
// the engine's channel data, the task, the allowed times of its days and the
// hand-off over the download program's window-message link.
//
// The hand-off (CDownloadHandOff) looks for the program's window on a timer
// and sends on a worker thread, bounded, so the GUI thread never sleeps or
// waits for the download program. A task is sent once, when every day's
// allowed-time request has ended, and then forgotten; it is kept only while
// the program is missing or the send failed. Every range that does not
// reach the program is logged and told in the tip of such ranges
// (CNotHandedOverTip), at quit too.
#include "CMainWindow.h"

#include "CLimitedObj.h"
#include "CMultiPlayWndManger.h"
#include "CProgramLauncher.h"
#include "CPublicConfig.h"
#include "CloudAddress.h"
#include "CplaybackToolBar.h"
#include "DownloadTaskRequest.h"
#include "DownloadTimeCheck.h"
#include "DownloaderStart.h"
#include "PreviewManager.h"
#include "ShowPopupTip.h"
#include "brantel/CDialogWithBottom.h"
#include "brantel/CPushButton.h"
#include "garrow/GarrowInterface.h"
#include "screenplace/CKeepAboveHost.h"
#include "screenplace/ScreenPlace.h"
#include "tressic/Tressic.h"
#include "win32/Process.h"

#include <QPushButton>
#include <QTime>

#include <new>

namespace {
const char *kModule = "CVorla";
const char kNoRecordRight[] = "当前账号无下载录像权限!";
const int kNoRightTipMs = 3000;
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
const char kButtonStyle[] = "border:1px solid #777777;border-radius:2px;color:#ffffff";
// The settings dialog's ground: without it the main window's black reaches
// every part of the dialog, which then melts into the black grid.
const char kDialogStyle[] = "background-color:#333333;color:#FFFFFF;";
const int kRangeDlgWidth = 680;
const int kRangeDlgHeight = 412;
const int kPlayModePlayback = 1;
const int kCtrlLogDownload = 2;
} // namespace

void CMainWindow::ConnectDownload()
{
    if (!m_pDownloadHandOff) {
        m_pDownloadHandOff = std::make_unique<CDownloadHandOff>();
        bool ok = false;
        const int timeoutMs =
            CPublicConfig::GetInstance()
                ->ReadConfigFile(QString::fromLatin1(kHandOffGroup), QString::fromLatin1(kSendTimeoutKey),
                                 QString::number(CDownloadHandOff::kDefaultSendTimeoutMs))
                .toInt(&ok);
        m_pDownloadHandOff->SetSendTimeout(ok && timeoutMs > 0 ? timeoutMs : CDownloadHandOff::kDefaultSendTimeoutMs);
        connect(m_pDownloadHandOff.get(), &CDownloadHandOff::sigSent, this, &CMainWindow::OnHandOffSent);
        connect(m_pDownloadHandOff.get(), &CDownloadHandOff::sigSendFailed, this, &CMainWindow::OnHandOffFailed);
        connect(m_pDownloadHandOff.get(), &CDownloadHandOff::sigNotFound, this, &CMainWindow::OnHandOffNotFound);
        m_pHandOffTipLayer = GarrowInterface::GetGarrowInterface();
        m_notHandedOverTip = std::make_unique<CNotHandedOverTip>([this](const QString &text, int ms) {
            if (m_pHandOffTipLayer)
                m_pHandOffTipLayer->ShowTip(GarrowInterface::kTipFailure, "", "", text.toUtf8().constData(), ms);
        });
    }
    connect(&m_qDownloadClass, &QtQDownloadClass::sigMsgHandle, this, &CMainWindow::slot_MsgHandle,
            Qt::QueuedConnection);
    if (m_previewManger)
        connect(m_previewManger, &PreviewManager::SigStartQDownload, this, &CMainWindow::slot_StartQDownload);
}

void CMainWindow::SetDownloaderLauncherForTest(CProgramLauncher *launcher)
{
    m_pDownloaderLauncher = launcher;
}

void CMainWindow::OnMenuStartDownload(int iWndIndex)
{
    if (!m_bIsRecord) {
        ShowPopupTip(QString::fromUtf8(kNoRecordRight), kNoRightTipMs);
        return;
    }
    // One open already comes to the front as the user left it.
    if (m_pDateRangeDlg && m_pDateRangeDlg->isVisible()) {
        screenplace::CKeepAboveHost::BringToFront(*m_pDateRangeDlg);
        return;
    }
    if (!m_pDateRangeDlg) {
        auto *dialog = new (std::nothrow) Brantel::CDialogWithBottom(this);
        if (!dialog)
            return;
        m_pDateRangeDlg = dialog;
        dialog->SetCloseBtnVisible(true);
        dialog->SetTitle(QStringLiteral("下载录像"));
        dialog->SetConfirmBtnVisible(true);
        dialog->SetCancelBtnVisible(true);
        dialog->SetConfirmBtnText(QStringLiteral("确认"));
        dialog->SetCancelBtnText(QStringLiteral("取消"));
        dialog->setStyleSheet(QString::fromLatin1(kDialogStyle));
        dialog->GetConfirmBtn()->setStyleSheet(QString::fromLatin1(kButtonStyle));
        dialog->GetCancelBtn()->setStyleSheet(QString::fromLatin1(kButtonStyle));
        dialog->setFixedSize(kRangeDlgWidth, kRangeDlgHeight);
        dialog->setModal(false);
        auto *check = new DownloadTimeCheck(dialog->GetSetUpUiWidget());
        check->setFixedSize(check->size());
        check->SetParentDialog(dialog);
        dialog->SetContentWnd(check);
        m_pDownloadTimeCheck = check;
        Brantel::CBaseDialogWithBottom::ReConnect(dialog->GetConfirmBtn(), &QPushButton::clicked, this,
                                                  &CMainWindow::SlotDateRangeOk);
        Brantel::CBaseDialogWithBottom::ReConnect(dialog->GetCancelBtn(), &QPushButton::clicked, this,
                                                  &CMainWindow::SlotDateRangeClosed);
        Brantel::CBaseDialogWithBottom::ReConnect(dialog->GetCloseBtn(), &QPushButton::clicked, this,
                                                  &CMainWindow::SlotDateRangeClosed);
        Brantel::CBaseDialogWithBottom::ReConnect(check, &DownloadTimeCheck::SignalDateTimeRangeEx, this,
                                                  &CMainWindow::SlotDateTimeRange);
    }
    if (m_pDownloadTimeCheck)
        m_pDownloadTimeCheck->AdjustStartTime();
    // Over the program's window where the host has it now.
    screenplace::CentreOver(*m_pDateRangeDlg, *this);
    m_pDateRangeDlg->show();
    m_bDateRangeDlgShow = true;
    getMonthOfDayRecord(QDateTime::currentDateTime(), iWndIndex);
}

void CMainWindow::SlotDateTimeRange(QDateTime dtBegin, QDateTime dtEnd)
{
    if (m_pPlaybackToolBar)
        m_pPlaybackToolBar->SetDownloadingState();
    const int index = m_mulitPlayWnd ? m_mulitPlayWnd->GetSelWndIndex() : -1;
    if (m_previewManger) {
        m_bDownloading = true;
        m_iDownloadWndIndex = index;
        m_previewManger->SetDownloadStatus(index, true);
        m_previewManger->QDownloadControl(index, dtBegin.toString(QString::fromLatin1(kTimeFormat)),
                                          dtEnd.toString(QString::fromLatin1(kTimeFormat)), true);
    }
    if (m_pDownloadHandOff && !m_pDownloadHandOff->IsReceiverThere())
        StartDownloader();
}

void CMainWindow::StartDownloader()
{
    // One started for an earlier range may still be coming up, its window
    // not yet there: the hand-off's search finds it, and a second start
    // would only bring it to the front and leave.
    if (downloader::IsRunning()) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "the download program is coming up: not started again");
        return;
    }
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : slot_StartQDownload  Open exe fileFullPath =%s",
                 "CMainWindow::SlotDateTimeRange", __LINE__, downloader::ProgramPath().toUtf8().constData());
    if (!m_pDownloaderLauncher) {
        if (!m_defaultDownloaderLauncher)
            m_defaultDownloaderLauncher = std::make_shared<CProgramLauncher>();
        m_pDownloaderLauncher = m_defaultDownloaderLauncher.get();
    }
    // The user hears at once why the download cannot go on (the hand-off
    // still waits for the program, which someone may start).
    downloader::Start(*m_pDownloaderLauncher, this);
}

void CMainWindow::slot_StartQDownload(QString strStartTime, QString strEndTime, QString strStoreName,
                                      QString strChannelName, QString strDeviceSerial, QString strSafeKey,
                                      int iChannelNo, int iWndiwndIndex)
{
    if (!m_bIsRecord) {
        ShowPopupTip(QString::fromUtf8(kNoRecordRight), kNoRightTipMs);
        EndDownloadHandOff();
        return;
    }
    m_iFindDownloaderTimes = 0;
    CPublicConfig *config = CPublicConfig::GetInstance();

    DownloadTaskRequest::Input in;
    in.startTime = strStartTime;
    in.endTime = strEndTime;
    in.storeName = strStoreName;
    in.channelName = strChannelName;
    in.deviceSerial = strDeviceSerial;
    in.safeKey = strSafeKey;
    in.channelNo = iChannelNo;
    in.wndIndex = iWndiwndIndex;
    if (m_mulitPlayWnd)
        in.videoType = m_mulitPlayWnd->GetWndRecordType(iWndiwndIndex);
    if (m_previewManger) {
        stDevDetailInfo detail;
        // Only the download flag is read: no device request on this thread.
        m_previewManger->GetCachedDevDetail(iWndiwndIndex, detail);
        in.fastDownload = detail.iDownload > 0;
        if (!m_previewManger->GetChannelResolution(iWndiwndIndex, in.width, in.height))
            in.width = in.height = 0;
    }
    const auto camera = m_mapPlaybackCameraInfo.find(iWndiwndIndex);
    if (camera != m_mapPlaybackCameraInfo.end()) {
        in.deviceClass = camera->second.iDeviceClass;
        in.channelCode = camera->second.strChannelCode;
    }
    in.platformId = config->GetPlatformId();
    in.downloadPath = config->GetDownloadPath();
    in.appKey = config->GetAppKey();
    in.accessToken = config->GetAccessToken();
    in.userName = config->GetUserName();
    in.waterMark = config->IsWaterMark();
    // The download program reads the addresses from [Quvex]: only those that
    // pass the address rule are written there.
    const QString authAddr = CheckedCloudAddress(config->GetAuthAddr(), QString());
    const QString platAddr = CheckedCloudAddress(config->GetPlatAddr(), QString());
    if (!authAddr.isEmpty())
        config->WriteConfigFile(QStringLiteral("Quvex"), QStringLiteral("AuthAddr"), authAddr);
    else
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "authentication address refused, [Quvex] AuthAddr left as it was");
    if (!platAddr.isEmpty())
        config->WriteConfigFile(QStringLiteral("Quvex"), QStringLiteral("PlatAddr"), platAddr);
    else
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "platform address refused, [Quvex] PlatAddr left as it was");
    in.authAddr = authAddr.isEmpty() ? DefaultCloudAuthAddr() : authAddr;
    in.platAddr = platAddr.isEmpty() ? DefaultCloudPlatAddr() : platAddr;

    // One task at a time waits for the page's allowed times.
    DropTaskAwaitingDays(CNotHandedOverTip::Why::Replaced,
                         "a newer range took its place while it waited for the page's allowed times");
    m_jsonDownloadTask = DownloadTaskRequest::Build(in, DownloadTaskRequest::NewTaskIndex());
    m_vecDownloadFrames.clear();
    m_vecDownloadDays.clear();
    m_downloadDayLimits.Reset({});

    if (m_strInitType != QStringLiteral("vashe")) {
        StartDownload();
        return;
    }
    // An earlier task's allowed-time requests no longer count.
    CancelLimitedTime(iWndiwndIndex, CLimitedObj::kPurposeDownload);
    m_vecDownloadDays = DownloadDayLimits::Days(QDateTime::fromString(strStartTime, QString::fromLatin1(kTimeFormat)),
                                                QDateTime::fromString(strEndTime, QString::fromLatin1(kTimeFormat)));
    m_downloadDayLimits.Reset(m_vecDownloadDays);
    const QString taskIndex = m_jsonDownloadTask.value(QStringLiteral("strTaskIndex")).toString();
    const std::vector<QDate> days = m_vecDownloadDays;
    for (const QDate &day : days) {
        CLimitedObj *pending = RequestLimitedTime(CLimitedObj::kPurposeDownload, iWndiwndIndex,
                                                  time_t(QDateTime(day, QTime(0, 0, 0)).toSecsSinceEpoch()));
        if (!pending) {
            // Nothing to ask for this channel: the day is not restricted.
            EndDownloadDay(day, {});
            continue;
        }
        // Allowed segments, or none (no restriction, also after the time-out).
        connect(pending, &CLimitedObj::SigWebRqFinished, this, [this, day, taskIndex](RecordFrameVector allowed) {
            if (m_jsonDownloadTask.value(QStringLiteral("strTaskIndex")).toString() == taskIndex)
                EndDownloadDay(day, allowed);
        });
    }
}

void CMainWindow::DropTaskAwaitingDays(CNotHandedOverTip::Why reason, const char *why)
{
    if (m_vecDownloadDays.empty() || m_jsonDownloadTask.isEmpty())
        return;
    TRESSIC_LOGF(TRESSIC_WARN, kModule, "download task not delivered: %s: %s", why,
                 DownloadTaskRequest::LogSummary(m_jsonDownloadTask).toUtf8().constData());
    TellNotHandedOver(reason);
    m_jsonDownloadTask = QJsonObject();
    m_vecDownloadDays.clear();
    m_downloadDayLimits.Reset({});
}

bool CMainWindow::IsLatestDownloadTask(const QJsonObject &task) const
{
    const QString key = QStringLiteral("strTaskIndex");
    return m_jsonDownloadTask.isEmpty() || m_jsonDownloadTask.value(key) == task.value(key);
}

void CMainWindow::EndDownloadDay(const QDate &day, const RecordFrameVector &allowed)
{
    if (!m_downloadDayLimits.EndDay(day, allowed) || !m_downloadDayLimits.AllEnded())
        return;
    m_vecDownloadFrames = m_downloadDayLimits.Segments();
    m_downloadDayLimits.Reset({});
    m_vecDownloadDays.clear();
    StartDownload();
}

void CMainWindow::StartDownload()
{
    if (m_jsonDownloadTask.isEmpty() || !m_pDownloadHandOff)
        return;
    const QJsonObject task = DownloadTaskRequest::WithLimitTime(m_jsonDownloadTask, m_vecDownloadFrames);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "download task handed to the hand-off: %s",
                 DownloadTaskRequest::LogSummary(task).toUtf8().constData());
    m_pDownloadHandOff->Submit(task, static_cast<quintptr>(effectiveWinId()));
}

void CMainWindow::OnHandOffSent(const QJsonObject &task)
{
    const bool latest = IsLatestDownloadTask(task);
    if (latest) {
        m_jsonDownloadTask = QJsonObject();
        m_vecDownloadFrames.clear();
    }
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "[%s (%d)] : slot_StartQDownload  SendMessage %s", "CMainWindow::StartDownload",
                 __LINE__, DownloadTaskRequest::LogSummary(task).toUtf8().constData());
    webSendCtrlLog(task.value(QStringLiteral("iWndIndex")).toInt(), kPlayModePlayback, kCtrlLogDownload,
                   task.value(QStringLiteral("strStartTime")).toString(),
                   task.value(QStringLiteral("strEndTime")).toString());
    if (latest)
        EndDownloadHandOff();
}

void CMainWindow::EndDownloadHandOff()
{
    // The download program does the download; the window's part of it ends
    // with the hand-off, sent or not.
    if (!m_bDownloading)
        return;
    m_bDownloading = false;
    if (m_previewManger && m_iDownloadWndIndex >= 0)
        m_previewManger->SetDownloadStatus(m_iDownloadWndIndex, false);
    m_iDownloadWndIndex = -1;
    if (m_pPlaybackToolBar)
        m_pPlaybackToolBar->ResetDownloadState();
    ReportDownloadState();
}

void CMainWindow::OnHandOffFailed(const QJsonObject &task, const QString &error)
{
    // The task stays stored; the next StartDownload sends it again. The
    // program dropped it unless it was taking it as the send gave up: not
    // confirmed is what holds.
    TRESSIC_LOGF(TRESSIC_WARN, kModule, "download task not confirmed by the download program (%s): %s",
                 error.toUtf8().constData(), DownloadTaskRequest::LogSummary(task).toUtf8().constData());
    TellNotHandedOver(CNotHandedOverTip::Why::Unconfirmed);
    if (IsLatestDownloadTask(task))
        EndDownloadHandOff();
}

void CMainWindow::OnHandOffNotFound(const QJsonObject &task, CDownloadHandOff::NotSent why)
{
    using Why = CNotHandedOverTip::Why;
    Why told = Why::Ended;
    switch (why) {
    case CDownloadHandOff::NotSent::NoWindow:
        m_iFindDownloaderTimes = CDownloadHandOff::kRetryCount + 1;
        told = Why::NoProgram;
        break;
    case CDownloadHandOff::NotSent::NoAnswer:
        told = Why::NoAnswer;
        break;
    case CDownloadHandOff::NotSent::Replaced:
        told = Why::Replaced;
        break;
    case CDownloadHandOff::NotSent::Ended:
        break;
    }
    TRESSIC_LOGF(TRESSIC_WARN, kModule, "download task not sent: %s",
                 DownloadTaskRequest::LogSummary(task).toUtf8().constData());
    TellNotHandedOver(told);
    if (IsLatestDownloadTask(task))
        EndDownloadHandOff();
}

void CMainWindow::TellNotHandedOver(CNotHandedOverTip::Why why)
{
    if (m_notHandedOverTip)
        m_notHandedOverTip->Add(why);
}
