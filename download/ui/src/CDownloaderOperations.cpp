// Task operations, confirmations, show and close.
#include "download/ui/CDownloader.h"

#include "DownloaderLog.h"
#include "download/engine/CDlHooks.h"
#include "download/engine/CDlTaskLayer.h"
#include "download/engine/SqlMgr.h"
#include "download/ui/CTableViewHead.h"
#include "download/ui/CTaskTableViewModel.h"
#include "download/ui/ConfirmDialog.h"
#include "pellix/dialogs/CFileLocator.h"
#include "ui_Downloader.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QShowEvent>

using quol_downloader::ptr_task_info;

// The clear button's confirmation type follows the selected status row: row 1 (downloading) gives
// type 2, row 2 (completed) gives type 3, and any other row gives type 4 (all). The deletion
// itself runs only in onConfirmOk, when the dialog answers OK with that type.
void CDownloader::onClear()
{
    const int row = _currentRow();
    if (row == 1)
        _showConfirm(QObject::tr("zelm_client_dl_clear_downloadingtasks_tip"), 2, std::string());
    else if (row == 2)
        _showConfirm(QObject::tr("zelm_client_dl_clear_completetasks_tip"), 3, std::string());
    else
        _showConfirm(QObject::tr("zelm_client_dl_clear_alltasks_tip"), 4, std::string());
    _refreshOperateState();
    gbInitNetQuvex = false;
}

// A null task at the clicked index shows no dialog. Confirm type 1 carries the task index as its
// data, so onConfirmOk deletes just that task.
void CDownloader::onDelData(const QModelIndex &index)
{
    const ptr_task_info task = m_pTaskModel->TaskAt(index);
    if (!task)
        return;
    _showConfirm(QObject::tr("zelm_client_dl_delete_task_tip") +
                     QStringLiteral(" %1?").arg(task->request.device.strCleanChannelName),
                 1, task->TaskIndex());
}

// Dispatches on the type and data that _showConfirm, _askExit or _askPlatformChange stored in the
// dialog. Type 1 deletes one task, types 2 to 4 clear a list, and type 5 closes the window. Type
// 0, the missing-file notice, falls to default and does nothing.
void CDownloader::onConfirmOk()
{
    const int type = m_pConfirmDialog->GetType();
    const std::string data = m_pConfirmDialog->GetData();
    CDlTaskLayer *layer = CDlTaskLayer::instance();
    switch (type) {
    case 1:
        layer->DeleteTask(data);
        // The stop may still write the task's row and files: let it end first.
        layer->WaitForPendingStops(kDeleteStopWaitMs);
        // Removes the task from all three lists, both database rows and m_mapTask, and deletes its
        // files if the config asks for that.
        _removeTask(data);
        break;
    case 2:
    case 3:
    case 4: {
        // The loops below work on a copy, so the member lists can change without disturbing them.
        // Type 4 adds the completed list because m_lstAllTask only gains entries through
        // _addDownloadingItem.
        QList<ptr_task_info> &list = type == 2 ? m_lstDownloadingTask : type == 3 ? m_lstCompletedTask : m_lstAllTask;
        QList<ptr_task_info> tasks = list;
        if (type == 4)
            tasks += m_lstCompletedTask;
        // With nothing to clear, the method returns before any refresh or model change.
        if (tasks.isEmpty())
            return;
        // Every task is asked to stop first. One bounded wait then covers all the stops, instead
        // of one wait per task.
        for (const ptr_task_info &task : tasks)
            layer->DeleteTask(task->TaskIndex());
        layer->WaitForPendingStops(kDeleteStopWaitMs);
        for (const ptr_task_info &task : tasks) {
            const std::string index = task->TaskIndex();
            const QString key = QString::fromStdString(index);
            // Type 2 deletes only DOWNLOAD_DB rows, type 3 only FINISH_DB rows, and type 4 both.
            // Completed tasks were already erased from m_mapTask when they finished, so type 3
            // skips the erase.
            if (type != 3)
                SqlMgr::getInstance()->deleteData(key, SqlMgr::DOWNLOAD_DB);
            if (type != 2)
                SqlMgr::getInstance()->deleteData(key, SqlMgr::FINISH_DB);
            if (type != 3)
                m_mapTask.erase(index);
        }
        if (type == 2) {
            // The all list must not keep the cleared tasks.
            for (const ptr_task_info &task : tasks) {
                for (int i = 0; i < m_lstAllTask.size(); ++i) {
                    if (m_lstAllTask[i]->TaskIndex() == task->TaskIndex()) {
                        m_lstAllTask.removeAt(i);
                        break;
                    }
                }
            }
        }
        // Clears the member list that the reference chose, not the copy.
        list.clear();
        if (type == 4) {
            m_lstDownloadingTask.clear();
            m_lstCompletedTask.clear();
        }
        onTaskStatusChanged();
        m_pTaskModel->SetTaskList(list);
        break;
    }
    case 5:
        // Clearing m_bFrameless lets closeEvent take the save path and accept, instead of asking
        // again.
        m_bFrameless = false;
        close();
        break;
    default:
        break;
    }
}

