// Progress, scheduling, the task lists, removal, search and the guards.
#include "download/ui/CDownloader.h"

#include "DownloaderLog.h"
#include "download/engine/CDLConfigOper.h"
#include "download/engine/CDlTaskLayer.h"
#include "download/engine/RecordFileName.h"
#include "download/engine/SqlMgr.h"
#include "download/ui/CFinishSound.h"
#include "download/ui/CRemainingTime.h"
#include "download/ui/CTaskTableViewModel.h"
#include "ui_Downloader.h"
#include "win32/Clock.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimerEvent>

using quol_downloader::DL_TASKINFO;
using quol_downloader::ptr_task_info;

namespace {

// Points the first entry with a matching index at the new task and leaves any later duplicates
// alone. Returns false when no entry matches.
bool ReplaceFirst(QList<ptr_task_info> &list, const std::string &index, const ptr_task_info &task)
{
    for (ptr_task_info &entry : list) {
        if (entry->TaskIndex() == index) {
            entry = task;
            return true;
        }
    }
    return false;
}

// Removes only the first entry with a matching index. Returns false when none is found.
bool RemoveFirst(QList<ptr_task_info> &list, const std::string &index)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list[i]->TaskIndex() == index) {
            list.removeAt(i);
            return true;
        }
    }
    return false;
}

} // namespace

// A tick can come from either timer. ReadData runs on every tick but returns at once once
// m_bDataRead is set.
void CDownloader::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_iTaskInfoTimer)
        CDlTaskLayer::instance()->GetTaskInfo();
    if (event->timerId() == m_iScheduleTimer)
        RunScheduleStep();
    ReadData();
}

// Loops over a copy, because a refused start fails the task through onUpdateTaskProc, which
// rewrites list entries. At most one task starts per step, and only while RunningCount is below
// MaxRunning. A result other than kStarted moves on to the next waiting task.
void CDownloader::RunScheduleStep()
{
    if (m_pTaskModel->FindTaskByStatus(16))
        _refreshOperateState();
    // Waiting tasks come from the unfinished list whatever the table shows;
    // a refused one does not block those behind it.
    CDlTaskLayer *layer = CDlTaskLayer::instance();
    for (const ptr_task_info &task : QList<ptr_task_info>(m_lstDownloadingTask)) {
        if (task->statusInfo.status != 1)
            continue;
        if (layer->RunningCount() >= layer->MaxRunning())
            break;
        const DL_TASKINFO copy(*task);
        if (_startWaiting(copy) == CDlTaskLayer::kStarted)
            break;
    }
}

// A folder refusal marks the task failed here. Every result is passed back to the caller.
int CDownloader::_startWaiting(const DL_TASKINFO &task)
{
    const int started = CDlTaskLayer::instance()->AddTask(&task);
    if (started == CDlTaskLayer::kFolderRefused)
        _failTask(task.TaskIndex(), CDlTaskLayer::FolderRefusedText());
    return started;
}

// A true result means the tip is shown and the task is already failed, so the caller must not
// resume it.
bool CDownloader::_failIfFolderRefused(const DL_TASKINFO &task)
{
    if (!CDlTaskLayer::FolderRefused(task))
        return false;
    _showTip(CDlTaskLayer::FolderRefusedText());
    _failTask(task.TaskIndex(), CDlTaskLayer::FolderRefusedText());
    return true;
}

// Builds a failed report from the progress stored in m_mapTask and sends it through
// onUpdateTaskProc, the same path as an engine report. An unknown index does nothing.
void CDownloader::_failTask(const std::string &index, const QString &reason)
{
    DL_TASKINFO task;
    if (!_findTaskInfo(index, task))
        return;
    DLW_LOG(TRESSIC_WARN, "[DL]task %s failed: %s\n", LogEscaped(QString::fromStdString(index)).constData(),
            reason.toUtf8().constData());
    // As the engine reports a failed job: the row keeps how far it got.
    quol_downloader::UPDATE_RUNNINGINFO info;
    info.iDlstatus = quol_downloader::DL_STATUS_FAILED;
    info.failReason = reason;
    info.percent = task.statusInfo.percent;
    info.total_size = task.statusInfo.total_size;
    info.file_size = task.statusInfo.down_size;
    std::string key = index;
    onUpdateTaskProc(info, key);
}

