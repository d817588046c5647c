/*
 * Connects the program to its host over a named pipe and turns the traffic both ways into Qt
 * terms. Setup takes the pipe id from the command line, builds the terminal, installs the
 * callbacks and connects. Once linked, it announces the window id from a worker thread and watches
 * the parent process. Commands arriving through OnMessage become signals, and notices to the host
 * go through the fire methods, which refuse when there is no link. The link's end, whether the
 * pipe closes or the parent changes, is reported once through SigLinkEnded. Shutdown runs
 * CloseLink, then joins the notice thread, then drops the terminal.
 */
#include "hostlink/CommunicationWithOcx.h"

#include "hostlink/TerminalImply.h"
#include "proto/Commands.h"

#include "tressic/Tressic.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

namespace {
const char *kModule = "CVorla";
const int kAnnounceDelayMs = 10;
// A host killed outright may leave the pipe to a grandchild; its process
// ending is noticed within this time as well.
const int kHostWatchMs = 500;
} // namespace

CommunicationWithOcx::CommunicationWithOcx(QWidget *pMainWindow)
    : CommunicationWithOcx(pMainWindow, CommandLineOfProcess())
{}

CommunicationWithOcx::CommunicationWithOcx(QWidget *pMainWindow, const QString &strCommandLine)
    : QObject(nullptr), m_pMainWindow(pMainWindow)
{
    Setup(strCommandLine);
}

CommunicationWithOcx::~CommunicationWithOcx()
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "pbprotobuf fini init");
    // A notice still waiting for the host ends with the link, not at its time-out.
    CloseLink();
    // The notice thread calls into m_pTerminal, so it is joined before the terminal is destroyed.
    WaitWindowIdSent();
    m_pTerminal.reset();
}

QString CommunicationWithOcx::CommandLineOfProcess()
{
    // The host passes the pipe id as the only argument; the program name is
    // not part of what it wrote.
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    return args.join(QLatin1Char(' '));
}

// For example "{ABC}:extra:more" gives "{ABC}", text without a colon is returned whole, and ":"
// gives an empty id.
QString CommunicationWithOcx::PipeTextFromCommandLine(const QString &strCommandLine)
{
    const int colon = strCommandLine.indexOf(QLatin1Char(':'));
    return colon >= 0 ? strCommandLine.left(colon) : strCommandLine;
}

void CommunicationWithOcx::Setup(const QString &strCommandLine)
{
    const QString strPipe = PipeTextFromCommandLine(strCommandLine);
    m_pTerminal = std::make_unique<TerminalImply>();
    // Callbacks are in place before the pipe connects, so no early command
    // can find them missing.
    m_pTerminal->SetParentHwndCallBack(&CommunicationWithOcx::CB_SetParentHwnd, this);
    m_pTerminal->SetWndSizeCallBack(&CommunicationWithOcx::CB_SetWndSize, this);
    m_pTerminal->SetMsgInfoCallBack(&CommunicationWithOcx::OnMessage, this);
    m_pTerminal->SetLinkEndedCallback([this] { EndLink(QStringLiteral("pipe closed by the host")); });
    // An empty id is not tried at all, and m_bLinked stays false. Every fire call then fails with
    // "no host link".
    if (!strPipe.isEmpty() && m_pTerminal->InitTransfer(strPipe.toStdString())) {
        m_bLinked = true;
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "protobuf init success");
    } else {
        // The argument comes from outside: logged masked and escaped, on one line.
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "host pipe \"%s\" could not be reached; running without a host",
                     tressic::MaskSecrets(strPipe.toStdString()).c_str());
    }
    if (m_bLinked) {
        // The timer fires only once the event loop runs, so the announcement never goes out from
        // inside the constructor.
        QTimer::singleShot(kAnnounceDelayMs, this, [this] { PostWindowId(); });
        WatchHostProcess();
    }
}

void CommunicationWithOcx::WatchHostProcess()
{
    // If the parent id is already 1 or less, there is no host process to watch and no timer is
    // started.
    m_hostPid = static_cast<qint64>(::getppid());
    if (m_hostPid <= 1)
        return;
    auto *timer = new QTimer(this);
    timer->setInterval(kHostWatchMs);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        // A changed parent id means the host ended and the program was adopted elsewhere. Stopping
        // the timer keeps it from reporting again.
        if (static_cast<qint64>(::getppid()) == m_hostPid)
            return;
        timer->stop();
        EndLink(QStringLiteral("host process %1 gone").arg(m_hostPid));
    });
    timer->start();
}

void CommunicationWithOcx::EndLink(const QString &reason)
{
    // CloseLink sets m_bClosing, so closing the link on purpose is not reported. The exchange lets
    // only the first report through, whether it comes from the pipe's callback or from the watch
    // timer.
    if (m_bClosing.load() || m_bEnded.exchange(true))
        return;
    TRESSIC_LOGF(TRESSIC_WARN, kModule, "host link ended: %s", reason.toStdString().c_str());
    emit SigLinkEnded(reason);
}

