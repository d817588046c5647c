/*
 * A lazily created singleton that runs downloads on pooled DownloadClass jobs. m_jobs owns the
 * jobs; m_mapRunning and m_mapPaused map task index to job, and m_vecIdle holds jobs that can be
 * handed out again. AddTask and ContinueTask first free the slot of an ended job with the same
 * index, check limits, then reuse that index's paused job or take an idle one. GetTaskInfo polls
 * running jobs, pools ended ones and emits progress as signals. The destructor waits for pending
 * work against one deadline and leaves still-busy jobs undeleted.
 */
#include "download/engine/CDlTaskLayer.h"

#include "download/engine/Appfun.h"
#include "download/engine/CDLConfigOper.h"
#include "download/engine/CDlHooks.h"
#include "download/engine/DownloadClass.h"
#include "download/engine/RecordFileName.h"
#include "DlLog.h"
#include "win32/Clock.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

using namespace quol_downloader;

namespace {

// Built by instance() on first use; releaseInstance deletes it, and the next instance() builds a
// fresh layer.
CDlTaskLayer *g_layer = nullptr;
int g_exitWaitMs = CDlTaskLayer::kExitWaitMs;

// The states after which a running entry may be dropped and its job pooled.
bool HasEnded(int status)
{
    return status == DL_STATUS_PAUSED || status == DL_STATUS_FAILED || status == DL_STATUS_FINISHED ||
           status == DL_STATUS_REPORTED;
}

// The nearest folder that exists: a download folder is made only when the
// first file goes into it.
QString ExistingFolder(const QString &path)
{
    QFileInfo info(path);
    // Climbs until something exists: for /data/dl/new where only /data exists, it tries /data/dl
    // and then returns /data. The parent check stops the loop where a path is its own parent.
    while (!info.exists() && !info.isRoot()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            break;
        info = QFileInfo(parent);
    }
    return info.absoluteFilePath();
}

} // namespace

CDlTaskLayer *CDlTaskLayer::instance()
{
    if (!g_layer)
        g_layer = new CDlTaskLayer();
    return g_layer;
}

void CDlTaskLayer::releaseInstance()
{
    delete g_layer;
    g_layer = nullptr;
}

CDlTaskLayer::CDlTaskLayer()
{
    RegisterMetaTypes();
    // A fresh install has no settings yet; the settings dialog needs them.
    if (CDLConfigOper::ReadConfig().isEmpty())
        CDLConfigOper::WriteConfig(CDLConfigOper::DefaultConfig());
}

CDlTaskLayer::~CDlTaskLayer()
{
    // One deadline for all jobs: later jobs get only what is left, and 0 once it has passed.
    const uint64_t deadline = win32::GetTickCount64() + uint64_t(std::max(g_exitWaitMs, 0));
    int left = 0;
    for (auto &job : m_jobs) {
        const uint64_t now = win32::GetTickCount64();
        if (job->WaitForPendingWork(now >= deadline ? 0 : int(deadline - now)))
            continue;
        // Deleting it would pull the job away under its own work: it stays,
        // and the process's end takes it.
        DL_LOG(TRESSIC_WARN, "[DL]job of task %s still busy after %d ms; left to the exit\n",
               LogEscaped(QString::fromStdString(job->TaskIndex())).constData(), g_exitWaitMs);
        // Gives up ownership without deleting, so the clear below does not destroy a job that is
        // still working.
        job.release();
        ++left;
    }
    if (left > 0)
        DL_LOG(TRESSIC_WARN, "[DL]%d jobs left running at the end\n", left);
    m_jobs.clear();
}

void CDlTaskLayer::SetExitWaitForTest(int ms)
{
    g_exitWaitMs = ms < 0 ? kExitWaitMs : ms;
}

DownloadClass *CDlTaskLayer::JobOf(const std::string &index) const
{
    auto it = m_mapRunning.find(index);
    if (it != m_mapRunning.end())
        return it->second;
    auto paused = m_mapPaused.find(index);
    return paused == m_mapPaused.end() ? nullptr : paused->second;
}

DownloadClass *CDlTaskLayer::TakeJob()
{
    // Last in, first out; a job whose stop has not run yet stays pooled.
    for (auto it = m_vecIdle.rbegin(); it != m_vecIdle.rend(); ++it) {
        DownloadClass *job = *it;
        if (!job->HasPendingWork()) {
            m_vecIdle.erase(std::next(it).base());
            return job;
        }
    }
    // A new job gets the tip widget current at the time it is created.
    m_jobs.push_back(std::make_unique<DownloadClass>(m_pTipWidget));
    return m_jobs.back().get();
}