// An unknown index only refreshes the row titles.
void CDownloader::onUpdateTaskProc(quol_downloader::UPDATE_RUNNINGINFO &info, std::string &index)
{
    auto it = m_mapTask.find(index);
    if (it == m_mapTask.end()) {
        _setRowTitles();
        return;
    }
    DL_TASKINFO &task = it->second;
    const int s = info.iDlstatus;
    task.statusInfo.speed = (s == 16 || s == 4 || s == 128) ? 0.0 : info.speed;
    task.statusInfo.total_size = info.total_size;
    task.statusInfo.percent = task.statusInfo.status == 8 ? 1.0 : info.percent;
    // The uint32_t cast wraps the value into 0..4294967295; for example, -1 becomes 4294967295.
    task.statusInfo.progress_time = int64_t(uint32_t(info.last_data_time));
    task.statusInfo.down_size = info.file_size;
    task.statusInfo.status = s;
    task.strFailReason = s == quol_downloader::DL_STATUS_FAILED ? info.failReason : QString();
    if (s == quol_downloader::DL_STATUS_DOWNLOADING)
        m_pRemaining->AddSample(index, int64_t(win32::GetTickCount64()), info.file_size);
    else
        m_pRemaining->Forget(index);
    if (!info.message.isEmpty())
        task.request.path.strOutputPath = info.message;
    // The snapshot is taken before the map erase below invalidates the task reference. Status 8
    // first drops the task from the downloading list, then adds it to the completed list.
    const ptr_task_info p = std::make_shared<DL_TASKINFO>(task);
    _updateViewItemStatus(s, index);
    if (p->statusInfo.status == 8) {
        if (CDLConfigOper::ReadConfig().value(QStringLiteral("dl_sound")).toInt() > 0)
            m_pFinishSound->Play();
        _addCompletedItem(index, *p);
        m_mapTask.erase(index);
    }
    _replaceTaskItem(index, p);
}

void CDownloader::onUpdateTaskStatus(std::string &, quol_downloader::UPDATE_STATUSINFO &)
{
    // The engine of this system never reports through this signal.
}

void CDownloader::onErrorInfoMessage(const QString &message, int tipKind)
{
    emit signalMessageTipNeeded(message, tipKind);
}

// An empty id is ignored. A task already at 8 only updates the view; any other known task is added
// to the downloading and all lists.
void CDownloader::onAddRunningItem(const QString &sz_task_id, bool)
{
    if (sz_task_id.isEmpty())
        return;
    const std::string index = sz_task_id.toStdString();
    DL_TASKINFO task;
    if (_findTaskInfo(index, task)) {
        DLW_LOG(TRESSIC_DEBUG, "Add a scheduled task %s to download the UI\n", LogEscaped(sz_task_id).constData());
        if (task.statusInfo.status == 8)
            _updateViewItemStatus(8, index);
        else
            _addDownloadingItem(index, task);
    } else {
        DLW_LOG(TRESSIC_WARN, "[DL]Add a scheduled task %s to downloader UI failed\n",
                LogEscaped(sz_task_id).constData());
    }
    _refreshOperateState();
}

// Statuses 1, 2, 4 and 16 put a fresh copy from m_mapTask into the lists. Status 8 drops the task
// from the downloading list and its DOWNLOAD_DB row, resetting the model only while row 1 is
// shown. Status 64 removes the task entirely.
void CDownloader::_updateViewItemStatus(int status, const std::string &index)
{
    m_curStatusIndex = ui->status_listWidget->currentIndex();
    switch (status) {
    case 1:
    case 2:
    case 4:
    case 16: {
        DL_TASKINFO task;
        if (!_findTaskInfo(index, task))
            DLW_LOG(TRESSIC_WARN, "[DL]Get details of task %s failed\n",
                    LogEscaped(QString::fromStdString(index)).constData());
        const ptr_task_info p = std::make_shared<DL_TASKINFO>(task);
        ReplaceFirst(m_lstDownloadingTask, index, p);
        ReplaceFirst(m_lstAllTask, index, p);
        if (m_bSearching)
            ReplaceFirst(m_lstSearchTask, index, p);
        _showCurrentList();
        break;
    }
    case 8:
        if (RemoveFirst(m_lstDownloadingTask, index))
            SqlMgr::getInstance()->deleteData(QString::fromStdString(index), SqlMgr::DOWNLOAD_DB);
        if (_currentRow() == 1)
            m_pTaskModel->SetTaskList(m_lstDownloadingTask);
        break;
    case 64:
        _removeTask(index);
        break;
    default:
        break;
    }
}

