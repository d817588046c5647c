// The host control's owner of the video program: starts it on a fresh pipe,
// keeps the page's commands until it has announced itself, sends them in
// order from a worker thread, hands its events to the control, and ends it.
//
// All state lives on the GUI thread. The pipe's callbacks (transfer threads)
// only post to it; the pipe calls and the ending of a program replaced or
// found gone run on workers, so the GUI thread never waits on the program's
// answers. Release and destruction end the program before they return
// (asked to quit, killed after a short grace): a host that goes on, or
// exits, never leaves it running, and its page thread is held for about a
// second at most, however hung the program is. They do not wait for a call in flight: it
// ends when the program's link drops, and the workers of a destroyed
// dispatcher are joined off the GUI thread (CWorkerReaper).
#pragma once

#include "CTaskWorker.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>

class CExeProcess;
class CenterServiceImply;

enum EnumExe { EXE_TYPE_NONE = 0, EXE_TYPE_PLAY = 1 };

struct ST_MSG {
    int iCmd = 0;
    std::string strJson;  // UTF-8
    std::string strParam; // UTF-8
    int iMsg = -1;        // -1: none
};

class CDispatchExe : public QObject {
    Q_OBJECT
public:
    explicit CDispatchExe(QObject *parent = nullptr);
    ~CDispatchExe() override;

    // Folder the program file is taken from; by default the folder of the
    // library file that holds this code.
    void SetProgramFolder(const QString &strFolder) { m_strProgramFolder = strFolder; }
    QString ProgramFolder() const { return m_strProgramFolder; }
    void SetProgramName(const QString &strName) { m_strProgramName = strName; }
    // How long an ending program may take to quit before it is killed, where
    // nothing waits for it (a program replaced or found gone).
    void SetQuitTimeoutMs(int iMs) { m_iQuitTimeoutMs = iMs; }
    // How long a release or destruction, which wait on the caller's thread,
    // give the program to quit before they kill it (the quit time-out when
    // that is shorter).
    void SetReleaseGraceMs(int iMs) { m_iReleaseGraceMs = iMs; }
    int ReleaseGraceMs() const;
    // How long a command waits for the program's answer (programs started
    // from now on).
    void SetCallTimeoutMs(uint32_t uMs) { m_uCallTimeoutMs = uMs; }
    // Commands being sent to the program and waiting for its answer.
    int SendsInFlight() const { return m_sendsInFlight->load(); }
    // Process id of the running program, -1 when none.
    pid_t ExePid(int exeType) const;
    QString PipeId(int exeType) const;
    bool IsReady() const { return m_bReady; }
    int PendingCount() const { return static_cast<int>(m_pending.size()); }

    static QString LibraryFolder();

signals:
    void SigSetChildWndParent(int exeType, int childWid);
    void SigFireEvent(QString param, int iMsgType);
    // The program of that type is gone (released, or it ended by itself).
    void SigExeGone(int exeType);
    // A release or destruction has ended a program: given iGraceMs to quit,
    // it did, or it was killed.
    void SigReleaseEnded(qint64 pid, int iGraceMs, bool bKilled);

public slots:
    void LoadExe(int exeType, QObject *phwnd = nullptr);
    void ReleaseAllExe();
    void PostCmdToExe(int cmd, const std::string &strJson, const std::string &strMsg, int nMsg);
    void DoSendExeInfo();
    bool SendExeInfo(const ST_MSG &msg);
    void DestroyAllExe();
    void DestroyPlayExe();
    int GetWinID(int exeType) const;

private:
    struct ST_OWNER;
    struct ST_LINK;
    enum class RunState {
        NotStarted, // no process, or one being made
        Started,    // the process runs; it has not announced its window yet
        Alive,      // announced its window and still running
    };
    struct ST_EXE_INFO {
        int iExeType = EXE_TYPE_PLAY;
        bool bEmbed = true;
        QObject *pParent = nullptr;
        std::shared_ptr<CExeProcess> process;
        QString strPipeId;
        void *hConnection = nullptr;
        RunState eRunState = RunState::NotStarted;
        int iWinId = -1;
        std::shared_ptr<ST_LINK> link;
    };

    static void CB_FireInfo(int cmd, const char *strMsg, int intMsg, void *user);
    void OnClientConnected(quint64 gen, void *hConnection);
    void OnFireInfo(quint64 gen, int cmd, const QString &strMsg, int intMsg);
    void SetExeParentHwnd(int exeType, int childWid);
    bool CreateExe(ST_EXE_INFO &info, QString *pError);
    void ReCreateExe(int exeType);
    // The program ends on the ender, or here before returning with bWait.
    void RemoveRecord(int exeType, bool bLog, bool bWait);
    void RetireLink(std::shared_ptr<ST_LINK> link);
    void EndProcess(std::shared_ptr<CExeProcess> process, bool bWait);
    void DropPending(const char *why);
    void OnWatchTimer();
    QString GetExeName(int exeType) const;

    std::map<int, ST_EXE_INFO> m_mapExe;
    std::deque<ST_MSG> m_pending;
    bool m_bReady = false;
    bool m_bReleased = false; // commands are dropped until the next LoadExe
    pid_t m_lastPid = -1;
    quint64 m_uGeneration = 0;
    // Generation of the link that sends may still use; a send task of an
    // older one is dropped.
    std::shared_ptr<std::atomic<quint64>> m_liveGen = std::make_shared<std::atomic<quint64>>(0);
    QString m_strProgramFolder;
    QString m_strProgramName = QStringLiteral("Vorla");
    int m_iQuitTimeoutMs = 5000;
    int m_iReleaseGraceMs;
    uint32_t m_uCallTimeoutMs;
    std::shared_ptr<std::atomic<int>> m_sendsInFlight = std::make_shared<std::atomic<int>>(0);
    QTimer m_watchTimer;
    // What the pipe's callbacks reach this object through; cleared first on
    // destruction, so a callback still running posts nothing here.
    std::shared_ptr<ST_OWNER> m_owner;
    // Both may outlive this object (see the destructor).
    std::unique_ptr<CTaskWorker> m_sender; // pipe calls and retiring of services, in order
    std::unique_ptr<CTaskWorker> m_ender;  // ending of processes
};
