// The job's life: construction, task fields, SDK session, record search,
// messages, segments and the stops.
#include "download/engine/DownloadClass.h"

#include "download/engine/Appfun.h"
#include "download/engine/CDlHooks.h"
#include "download/engine/SqlMgr.h"
#include "download/engine/RecordFileName.h"
#include "DlLog.h"
#include "ferrow/CFerrow.h"
#include "nolvex/CNolvex.h"
#include "tressic/Tressic.h"
#include "win32/Clock.h"
#include "win32/CodePage.h"
#include "win32/Profile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QThread>
#include <QWindow>
#include <QtConcurrent>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

using quol_downloader::DL_STATUS_DOWNLOADING;
using quol_downloader::DL_TASKINFO;
using quol_downloader::UPDATE_RUNNINGINFO;

namespace {

// SDK configuration items the job sets before it opens its session.
constexpr int kConfigItems[][2] = {{1, 1}, {2, 0}, {13, 1}};
// Size of each time text in the record GetStream passes for device class 1. At most 31 bytes of
// text are copied into it, so the last byte stays NUL.
constexpr int kTimeRecordText = 32;

// Shared by all jobs. Each successful session allocation takes the next value, starting at 1, so 0
// can mean that a job holds no session.
std::atomic<quint64> g_nextSessionNumber{1};

int64_t NowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

QByteArray Local(const QString &text)
{
    return text.toLocal8Bit();
}

// One "name=value" log line, secrets masked.
void LogField(const char *name, const QString &value)
{
    // The value is escaped first, and then the whole joined name=value line goes through
    // MaskSecrets before it is logged.
    const std::string line = tressic::MaskSecrets(std::string(name) + "=" + LogEscaped(value).toStdString());
    DL_LOG(TRESSIC_INFO, "%s\n", line.c_str());
}

} // namespace

DownloadClass::DownloadClass(QWidget *tipWidget) : QObject(nullptr), m_pTipWidget(tipWidget)
{
    quol_downloader::RegisterMetaTypes();
    qRegisterMetaType<Pellix::InfoTipsData>("Pellix::InfoTipsData");
    // Each signal is queued to the job's own thread. SDK callbacks and pool work emit these
    // signals from other threads, and the slots then run on the thread that owns the job.
    connect(this, &DownloadClass::SingalRecord, this, &DownloadClass::OnRecordFile, Qt::QueuedConnection);
    connect(this, &DownloadClass::SingalDownloadMsg, this, &DownloadClass::OnDownloadMsg, Qt::QueuedConnection);
    connect(this, &DownloadClass::SigShowInformation, this, &DownloadClass::ShowInformation, Qt::QueuedConnection);
}

DownloadClass::~DownloadClass()
{
    // The layer deletes only jobs whose work has ended; the bound keeps a
    // fault elsewhere from hanging the exit.
    if (!WaitForPendingWork(kExitWaitMs))
        DL_LOG(TRESSIC_ERROR, "[DL]job deleted while its work still runs\n");
    // The session is freed first so no SDK callback reaches the job during teardown. Writers are
    // drained before the files they write are closed, and the player is closed last, outside
    // m_mutex.
    FreeSessionEx();
    DrainWriters();
    Lock lock(m_mutex);
    CloseFiles();
    lock.unlock();
    if (m_player && m_player->IsPlay())
        ClosePlayerNow();
}

// ---------------------------------------------------------------- state

void DownloadClass::ResetStreaming()
{
    // ResetTask and StopDownload reach this while already holding m_mutex, so the same thread
    // takes the lock again here. m_fileMutex is always taken inside m_mutex, in this function and
    // in StopDownload alike.
    Lock lock(m_mutex);
    m_segments.clear();
    m_strSearchState.clear();
    m_bHeaderPending = false;
    m_bStopping = false;
    m_bPaused = false;
    m_bFailNow = false;
    m_bFinishing = false;
    m_iSegmentStart = m_iSegmentEnd = 0;
    {
        std::lock_guard<std::mutex> files(m_fileMutex);
        m_bWriteThrough = false;
    }
    m_iThumbnailFailures = 0;
}