void CDlTaskLayer::PoolJob(DownloadClass *job)
{
    // A job already pooled is not added again, so it cannot be handed out twice.
    if (std::find(m_vecIdle.begin(), m_vecIdle.end(), job) == m_vecIdle.end())
        m_vecIdle.push_back(job);
}

// True when the index is not running or its job has ended; a live download of the same index
// refuses the new start. Failed or paused jobs are stopped without keeping state before pooling,
// while finished or reported ones are pooled as they are.
bool CDlTaskLayer::MakeRoomFor(const std::string &index)
{
    auto it = m_mapRunning.find(index);
    if (it == m_mapRunning.end())
        return true;
    DownloadClass *job = it->second;
    const int status = job->Status();
    if (!HasEnded(status))
        return false;
    if (status == DL_STATUS_FAILED || status == DL_STATUS_PAUSED)
        job->AsyncStopDownload(index, false);
    m_mapRunning.erase(it);
    PoolJob(job);
    return true;
}

DownloadClass *CDlTaskLayer::TakePaused(const std::string &index)
{
    auto it = m_mapPaused.find(index);
    if (it == m_mapPaused.end())
        return nullptr;
    DownloadClass *job = it->second;
    m_mapPaused.erase(it);
    // Waits up to kStopWaitMs for the pause to finish and returns the job even if it is still
    // busy, only logging that.
    if (!job->WaitForPendingWork(kStopWaitMs))
        DL_LOG(TRESSIC_WARN, "[DL]pause of %s still running\n", LogEscaped(QString::fromStdString(index)).constData());
    return job;
}

void CDlTaskLayer::SetMaxRunning(int count)
{
    // A request outside the range is pulled to its nearer end, so 0 becomes kMinMaxRunning.
    m_iMaxRunning = std::clamp(count, kMinMaxRunning, kMaxMaxRunning);
}

namespace {

QString TaskPath(const DL_TASKINFO &task)
{
    // The directory wins; the file path is used only when no directory is set.
    return task.request.path.strDirectory.isEmpty() ? task.request.path.filePath : task.request.path.strDirectory;
}

} // namespace

const QString &CDlTaskLayer::FolderRefusedText()
{
    static const QString text = QStringLiteral("下载目录无法写入.");
    return text;
}

bool CDlTaskLayer::FolderRefused(const DL_TASKINFO &task)
{
    const QString path = TaskPath(task);
    const QString &folder = task.request.path.strDirectory;
    // A relative folder, or one through /proc (a row stored by an older
    // intake), would be made inside the program's own folder.
    if (!path.isEmpty() && !Appfun::FolderIsProper(path)) {
        DL_LOG(TRESSIC_WARN, "[DL]Local folder path specification error!,path = %s\n", LogEscaped(path).constData());
        return true;
    }
    // Only an absolute folder is probed; writability is tested on its nearest existing ancestor.
    if (QDir::isAbsolutePath(folder) && !FolderIsWritable(folder)) {
        DL_LOG(TRESSIC_WARN, "[DL]download folder %s cannot be written\n", LogEscaped(folder).constData());
        return true;
    }
    return false;
}

int CDlTaskLayer::AddTask(const DL_TASKINFO *task)
{
    if (!task)
        return kNotStarted;
    const std::string index = task->TaskIndex();
    // An ended job of this index is pooled here even if a later check refuses the start.
    if (!MakeRoomFor(index))
        return kNotStarted;
    if (FolderRefused(*task)) {
        CDlHooks::ShowText(FolderRefusedText(), m_pTipWidget);
        return kFolderRefused;
    }
    const QString path = TaskPath(*task);
    // -1 means no path, an unknown free space or less than kMinFreeBytes; a relative path returns
    // 0 and is not refused here.
    if (!path.isEmpty() && PromptStorageCapacity(path) == -1) {
        CDlHooks::ShowText(QStringLiteral("硬盘空间不够."), m_pTipWidget);
        return kNotStarted;
    }
    // Counted after MakeRoomFor, so an ended job of the same index no longer takes a slot.
    if (RunningCount() >= m_iMaxRunning)
        return kNotStarted;
    // A paused job of the index is this task's: its start over ends the
    // writers before the files are touched.
    DownloadClass *job = TakePaused(index);
    if (!job)
        job = TakeJob();
    // Registered before StartDownload so a poll or stop during the start finds the task.
    m_mapRunning[index] = job;
    job->StartDownload(*task);
    return kStarted;
}

