// One recording download: an SDK session for one task, the record search,
// the allowed segments streamed one after the other, two writers (the target
// file, and a plain copy in the temporary folder that the poll measures and
// plays), the progress poll, the finish with its thumbnail, and the task's
// stored row.
//
// Threads: the GUI thread (start, resume, SDK messages after their queued
// hop, the poll, notices); Qt's global pool (search, record list, stream
// requests, stops, the finish); the SDK's threads (message and data
// callbacks); the writers' threads (their output callbacks). One lock guards
// the job's state, a second one only the two files' handles and writes. The
// data thread feeds the writers outside the first. It is never held while an
// SDK session is freed or a writer is stopped and destroyed: both wait for
// callbacks that take it.
// Pool tasks never wait for other pool tasks.
#pragma once

#include "download/engine/CTesmarWapper.h"
#include "download/engine/DlTaskInfo.h"
#include "download/engine/RecordSegments.h"
#include "download/engine/StoredTaskRecord.h"
#include "pellix/dialogs/struInfoTipsData.h"

#include <QByteArray>
#include <QFile>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CFerrow;
class CNolvex;
class QWindow;
class QWidget;

class DownloadClass : public QObject {
    Q_OBJECT
public:
    // Silence after which a running job fails, and the shorter silence after
    // which a class-1 device that is nearly done ends its segment.
    static constexpr int64_t kFailSilenceMs = 40000;
    static constexpr int64_t kFastEndSilenceMs = 15000;
    static constexpr double kFastEndPercent = 0.85;
    static constexpr int kKeyFieldSize = 128;
    static constexpr int kHiddenWidth = 300;
    static constexpr int kHiddenHeight = 200;
    // Failed thumbnails after which a job stops opening its copy.
    static constexpr int kMaxThumbnailFailures = 10;

    explicit DownloadClass(QWidget *tipWidget);
    // Waits for the job's own pool tasks, frees its session and drains its
    // writers.
    ~DownloadClass() override;

    // GUI thread.
    bool StartDownload(const quol_downloader::DL_TASKINFO &task);
    void ContinueTask(const std::string &index, bool restart);
    void AsyncStopDownload(const std::string &index, bool keepState);
    void AsyncStopAll();
    bool IsDownloading() const;
    // The poll: "finished" (8) is handed out once, then the job reports 32.
    bool GetDownloadStatus(quol_downloader::UPDATE_RUNNINGINFO &out);
    // The same poll for a look before a user's pause or resume: a finished
    // job stays finished for the task layer's poll to hand out.
    bool PeekDownloadStatus(quol_downloader::UPDATE_RUNNINGINFO &out);
    void BackTask(const quol_downloader::DL_TASKINFO &task);

    // Any thread.
    void StopDownload(const std::string &index, bool keepState);
    // True while a stop, the finish or another pool task of this job runs.
    bool HasPendingWork() const;
    // Waits for the job's pool tasks; false when the time ran out.
    bool WaitForPendingWork(int timeoutMs) const;
    // True from the end of the range until the finish has been recorded
    // (or the job failed): its file is being closed.
    bool IsFinishing() const;
    // Tests: called on the pool after the writers are drained, before the
    // files are closed and the finish is recorded.
    static void SetBeforeFinishHookForTest(std::function<void()> hook);
    // Tests: replaces the player's close (null: the player's own).
    static void SetPlayerCloseForTest(std::function<void(CNolvex *)> close);
    // Tests: called by the poll (GUI thread) while it measures the copy
    // without the job's lock, where the finish may end meanwhile.
    static void SetWhileMeasuringHookForTest(std::function<void()> hook);
    // How long the destructor waits for the job's own work.
    static constexpr int kExitWaitMs = 5000;
    // Paused with its writers and output paths kept for a resume.
    bool IsPausedWithWriters() const;
    // True while the job has writers (from the first stream header until
    // they are drained).
    bool HasWriters() const;
    std::string TaskIndex() const;
    int Status() const;
    // True while the job's player plays its plain copy (for the thumbnail).
    bool PlayerPlays() const;

    // Writers.
    bool InputRecordData(int type, const unsigned char *data, unsigned int length);
    QString GetTempFilePath();
    QString GetTargetFilePath();
    QString GetDefaultFolder();