void DownloadClass::ResetTask()
{
    // Writers left by an earlier task must not continue into this one.
    DrainWriters();
    Lock lock(m_mutex);
    // Only per-stream state is cleared here: the segment queue, the search result, and the stop,
    // pause, fail and finish flags. The task fields are cleared below.
    ResetStreaming();
    CloseFiles();
    RemovePlainCopy();
    m_strThumbnailPath.clear();
    m_strFolder.clear();
    m_strFileName.clear();
    m_strPlatid.clear();
    m_strGBChannelCode.clear();
    m_strStoreName.clear();
    m_strDeviceSerial.clear();
    m_strChannelName.clear();
    m_strStreamKey.clear();
    m_strUserName.clear();
    m_strAccessToken.clear();
    m_strAppKey.clear();
    m_sQuvexAuthAddr.clear();
    m_sQuvexPlatAddr.clear();
    m_qsFirstStartTime.clear();
    m_qsStartTime.clear();
    m_qsStopTime.clear();
    m_strDefaultFolder.clear();
    m_strTempFilePath.clear();
    m_strTargetFilePath.clear();
    vecLimitFrame.clear();
    // -1 marks that no channel is set; SearchedDownload refuses to search while the channel is
    // negative.
    m_iChannelNo = -1;
    m_iVideoType = 1;
    m_iDeviceClass = 0;
    m_iWidth = m_iHeight = 0;
    m_bSupportFastDownload = false;
    m_bOpenMark = false;
    m_bAppendMode = false;
    m_iLastFileSize = 0;
    m_iBaseEndTime = 0;
    // -1 marks that nothing has been fed yet.
    m_lastFedMs = -1;
    m_lastFedAudioMs = -1;
    m_picturesFed = 0;
}

void DownloadClass::FreshRunningRecord()
{
    Lock lock(m_mutex);
    // A fresh record also drops any earlier failReason, so the next NoteFailReason is again the
    // first. The status starts as downloading, and the stall clock starts now in both seconds and
    // ticks.
    m_running = UPDATE_RUNNINGINFO();
    m_running.iDlstatus = DL_STATUS_DOWNLOADING;
    m_running.last_data_time = NowSeconds();
    m_lastDataTick = win32::GetTickCount64();
    m_lastPacketTick = 0;
    m_bFailNow = false;
}

void DownloadClass::RefreshDataTime()
{
    Lock lock(m_mutex);
    m_running.last_data_time = NowSeconds();
    m_lastDataTick = win32::GetTickCount64();
}

void DownloadClass::FailNow(const QString &reason)
{
    // The reason is stored only if none is held yet. Then last_data_time is zeroed and m_bFailNow
    // is set; FreshRunningRecord is what clears m_bFailNow again.
    NoteFailReason(reason);
    Lock lock(m_mutex);
    m_running.last_data_time = 0;
    m_bFailNow = true;
}

void DownloadClass::NoteFailReason(const QString &reason)
{
    Lock lock(m_mutex);
    // The first reason wins. For example, a search failure noted before a later stream break stays
    // the reported reason.
    if (m_running.failReason.isEmpty())
        m_running.failReason = reason;
}

void DownloadClass::TakeTask(const DL_TASKINFO &task)
{
    Lock lock(m_mutex);
    m_strTaskIndex = task.TaskIndex();
    m_strAccessToken = task.AccessToken;
    m_strAppKey = task.AppKey;
    m_sQuvexAuthAddr = task.QUVEXAuthAddr;
    m_sQuvexPlatAddr = task.QUVEXPlatAddr;
    m_strPlatid = task.strPlatid;
    m_strGBChannelCode = task.strGBChannelCode;
    m_strUserName = task.strUserName;
    m_strStoreName = task.strStoreName;
    m_strDeviceSerial = task.strDeviceSerial;
    m_strChannelName = task.strChannelName;
    m_strStreamKey = task.strSafeKey;
    m_iWidth = task.Width;
    m_iHeight = task.Height;
    m_iChannelNo = task.iChannelNo;
    m_iVideoType = task.videoType;
    m_iDeviceClass = task.deviceClass;
    m_bSupportFastDownload = task.bSupportFastDownload;
    m_bOpenMark = task.bOpenWater;
    // The current start and the first start both take the task's start. NextSegment clips against
    // m_qsStartTime, while MakeStored saves m_qsFirstStartTime.
    m_qsFirstStartTime = m_qsStartTime = task.strStartTime;
    m_qsStopTime = task.strEndTime;
    vecLimitFrame = task.LimitTime;
    LogTask();
}