bool CDlTaskLayer::ContinueTask(const std::string &index)
{
    if (!MakeRoomFor(index))
        return false;
    if (RunningCount() >= m_iMaxRunning)
        return false;
    DownloadClass *job = TakePaused(index);
    if (!job)
        job = TakeJob();
    m_mapRunning[index] = job;
    // Unlike AddTask, no folder or free-space check runs before continuing.
    job->ContinueTask(index, false);
    return true;
}

void CDlTaskLayer::StopTask(const std::string &index, bool keepState)
{
    auto it = m_mapRunning.find(index);
    if (it == m_mapRunning.end())
        return;
    DownloadClass *job = it->second;
    m_mapRunning.erase(it);
    job->AsyncStopDownload(index, keepState);
    // A kept state parks the job under its index, so a later AddTask or ContinueTask picks it up
    // through TakePaused; otherwise it returns to the pool.
    if (keepState)
        m_mapPaused[index] = job;
    else
        PoolJob(job);
}

int CDlTaskLayer::DeleteTask(const std::string &index)
{
    // Looks in both maps, so a task running and paused at once is stopped in each; the result is
    // always 0.
    for (auto *map : {&m_mapRunning, &m_mapPaused}) {
        auto it = map->find(index);
        if (it == map->end())
            continue;
        DownloadClass *job = it->second;
        map->erase(it);
        job->AsyncStopAll();
        PoolJob(job);
    }
    return 0;
}

void CDlTaskLayer::StopAllTask()
{
    for (auto *map : {&m_mapRunning, &m_mapPaused}) {
        for (auto &entry : *map) {
            entry.second->AsyncStopAll();
            PoolJob(entry.second);
        }
        // Cleared after the loop, since erasing inside the range-for would invalidate its
        // iterator.
        map->clear();
    }
}

void CDlTaskLayer::BackTask(const DL_TASKINFO *task)
{
    if (!task)
        return;
    // Stores only: any job will do, and it stays where it is.
    DownloadClass *job = m_vecIdle.empty() ? TakeJob() : m_vecIdle.back();
    PoolJob(job);
    job->BackTask(*task);
}

void CDlTaskLayer::Report(const UPDATE_RUNNINGINFO &status, const std::string &index)
{
    UPDATE_RUNNINGINFO record;
    record.file_size = status.file_size;
    record.total_size = status.total_size;
    record.percent = status.percent;
    record.speed = status.speed;
    record.message = status.message;
    record.iDlstatus = status.iDlstatus;
    record.failReason = status.failReason;
    // Only these fields are forwarded; last_data_time is always reported as 0.
    record.last_data_time = 0;
    std::string key = index;
    emit signalUpdateTaskProc(record, key);
}

void CDlTaskLayer::GetTaskInfo()
{
    for (auto it = m_mapRunning.begin(); it != m_mapRunning.end();) {
        const std::string index = it->first;
        DownloadClass *job = it->second;
        UPDATE_RUNNINGINFO status;
        const bool ok = job->GetDownloadStatus(status);
        switch (status.iDlstatus) {
        // The erase below leaves the iterator invalid and does not advance it, so the poll ends
        // here; later tasks wait for the next poll.
        case DL_STATUS_FAILED:
        case DL_STATUS_PAUSED:
            job->AsyncStopDownload(index, false);
            m_mapRunning.erase(it);
            PoolJob(job);
            Report(status, index);
            return;
        case DL_STATUS_REPORTED:
            // erase returns the next entry, so the loop can go on without touching the removed
            // one.
            it = m_mapRunning.erase(it);
            PoolJob(job);
            Report(status, index);
            continue;
        case DL_STATUS_DOWNLOADING:
            break;
        default:
            DL_LOG(TRESSIC_INFO, "[DL]status.iDlstatus = %d\n", status.iDlstatus);
            break;
        }
        // A failed status read ends the poll without reporting this task or any after it.
        if (!ok) {
            DL_LOG(TRESSIC_INFO, "[DL]status.iDlstatus = %d\n", status.iDlstatus);
            return;
        }
        Report(status, index);
        ++it;
    }
}

bool CDlTaskLayer::GetTaskStatus(const std::string &index, UPDATE_RUNNINGINFO &out)
{
    auto it = m_mapRunning.find(index);
    if (it == m_mapRunning.end())
        return false;
    // A look, not the poll: a finish is the poll's to hand to the table.
    return it->second->PeekDownloadStatus(out);
}

void CDlTaskLayer::SetTipWidget(QWidget *widget)
{
    m_pTipWidget = widget;
}

int CDlTaskLayer::Init()
{
    return 0;
}