    // "Vorla.ini" [Switch] debug is "1": plain copies are kept.
    static bool IsDebugSwitchOn();
    // The text of an SDK error code in "errConfig.ini" (GB2312); empty when
    // missing.
    static QString ErrConfigText(int code);

signals:
    void SingalRecord(QByteArray messageInfo);
    // session: the number of the session that sent the message.
    void SingalDownloadMsg(quint64 session, uint iMsgType, uint iErrorCode, QByteArray messageInfo);
    void SigShowInformation(Pellix::InfoTipsData struInfoData);

private slots:
    void OnRecordFile(QByteArray messageInfo);
    void OnDownloadMsg(quint64 session, uint iMsgType, uint iErrorCode, QByteArray messageInfo);
    void ShowInformation(Pellix::InfoTipsData struInfoData);

private:
    using Lock = std::unique_lock<std::recursive_mutex>;

    // SDK callbacks.
    static void DownloadMsgHandlerCB(const char *sessionId, int msgType, int errorCode, const char *info, void *user);
    static int DataCallBack(int dataType, const char *data, int length, void *user);
    static void CopyCallBack(unsigned short, unsigned short, unsigned char *data, unsigned int length, void *user);
    static void TargetCallBack(unsigned int, unsigned int, unsigned char *data, unsigned int length, void *user);
    static void TargetCallBack16(unsigned short, unsigned short, unsigned char *data, unsigned int length, void *user);

    // Job state.
    void ResetTask();
    void ResetStreaming();
    void FreshRunningRecord();
    void TakeTask(const quol_downloader::DL_TASKINFO &task);
    void TakeStored(const STORED_TASK &stored, bool keepFiles);
    STORED_TASK MakeStored() const;
    void LogTask() const;
    bool KeyFits() const;
    // Fails the job at the next poll; the first reason given is the one the
    // user sees.
    void FailNow(const QString &reason = QString());
    // Keeps the first reason of a failure; takes m_mutex.
    void NoteFailReason(const QString &reason);
    void RefreshDataTime();
    void EnsureHiddenWindow();
    void RunOnPool(std::function<void()> work);
    void Notice(const QString &text, int type = 0, bool mark = false);

    // SDK.
    bool InitTesmarParam();
    void FreeSessionEx();
    bool SearchedDownload();
    void StopStream(int type);
    void NextSegment();
    bool GetStream(const QString &start, const QString &end);
    QString ErrorText();
    void FullStop();

    // Writers.
    void SetRecordHeader(const char *data, int length);
    bool StartRecord();
    void DrainWriters();
    void WriteCopy(const unsigned char *data, unsigned int length);
    void WriteTarget(const unsigned char *data, unsigned int length);
    void WriteOut(QFile &file, bool target, const unsigned char *data, unsigned int length);
    void CloseFiles();
    QString PlainCopyPath() const;
    bool PacketIsNew(const unsigned char *data, unsigned int length);

    // Progress and finish.
    bool Poll(quol_downloader::UPDATE_RUNNINGINFO &out, bool handOut);
    // Copies the running record; with handOut, a finished job's record is
    // handed out here once (true: the caller closes the player).
    bool HandOutLocked(quol_downloader::UPDATE_RUNNINGINFO &out, bool handOut);
    void UpdateSpeed();
    void ApplySilenceRules();
    bool MeasureEndTime(int64_t *endTime);
    // One player step per poll, on the pool: open the copy, or take the
    // thumbnail and close it.
    void StepThumbnail(const QString &copyPath);
    // Ends the player's step; a player that opened after its close was
    // asked for closes again.
    void EndPlayerStep(bool open);
    // Closes the player on the pool, or (onPool) at once; a running step
    // closes it itself when it ends. Posts nothing when nothing is open.
    void ClosePlayer(bool onPool = true);
    void ClosePlayerNow();
    bool TakeThumbnail();
    bool ThumbnailTaken() const;
    void Finish();
    // What the finish needs to take a thumbnail no poll took: the job's
    // own fields may be reset before it runs.
    struct FinishThumbnail {
        bool taken = false;
        bool mask = false;
        QString user;
    };
    void FinishDrained(const QString &copyPath, const QString &targetPath, const QString &fileName,
                       const std::string &index, int64_t rangeEndMs, const FinishThumbnail &thumbnail);
    // A download that ends before a poll took its thumbnail takes it from
    // the finished copy, with a player of its own.
    void TakeLastThumbnail(const QString &copyPath, const QString &targetPath, const FinishThumbnail &thumbnail);
    // Empty when the target holds the whole range up to rangeEndMs (within
    // a picture), else why not.
    QString MissingPart(const QString &targetPath, int64_t rangeEndMs) const;
    // Removes the plain copy of the task the job lets go of.
    void RemovePlainCopy();

