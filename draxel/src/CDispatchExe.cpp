/*
 * Starts and supervises the external video program, one record per exe type in m_mapExe, each with
 * a process and a pipe service (ST_LINK) that may serve only that process id. Callbacks from the
 * pipe's threads reach the GUI thread through ST_OWNER::Post and carry their link's generation, so
 * reports from a replaced program find no record and are dropped. Commands wait in m_pending until
 * the program reports that it has started (m_bReady). They are then sent on the m_sender worker,
 * which drops any send whose generation no longer matches m_liveGen. A one-second watch timer
 * removes programs that have ended. Releases and destruction end a process on the calling thread
 * after a short grace; the timer and relaunches hand the ending to the m_ender worker.
 */
#include "CDispatchExe.h"

#include "CExeProcess.h"
#include "CWorkerReaper.h"
#include "CenterServiceImply.h"
#include "DraxelJson.h"

#include "ipc/RpcTypes.h"
#include "proto/Commands.h"

#include "tressic/Tressic.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <mutex>

#include <dlfcn.h>

namespace {
const char *kModule = "CVorla";
// Each tick checks every record's process, so an ended program is noticed within about a second.
const int kWatchIntervalMs = 1000;
// A release holds the host's page thread until the program has gone: it
// gets this long to quit cleanly (the program at rest quits within a few
// hundred milliseconds), then it is killed.
const int kReleaseGraceMs = 800;
} // namespace

// The dispatcher as the pipe's threads see it: null once it is being
// destroyed. Posting holds the lock, so the destructor's clearing waits for a
// post in progress and no post starts after it.
struct CDispatchExe::ST_OWNER {
    std::mutex mutex;
    CDispatchExe *pOwner = nullptr;

    // The lock is held across invokeMethod, so the destructor cannot clear pOwner between the null
    // check and the queuing; fn later runs on the owner's thread.
    template <typename Fn> void Post(Fn fn)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (CDispatchExe *owner = pOwner)
            QMetaObject::invokeMethod(
                owner, [owner, fn] { fn(owner); }, Qt::QueuedConnection);
    }
};

// One pipe service with the context its callbacks carry. Destroying it stops
// the service first, so no callback can still see the context.
struct CDispatchExe::ST_LINK {
    std::shared_ptr<ST_OWNER> owner;
    // Taken from ++m_uGeneration in CreateExe; release paths store 0 in m_liveGen so that queued
    // sends for this link fail their generation check.
    quint64 uGen = 0;
    std::unique_ptr<CenterServiceImply> service;
    ~ST_LINK()
    {
        if (service)
            service->Stop();
        service.reset();
    }
};

CDispatchExe::CDispatchExe(QObject *parent)
    : QObject(parent), m_iReleaseGraceMs(kReleaseGraceMs), m_uCallTimeoutMs(ipc::kDefaultCallTimeoutMs),
      m_owner(std::make_shared<ST_OWNER>()), m_sender(std::make_unique<CTaskWorker>()),
      m_ender(std::make_unique<CTaskWorker>())
{
    // Set before any link exists, so every post made from then on has a target until the
    // destructor clears it.
    m_owner->pOwner = this;
    // Resolved once; if it is empty, GetExeName returns empty and every CreateExe fails.
    m_strProgramFolder = LibraryFolder();
    m_watchTimer.setInterval(kWatchIntervalMs);
    connect(&m_watchTimer, &QTimer::timeout, this, &CDispatchExe::OnWatchTimer);
}

CDispatchExe::~CDispatchExe()
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "dispatchexe destroy");
    m_watchTimer.stop();
    // The release ends the last started program, waiting its grace and emitting SigReleaseEnded;
    // DestroyAllExe then removes any records that are left, also waiting. Until pOwner is cleared
    // below, pipe callbacks can still queue calls on this object.
    ReleaseAllExe();
    DestroyAllExe();
    {
        std::lock_guard<std::mutex> lock(m_owner->mutex);
        m_owner->pOwner = nullptr;
    }
    // Sends still queued are dropped (their generation is gone) and the
    // services are stopped behind them; a call in flight ends when its
    // program's link drops, at the latest when the ender has killed it. The
    // GUI thread does not wait for either: the workers are joined elsewhere.
    CWorkerReaper::Retire(std::move(m_sender));
    CWorkerReaper::Retire(std::move(m_ender));
}

