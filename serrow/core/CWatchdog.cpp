/*
 * Watches a video program and its sibling through an IProcessControl and restarts the sibling when
 * it is down. A repeating poll timer runs RunCheck, which refreshes each program's record and
 * version and the port state, and reports a sibling that is installed but not running;
 * SlotchechProcessExist then starts a restart round. A round ends the video program, starts the
 * sibling and checks again; it then succeeds, gives up, or waits on a single-shot retry timer with
 * a doubling delay. m_phase and m_attempt are shared by all these steps, and the poll timer is
 * stopped during a round. FinishRound is the only way back to Idle and resumes polling, which
 * begins only with Start.
 */
#include "CWatchdog.h"

#include "portprobe/PortProbe.h"
#include "prodversion/ProductVersion.h"
#include "tressic/Tressic.h"

#include <QDebug>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace {

const char *const kModule = "CSerrow";
const char *const kRunning = "正在运行";
const char *const kUnknown = "未知";
const char *const kNotInstalled = "未安装";
// The sibling lies in the folder above the watchdog's own, which has this name.
const QString kWatchdogFolder = QStringLiteral("/vashe");

QByteArray Utf8(const QString &s)
{
    return s.toUtf8();
}

} // namespace

CWatchdog::CWatchdog(const CWatchSettings &settings, const QString &appDir, std::unique_ptr<IProcessControl> control,
                     QObject *parent)
    : QObject(parent), m_settings(settings), m_appDir(appDir), m_control(std::move(control))
{
    m_names[kVideoKey] = m_settings.videoProgram;
    m_names[kSiblingKey] = m_settings.siblingProgram;
    // A version that cannot be read stays empty here and is tried again by each RunCheck.
    for (const auto &entry : m_names)
        m_versions[entry.first] = ReadProductVersion(VersionPath(entry.first));

    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &CWatchdog::SlotchechProcessExist);
    m_pRetryTimer = new QTimer(this);
    m_pRetryTimer->setSingleShot(true);
    connect(m_pRetryTimer, &QTimer::timeout, this, &CWatchdog::RetryRestart);
    m_pRepairTimer = new QTimer(this);
    m_pRepairTimer->setSingleShot(true);
    connect(m_pRepairTimer, &QTimer::timeout, this, &CWatchdog::RestartSibling);
}

CWatchdog::~CWatchdog() = default;

void CWatchdog::Start()
{
    // The floor is applied again because settings built in code skip Load's checks.
    m_pTimer->start(std::max(CWatchSettings::kMinCheckIntervalMs, m_settings.checkIntervalMs));
}

QString CWatchdog::Name(int key) const
{
    auto it = m_names.find(key);
    return it == m_names.end() ? QString() : it->second;
}

QString CWatchdog::VersionPath(int key) const
{
    // The video program lies beside the watchdog, every other one a folder up.
    if (key == kVideoKey)
        return QString("%1/%2").arg(m_appDir, Name(key));
    return QString("%1/../%2").arg(m_appDir, Name(key));
}

QString CWatchdog::ProgramPath(int key) const
{
    // The very files the watchdog starts: a copy of the same name elsewhere
    // (another installation, another session's program) is left alone.
    return key == kVideoKey ? QString("%1/%2").arg(m_appDir, Name(key)) : SiblingStartPath();
}

QString CWatchdog::SiblingStartPath() const
{
    // Only a final "/vashe" goes: ".../vashe-old/vashe" gives ".../vashe-old",
    // the folder the version is read from.
    QString dir = m_appDir;
    // For an appDir of /opt/x/vashe the sibling is /opt/x/<name>; any other appDir keeps the
    // sibling inside appDir itself.
    if (dir.endsWith(kWatchdogFolder))
        dir.chop(kWatchdogFolder.size());
    return dir + "/" + m_settings.siblingProgram;
}