void CDlTaskLayer::UnInit()
{
    if (m_bInit)
        DL_LOG(TRESSIC_INFO, "[DL]Download logic butt layer has deinitialization\n");
    m_bInit = false;
}

void CDlTaskLayer::ShowErrorInfo(const QString &text, int kind)
{
    emit signalErrorInfo(text, kind);
}

int CDlTaskLayer::PromptStorageCapacity(const QString &path)
{
    // A null string is refused, but an empty non-null string goes on to the absolute-path check,
    // which returns 0.
    if (path.isNull()) {
        DL_LOG(TRESSIC_INFO, "[DL]Get a local folder path fails!\n");
        return -1;
    }
    if (!QDir::isAbsolutePath(path)) {
        DL_LOG(TRESSIC_INFO, "[DL]Local folder path specification error!,path = %s\n", LogEscaped(path).constData());
        return 0;
    }
    uint64_t freeBytes = 0;
    // Measured on the nearest existing folder, as the download folder may not exist until its
    // first file.
    if (!CDlHooks::FreeSpace(ExistingFolder(path).toLocal8Bit().toStdString(), &freeBytes)) {
        DL_LOG(TRESSIC_INFO, "[DL]Get local disk space failed!\n");
        return -1;
    }
    if (freeBytes >= kMinFreeBytes)
        return 0;
    DL_LOG(TRESSIC_INFO, "[DL]Local storage capacity of less than 1G, the download fails！\n");
    return -1;
}

bool CDlTaskLayer::FolderIsWritable(const QString &path)
{
    const QFileInfo folder(ExistingFolder(path));
    if (!folder.isDir())
        return false;
    // The probe file is created for real and removed again when probe goes out of scope.
    QTemporaryFile probe(QDir(folder.absoluteFilePath()).filePath(QStringLiteral(".write-probe-XXXXXX")));
    return probe.open();
}

bool CDlTaskLayer::WaitForPendingStops(int timeoutMs)
{
    // One deadline across all jobs; the first job still busy when its share runs out makes the
    // whole wait fail.
    const uint64_t deadline = win32::GetTickCount64() + uint64_t(std::max(timeoutMs, 0));
    for (const auto &job : m_jobs) {
        const uint64_t now = win32::GetTickCount64();
        const int left = now >= deadline ? 0 : int(deadline - now);
        if (!job->WaitForPendingWork(left))
            return false;
    }
    return true;
}

bool CDlTaskLayer::WaitForFinishingJobs(int timeoutMs)
{
    const uint64_t deadline = win32::GetTickCount64() + uint64_t(std::max(timeoutMs, 0));
    for (const auto &entry : m_mapRunning) {
        // Only jobs marked finishing are waited for; other running jobs are skipped.
        if (!entry.second->IsFinishing())
            continue;
        const uint64_t now = win32::GetTickCount64();
        if (!entry.second->WaitForPendingWork(now >= deadline ? 0 : int(deadline - now)))
            return false;
    }
    return true;
}

void CDlTaskLayer::OnTaskStatus(const char *, const UPDATE_STATUSINFO &info)
{
    std::unique_ptr<UPDATE_STATUSINFO> copy(new UPDATE_STATUSINFO(info));
}

void CDlTaskLayer::OnTaskProgress(const std::map<std::string, UPDATE_RUNNINGINFO> &running)
{
    std::unique_ptr<std::map<std::string, UPDATE_RUNNINGINFO>> copy(
        new std::map<std::string, UPDATE_RUNNINGINFO>(running));
}

void CDlTaskLayer::OnUserChange(const char *userName, const std::map<std::string, DL_TASKINFO> &tasks)
{
    // A null user name ends the call before any signal, including signalUserLogIn.
    if (!userName) {
        DL_LOG(TRESSIC_INFO, "[DL]Download task progress update failed user information is empty\n");
        return;
    }
    if (tasks.empty()) {
        // An empty task list still emits once, with a null task and first set, so receivers see a
        // new list begin.
        emit signalOnUserChange(nullptr, true);
    } else {
        bool first = true;
        for (const auto &entry : tasks) {
            // Each task is a fresh heap copy that is not deleted here; first is true only for the
            // first one.
            emit signalOnUserChange(new DL_TASKINFO(entry.second), first);
            first = false;
        }
    }
    // The name is copied into a new string that is not deleted here.
    emit signalUserLogIn(new std::string(userName));
}

void CDlTaskLayer::OnAddTask(const DL_TASKINFO &task)
{
    emit signalAddTaskNotify(new DL_TASKINFO(task));
}