QString CDispatchExe::LibraryFolder()
{
    Dl_info info;
    // dladdr on one of this module's own functions gives the path of the shared object that
    // contains this code; its canonical directory is where the program is expected to be.
    if (::dladdr(reinterpret_cast<void *>(&CDispatchExe::LibraryFolder), &info) == 0 || !info.dli_fname) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "GetSelfModuleHandle获取当前dll句柄错误，LastErrorCode:%d", 0);
        return QString();
    }
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir().canonicalPath();
}

QString CDispatchExe::GetExeName(int exeType) const
{
    if (m_strProgramFolder.isEmpty())
        return QString();
    // Only the play type yields a program path; any other type yields the bare folder, which
    // CreateExe rejects.
    if (exeType == EXE_TYPE_PLAY)
        return m_strProgramFolder + QLatin1Char('/') + m_strProgramName;
    return m_strProgramFolder;
}

pid_t CDispatchExe::ExePid(int exeType) const
{
    auto it = m_mapExe.find(exeType);
    return it != m_mapExe.end() && it->second.process ? it->second.process->Pid() : -1;
}

QString CDispatchExe::PipeId(int exeType) const
{
    auto it = m_mapExe.find(exeType);
    return it != m_mapExe.end() ? it->second.strPipeId : QString();
}

int CDispatchExe::GetWinID(int exeType) const
{
    auto it = m_mapExe.find(exeType);
    return it != m_mapExe.end() ? it->second.iWinId : -1;
}

void CDispatchExe::LoadExe(int exeType, QObject *phwnd)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "LoadExe begin");
    // An existing record for the type makes this a no-op, whether or not that program has reported
    // it is ready.
    if (m_mapExe.count(exeType)) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "LoadExe end");
        return;
    }
    // Cleared before the attempt, so a failed start leaves m_bReleased false, but PostCmdToExe
    // still drops commands because no record was added.
    m_bReleased = false;
    ST_EXE_INFO info;
    info.iExeType = exeType;
    info.pParent = phwnd;
    // With no parent, SetExeParentHwnd later emits -1 instead of the program's window id.
    info.bEmbed = phwnd != nullptr;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "LoadExe will create");
    QString strError;
    if (!CreateExe(info, &strError)) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "Create Exe Failed, error = %s", strError.toUtf8().constData());
        return;
    }
    m_lastPid = info.process->Pid();
    // From now on, sends tagged with this link's generation pass the check on the sender thread.
    m_liveGen->store(info.link->uGen);
    m_mapExe[exeType] = std::move(info);
    if (!m_watchTimer.isActive())
        m_watchTimer.start();
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "LoadExe end");
}

// Fills info in place, which lets ReCreateExe reuse the existing map entry; on failure info keeps
// no process or link.
bool CDispatchExe::CreateExe(ST_EXE_INFO &info, QString *pError)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "CreateExe");
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "当前dll路径:%s", m_strProgramFolder.toUtf8().constData());
    const QString strExe = GetExeName(info.iExeType);
    if (strExe.isEmpty() || info.iExeType != EXE_TYPE_PLAY) {
        *pError = QStringLiteral("no program file for type %1").arg(info.iExeType);
        return false;
    }
    info.strPipeId = MakePipeId();
    info.hConnection = nullptr;
    info.iWinId = -1;
    info.eRunState = RunState::NotStarted;

    auto link = std::make_shared<ST_LINK>();
    link->owner = m_owner;
    link->uGen = ++m_uGeneration;
    link->service = std::make_unique<CenterServiceImply>();
    link->service->Client()->SetCallTimeout(m_uCallTimeoutMs);
    // The raw link pointer is the callback's user data, which stays valid while the link lives
    // because the link stops its service before it goes.
    link->service->SetFireInfoCallBack(&CDispatchExe::CB_FireInfo, link.get());
    const quint64 gen = link->uGen;
    std::shared_ptr<ST_OWNER> owner = m_owner;
    // The callback captures the owner and generation rather than the link, so the service it is
    // stored in does not keep its own link alive.
    link->service->SetConnectCallBack([owner, gen](void *hConnection) {
        owner->Post([gen, hConnection](CDispatchExe *self) { self->OnClientConnected(gen, hConnection); });
    });

    // The pipe is served, for this process id only, before the program may
    // run, so its connection always finds its record and no one else's is
    // taken for it.
    auto process = std::make_shared<CExeProcess>();
    const std::string strPipeId = info.strPipeId.toStdString();
    bool bServed = false;
    std::string strErr;
    // The program gets the pipe id followed by a colon as its only argument; the lambda serves the
    // pipe for the new pid, and a false return from it is reported as a failed start.
    const bool bStarted = process->Start(
        strExe.toStdString(), {strPipeId + ":"},
        [&](pid_t pid) {
            link->service->SetAllowedProcessId(pid);
            bServed = link->service->Start(strPipeId);
            return bServed;
        },
        &strErr);
    if (!bStarted) {
        *pError = bServed ? QString::fromStdString(strErr)
                          : QStringLiteral("the pipe %1 could not be served").arg(info.strPipeId);
        // Even a link whose start failed is retired on the sender thread, never destroyed here.
        RetireLink(std::move(link));
        return false;
    }
    info.process = std::move(process);
    info.link = std::move(link);
    info.eRunState = RunState::Started;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "CreateExe pid = %d", static_cast<int>(info.process->Pid()));
    return true;
}