bool CWatchdog::SiblingInstalled() const
{
    const QFileInfo file(SiblingStartPath());
    // A directory, or a file without execute permission, counts as not installed.
    return file.isFile() && file.isExecutable();
}

bool CWatchdog::RefuseWithoutSibling(const char *what)
{
    if (SiblingInstalled())
        return false;
    TRESSIC_LOGF(TRESSIC_WARN, kModule, "%s: %s is not installed, the video program is left running", what,
                 Utf8(SiblingStartPath()).constData());
    // Refreshing the records shows the sibling as not installed, and FinishRound ends any round in
    // progress and resumes polling.
    RunCheck();
    FinishRound();
    return true;
}

QString CWatchdog::ReadProductVersion(const QString &path)
{
    std::string version = prodversion::ReadProductVersion(path.toStdString());
    // An empty result lets RunCheck retry the read; a version that is found gets a trailing
    // newline.
    if (version.empty()) {
        qDebug() << "获取版本字节信息失败!" << path;
        return {};
    }
    return QString::fromStdString(version) + "\n";
}

bool CWatchdog::IsPortInUse()
{
    m_bPortInUse = portprobe::IsLocalPortInUse(m_settings.port);
    return m_bPortInUse;
}

win32::ProcessPresence CWatchdog::IsProcessRunning(int key, stProcessInfo &info)
{
    win32::ProcessPresence presence = m_control->Query(ProgramPath(key));
    if (presence == win32::ProcessPresence::Unknown) {
        info.state = kUnknown;
        return presence;
    }
    info.name = Name(key).toStdString();
    if (presence == win32::ProcessPresence::Running)
        info.state = kRunning;
    return presence;
}

bool CWatchdog::RunCheck()
{
    // This becomes true only for an installed sibling reported as NotRunning; Unknown never starts
    // a restart.
    bool siblingDown = false;
    for (const auto &[key, name] : m_names) {
        QString &version = m_versions[key];
        if (version.isEmpty())
            version = ReadProductVersion(VersionPath(key));
        stProcessInfo info;
        win32::ProcessPresence presence = IsProcessRunning(key, info);
        info.version = version;
        if (key != kVideoKey && presence == win32::ProcessPresence::NotRunning) {
            // Nothing to start: ending the video program for it would serve nothing.
            if (SiblingInstalled())
                siblingDown = true;
            else
                info.state = kNotInstalled;
        }
        m_records[key] = info;
        if (presence == win32::ProcessPresence::Unknown)
            TRESSIC_LOGF(TRESSIC_WARN, kModule, "process list unreadable, %s left as it is", Utf8(name).constData());
    }
    IsPortInUse();
    emit SigRecordsChanged();
    return siblingDown;
}

bool CWatchdog::SlotchechProcessExist()
{
    // A restart or repair under way does its own checks.
    if (m_phase != Phase::Idle) {
        // WaitingRetry counts as busy too, so the retry timer, not the poll, decides the next
        // attempt.
        RunCheck();
        return true;
    }
    if (RunCheck()) {
        // A fresh round starts from attempt 0, which RestartSibling raises to 1.
        m_attempt = 0;
        RestartSibling();
    }
    return true;
}

void CWatchdog::KillProcess(int key, std::function<void()> then)
{
    const QString name = Name(key);
    // With this as the context, the callback is dropped if the watchdog is gone before the end
    // finishes; otherwise `then` runs queued on the GUI thread.
    m_control->EndAsync(ProgramPath(key), this, [name, then = std::move(then)](const win32::EndResult &r) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "%s ended: %d on request, %d killed, %d left", Utf8(name).constData(),
                     r.terminated, r.killed, r.remaining);
        then();
    });
}

