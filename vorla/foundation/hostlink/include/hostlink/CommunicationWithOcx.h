// The main window's link to the host control: reads the pipe name from the
// command line, connects, announces the main window's native id, and turns
// the host's commands into Qt signals (emitted on the pipe's thread; the main
// window connects them queued).
#pragma once

#include "ipc/CRpcChannel.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QWidget;
class TerminalImply;

class CommunicationWithOcx : public QObject {
    Q_OBJECT
public:
    // Takes the command line from the application's arguments.
    explicit CommunicationWithOcx(QWidget *pMainWindow);
    // strCommandLine: what the host passed (the pipe id and a colon).
    CommunicationWithOcx(QWidget *pMainWindow, const QString &strCommandLine);
    ~CommunicationWithOcx() override;

    // The pipe text of a command line: before the first colon, or all of it.
    static QString PipeTextFromCommandLine(const QString &strCommandLine);
    static QString CommandLineOfProcess();

    bool IsLinked() const { return m_bLinked; }

    // Sends one notice to the host and waits for its answer (at most the
    // framework's time-out). Safe from any thread. strMsg null: no text;
    // intMsg -1: no integer. False, with *pError, when it did not arrive.
    bool PostFireInfo(int cmd, const char *strMsg, int intMsg, std::string *pError = nullptr);
    // The same in two steps, for a sender with several notices on their way
    // over the one ordered connection: BeginFireInfo sends and returns,
    // FinishFireInfo waits for that notice's answer. Every begun notice is
    // finished or abandoned, on the thread that began it.
    bool BeginFireInfo(int cmd, const char *strMsg, int intMsg, ipc::CRpcChannel::CallTicket *ticket,
                       std::string *pError = nullptr);
    bool FinishFireInfo(ipc::CRpcChannel::CallTicket &ticket, std::string *pError = nullptr);
    void AbandonFireInfo(ipc::CRpcChannel::CallTicket &ticket);
    // Announces the main window's native id; runs on a thread of its own so
    // the GUI thread never waits on the host.
    void PostWindowId();
    // Blocks until the window-id notice has been answered or given up.
    void WaitWindowIdSent();
    // Ends the link to the host before quitting: a notice or event waiting
    // for a host that does not answer fails at once instead of at the
    // time-out, and later ones fail without waiting. Safe from any thread.
    void CloseLink();

signals:
    void SigInitParam(std::string strParam);
    void SigShowWindow();
    void SigStartPreview(std::string strParam);
    void SigStartPlayback(std::string strParam);
    void SigStopAllPreview();
    void SigStopAllPlayback();
    void SigCaptureJPG(std::string strParam);
    void SigChangeMode(int iParam);
    void SigWebRequest(std::string strParam);
    // The host closed the pipe or its process is gone; emitted once, from
    // the pipe's thread or the GUI thread.
    void SigLinkEnded(QString reason);

private:
    void Setup(const QString &strCommandLine);
    static void OnMessage(void *user, int cmd, const char *strJson, int intParam, int reserved);
    static void CB_SetParentHwnd(void *user, int hwnd);
    static void CB_SetWndSize(void *user, int left, int top, int width, int height);
    void EndLink(const QString &reason);
    void WatchHostProcess();

    QWidget *m_pMainWindow = nullptr;
    std::unique_ptr<TerminalImply> m_pTerminal;
    bool m_bLinked = false;
    std::mutex m_noticeMutex;
    std::thread m_noticeThread;
    std::atomic<bool> m_bClosing{false};
    std::atomic<bool> m_bEnded{false};
    // The process that started us: the host. Gone when our parent changes.
    qint64 m_hostPid = 0;
};