void CDispatchExe::CB_FireInfo(int cmd, const char *strMsg, int intMsg, void *user)
{
    // Runs on the pipe's receive thread, so this function reads only the link and posts a copy of
    // the text; a null message becomes an empty string.
    auto *link = static_cast<ST_LINK *>(user);
    if (!link || !link->owner)
        return;
    const quint64 gen = link->uGen;
    const QString text = strMsg ? QString::fromUtf8(strMsg) : QString();
    // Handled on the GUI thread; this (receive) thread answers the program at once.
    link->owner->Post([gen, cmd, text, intMsg](CDispatchExe *self) { self->OnFireInfo(gen, cmd, text, intMsg); });
}

void CDispatchExe::OnClientConnected(quint64 gen, void *hConnection)
{
    for (auto &entry : m_mapExe) {
        ST_EXE_INFO &info = entry.second;
        // Only the first connection for a generation is kept; a generation without a record (a
        // retired link) is ignored.
        if (info.link && info.link->uGen == gen) {
            if (!info.hConnection)
                info.hConnection = hConnection;
            return;
        }
    }
}

void CDispatchExe::OnFireInfo(quint64 gen, int cmd, const QString &strMsg, int intMsg)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "Fire msg = %d", cmd);
    if (!strMsg.isEmpty())
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "Fire string msg = %s", tressic::MaskSecrets(strMsg.toStdString()).c_str());
    int exeType = EXE_TYPE_NONE;
    // Generations are unique per link, so at most one record matches.
    for (auto &entry : m_mapExe)
        if (entry.second.link && entry.second.link->uGen == gen)
            exeType = entry.first;
    if (exeType == EXE_TYPE_NONE) {
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "Fire msg = %d from a program that is gone, dropped", cmd);
        return;
    }
    if (cmd == ocx::kFireProgramStarted) {
        // For the started report, intMsg carries the program's window id.
        SetExeParentHwnd(exeType, intMsg);
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "FIRE_PVX_PROCESS_START");
    } else if (cmd == ocx::kFireWebEvent) {
        emit SigFireEvent(strMsg, ocx::kFireWebEvent);
    }
}

void CDispatchExe::SetExeParentHwnd(int exeType, int childWid)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "WaitExeRunSucc");
    auto it = m_mapExe.find(exeType);
    if (it == m_mapExe.end())
        return;
    ST_EXE_INFO &info = it->second;
    // If the process ended before its started report was handled, the program is relaunched
    // instead of being marked alive.
    if (!info.process || !info.process->IsRunning()) {
        ReCreateExe(exeType);
        return;
    }
    info.eRunState = RunState::Alive;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "SetExeParentHwnd");
    m_bReady = true;
    info.iWinId = childWid;
    // The id is passed on only for an embedded program; otherwise -1 is emitted.
    emit SigSetChildWndParent(exeType, info.bEmbed ? childWid : -1);
}