    // Resume.
    QString GetVedioTime();
    bool PlatformMatches(const STORED_TASK &stored) const;
    void StartOver();

    mutable std::recursive_mutex m_mutex;

    bool m_bSdkReady = false;
    QString m_strAccessToken;
    QString m_strAppKey;
    QString m_sQuvexAuthAddr;
    QString m_sQuvexPlatAddr;
    QString m_strWriterFileName;
    bool m_bAppendMode = false;
    std::string m_strTaskIndex;
    QString m_strSearchState;
    QString m_strThumbnailPath;
    QString m_strFolder;
    QString m_strFileName;
    QString m_strPlatid;
    QString m_strGBChannelCode;
    QString m_strUserName;
    QString m_strStoreName;
    QString m_strDeviceSerial;
    QString m_strChannelName;
    QString m_strStreamKey;
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iChannelNo = -1;
    int m_iVideoType = 1;
    int m_iDeviceClass = 0;
    int64_t m_iLastFileSize = 0;
    int64_t m_iSegmentStart = 0;
    int64_t m_iSegmentEnd = 0;
    int64_t m_iBaseEndTime = 0;
    bool m_bSupportFastDownload = false;
    bool m_bOpenMark = false;
    QString m_qsFirstStartTime;
    QString m_qsStartTime;
    QString m_qsStopTime;
    std::vector<quol_downloader::LIMIT_TIME> vecLimitFrame;
    QString m_strDefaultFolder;
    QWidget *m_pTipWidget = nullptr;
    QString m_strTempFilePath;
    QString m_strTargetFilePath;
    quol_downloader::UPDATE_RUNNINGINFO m_running;
    uint64_t m_lastDataTick = 0;   // monotonic ms of the last data (or segment request)
    uint64_t m_lastPacketTick = 0; // monotonic ms of the last new packet from the cloud
    bool m_bFailNow = false;       // the next poll fails the job
    CTesmarWapper m_sdk;
    QByteArray m_sessionId;      // text of the session the job holds
    quint64 m_sessionNumber = 0; // number of that session (0: none)
    RecordSegmentList m_segments;
    bool m_bHeaderPending = false;
    bool m_bPaused = false;   // paused, writers and paths kept
    bool m_bStopping = false; // a stop has begun; no new stream requests
    QFile m_copyFile;
    QFile m_targetFile;
    char m_header[40] = {};
    int m_headerLength = 0;
    int64_t m_lastFedMs = -1;      // timestamp of the last picture given to the writers
    int64_t m_picturesFed = 0;     // pictures given to the writers since they started
    bool m_bFinishing = false;     // the finish has begun: a second end message changes nothing
    bool m_bTargetMp4 = false;     // the target writer makes MP4 (else our container)
    int64_t m_lastFedAudioMs = -1; // and of the last sound
    long long m_targetLost = 0;    // blocks the last drained target writer lost
    bool m_bPlayerBusy = false;    // a player step runs on the pool
    bool m_bPlayerOpen = false;    // the player plays the copy
    bool m_bPlayerWanted = false;  // no close asked for since the last step began
    int m_iThumbnailFailures = 0;
    QList<QFuture<void>> m_work;

    // GUI thread only.
    std::unique_ptr<QWindow> m_hiddenWindow;
    std::atomic<unsigned long> m_windowHandle{0};
    // Made on the GUI thread; used by the job's pool tasks only.
    std::unique_ptr<CNolvex> m_player;

    // Set under the lock; a feed holds them outside it. DrainWriters takes
    // them away under the lock, waits out the feeds in flight, and stops and
    // destroys them outside it.
    std::shared_ptr<CFerrow> m_targetWriter;
    std::shared_ptr<CFerrow> m_copyWriter;
    int m_feedsInFlight = 0;
    std::condition_variable_any m_feedsDone;
    // Guards the two files' handles and writes; taken after m_mutex, never
    // before it, so the writers' output does not wait for the poll.
    std::mutex m_fileMutex;
    bool m_bWriteThrough = false; // under m_fileMutex: paused, every write goes to disk
};