void DownloadClass::TakeStored(const STORED_TASK &s, bool keepFiles)
{
    Lock lock(m_mutex);
    m_qsFirstStartTime = m_qsStartTime = s.strStartTime;
    m_qsStopTime = s.strEndTime;
    m_strStoreName = s.strStoreName;
    m_strChannelName = s.strChannelName;
    m_strDeviceSerial = s.strDeviceSerial;
    m_strStreamKey = s.strSafeKey;
    m_iChannelNo = s.iChannelNo;
    m_strPlatid = s.strPlatid;
    m_strGBChannelCode = s.strGBChannelCode;
    m_strUserName = s.strUserName;
    m_bOpenMark = s.bOpenWater;
    m_iWidth = s.Width;
    m_iHeight = s.Height;
    // A stored row without these values leaves whatever the job already holds.
    if (s.hasVideoType)
        m_iVideoType = s.videoType;
    if (s.hasDeviceClass)
        m_iDeviceClass = s.deviceClass;
    // The path is split at its last '/': "D:/rec/a.mp4" gives folder "D:/rec" and name "a.mp4". A
    // path without '/' is all name, and the folder then falls back to the default folder.
    const int slash = s.filePath.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : s.filePath.left(slash);
    const QString name = slash < 0 ? s.filePath : s.filePath.mid(slash + 1);
    // A paused job keeps the files it writes.
    if (!keepFiles) {
        m_strFolder = folder.isEmpty() ? GetDefaultFolder() : folder;
        m_strFileName = name;
        // A task stored while waiting has no name yet: choose one as a
        // fresh start does.
        if (m_strFileName.isEmpty())
            MakeRecordFileName(m_strStoreName, m_strChannelName, m_qsStartTime, m_qsStopTime, m_strFolder,
                               m_strFileName);
    }
    m_bSupportFastDownload = s.bSupportFastDownload;
    vecLimitFrame = s.LimitTime;
    m_strAccessToken = s.AccessToken;
    m_strAppKey = s.AppKey;
    m_sQuvexAuthAddr = s.QUVEXAuthAddr;
    m_sQuvexPlatAddr = s.QUVEXPlatAddr;
    LogTask();
}

STORED_TASK DownloadClass::MakeStored() const
{
    Lock lock(m_mutex);
    STORED_TASK s;
    s.strPlatid = m_strPlatid;
    s.strGBChannelCode = m_strGBChannelCode;
    s.AccessToken = m_strAccessToken;
    s.AppKey = m_strAppKey;
    s.QUVEXAuthAddr = m_sQuvexAuthAddr;
    s.QUVEXPlatAddr = m_sQuvexPlatAddr;
    s.strStartTime = m_qsFirstStartTime;
    s.strEndTime = m_qsStopTime;
    s.strStoreName = m_strStoreName;
    s.strChannelName = m_strChannelName;
    s.strDeviceSerial = m_strDeviceSerial;
    s.strSafeKey = m_strStreamKey;
    s.iChannelNo = m_iChannelNo;
    s.strTaskIndex = QString::fromStdString(m_strTaskIndex);
    // A known target path wins. Otherwise the path is rebuilt from folder and name, for example
    // "D:/rec" + '/' + "a.mp4".
    s.filePath = m_strTargetFilePath.isEmpty() ? m_strFolder + QLatin1Char('/') + m_strFileName : m_strTargetFilePath;
    s.bSupportFastDownload = m_bSupportFastDownload;
    s.bOpenWater = m_bOpenMark;
    s.strUserName = m_strUserName;
    s.Width = m_iWidth;
    s.Height = m_iHeight;
    s.videoType = m_iVideoType;
    s.deviceClass = m_iDeviceClass;
    s.Percent = m_running.percent;
    s.LimitTime = vecLimitFrame;
    return s;
}

void DownloadClass::LogTask() const
{
    LogField("strTaskIndex", QString::fromStdString(m_strTaskIndex));
    LogField("AccessToken", m_strAccessToken);
    LogField("AppKey", m_strAppKey);
    LogField("QUVEXAuthAddr", m_sQuvexAuthAddr);
    LogField("QUVEXPlatAddr", m_sQuvexPlatAddr);
    LogField("strPlatid", m_strPlatid);
    LogField("strGBChannelCode", m_strGBChannelCode);
    LogField("strUserName", m_strUserName);
    LogField("strStoreName", m_strStoreName);
    LogField("strDeviceSerial", m_strDeviceSerial);
    LogField("strChannelName", m_strChannelName);
    LogField("strSafeKey", m_strStreamKey);
    LogField("iChannelNo", QString::number(m_iChannelNo));
    LogField("videoType", QString::number(m_iVideoType));
    LogField("deviceClass", QString::number(m_iDeviceClass));
    LogField("strStartTime", m_qsStartTime);
    LogField("strEndTime", m_qsStopTime);
}

bool DownloadClass::KeyFits() const
{
    Lock lock(m_mutex);
    // The key is measured after conversion to the local code page, since those bytes are what
    // reach the SDK. A key of exactly kKeyFieldSize bytes still passes.
    return Local(m_strStreamKey).size() <= kKeyFieldSize;
}

