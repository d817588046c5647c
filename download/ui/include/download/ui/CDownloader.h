// The download program's main window: the task table and status list, the
// intake of tasks that the video program sends over the window-message link,
// the polling and scheduling of the download engine, the task operations,
// and the restore and save of the task databases.
// Thread contract: GUI thread only; its values of "Vorla.ini" are written on
// the writer's own thread (CDlIniWriter), so a hung writer of that file holds
// neither the window nor a hand-off's answer.
#pragma once

#include "download/engine/DlTaskInfo.h"
#include "download/ui/CQssWidget.h"

#include <QList>
#include <QModelIndex>
#include <QMutex>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

class CDlIniWriter;
class CDownloadConfigWidget;
class CFinishSound;
class CRemainingTime;
class CTableViewHead;
class CTaskTableViewModel;
class CTaskStatusTableViewDelegate;
class ConfirmDialog;
class QHBoxLayout;
class QLabel;
class QListWidgetItem;
class Ui_Downloader;

class CDownloader : public CQssWidget {
    Q_OBJECT
public:
    static constexpr int kMaxUnfinishedBeforeQueue = 6;
    static constexpr int kTaskIndexMaxBytes = 63;
    static constexpr int kSaveStopWaitMs = 10000;
    static constexpr int kSavePoolWaitMs = 15000;
    static constexpr int kDeleteStopWaitMs = 5000;

    explicit CDownloader(QWidget *parent = nullptr);
    ~CDownloader() override;

    bool InitNetQuvex(const QString &appKey, const QString &authAddr, const QString &platAddr);
    int NetQuvexUnInit();
    int TransMap2Task(const QVariantMap &map, quol_downloader::DL_TASKINFO *task);
    bool ReadData();
    bool _saveAndQuit();
    // Save without the question and close for good (SIGTERM).
    void SaveAndCloseNow();

    // Seconds of the monotonic clock for the operation guards; tests replace it.
    static void SetClockForTest(std::function<int64_t()> clock);
    // Tests: the save's two wait bounds (-1: the default), and a call made
    // after a database's rows are written and before its rename.
    static void SetSaveWaitsForTest(int stopWaitMs, int poolWaitMs);
    static void SetBeforeCommitHookForTest(std::function<void(int db)> hook);

    // Read-only views for tests and the restore.
    const QList<quol_downloader::ptr_task_info> &AllTasks() const { return m_lstAllTask; }
    const QList<quol_downloader::ptr_task_info> &DownloadingTasks() const { return m_lstDownloadingTask; }
    const QList<quol_downloader::ptr_task_info> &CompletedTasks() const { return m_lstCompletedTask; }
    const QList<quol_downloader::ptr_task_info> &SearchTasks() const { return m_lstSearchTask; }
    bool IsSearching() const { return m_bSearching; }
    bool HasTask(const std::string &index) const { return m_mapTask.count(index) != 0; }
    int TaskCount() const { return int(m_mapTask.size()); }
    Ui_Downloader *Form() const { return ui; }
    ConfirmDialog *Confirm() const { return m_pConfirmDialog; }
    CTaskTableViewModel *Model() const { return m_pTaskModel; }
    CDownloadConfigWidget *ConfigWidget() const { return m_pConfigWidget; }
    QString AppKey() const { return m_strAppKey; }
    CFinishSound *FinishSound() const { return m_pFinishSound.get(); }
    const CRemainingTime *Remaining() const { return m_pRemaining.get(); }
    void RunScheduleStep();

signals:
    void signalAddRunningItem(QString taskIndex, bool showTips);
    void signalReturnRecordInfo(QVariantMap map);
    void signalMessageTipNeeded(QString message, int tipKind);

public slots:
    void onMaximizeRestoreWindow();
    void onCloseWindow();
    void onSetConfig();
    void onTest() {}
    void onStartAll();
    void onStopAll();
    void onClear();
    void OnStyleSheet(int count);
    void onItemClicked(QListWidgetItem *current, QListWidgetItem *previous);
    void onAddRunningItem(const QString &sz_task_id, bool b_show_tips);
    void onDelData(const QModelIndex &index);
    void onTaskOper(const QModelIndex &index, int nStatus);
    void onUpdateTaskProc(quol_downloader::UPDATE_RUNNINGINFO &info, std::string &pStr);
    void onUpdateTaskStatus(std::string &paskID, quol_downloader::UPDATE_STATUSINFO &info);
    void onErrorInfoMessage(const QString &message, int tipKind = 0);
    void onConfirmOk();
    void onConfirmCancel() {}
    void onTaskStatusChanged();
    virtual void onQueryTaskName();

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

private:
    void onRecordInfo(const QVariantMap &map);
    void HandleCopyData(unsigned long long code, const void *data, unsigned long size);
    bool EnsureSdk(const QString &appKey, const QString &authAddr, const QString &platAddr);
    // Stores the row of a task the intake accepts; false when it cannot.
    bool _storeAcceptedTask(const quol_downloader::DL_TASKINFO &task);
    // Centres the settings dialog on this window, kept on its screen.
    void _placeConfigWidget();
    void _addTask2UI(quol_downloader::DL_TASKINFO *task, bool showTips);
    // Hands a waiting task to the engine (CDlTaskLayer's answers); one whose
    // folder is refused fails once with that reason and waits for a retry.
    int _startWaiting(const quol_downloader::DL_TASKINFO &task);
    // Before a resume or retry: a task whose folder is refused fails again
    // with that reason (and its tip) instead; true then.
    bool _failIfFolderRefused(const quol_downloader::DL_TASKINFO &task);
    // Marks a task without a job failed, with the reason on its row.
    void _failTask(const std::string &index, const QString &reason);
    void _updateViewItemStatus(int status, const std::string &index);
    bool _findTaskInfo(const std::string &index, quol_downloader::DL_TASKINFO &out) const;
    void _addDownloadingItem(const std::string &index, const quol_downloader::DL_TASKINFO &task);
    void _addCompletedItem(const std::string &index, const quol_downloader::DL_TASKINFO &task);
    void _replaceTaskItem(const std::string &index, quol_downloader::ptr_task_info task);
    void _removeTask(const std::string &index);
    void _removeTaskItem(const std::string &index);
    void _deleteTaskData(const std::string &index);
    void _deleteTaskFile(const quol_downloader::DL_TASKINFO &task);
    void _clearAllTask();
    void _stopAllAndClear();
    void _refreshOperateState();
    bool _checkOperateFrequency();
    void _setTableStyle(bool hasRows);
    void _setRowTitles();
    void _showCurrentList();
    void _showRowList();
    int _currentRow() const;
    void _showTip(const QString &text);
    void _search(bool showEmptyTip, bool showEmptyResult);
    bool _showConfirm(const QString &text, int type, const std::string &data);
    bool _askExit();
    bool _askPlatformChange();
    void _buildStatusList();
    QWidget *_buildStatusRow(const QString &title, QLabel *&titleLabel, QLabel *&numLabel, const char *titleName,
                             const char *numName);
    bool _saveDatabase(int db);
    static int64_t Now();