bool CDownloader::_findTaskInfo(const std::string &index, DL_TASKINFO &out) const
{
    auto it = m_mapTask.find(index);
    if (it == m_mapTask.end())
        return false;
    out = it->second;
    return true;
}

// The two lists get separate copies, not one shared object. That is why updates call ReplaceFirst
// on both lists.
void CDownloader::_addDownloadingItem(const std::string &, const DL_TASKINFO &task)
{
    m_lstDownloadingTask.append(std::make_shared<DL_TASKINFO>(task));
    m_lstAllTask.append(std::make_shared<DL_TASKINFO>(task));
    _setRowTitles();
    _showCurrentList();
}

void CDownloader::_addCompletedItem(const std::string &, const DL_TASKINFO &task)
{
    // Prepending keeps the newest completed task at the top.
    m_lstCompletedTask.prepend(std::make_shared<DL_TASKINFO>(task));
    _showCurrentList();
    _refreshOperateState();
}

void CDownloader::_replaceTaskItem(const std::string &index, ptr_task_info task)
{
    if (index.empty())
        return;
    ReplaceFirst(m_lstDownloadingTask, index, task);
    ReplaceFirst(m_lstAllTask, index, task);
    if (m_bSearching)
        ReplaceFirst(m_lstSearchTask, index, task);
    _showCurrentList();
}

// Files are deleted only while the task is still in m_mapTask. Finished tasks leave the map at
// completion, so their files stay.
void CDownloader::_removeTask(const std::string &index)
{
    _removeTaskItem(index);
    _deleteTaskData(index);
    auto it = m_mapTask.find(index);
    if (it != m_mapTask.end()) {
        if (CDLConfigOper::GetDelFile())
            _deleteTaskFile(it->second);
        m_mapTask.erase(it);
    }
}

void CDownloader::_removeTaskItem(const std::string &index)
{
    RemoveFirst(m_lstAllTask, index);
    RemoveFirst(m_lstDownloadingTask, index);
    RemoveFirst(m_lstCompletedTask, index);
    onTaskStatusChanged();
    _showRowList();
    _setRowTitles();
    _refreshOperateState();
}

void CDownloader::_deleteTaskData(const std::string &index)
{
    const QString key = QString::fromStdString(index);
    SqlMgr::getInstance()->deleteData(key, SqlMgr::DOWNLOAD_DB);
    SqlMgr::getInstance()->deleteData(key, SqlMgr::FINISH_DB);
}