bool CommunicationWithOcx::PostFireInfo(int cmd, const char *strMsg, int intMsg, std::string *pError)
{
    if (!m_pTerminal || !m_bLinked) {
        if (pError)
            *pError = "no host link";
        return false;
    }
    // The terminal sends and then collects the answer, so this call returns only once the call is
    // over.
    return m_pTerminal->PostFire(cmd, strMsg, intMsg, pError);
}

bool CommunicationWithOcx::BeginFireInfo(int cmd, const char *strMsg, int intMsg, ipc::CRpcChannel::CallTicket *ticket,
                                         std::string *pError)
{
    if (!m_pTerminal || !m_bLinked) {
        if (pError)
            *pError = "no host link";
        return false;
    }
    return m_pTerminal->BeginFire(cmd, strMsg, intMsg, ticket, pError);
}

bool CommunicationWithOcx::FinishFireInfo(ipc::CRpcChannel::CallTicket &ticket, std::string *pError)
{
    // Unlike the other fire calls, finishing needs only the terminal, so a ticket already begun
    // can still be completed.
    if (!m_pTerminal) {
        if (pError)
            *pError = "no host link";
        return false;
    }
    return m_pTerminal->FinishFire(ticket, pError);
}

void CommunicationWithOcx::AbandonFireInfo(ipc::CRpcChannel::CallTicket &ticket)
{
    if (m_pTerminal)
        m_pTerminal->AbandonFire(ticket);
}

void CommunicationWithOcx::PostWindowId()
{
    // winId is read here on the calling thread and copied into the worker, which never touches the
    // widget.
    if (!m_pMainWindow || !m_bLinked)
        return;
    const int wid = static_cast<int>(m_pMainWindow->winId());
    std::lock_guard<std::mutex> lock(m_noticeMutex);
    // Assigning to a std::thread that is still joinable would terminate the program, so any
    // earlier notice is joined first, under the same mutex that WaitWindowIdSent takes.
    if (m_noticeThread.joinable())
        m_noticeThread.join();
    m_noticeThread = std::thread([this, wid] {
        std::string error;
        if (PostFireInfo(ocx::kFireProgramStarted, nullptr, wid, &error))
            TRESSIC_LOGF(TRESSIC_INFO, kModule, "window id %d announced", wid);
        else
            TRESSIC_LOGF(TRESSIC_ERROR, kModule, "window id %d not announced: %s", wid, error.c_str());
    });
}

void CommunicationWithOcx::CloseLink()
{
    // The flag is set before the transfer closes, so a link-ended callback raised by the close
    // finds it set.
    m_bClosing.store(true);
    if (m_pTerminal)
        m_pTerminal->CloseTransfer();
}

void CommunicationWithOcx::WaitWindowIdSent()
{
    std::lock_guard<std::mutex> lock(m_noticeMutex);
    if (m_noticeThread.joinable())
        m_noticeThread.join();
}

void CommunicationWithOcx::OnMessage(void *user, int cmd, const char *strJson, int intParam, int)
{
    // user is the pointer given in Setup. Commands not named below are ignored, and so is the JSON
    // of the commands that carry none.
    auto *self = static_cast<CommunicationWithOcx *>(user);
    if (!self)
        return;
    switch (cmd) {
    case ocx::kCmdShowWindow:
        emit self->SigShowWindow();
        break;
    case ocx::kCmdStopAllPreview:
        emit self->SigStopAllPreview();
        break;
    case ocx::kCmdStopAllPlayback:
        emit self->SigStopAllPlayback();
        break;
    case ocx::kCmdChangeMode:
        // An absent integer arrives as 0, so a mode change without one emits 0.
        emit self->SigChangeMode(intParam);
        break;
    case ocx::kCmdInitParam:
    case ocx::kCmdStartPreview:
    case ocx::kCmdStartPlayback:
    case ocx::kCmdCaptureJpg:
    case ocx::kCmdWebRequest: {
        // A command that needs text but arrives without JSON emits nothing.
        if (!strJson)
            break;
        const std::string text(strJson);
        if (cmd == ocx::kCmdInitParam)
            emit self->SigInitParam(text);
        else if (cmd == ocx::kCmdStartPreview)
            emit self->SigStartPreview(text);
        else if (cmd == ocx::kCmdStartPlayback)
            emit self->SigStartPlayback(text);
        else if (cmd == ocx::kCmdCaptureJpg)
            emit self->SigCaptureJPG(text);
        else
            emit self->SigWebRequest(text);
        break;
    }
    default:
        break;
    }
}

// Only logged: the host's window handle and size have no effect on the program.
void CommunicationWithOcx::CB_SetParentHwnd(void *, int)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "CommunicationWithOcx::CB_SetParentHwnd");
}

void CommunicationWithOcx::CB_SetWndSize(void *, int, int, int, int)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "CommunicationWithOcx::CB_SetWndSize");
}
