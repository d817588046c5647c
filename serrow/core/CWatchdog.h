// The watchdog's engine: every check interval it asks whether the video
// program and its sibling run, reads their versions and probes the sibling's
// port. A watched program is its file beside the watchdog (the sibling: in
// the folder above), never a copy of the same name elsewhere.
// When the sibling is down it ends the video program and starts the
// sibling again; the one-key repair ends both first. Neither ends the video
// program while the sibling's program file is missing or cannot be run: the
// sibling's row then reads "未安装". No widgets: the window shows what this
// reports.
//
// A restart never nests: after starting the sibling it checks once; a sibling
// still down is tried again later with a growing delay, a bounded number of
// times, and only a sibling seen running counts as success. A process list
// that cannot be read changes nothing.
//
// Thread contract: GUI thread only; ends of programs run on worker threads
// inside IProcessControl and report back through the event loop.
#pragma once

#include "CWatchSettings.h"
#include "IProcessControl.h"
#include "stProcessInfo.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QTimer;

class CWatchdog : public QObject {
    Q_OBJECT
public:
    static constexpr int kVideoKey = 1;
    static constexpr int kSiblingKey = 2;

    enum class Phase { Idle, Restarting, WaitingRetry, Repairing };

    CWatchdog(const CWatchSettings &settings, const QString &appDir, std::unique_ptr<IProcessControl> control,
              QObject *parent = nullptr);
    ~CWatchdog() override;

    // Starts the periodic check (the first comes one interval later).
    void Start();

    // The check: rows, versions, port; restarts the sibling when it is down.
    bool SlotchechProcessExist();
    // Ends the sibling, then the video program, waits, restarts the sibling.
    void SlotoneKeyRecover();

    // Sets the record's name and state; Running or NotRunning, or Unknown
    // when the process list could not be read (the record keeps "未知").
    win32::ProcessPresence IsProcessRunning(int key, stProcessInfo &info);
    // Ends the user's processes of that program file (ProgramPath); `then`
    // runs once they are gone.
    void KillProcess(int key, std::function<void()> then);
    // Ends the video program, starts the sibling and checks once.
    bool RestartSibling();
    // Probes the port and keeps the answer.
    bool IsPortInUse();
    // "version\n" from the program's version section, or empty.
    static QString ReadProductVersion(const QString &path);

    QString VersionPath(int key) const;
    QString SiblingStartPath() const;
    // The sibling's program file exists and may be run: only then is ending
    // the video program for its restart of any use.
    bool SiblingInstalled() const;
    // The program file whose processes count as the watched program.
    QString ProgramPath(int key) const;
    QString Name(int key) const;
    uint16_t Port() const { return m_settings.port; }

    const ProcessRecords &Records() const { return m_records; }
    bool PortInUse() const { return m_bPortInUse; }
    Phase CurrentPhase() const { return m_phase; }
    QTimer *CheckTimer() const { return m_pTimer; }
    int RestartAttempts() const { return m_attempt; }

    // The pause before restart attempt `attempt` + 1 (attempt counts from 1).
    int RetryDelayMs(int attempt) const;

signals:
    // A check wrote new records and port flag.
    void SigRecordsChanged();
    // The sibling was restarted and found running.
    void SigRestartSucceeded();
    // A restarted sibling is still down; the next try comes after `delayMs`
    // (0 when the watchdog gave up and returned to its ordinary checks).
    void SigRestartFailed(int attempt, int delayMs);
    // The one-key repair found no sibling to start and did nothing.
    void SigRepairRefused();

private:
    // One pass over the watched programs; true when the sibling is down.
    bool RunCheck();
    void StartSiblingAndVerify();
    void RetryRestart();
    // Back to the ordinary check.
    void FinishRound();
    // A restart or repair without a sibling to start: the video program stays.
    bool RefuseWithoutSibling(const char *what);

    CWatchSettings m_settings;
    QString m_appDir;
    std::unique_ptr<IProcessControl> m_control;
    std::map<int, QString> m_names;
    std::map<int, QString> m_versions;
    ProcessRecords m_records;
    bool m_bPortInUse = false;
    Phase m_phase = Phase::Idle;
    int m_attempt = 0;
    QTimer *m_pTimer = nullptr;
    QTimer *m_pRetryTimer = nullptr;
    QTimer *m_pRepairTimer = nullptr;
};