void DownloadClass::EnsureHiddenWindow()
{
    if (m_hiddenWindow)
        return;
    // The window is created once per job and only resized, never shown. Its native handle is what
    // GetStream gives the SDK as the playback window.
    m_hiddenWindow = std::make_unique<QWindow>();
    m_hiddenWindow->resize(kHiddenWidth, kHiddenHeight);
    m_windowHandle = static_cast<unsigned long>(m_hiddenWindow->winId());
}

void DownloadClass::RunOnPool(std::function<void()> work)
{
    // The work is started before m_mutex is taken, so it may already be running, and may take the
    // lock itself, when it is recorded. Finished futures are pruned on each call, so m_work keeps
    // only work that may still be pending.
    QFuture<void> future = QtConcurrent::run(std::move(work));
    Lock lock(m_mutex);
    m_work.erase(std::remove_if(m_work.begin(), m_work.end(), [](const QFuture<void> &f) { return f.isFinished(); }),
                 m_work.end());
    m_work.append(future);
}

bool DownloadClass::HasPendingWork() const
{
    Lock lock(m_mutex);
    return std::any_of(m_work.begin(), m_work.end(), [](const QFuture<void> &f) { return !f.isFinished(); });
}

bool DownloadClass::WaitForPendingWork(int timeoutMs) const
{
    // A negative timeout waits on each future without bound. Zero or more polls every 5 ms until
    // nothing is pending or the deadline passes. For example, with 200 the deadline is now + 200,
    // and the call returns false once the tick count reaches it while a future still runs.
    const uint64_t deadline = win32::GetTickCount64() + uint64_t(std::max(timeoutMs, 0));
    for (;;) {
        QList<QFuture<void>> work;
        {
            Lock lock(m_mutex);
            // The list is copied, so the waits below hold no m_mutex, and work that needs the lock
            // can still finish.
            work = m_work;
        }
        bool pending = false;
        for (QFuture<void> &f : work) {
            if (f.isFinished())
                continue;
            pending = true;
            if (timeoutMs < 0)
                f.waitForFinished();
        }
        // Work may start more work (a stop after a finish): look again.
        if (!pending)
            return true;
        if (timeoutMs >= 0 && win32::GetTickCount64() >= deadline)
            return false;
        if (timeoutMs >= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool DownloadClass::IsPausedWithWriters() const
{
    Lock lock(m_mutex);
    // Only m_bPaused is read. StopDownload sets it on the keep-state path, where the writers keep
    // running.
    return m_bPaused;
}

bool DownloadClass::HasWriters() const
{
    Lock lock(m_mutex);
    return m_copyWriter || m_targetWriter;
}

std::string DownloadClass::TaskIndex() const
{
    Lock lock(m_mutex);
    return m_strTaskIndex;
}

int DownloadClass::Status() const
{
    Lock lock(m_mutex);
    return m_running.iDlstatus;
}

bool DownloadClass::IsDownloading() const
{
    return Status() == DL_STATUS_DOWNLOADING;
}

void DownloadClass::Notice(const QString &text, int type, bool mark)
{
    Pellix::InfoTipsData tip;
    tip.strInfo = text;
    tip.iType = type;
    tip.pFollowWidget = m_pTipWidget;
    tip.bMark = mark;
    // On the job's thread the notice is shown directly. From any other thread it goes through the
    // queued SigShowInformation, so ShowInformation still runs on the job's thread.
    if (QThread::currentThread() == thread())
        ShowInformation(tip);
    else
        emit SigShowInformation(tip);
}

void DownloadClass::ShowInformation(Pellix::InfoTipsData struInfoData)
{
    CDlHooks::ShowNotice(struInfoData);
}

void DownloadClass::RemovePlainCopy()
{
    Lock lock(m_mutex);
    // Only a resume in the same job appends to a copy: once the job lets go
    // of its task, the copy is of no use (kept for debugging only).
    if (!m_strTempFilePath.isEmpty() && !IsDebugSwitchOn())
        QFile::remove(m_strTempFilePath);
}

// ---------------------------------------------------------------- start

bool DownloadClass::StartDownload(const DL_TASKINFO &task)
{
    // The hidden window must exist before any playback starts, because GetStream passes its
    // handle.
    EnsureHiddenWindow();
    const QString index = QString::fromStdString(task.TaskIndex());
    // A task already in the download database is continued instead of restarted. If the database
    // fails to open, the call falls through to a fresh start.
    if (SqlMgr::getInstance()->init(SqlMgr::DOWNLOAD_DB) && SqlMgr::getInstance()->isDownloadDataExist(index)) {
        ContinueTask(task.TaskIndex(), true);
        return true;
    }
    // The order is reset, then a fresh running record, then the task's fields, so a FailNow below
    // notes its reason on a clean record.
    ResetTask();
    FreshRunningRecord();
    TakeTask(task);
    if (!KeyFits()) {
        Notice(QStringLiteral("参数异常"));
        FailNow(QStringLiteral("参数异常"));
        return false;
    }
    if (!InitTesmarParam()) {
        // Any session allocated before the failing step is released, and m_bSdkReady is cleared
        // with it.
        FreeSessionEx();
        return false;
    }
    Lock lock(m_mutex);
    m_strFileName = task.strFileName;
    const QString filePath = task.request.path.filePath;
    if (filePath.isEmpty()) {
        m_strFolder = task.strDownloadPath.isEmpty() ? GetDefaultFolder() : task.strDownloadPath;
    } else {
        // With an explicit path, the folder is everything before its last '/'. An existing file at
        // that path is deleted, and the percentage starts again from 0.
        m_strFolder = filePath.left(filePath.lastIndexOf(QLatin1Char('/')));
        if (QFileInfo::exists(filePath)) {
            DL_LOG(TRESSIC_INFO, "[vrq] file.remove()  %s\n", LogEscaped(filePath).constData());
            QFile::remove(filePath);
            m_running.percent = 0;
        }
    }
    if (m_strFileName.isEmpty())
        MakeRecordFileName(m_strStoreName, m_strChannelName, m_qsStartTime, m_qsStopTime, m_strFolder, m_strFileName);
    // A fresh start never appends to earlier files.
    m_bAppendMode = false;
    // The lock is released before the row is stored and the search is queued, so the pool work
    // does not wait on this thread.
    lock.unlock();
    // A crash from here on still finds the task in the database.
    StoredTaskRecord::Store(MakeStored());
    RunOnPool([this] { SearchedDownload(); });
    GetTempFilePath();
    return true;
}

// ---------------------------------------------------------------- SDK

bool DownloadClass::InitTesmarParam()
{
    DL_LOG(TRESSIC_INFO, "start initsdk\n");
    Lock lock(m_mutex);
    // Once m_bSdkReady is set, later calls return at once; FreeSessionEx clears it. The
    // configuration items below are therefore set again on every call until a session is ready.
    if (m_bSdkReady)
        return true;
    for (const auto &item : kConfigItems)
        m_sdk.Tesmar_SetConfigInfo_SDK(item[0], item[1]);
    if (m_strAccessToken.isEmpty())
        return false;
    // Each step runs only if the previous one returned 0. The session id and a new session number
    // are recorded right after allocation, so the message filter accepts this session's messages
    // from then on.
    int ret = m_sdk.Tesmar_SetAccessToken_SDK(Local(m_strAccessToken).constData());
    if (ret == 0)
        ret = m_sdk.Tesmar_AllocSessionEx_SDK(&DownloadClass::DownloadMsgHandlerCB, this);
    if (ret == 0) {
        m_sessionId = QByteArray(m_sdk.SessionId());
        m_sessionNumber = g_nextSessionNumber++;
        ret = m_sdk.Tesmar_SetDataCallBack_SDK(&DownloadClass::DataCallBack, this);
    }
    if (ret != 0) {
        CTesmarWapper::GetLastErrorText();
        return false;
    }
    m_bSdkReady = true;
    DL_LOG(TRESSIC_INFO, "end initsdk\n");
    return true;
}

void DownloadClass::FreeSessionEx()
{
    TESMAR_SESSION session;
    {
        Lock lock(m_mutex);
        // Clearing the id and number under the same lock makes DownloadMsgHandlerCB and
        // OnDownloadMsg drop anything from the detached session from this point on.
        session = m_sdk.Detach();
        m_bSdkReady = false;
        m_sessionId.clear();
        m_sessionNumber = 0;
    }
    // Freeing waits for running callbacks, which take the job's lock.
    if (session)
        CTesmarWapper::FreeSessionHandle(session);
    DL_LOG(TRESSIC_INFO, "freeSession\n");
}

QString DownloadClass::ErrConfigText(int code)
{
    // The code is looked up as a key in the ErrorMessages section of errConfig.ini in the
    // application folder, and its GB2312 bytes are converted. A missing file or key gives an empty
    // string, so notices then carry only the code.
    const std::string file = Appfun::QToStdString(Appfun::GetAppDir() + QStringLiteral("/errConfig.ini"));
    std::string raw;
    if (!win32::ReadProfileValue(file, "ErrorMessages", std::to_string(code), &raw))
        return QString();
    return QString::fromStdWString(win32::ToWide(win32::CP_GB2312, raw));
}

QString DownloadClass::ErrorText()
{
    const int code = CTesmarWapper::Tesmar_GetLastErrorCode_SDK();
    const QString text = ErrConfigText(code);
    // Besides returning the text for the log, this shows a notice and fails the task at once.
    Notice(QStringLiteral("LumeqSDK异常:异常码%1 %2").arg(code).arg(text));
    FailNow(QStringLiteral("LumeqSDK异常:异常码%1 %2").arg(code).arg(text));
    return QString::fromLocal8Bit(
        QStringLiteral("Tesmar LastErrorCode:%1,ErrorDescibe:%2").arg(code).arg(text).toLocal8Bit());
}

bool DownloadClass::SearchedDownload()
{
    RefreshDataTime();
    Lock lock(m_mutex);
    // A stop that arrived before this pool work ran means the search never starts.
    if (m_bStopping)
        return false;
    // A missing serial, a negative channel or an empty time shows a notice but calls no FailNow,
    // so the status stays as it was.
    if (m_strDeviceSerial.isEmpty() || m_iChannelNo < 0 || m_qsStartTime.isEmpty() || m_qsStopTime.isEmpty()) {
        Notice(QStringLiteral("参数异常"));
        return false;
    }
    const int ret = m_sdk.Tesmar_StartSearchExtend_SDK(Local(m_strDeviceSerial).constData(), m_iChannelNo,
                                                       Local(m_qsStartTime).constData(),
                                                       Local(m_qsStopTime).constData(), m_iVideoType);
    QString error = QStringLiteral("NoError!");
    // Any non-negative SDK result counts as success. m_strSearchState records SUC or FAIL for this
    // run.
    if (ret >= 0) {
        m_strSearchState = QStringLiteral("SUC");
    } else {
        error = ErrorText();
        m_strSearchState = QStringLiteral("FAIL");
    }
    DL_LOG(TRESSIC_INFO, "[vrq]call StartSearch return [nRet=%d], channel name:%s,serial:%s,channel:%d, msg=%s\n",
           ret >= 0 ? 1 : 0, Local(m_strChannelName).constData(), Local(m_strDeviceSerial).constData(), m_iChannelNo,
           Local(error).constData());
    lock.unlock();
    // The finish stores its row there: the database opens (its key derived)
    // while the range streams, not after it.
    if (ret >= 0)
        SqlMgr::getInstance()->init(SqlMgr::FINISH_DB);
    return ret >= 0;
}

void DownloadClass::DownloadMsgHandlerCB(const char *sessionId, int msgType, int errorCode, const char *info,
                                         void *user)
{
    DL_LOG(TRESSIC_INFO, "[vrq]DownloadMsgCB  [szSessionId=%s,iMsgType=%d,iErrorCode=%d,pMessageInfo=%s,pUser=%p]\n",
           sessionId ? sessionId : "", msgType, errorCode, tressic::MaskSecrets(info ? info : "").c_str(), user);
    // This runs on an SDK thread and only filters and re-emits. The queued connection carries the
    // message to OnDownloadMsg on the job's thread.
    auto *job = static_cast<DownloadClass *>(user);
    if (!job)
        return;
    quint64 number;
    {
        Lock lock(job->m_mutex);
        // A session the job already freed (or never held) speaks no more.
        if (!sessionId || job->m_sessionId != QByteArray(sessionId))
            return;
        number = job->m_sessionNumber;
    }
    // The session number travels with the message, so a message queued before FreeSessionEx is
    // recognised as old once the number has changed or become 0. The info text is copied, so the
    // queued slot can still read it after this callback returns.
    emit job->SingalDownloadMsg(number, uint(msgType), uint(errorCode), QByteArray(info ? info : ""));
}

void DownloadClass::OnDownloadMsg(quint64 session, uint iMsgType, uint iErrorCode, QByteArray messageInfo)
{
    DL_LOG(TRESSIC_INFO, "[vrq]OnDownloadMsg  iMsgType=%u, iErrorCode=%u \n", iMsgType, iErrorCode);
    {
        Lock lock(m_mutex);
        // Queued before the job freed that session and took another task.
        if (session == 0 || session != m_sessionNumber) {
            DL_LOG(TRESSIC_INFO, "[vrq]message of an old session dropped\n");
            return;
        }
    }
    switch (iMsgType) {
    case TESMAR_MSG_PLAY_EXCEPTION:
    case TESMAR_MSG_PLAY_ARCHIVE_EXCEPTION:
    case TESMAR_MSG_PLAY_STOP:
    case TESMAR_MSG_PLAY_ARCHIVE_END:
    case 15:
        // Each end or fault message goes to StopStream, which chooses between the next segment,
        // finishing, doing nothing and failing.
        StopStream(int(iMsgType));
        break;
    case TESMAR_MSG_PLAY_START:
        DL_LOG(TRESSIC_INFO, "[vrq]OnDownloadMsg  QuvexTesmarComm::INS_PLAY_START \n");
        break;
    case TESMAR_MSG_RECORD_FILE:
        // The record list is parsed on the pool, off the job's thread. The message text is
        // captured by value.
        RunOnPool([this, messageInfo] { OnRecordFile(messageInfo); });
        break;
    case TESMAR_MSG_RECORD_SEARCH_FAILED:
        Notice(QStringLiteral("录像搜索失败：异常码%1 %2").arg(iErrorCode).arg(ErrConfigText(int(iErrorCode))));
        // The code travels unsigned; the user reads it as the SDK gave it.
        NoteFailReason(
            QStringLiteral("录像搜索失败：异常码%1 %2").arg(int(iErrorCode)).arg(ErrConfigText(int(iErrorCode))));
        StopStream(TESMAR_MSG_RECORD_SEARCH_FAILED);
        break;
    default:
        break;
    }
}

void DownloadClass::OnRecordFile(QByteArray messageInfo)
{
    Lock lock(m_mutex);
    if (m_bStopping)
        return;
    RecordSegmentList segments;
    // A list that cannot be parsed and a list emptied by the limit-time filter both note a reason
    // and clear m_bHeaderPending. Neither calls FailNow.
    if (!RecordSegments::ParseRecordList(messageInfo, m_iDeviceClass, segments)) {
        Notice(QStringLiteral("无录像文件."));
        NoteFailReason(QStringLiteral("无录像文件."));
        DL_LOG(TRESSIC_INFO, "[vrq]OnRecordFile  no file\n");
        m_bHeaderPending = false;
        return;
    }
    if (!segments.empty())
        RecordSegments::FilterByLimitTime(segments, vecLimitFrame);
    if (segments.empty()) {
        Notice(QStringLiteral("该时间内无录像文件."));
        NoteFailReason(QStringLiteral("该时间内无录像文件."));
        m_bHeaderPending = false;
        return;
    }
    // The filtered list replaces any earlier queue, and NextSegment then pops the first entry and
    // streams it.
    m_segments = segments;
    m_bHeaderPending = true;
    NextSegment();
}

void DownloadClass::NextSegment()
{
    Lock lock(m_mutex);
    if (m_segments.empty() || m_bStopping)
        return;
    const RecordSegment segment = m_segments.front();
    m_segments.erase(m_segments.begin());
    // Clip the segment to the requested period.
    const int64_t from = std::max(segment.first, RecordSegments::ParseTime(m_qsStartTime));
    const int64_t to = std::min(segment.second, RecordSegments::ParseTime(m_qsStopTime));
    m_iSegmentStart = from;
    m_iSegmentEnd = to;
    // When a clipped segment is empty, GetStream calls back into NextSegment, so a run of empty
    // segments is skipped in one call chain while m_mutex stays held.
    GetStream(RecordSegments::FormatTime(from), RecordSegments::FormatTime(to));
}

bool DownloadClass::GetStream(const QString &start, const QString &end)
{
    Lock lock(m_mutex);
    if (!m_bSdkReady) {
        DL_LOG(TRESSIC_INFO, "init error\n");
        return false;
    }
    // Equal start and end texts mean nothing to fetch. The call moves on to the next segment and
    // reports false.
    if (start == end) {
        NextSegment();
        return false;
    }
    // A new request starts a new silence: the fast-end rule then ends each
    // segment at most once.
    RefreshDataTime();
    const long window = long(m_windowHandle.load());
    int ret;
    // Device class 1 uses the no-check call with a zeroed record of two time texts and the video
    // type. Every other class uses the Ex call with plain strings.
    if (m_iDeviceClass == 1) {
        struct {
            char start[kTimeRecordText];
            char end[kTimeRecordText];
            int videoType;
        } record;
        std::memset(&record, 0, sizeof record);
        const QByteArray s = Local(start), e = Local(end);
        std::memcpy(record.start, s.constData(), std::min<size_t>(size_t(s.size()), kTimeRecordText - 1));
        std::memcpy(record.end, e.constData(), std::min<size_t>(size_t(e.size()), kTimeRecordText - 1));
        record.videoType = m_iVideoType;
        ret = m_sdk.Tesmar_StartPlayBackNoCheck_SDK(window, Local(m_strDeviceSerial).constData(),
                                                    Local(m_strGBChannelCode).constData(), m_iChannelNo,
                                                    Local(m_strStreamKey).constData(), &record);
    } else {
        ret = m_sdk.Tesmar_StartPlayBackEx_SDK(window, Local(m_strDeviceSerial).constData(), m_iChannelNo,
                                               Local(m_strStreamKey).constData(), Local(start).constData(),
                                               Local(end).constData());
    }
    // ErrorText shows the notice and sets m_bFailNow; the status on the next line is set either
    // way.
    if (ret < 0)
        ErrorText();
    m_running.iDlstatus = DL_STATUS_DOWNLOADING;
    DL_LOG(TRESSIC_INFO, "[vrq]StartDownload return [nRet=%d], channel name:%s, StartTime:%s,StopTime=%s\n", ret,
           Local(m_strChannelName).constData(), Local(start).constData(), Local(end).constData());
    return ret >= 0;
}

void DownloadClass::StopStream(int type)
{
    DL_LOG(TRESSIC_INFO, "[vrq] StopDownload  iType=%d \n", type);
    switch (type) {
    case TESMAR_MSG_PLAY_ARCHIVE_END:
    // Archive end, archive exception and message 14 all advance the same way: the next segment if
    // one is queued, otherwise Finish.
    case 14:
    case TESMAR_MSG_PLAY_ARCHIVE_EXCEPTION: {
        Lock lock(m_mutex);
        if (!m_segments.empty())
            NextSegment();
        else
            Finish();
        break;
    }
    case TESMAR_MSG_PLAY_STOP:
        DL_LOG(TRESSIC_INFO, "INS_PLAY_STOP\n");
        break;
    // Every type not matched above fails the task now. Because the first reason is kept, a search
    // failure noted earlier stays the reported one.
    default:
        FailNow(QStringLiteral("录像流中断"));
        DL_LOG(TRESSIC_INFO, "[vrq]call Download fail iType =%d\n", type);
        break;
    }
}

// ---------------------------------------------------------------- stops

void DownloadClass::AsyncStopDownload(const std::string &index, bool keepState)
{
    {
        Lock lock(m_mutex);
        // m_bStopping is set before the pool picks up the work, so a queued search or record list
        // finds it and does nothing.
        m_bStopping = true;
    }
    RunOnPool([this, index, keepState] { StopDownload(index, keepState); });
}

void DownloadClass::AsyncStopAll()
{
    {
        Lock lock(m_mutex);
        m_bStopping = true;
    }
    RunOnPool([this] { FullStop(); });
}

void DownloadClass::StopDownload(const std::string &index, bool keepState)
{
    DL_LOG(TRESSIC_INFO, "[vrq]StopDownload index=%s  bSetStatus =%d\n",
           LogEscaped(QString::fromStdString(index)).constData(), keepState ? 1 : 0);
    // The player is closed before m_mutex is taken.
    ClosePlayer(false);
    Lock lock(m_mutex);
    m_bHeaderPending = false;
    m_bStopping = true;
    // A finished task has nothing to stop. It is only reset, and no row is stored.
    if (m_running.iDlstatus == quol_downloader::DL_STATUS_FINISHED) {
        lock.unlock();
        ResetTask();
        return;
    }
    m_sdk.Tesmar_StopPlayBackEx_SDK();
    // The lock is dropped before FreeSessionEx, which takes it itself while detaching.
    lock.unlock();
    FreeSessionEx();
    if (!keepState)
        DrainWriters();
    lock.lock();
    if (keepState) {
        // The writers keep running and the files stay open: a resume in
        // this job continues the same conversion.
        m_running.iDlstatus = quol_downloader::DL_STATUS_PAUSED;
        m_bPaused = true;
        // m_fileMutex is nested inside m_mutex, the same order ResetStreaming uses.
        std::lock_guard<std::mutex> files(m_fileMutex);
        m_bWriteThrough = true;
        for (QFile *file : {&m_copyFile, &m_targetFile})
            if (file->isOpen())
                file->flush();
    }
    m_running.speed = 0;
    // The row is built under the lock and stored after the lock is released.
    const STORED_TASK stored = MakeStored();
    lock.unlock();
    StoredTaskRecord::Store(stored);
    if (!keepState)
        ResetTask();
}

void DownloadClass::FullStop()
{
    // The player closes here, on the pool, where a close that hangs is
    // bounded by the layer's waits, not in the job's destructor.
    ClosePlayer(false);
    {
        Lock lock(m_mutex);
        m_bStopping = true;
        m_sdk.Tesmar_StopPlayBackEx_SDK();
    }
    // Freeing the session also detaches its data callback.
    FreeSessionEx();
    ResetTask();
}

void DownloadClass::BackTask(const DL_TASKINFO &task)
{
    // A finished task is never stored back. An empty AppKey is only logged, and the row is still
    // stored.
    if (task.statusInfo.status == quol_downloader::DL_STATUS_FINISHED)
        return;
    if (task.AppKey.isEmpty())
        DL_LOG(TRESSIC_INFO, "appKey is empty\n");
    StoredTaskRecord::Store(StoredTaskRecord::FromTask(task));
}