    int m_iTaskInfoTimer = 0;
    int m_iScheduleTimer = 0;
    Ui_Downloader *ui = nullptr;
    CDownloadConfigWidget *m_pConfigWidget = nullptr;
    CTableViewHead *m_pTableHead = nullptr;
    CTaskTableViewModel *m_pTaskModel = nullptr;
    CTaskStatusTableViewDelegate *m_pTaskDelegate = nullptr;
    QListWidgetItem *m_pAllItem = nullptr;
    QListWidgetItem *m_pDownloadingItem = nullptr;
    QListWidgetItem *m_pCompletedItem = nullptr;
    QWidget *m_pAllItemWidget = nullptr;
    QWidget *m_pDownloadingItemWidget = nullptr;
    QWidget *m_pCompletedItemWidget = nullptr;
    QHBoxLayout *m_pItemLayout = nullptr;
    QLabel *m_pAllLabel = nullptr;
    QLabel *m_pDownloadingLabel = nullptr;
    QLabel *m_pCompletedLabel = nullptr;
    QLabel *m_pAllNumLabel = nullptr;
    QLabel *m_pDownloadingNumLabel = nullptr;
    QLabel *m_pCompletedNumLabel = nullptr;
    int m_iTableWidth = 0;
    int m_iAllCount = 0;
    int m_iCompletedCount = 0;
    int m_iDownloadingCount = 0;
    bool m_bDataRead = false;
    bool m_bFrameless = false;
    bool m_bSaved = false;
    std::map<std::string, quol_downloader::DL_TASKINFO> m_mapTask;
    std::list<std::string> m_listRunningTaskId;
    QList<quol_downloader::ptr_task_info> m_lstAllTask;
    QList<quol_downloader::ptr_task_info> m_lstDownloadingTask;
    QList<quol_downloader::ptr_task_info> m_lstCompletedTask;
    QList<quol_downloader::ptr_task_info> m_lstSearchTask;
    // Stored rows kept unchanged for the next save (skipped for a transient failure).
    QStringList m_lstKeptRows;
    bool m_bSearching = false;
    QModelIndex m_curStatusIndex;
    std::map<std::string, ERROR_TASKINFO> m_mapErrorTask;
    QMutex m_mutex;
    int64_t m_tLastStartAll = 0;
    bool m_bHasTask = false;
    ConfirmDialog *m_pConfirmDialog = nullptr;
    QString m_strAppKey;
    QString m_strAuthAddr;
    QString m_strPlatAddr;
    std::unique_ptr<CFinishSound> m_pFinishSound;
    std::unique_ptr<CRemainingTime> m_pRemaining;
    // Its end waits for what is still to be written within its bounds.
    std::unique_ptr<CDlIniWriter> m_pIniWriter;
};
