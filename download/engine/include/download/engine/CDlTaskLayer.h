// The one place where the download window starts, resumes, pauses, deletes
// and polls download jobs: at most MaxRunning (five unless the settings say
// otherwise) run at a time, one job per task
// index; idle jobs wait in a pool, and a paused job keeps its writers for its
// task until it is resumed, restarted or deleted. The layer owns every job.
//
// GUI thread only. The jobs' stops run on Qt's global pool; a job is handed
// out again only once its stops have run.
#pragma once

#include "download/engine/CDLConfigOper.h"
#include "download/engine/DlTaskInfo.h"
#include "download/engine/IDLResult.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class DownloadClass;
class QWidget;

class CDlTaskLayer : public QObject, public IDLResult {
    Q_OBJECT
public:
    static constexpr int kDefaultMaxRunning = CDLConfigOper::kDefaultDlMax;
    // The range of the settings dialog's "Max thread" list.
    static constexpr int kMinMaxRunning = 1;
    static constexpr int kMaxMaxRunning = 20;
    static constexpr uint64_t kMinFreeBytes = 1073741824; // 1 GiB
    // How long a resume waits for the pause of the same task to finish.
    static constexpr int kStopWaitMs = 10000;
    // How long the layer's end waits for the jobs' pool work (after the
    // save's own bounded waits); a job still busy then is left to the
    // process's end.
    static constexpr int kExitWaitMs = 5000;

    static CDlTaskLayer *instance();
    static void releaseInstance();

    CDlTaskLayer();
    // Waits (bounded) for every job's pending work, then deletes the jobs;
    // a job still busy is logged and not deleted under its running work.
    ~CDlTaskLayer() override;
    // Tests: the end's wait bound (-1: the default).
    static void SetExitWaitForTest(int ms);

    // AddTask's answers: started; not now (no room, too little space: tried
    // again later); refused for its folder, which a later try does not mend.
    static constexpr int kNotStarted = 0;
    static constexpr int kStarted = 1;
    static constexpr int kFolderRefused = -1;
    // The tip of a refused folder.
    static const QString &FolderRefusedText();

    int AddTask(const quol_downloader::DL_TASKINFO *task);
    // A relative folder (it would be made in the program's own folder), or
    // an absolute one that cannot be written.
    static bool FolderRefused(const quol_downloader::DL_TASKINFO &task);
    bool ContinueTask(const std::string &index);
    void StopTask(const std::string &index, bool keepState);
    int DeleteTask(const std::string &index);
    void StopAllTask();
    void BackTask(const quol_downloader::DL_TASKINFO *task);
    void GetTaskInfo();
    bool GetTaskStatus(const std::string &index, quol_downloader::UPDATE_RUNNINGINFO &out);
    void SetTipWidget(QWidget *widget);
    int Init();
    void UnInit();
    void ShowErrorInfo(const QString &text, int kind);

    // -1 when the folder's file system has less than 1 GiB for the caller
    // (or cannot be asked), 0 otherwise; a relative path is not checked.
    int PromptStorageCapacity(const QString &path);
    // Writes (and removes) a probe file in the folder, or in its nearest
    // existing parent: false for what cannot hold downloads (/proc/self,
    // /dev/null), whatever the rights say.
    static bool FolderIsWritable(const QString &path);
    // Waits until every stop the layer started has run; false on time-out.
    // The window calls it before it rewrites the task databases.
    bool WaitForPendingStops(int timeoutMs);
    // Waits until no running job is between the end of its range and its
    // recorded finish (its file being closed); false on time-out. The save
    // calls it before it takes the jobs' last status.
    bool WaitForFinishingJobs(int timeoutMs);
    int RunningCount() const { return int(m_mapRunning.size()); }
    // How many may run at once, clamped to the settings' range. Lowering it
    // stops nothing: running jobs finish, new ones wait.
    void SetMaxRunning(int count);
    int MaxRunning() const { return m_iMaxRunning; }
    // The job that runs or holds (paused) the index; null when none.
    DownloadClass *JobOf(const std::string &index) const;

    // IDLResult
    void OnTaskStatus(const char *taskIndex, const quol_downloader::UPDATE_STATUSINFO &info) override;
    void OnTaskProgress(const std::map<std::string, quol_downloader::UPDATE_RUNNINGINFO> &running) override;
    void OnUserChange(const char *userName, const std::map<std::string, quol_downloader::DL_TASKINFO> &tasks) override;
    void OnAddTask(const quol_downloader::DL_TASKINFO &task) override;
    void OnReserved1() override {}
    void OnReserved2() override {}

signals:
    void signalAddTaskNotify(quol_downloader::pDL_TASKINFO pInfo);
    void signalUpdateTaskProc(quol_downloader::UPDATE_RUNNINGINFO &pInfo, std::string &pStr);
    void signalUpdateTaskStatusInfo(std::string &paskID, quol_downloader::UPDATE_STATUSINFO &pInfo);
    void signalOnUserChange(quol_downloader::pDL_TASKINFO pInfo, bool b_first);
    void signalUserLogIn(std::string *pStr);
    void signalErrorInfo(QString str_msg, int tip_type = 0);
    void signalTest();

private:
    DownloadClass *TakeJob();
    void PoolJob(DownloadClass *job);
    // An index that runs may be started again only once its job has ended;
    // that job is then stopped and pooled. False when it still runs.
    bool MakeRoomFor(const std::string &index);
    // The paused job of the index, taken out of the paused set, its pause
    // finished; null when none.
    DownloadClass *TakePaused(const std::string &index);
    void Report(const quol_downloader::UPDATE_RUNNINGINFO &status, const std::string &index);

    bool m_bInit = false;
    int m_iMaxRunning = kDefaultMaxRunning;
    std::map<std::string, DownloadClass *> m_mapRunning;
    std::map<std::string, DownloadClass *> m_mapPaused;
    std::vector<DownloadClass *> m_vecIdle;
    std::vector<std::unique_ptr<DownloadClass>> m_jobs;
    QWidget *m_pTipWidget = nullptr;
};