// The lambda writes the status both to the shared list entry and to the separate DL_TASKINFO value
// held in m_mapTask. nStatus 2 pauses, 3 or 16 resumes, 8 opens the file's folder, and 1 holds a
// waiting task.
void CDownloader::onTaskOper(const QModelIndex &index, int nStatus)
{
    CDlTaskLayer *layer = CDlTaskLayer::instance();
    const auto setStatus = [this](const ptr_task_info &task, int status) {
        task->statusInfo.status = status;
        auto it = m_mapTask.find(task->TaskIndex());
        if (it != m_mapTask.end())
            it->second.statusInfo.status = status;
    };
    // Pause and resume share the rate limit. A refused click returns before the button refresh at
    // the end.
    if (nStatus == 2) {
        if (!_checkOperateFrequency())
            return;
        const ptr_task_info task = m_pTaskModel->TaskAt(index);
        if (task) {
            quol_downloader::UPDATE_RUNNINGINFO info;
            layer->GetTaskStatus(task->TaskIndex(), info);
            // The stop is sent only when the engine reports status 2. The row shows 3 at once
            // instead of waiting for the next poll.
            if (info.iDlstatus == 2) {
                layer->StopTask(task->TaskIndex(), true);
                setStatus(task, 3);
            }
        }
    } else if (nStatus == 3 || nStatus == 16) {
        if (!_checkOperateFrequency())
            return;
        const ptr_task_info task = m_pTaskModel->TaskAt(index);
        if (task) {
            quol_downloader::UPDATE_RUNNINGINFO info;
            layer->GetTaskStatus(task->TaskIndex(), info);
            // Resuming needs engine status 4 or 16 and a folder that is not refused. If
            // ContinueTask fails, the task drops to 1, the status RunScheduleStep starts later.
            if ((info.iDlstatus == 4 || info.iDlstatus == 16) && !_failIfFolderRefused(*task)) {
                setStatus(task, 2);
                if (!layer->ContinueTask(task->TaskIndex()))
                    setStatus(task, 1);
            }
        }
    } else if (nStatus == 8) {
        const ptr_task_info task = m_pTaskModel->TaskAt(index);
        if (task) {
            const QString path = task->request.path.strOutputPath;
            DLW_LOG(TRESSIC_INFO, "open fileName = %s\n", path.toUtf8().constData());
            if (path.isEmpty()) {
                _showTip(QStringLiteral("文件路径不正确."));
                return;
            }
            // A notice of type 0 with no question; onConfirmOk ignores its OK.
            if (!QFileInfo::exists(path)) {
                CONFIRM_INFO info;
                info.strText = QStringLiteral("源文件已被删去或不在原始位置");
                info.nType = 0;
                info.strData = task->TaskIndex();
                info.bQuestion = false;
                m_pConfirmDialog->ShowConfirm(info);
                return;
            }
            // The desktop's file manager, never a command line built from the path.
            Pellix::CFileLocator::ShowInFolder(path);
        }
    } else if (nStatus == 1) {
        const ptr_task_info task = m_pTaskModel->TaskAt(index);
        if (!task)
            return;
        // Only the local status changes, with no engine call. RunScheduleStep starts only status
        // 1, so it now skips this task.
        setStatus(task, 3);
    } else {
        // other states: only the refresh below
    }
    _refreshOperateState();
}

// In frameless mode the close is refused and the exit question is shown. Its OK (type 5) clears
// m_bFrameless and calls close() again, which then saves. m_bSaved keeps the save from running
// twice.
void CDownloader::closeEvent(QCloseEvent *event)
{
    if (m_bFrameless) {
        _askExit();
        event->ignore();
        return;
    }
    if (!m_bSaved)
        _saveAndQuit();
    event->accept();
}

// Closes without the exit question. The save still runs at most once.
void CDownloader::SaveAndCloseNow()
{
    m_bFrameless = false;
    if (!m_bSaved)
        _saveAndQuit();
    close();
}

// Column widths are fractions of the view width less 100. For example, a width of 1100 gives w =
// 1000 and columns of 428, 129, 363 and 100.
void CDownloader::showEvent(QShowEvent *event)
{
    if (event->type() == QEvent::Show) {
        const int w = ui->dl_task_tableView->width() - 100;
        m_pTableHead->resizeSection(0, int(float(w) * 0.428f));
        m_pTableHead->resizeSection(1, int(float(w) * 0.129f));
        m_pTableHead->resizeSection(2, int(float(w) * 0.363f));
        m_pTableHead->resizeSection(3, int(float(w) * 0.1f));
        if (!m_bDataRead)
            ReadData();
    }
    QWidget::showEvent(event);
}

// Stores the type and data in the dialog for onConfirmOk to read back. Returns true only when
// ShowConfirm returns 1.
bool CDownloader::_showConfirm(const QString &text, int type, const std::string &data)
{
    m_pConfirmDialog->activateWindow();
    CONFIRM_INFO info;
    info.strText = text;
    info.nType = type;
    info.strData = data;
    info.bQuestion = true;
    return m_pConfirmDialog->ShowConfirm(info) == 1;
}

bool CDownloader::_askExit()
{
    CONFIRM_INFO info;
    info.strText = QStringLiteral("确定退出?");
    info.nType = 5;
    return m_pConfirmDialog->ShowConfirm(info) == 1;
}

// Uses type 5, so OK takes the same close path as a normal exit.
bool CDownloader::_askPlatformChange()
{
    CONFIRM_INFO info;
    info.strText = QStringLiteral("检测到平台变化，需退出程序后重新发起下载，点击“确定”后会清空正在下载的任务退出");
    info.nType = 5;
    return m_pConfirmDialog->ShowConfirm(info) == 1;
}