// For example, /d/cam/a.mp4 removes /d/cam/a.mp4, /d/cam/a.jpg and a.mp4 in the record temp
// folder. A filePath ending in '/' is a folder and is never used as the target.
void CDownloader::_deleteTaskFile(const DL_TASKINFO &task)
{
    // Only this task's own files: other tasks of the channel share the folder
    // and the base name.
    QString target = task.request.path.strOutputPath;
    if (target.isEmpty() && !task.request.path.filePath.endsWith(QLatin1Char('/')))
        target = task.request.path.filePath;
    if (target.isEmpty())
        return;
    const QFileInfo info(target);
    const QString base = info.completeBaseName();
    const QString folder = info.absolutePath();
    QStringList files{info.absoluteFilePath(), folder + QLatin1Char('/') + base + QStringLiteral(".jpg")};
    files << RecordTempFolder() + QLatin1Char('/') + info.fileName();
    for (const QString &file : files) {
        if (QFileInfo(file).isFile())
            QFile::remove(file);
    }
    QDir dir(folder);
    // The folder is removed only when nothing is left in it, hidden entries included.
    if (dir.exists() && dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        dir.rmdir(folder);
}

void CDownloader::_clearAllTask()
{
    m_mapTask.clear();
    m_lstAllTask.clear();
    m_lstDownloadingTask.clear();
    m_lstCompletedTask.clear();
    m_mapErrorTask.clear();
    m_curStatusIndex = ui->status_listWidget->currentIndex();
    _showRowList();
    onTaskStatusChanged();
}

void CDownloader::_stopAllAndClear()
{
    CDlTaskLayer::instance()->StopAllTask();
    _clearAllTask();
}

// On row 1, start is enabled if any task is at 3 or 16, and stop if any is at 2 or 1. On row 2
// only clear can be enabled. Other rows leave the buttons as they were.
void CDownloader::_refreshOperateState()
{
    m_curStatusIndex = ui->status_listWidget->currentIndex();
    const int row = _currentRow();
    if (row == 1) {
        if (m_lstDownloadingTask.isEmpty()) {
            ui->all_start_Button_->setEnabled(false);
            ui->all_stop_Button_->setEnabled(false);
            ui->all_clear_Button_->setEnabled(false);
            _setRowTitles();
            return;
        }
        bool canStart = false;
        bool canStop = false;
        for (const ptr_task_info &task : m_lstDownloadingTask) {
            const int s = task->statusInfo.status;
            canStart = canStart || s == 3 || s == 16;
            canStop = canStop || s == 2 || s == 1;
        }
        ui->all_start_Button_->setEnabled(canStart);
        ui->all_stop_Button_->setEnabled(canStop);
        ui->all_clear_Button_->setEnabled(true);
    } else if (row == 2) {
        ui->all_start_Button_->setEnabled(false);
        ui->all_stop_Button_->setEnabled(false);
        ui->all_clear_Button_->setEnabled(!m_lstCompletedTask.isEmpty());
    }
    m_pAllNumLabel->hide();
    m_pDownloadingNumLabel->hide();
    m_pCompletedNumLabel->hide();
    _setRowTitles();
}

void CDownloader::_setRowTitles()
{
    m_pDownloadingLabel->setText(QStringLiteral("正在下载（%1）").arg(m_lstDownloadingTask.size()));
    m_pCompletedLabel->setText(QStringLiteral("已完成（%1）").arg(m_lstCompletedTask.size()));
}

void CDownloader::_showCurrentList()
{
    if (m_bSearching)
        m_pTaskModel->SetTaskList(m_lstSearchTask);
    else
        _showRowList();
}

void CDownloader::_showRowList()
{
    const int row = _currentRow();
    // Row 1 maps to the downloading list, row 2 to the completed list, and any other row to the
    // all list.
    m_pTaskModel->SetTaskList(row == 1 ? m_lstDownloadingTask : row == 2 ? m_lstCompletedTask : m_lstAllTask);
}

// Every call updates the timestamp, refused calls included, so rapid clicks keep being refused.
// For example, with last = 100, a call at 101 is refused and sets last to 101; a call at 103 then
// passes.
bool CDownloader::_checkOperateFrequency()
{
    const int64_t now = Now();
    const int64_t last = m_tLastStartAll;
    m_tLastStartAll = now;
    if (last == 0 || now - last >= 2)
        return true;
    _showTip(QStringLiteral("请不要频繁操作."));
    return false;
}

void CDownloader::_setTableStyle(bool hasRows)
{
    // With no rows, the view shows a centred placeholder image.
    ui->dl_task_tableView->setStyleSheet(
        hasRows ? QStringLiteral("#dl_task_tableView\n{\n\n}\n")
                : QStringLiteral("background-image: url(:/Downloader/Resources/pic-nodata-s.png);\n"
                                 "background-position:center;\nbackground-repeat:no-repeat;"));
}

void CDownloader::onQueryTaskName()
{
    _search(true, false);
}

// Empty or blank text returns without changing the search state. Only rows 1 and 2 are searched;
// any other row searches an empty list. Matching is a case-insensitive substring of the file name.
void CDownloader::_search(bool showEmptyTip, bool showEmptyResult)
{
    const QString text = ui->search_line_edit_->text().trimmed();
    if (text.isEmpty())
        return;
    m_lstSearchTask.clear();
    m_bSearching = true;
    const int row = _currentRow();
    const QList<ptr_task_info> source = row == 1   ? m_lstDownloadingTask
                                        : row == 2 ? m_lstCompletedTask
                                                   : QList<ptr_task_info>();
    int position = -1;
    for (const ptr_task_info &task : source) {
        if (task->strTaskIndex[0] != '\0')
            position = task->strFileName.indexOf(text, 0, Qt::CaseInsensitive);
        if (position != -1)
            m_lstSearchTask.append(task);
    }
    // If the result is empty and showEmptyResult is false, the model keeps its current list and
    // only the optional tip appears.
    if (!m_lstSearchTask.isEmpty() || showEmptyResult)
        m_pTaskModel->SetTaskList(m_lstSearchTask);
    else if (showEmptyTip)
        _showTip(QObject::tr("zelm_client_common_search_empty_result"));
}