bool CWatchdog::RestartSibling()
{
    // Read before RefuseWithoutSibling, because its FinishRound resets the phase to Idle.
    const bool repairing = m_phase == Phase::Repairing;
    if (RefuseWithoutSibling(repairing ? "repair" : "restart")) {
        // The file went while the repair waited: the user asked, so say so.
        if (repairing)
            emit SigRepairRefused();
        return false;
    }
    // Both timers stop, so no poll or pending retry can start a second round while the end runs.
    m_pTimer->stop();
    m_pRetryTimer->stop();
    m_phase = Phase::Restarting;
    ++m_attempt;
    KillProcess(kVideoKey, [this] { StartSiblingAndVerify(); });
    return true;
}

void CWatchdog::StartSiblingAndVerify()
{
    const QString path = SiblingStartPath();
    bool started = m_control->StartDetached(path);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "restart attempt %d: %s %s", m_attempt, Utf8(path).constData(),
                 started ? "started" : "could not be started");
    // The check runs right after the start, so a sibling not yet listed counts as not running and
    // leads to a retry.
    RunCheck();
    const stProcessInfo &sibling = m_records[kSiblingKey];
    if (sibling.state == kRunning) {
        emit SigRestartSucceeded();
        FinishRound();
        return;
    }
    // An unreadable process list gives up at once; a delay of 0 in the signal means no further
    // attempt.
    if (sibling.state == kUnknown || m_attempt >= m_settings.maxRestartAttempts) {
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "sibling still not running after %d attempts, back to the ordinary check",
                     m_attempt);
        emit SigRestartFailed(m_attempt, 0);
        FinishRound();
        return;
    }
    // With the defaults of 5000 and 60000 ms, attempts 1 to 4 wait 5000, 10000, 20000 and 40000
    // ms; attempt 5 reaches the limit of 5 and ends the round instead.
    const int delay = RetryDelayMs(m_attempt);
    TRESSIC_LOGF(TRESSIC_WARN, kModule, "sibling still not running after attempt %d, next in %d ms", m_attempt, delay);
    // The poll timer stays stopped while waiting, so RetryRestart alone continues the round.
    m_phase = Phase::WaitingRetry;
    emit SigRestartFailed(m_attempt, delay);
    m_pRetryTimer->start(delay);
}

void CWatchdog::RetryRestart()
{
    // A sibling that came up late needs no second copy.
    if (RunCheck()) {
        RestartSibling();
        return;
    }
    // Otherwise the sibling is running, not installed or not visible; only the first is reported
    // as a success.
    if (m_records[kSiblingKey].state == kRunning)
        emit SigRestartSucceeded();
    FinishRound();
}

void CWatchdog::FinishRound()
{
    m_phase = Phase::Idle;
    m_attempt = 0;
    m_pTimer->start(std::max(CWatchSettings::kMinCheckIntervalMs, m_settings.checkIntervalMs));
}

int CWatchdog::RetryDelayMs(int attempt) const
{
    // Settings made in code get the floor the settings file has.
    const qint64 cap = std::max(CWatchSettings::kMinRetryMs, m_settings.retryMaxMs);
    qint64 delay = std::max(CWatchSettings::kMinRetryMs, m_settings.retryBaseMs);
    for (int i = 1; i < attempt && delay < cap; ++i)
        delay *= 2;
    return static_cast<int>(std::min<qint64>(delay, cap));
}

void CWatchdog::SlotoneKeyRecover()
{
    // A wait in WaitingRetry may be interrupted: the repair stops the retry timer and starts its
    // own round.
    if (m_phase == Phase::Restarting || m_phase == Phase::Repairing) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "repair already under way");
        return;
    }
    if (RefuseWithoutSibling("repair")) {
        emit SigRepairRefused();
        return;
    }
    m_pTimer->stop();
    m_pRetryTimer->stop();
    m_phase = Phase::Repairing;
    m_attempt = 0;
    // Sibling first, then the video program; the pause runs on a timer so the window stays responsive.
    KillProcess(kSiblingKey,
                [this] { KillProcess(kVideoKey, [this] { m_pRepairTimer->start(m_settings.repairDelayMs); }); });
}