void CDispatchExe::ReCreateExe(int exeType)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "ReCreateExe");
    auto it = m_mapExe.find(exeType);
    if (it == m_mapExe.end())
        return;
    ST_EXE_INFO &info = it->second;
    m_bReady = false;
    // With the live generation at 0, sends already queued for the old link are dropped; m_pending
    // is kept for the new program.
    m_liveGen->store(0);
    // Not waited for here: the old process is ended on the ender worker with the full quit
    // timeout.
    EndProcess(std::move(info.process), false);
    RetireLink(std::move(info.link));
    QString strError;
    if (!CreateExe(info, &strError)) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "Create Exe Failed, error = %s", strError.toUtf8().constData());
        // A failed relaunch removes the record and drops pending commands, and m_bReleased then
        // refuses new ones until LoadExe succeeds.
        m_mapExe.erase(it);
        DropPending("the video program could not be started again");
        m_bReleased = true;
        emit SigExeGone(exeType);
        return;
    }
    m_lastPid = info.process->Pid();
    m_liveGen->store(info.link->uGen);
}

void CDispatchExe::PostCmdToExe(int cmd, const std::string &strJson, const std::string &strMsg, int nMsg)
{
    // Commands are refused outright after a release or when there is no play record; before the
    // started report they are queued, and they are sent in FIFO order.
    if (m_bReleased || !m_mapExe.count(EXE_TYPE_PLAY)) {
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "SendExeInfo msg = %d dropped: no video program", cmd);
        return;
    }
    ST_MSG msg;
    msg.iCmd = cmd;
    msg.strJson = strJson;
    msg.strParam = strMsg;
    msg.iMsg = nMsg;
    m_pending.push_back(std::move(msg));
    if (m_bReady)
        DoSendExeInfo();
}

void CDispatchExe::DoSendExeInfo()
{
    while (!m_pending.empty()) {
        // Each SendExeInfo only queues a task, so draining is quick even when the pipe is slow.
        ST_MSG msg = std::move(m_pending.front());
        m_pending.pop_front();
        SendExeInfo(msg);
    }
}

bool CDispatchExe::SendExeInfo(const ST_MSG &msg)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "SendExeInfo msg = %d, exeType = %d", msg.iCmd, EXE_TYPE_PLAY);
    auto it = m_mapExe.find(EXE_TYPE_PLAY);
    if (it == m_mapExe.end() || !it->second.link) {
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "SendExeInfo msg = %d dropped: no video program", msg.iCmd);
        return false;
    }
    // The link, connection and counters are copied into the task so the sender thread never reads
    // m_mapExe.
    std::shared_ptr<ST_LINK> link = it->second.link;
    void *hConnection = it->second.hConnection;
    std::shared_ptr<std::atomic<quint64>> liveGen = m_liveGen;
    std::shared_ptr<std::atomic<int>> inFlight = m_sendsInFlight;
    m_sender->Post([link, hConnection, liveGen, inFlight, msg] {
        // Checked when the task runs, not when it is queued, so a release or relaunch in between
        // drops the send.
        if (liveGen->load() != link->uGen) {
            TRESSIC_LOGF(TRESSIC_WARN, kModule, "SendExeInfo msg = %d dropped: the program is gone", msg.iCmd);
            return;
        }
        std::string strError;
        // m_sendsInFlight counts pipe calls in progress across every task that shares it.
        ++*inFlight;
        const bool bSent =
            link->service->SendMsg(hConnection, msg.iCmd, msg.strJson, msg.strParam, msg.iMsg, &strError);
        --*inFlight;
        if (!bSent)
            TRESSIC_LOGF(TRESSIC_ERROR, kModule, "SendExeInfo msg = %d, exeType = %d failed: %s", msg.iCmd,
                         EXE_TYPE_PLAY, strError.c_str());
        else
            TRESSIC_LOGF(TRESSIC_INFO, kModule, "SendExeInfo msg = %d, exeType = %d end", msg.iCmd, EXE_TYPE_PLAY);
    });
    // True means queued, not delivered; delivery failures are only logged.
    return true;
}

void CDispatchExe::DropPending(const char *why)
{
    for (const ST_MSG &msg : m_pending)
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "SendExeInfo msg = %d dropped: %s", msg.iCmd, why);
    m_pending.clear();
}

void CDispatchExe::RetireLink(std::shared_ptr<ST_LINK> link)
{
    if (!link)
        return;
    // Stopped behind any send already queued for it, never on the thread
    // that delivers its own callbacks.
    if (!m_sender->Post([link]() mutable { link.reset(); }))
        link.reset();
}

int CDispatchExe::ReleaseGraceMs() const
{
    // The smaller of the quit timeout and the release grace, never below 0: with a quit timeout of
    // 3000 it is 800, with 500 it is 500, and with a negative one it is 0.
    return std::max(0, std::min(m_iQuitTimeoutMs, m_iReleaseGraceMs));
}

