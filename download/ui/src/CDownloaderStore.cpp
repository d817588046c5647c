// Restore of the task databases at the first show, and the save at quit.
#include "download/ui/CDownloader.h"

#include "DownloaderLog.h"
#include "download/engine/CDLConfigOper.h"
#include "download/engine/CDlTaskLayer.h"
#include "download/engine/SqlMgr.h"
#include "download/engine/StoredTaskRecord.h"
#include "download/ui/CTaskTableViewModel.h"
#include "ui_Downloader.h"

#include "CloudAddress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

using quol_downloader::DL_TASKINFO;
using quol_downloader::ptr_task_info;

namespace {

QString Effective(const QString &address, const QString &fallback)
{
    return address.isEmpty() ? fallback : address;
}

} // namespace

bool CDownloader::ReadData()
{
    if (m_bDataRead)
        return false;
    m_bDataRead = true;

    const QString authAddr = CheckedCloudAddress(CDLConfigOper::GetAuthAddr(), DefaultCloudAuthAddr());
    const QString platAddr = CheckedCloudAddress(CDLConfigOper::GetPlatAddr(), DefaultCloudPlatAddr());
    QStringList rows;
    if (SqlMgr::getInstance()->selectAllDownloadData(rows)) {
        for (const QString &row : rows) {
            STORED_TASK s;
            if (!StoredTaskRecord::FromJson(row, s))
                continue;
            if (s.AppKey.isEmpty() || s.AccessToken.isEmpty()) {
                DLW_LOG(TRESSIC_INFO, "[vrq]gbInitNetQuvex fail\n");
                _showTip(QStringLiteral("%1任务参数异常.").arg(s.filePath));
                continue;
            }
            // A row of another platform is not resumed there with its old token.
            if (Effective(s.QUVEXPlatAddr, DefaultCloudPlatAddr()) != platAddr ||
                Effective(s.QUVEXAuthAddr, DefaultCloudAuthAddr()) != authAddr) {
                _showTip(QStringLiteral("%1任务参数异常.").arg(s.filePath));
                continue;
            }
            if (!EnsureSdk(s.AppKey, authAddr, platAddr)) {
                DLW_LOG(TRESSIC_INFO, "[vrq]gbInitNetQuvex fail\n");
                _showTip(QStringLiteral("%1任务接口初始化失败.").arg(s.filePath));
                // A transient failure: the row goes back unchanged at the save.
                m_lstKeptRows << row;
                continue;
            }
            if (s.strDeviceSerial.isEmpty() || s.strChannelName.isEmpty()) {
                DLW_LOG(TRESSIC_INFO, "strDeviceSerial.isEmpty()..\n");
                continue;
            }
            QVariantMap map;
            if (!s.LimitTime.empty()) {
                QVariantList spans;
                for (const quol_downloader::LIMIT_TIME &span : s.LimitTime)
                    spans << QVariantMap{{QStringLiteral("Limited_start"), qlonglong(span.Limited_start)},
                                         {QStringLiteral("Limited_end"), qlonglong(span.Limited_end)}};
                map.insert(QStringLiteral("LimitTime"), spans);
            }
            map.insert(QStringLiteral("AccessToken"), s.AccessToken);
            map.insert(QStringLiteral("AppKey"), s.AppKey);
            map.insert(QStringLiteral("QUVEXAuthAddr"), authAddr);
            map.insert(QStringLiteral("QUVEXPlatAddr"), platAddr);
            map.insert(QStringLiteral("bSupportFastDownload"), 0);
            map.insert(QStringLiteral("iChannelNo"), s.iChannelNo);
            map.insert(QStringLiteral("strChannelName"), s.strChannelName);
            map.insert(QStringLiteral("strDeviceSerial"), s.strDeviceSerial);
            map.insert(QStringLiteral("strStartTime"), s.strStartTime);
            map.insert(QStringLiteral("strEndTime"), s.strEndTime);
            map.insert(QStringLiteral("strSafeKey"), s.strSafeKey);
            map.insert(QStringLiteral("strStoreName"), s.strStoreName.toUtf8());
            map.insert(QStringLiteral("filePath"), s.filePath);
            map.insert(QStringLiteral("strTaskIndex"), s.strTaskIndex);
            map.insert(QStringLiteral("strPlatid"), s.strPlatid);
            map.insert(QStringLiteral("strGBChannelCode"), s.strGBChannelCode);
            map.insert(QStringLiteral("percent"), s.Percent);
            map.insert(QStringLiteral("videoType"), s.hasVideoType ? s.videoType : 1);
            map.insert(QStringLiteral("deviceClass"), s.hasDeviceClass ? s.deviceClass : 1);
            // The stored watermark fields travel on, or the next save drops them.
            map.insert(QStringLiteral("strUserName"), s.strUserName);
            map.insert(QStringLiteral("bOpenWater"), s.bOpenWater);
            map.insert(QStringLiteral("Width"), s.Width);
            map.insert(QStringLiteral("Height"), s.Height);
            DLW_LOG(TRESSIC_INFO, "signalReturnRecordInfo..\n");
            emit signalReturnRecordInfo(map);
        }
    }
    const int shown = m_pTaskModel ? m_pTaskModel->rowCount() : 0;

    rows.clear();
    SqlMgr::getInstance()->selectAllFinishData(rows);
    for (const QString &row : rows) {
        const QJsonObject o = QJsonDocument::fromJson(row.toUtf8()).object();
        DL_TASKINFO task;
        task.strFileName = o.value(QLatin1String("strFilename")).toString();
        task.request.path.strOutputPath = o.value(QLatin1String("strPath")).toString();
        task.SetTaskIndex(o.value(QLatin1String("strIndex")).toString().toStdString());
        task.statusInfo.status = 8;
        task.statusInfo.percent = 1.0;
        _addCompletedItem(task.TaskIndex(), task);
    }
    OnStyleSheet(shown);
    return true;
}