void CDispatchExe::EndProcess(std::shared_ptr<CExeProcess> process, bool bWait)
{
    if (!process)
        return;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "DestroyExe: %d", static_cast<int>(process->Pid()));
    // The lambda holds a reference to the process, so the process object lives until the ending is
    // finished on whichever thread runs it.
    auto end = [process](int timeoutMs) {
        const bool bQuit = process->Terminate(timeoutMs);
        if (!bQuit)
            TRESSIC_LOGF(TRESSIC_WARN, kModule, "DestroyExe: %d did not quit within %d ms, killed",
                         static_cast<int>(process->Pid()), timeoutMs);
        return bQuit;
    };
    // Its link still serves it meanwhile: a program quitting may still
    // report to the host.
    const int quitTimeoutMs = m_iQuitTimeoutMs;
    // Without bWait the ending goes to the ender worker; only if that post is refused does it run
    // here with the full quit timeout, and then no signal is emitted.
    if (!bWait && m_ender->Post([end, quitTimeoutMs] { end(quitTimeoutMs); }))
        return;
    // On the caller's thread (a release, the control's destruction): a short
    // grace, then the kill.
    const int graceMs = bWait ? ReleaseGraceMs() : quitTimeoutMs;
    const pid_t pid = process->Pid();
    const bool bQuit = end(graceMs);
    if (bWait)
        emit SigReleaseEnded(static_cast<qint64>(pid), graceMs, !bQuit);
}

void CDispatchExe::RemoveRecord(int exeType, bool bLog, bool bWait)
{
    auto it = m_mapExe.find(exeType);
    if (it == m_mapExe.end())
        return;
    if (bLog)
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "destroy = %d, type = %d", static_cast<int>(m_mapExe.size()), exeType);
    // The record is erased before the program is ended, so anything that runs during the ending or
    // on SigExeGone sees no record for this type.
    ST_EXE_INFO info = std::move(it->second);
    m_mapExe.erase(it);
    EndProcess(std::move(info.process), bWait);
    RetireLink(std::move(info.link));
    emit SigExeGone(exeType);
}

void CDispatchExe::ReleaseAllExe()
{
    std::vector<int> types;
    // Only records whose pid matches the program started last are released; any others stay, and
    // they keep the watch timer running.
    for (auto &entry : m_mapExe)
        if (entry.second.process && entry.second.process->Pid() == m_lastPid)
            types.push_back(entry.first);
    for (int type : types)
        RemoveRecord(type, true, true);
    // Nothing queued for the old program may reach a new one.
    m_liveGen->store(0);
    DropPending("the video program was released");
    m_bReady = false;
    // After a release PostCmdToExe refuses commands until LoadExe succeeds again.
    m_bReleased = true;
    if (m_mapExe.empty())
        m_watchTimer.stop();
}

void CDispatchExe::DestroyAllExe()
{
    // Each pass removes the first record and waits for its program, so the loop ends when the map
    // is empty.
    while (!m_mapExe.empty())
        RemoveRecord(m_mapExe.begin()->first, false, true);
    m_liveGen->store(0);
    m_bReady = false;
    m_watchTimer.stop();
}

void CDispatchExe::DestroyPlayExe()
{
    // Only the play record is removed; the watch timer keeps running for any others.
    RemoveRecord(EXE_TYPE_PLAY, false, true);
    m_liveGen->store(0);
    m_bReady = false;
}

void CDispatchExe::OnWatchTimer()
{
    std::vector<int> gone;
    // Ended types are collected first because RemoveRecord erases entries from the map.
    for (auto &entry : m_mapExe)
        if (!entry.second.process || !entry.second.process->IsRunning())
            gone.push_back(entry.first);
    for (int type : gone) {
        const ST_EXE_INFO &info = m_mapExe[type];
        // The pid and wait status are read before the record is removed, while its process is
        // still available.
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "the video program %d has ended by itself (status %d)",
                     info.process ? static_cast<int>(info.process->Pid()) : -1,
                     info.process ? info.process->WaitStatus() : -1);
        // Without waiting: the ending goes to the ender worker, and the link is retired on the
        // sender worker.
        RemoveRecord(type, false, false);
        m_liveGen->store(0);
        DropPending("the video program has ended");
        m_bReady = false;
        m_bReleased = true;
    }
    if (m_mapExe.empty())
        m_watchTimer.stop();
}