namespace {

int g_saveStopWaitMs = CDownloader::kSaveStopWaitMs;
int g_savePoolWaitMs = CDownloader::kSavePoolWaitMs;
std::function<void(int)> g_beforeCommit;

} // namespace

void CDownloader::SetSaveWaitsForTest(int stopWaitMs, int poolWaitMs)
{
    g_saveStopWaitMs = stopWaitMs < 0 ? kSaveStopWaitMs : stopWaitMs;
    g_savePoolWaitMs = poolWaitMs < 0 ? kSavePoolWaitMs : poolWaitMs;
}

void CDownloader::SetBeforeCommitHookForTest(std::function<void(int)> hook)
{
    g_beforeCommit = std::move(hook);
}

bool CDownloader::_saveDatabase(int db)
{
    SqlMgr *sql = SqlMgr::getInstance();
    if (!sql->beginRewrite(db))
        return false;
    if (db == SqlMgr::DOWNLOAD_DB) {
        for (const ptr_task_info &task : m_lstDownloadingTask) {
            DL_TASKINFO copy(*task);
            // The file already begun keeps its name at the next start. A
            // task stopped before its first report may have begun its file
            // too: the name chosen at intake is kept, or the restore would
            // choose "(1)" beside it.
            if (!copy.request.path.strOutputPath.isEmpty())
                copy.request.path.filePath = copy.request.path.strOutputPath;
            else if (!copy.strFileName.isEmpty() && !copy.strDownloadPath.isEmpty())
                copy.request.path.filePath = copy.strDownloadPath + QLatin1Char('/') + copy.strFileName;
            CDlTaskLayer::instance()->BackTask(&copy);
        }
        for (const QString &row : m_lstKeptRows) {
            STORED_TASK s;
            if (StoredTaskRecord::FromJson(row, s) && !s.strTaskIndex.isEmpty() &&
                !sql->insertData(s.strTaskIndex, row, db)) {
                sql->abortRewrite(db);
                return false;
            }
        }
    } else {
        for (const ptr_task_info &task : m_lstCompletedTask)
            SaveFinishRecord(task->strFileName, task->request.path.strOutputPath,
                             QString::fromStdString(task->TaskIndex()));
    }
    if (g_beforeCommit)
        g_beforeCommit(db);
    if (!sql->commitRewrite(db)) {
        DLW_LOG(TRESSIC_ERROR, "save of database %d failed; the old file stays\n", db);
        sql->abortRewrite(db);
        return false;
    }
    return true;
}

bool CDownloader::_saveAndQuit()
{
    m_bSaved = true;
    CDlTaskLayer *layer = CDlTaskLayer::instance();
    // A job that reached the end of its range records its finish while it
    // closes its file: the save waits for it (bounded), or the task would be
    // stored unfinished and downloaded again at the next start.
    if (!layer->WaitForFinishingJobs(g_saveStopWaitMs))
        DLW_LOG(TRESSIC_WARN, "a finishing job still closes its file after %d ms\n", g_saveStopWaitMs);
    // A job may have finished since the last poll: its status is taken first,
    // or the task is stored as unfinished and downloaded again at the next
    // start. A poll ends at a failed or paused job, so it runs again while
    // jobs leave.
    for (int running = -1; running != layer->RunningCount();) {
        running = layer->RunningCount();
        layer->GetTaskInfo();
    }
    layer->StopAllTask();
    // Stops store rows on the pool: they must be done before the rewrite.
    if (!layer->WaitForPendingStops(g_saveStopWaitMs))
        DLW_LOG(TRESSIC_WARN, "stops still pending after %d ms\n", g_saveStopWaitMs);
    if (m_iTaskInfoTimer)
        killTimer(m_iTaskInfoTimer);
    if (m_iScheduleTimer)
        killTimer(m_iScheduleTimer);
    m_iTaskInfoTimer = m_iScheduleTimer = 0;
    _saveDatabase(SqlMgr::DOWNLOAD_DB);
    _saveDatabase(SqlMgr::FINISH_DB);
    SqlMgr::releaseInstance();
    _stopAllAndClear();
    const bool done = QThreadPool::globalInstance()->waitForDone(g_savePoolWaitMs);
    if (!done)
        DLW_LOG(TRESSIC_WARN, "pool work still running after %d ms: %d threads\n", g_savePoolWaitMs,
                QThreadPool::globalInstance()->activeThreadCount());
    return done;
}
