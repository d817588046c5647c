/*
 * Runs the video program end to end for tests. The constructor builds a temporary application
 * folder beside the build's program folder, with links to the shipped files and a settings file.
 * Start then launches the host in a session of its own under an X server script, optionally behind
 * openbox. Script lines go to the host's standard input; each JSON object line it prints is kept
 * in order, so tests wait for and search lines by index. The program's process, log and
 * environment are found through /proc and the log folder. Finish or the destructor end the whole
 * session.
 */
#include "CE2eHarness.h"

#include "win32/Profile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcessEnvironment>

#include <csignal>
#include <unistd.h>

namespace {

// What an installation of the video program and its host ships (the install
// component "video"): the programs, their libraries, the translation, the
// error texts and the skin packages. Nothing else of the build's program
// folder (tests, files tests left there) reaches the application folder.
bool IsShipped(const QFileInfo &entry)
{
    // Only the "rcc" folder (the skin packages) is shipped; files must match one of the fixed
    // names or look like "lib*.so".
    const QString name = entry.fileName();
    if (entry.isDir())
        return name == QLatin1String("rcc");
    return name == QLatin1String("draxel-host") || name == QLatin1String("Vorla") ||
           name == QLatin1String("vorla_zh.qm") || name == QLatin1String("errConfig.ini") ||
           (name.startsWith(QLatin1String("lib")) && name.endsWith(QLatin1String(".so")));
}

// A copy is tried when the hard link fails, for example across file systems; QFile::copy does not
// overwrite, so both fail when the target already exists.
bool LinkOrCopy(const QString &from, const QString &to)
{
    // A hard link keeps the folder cheap; the program then sees this folder
    // as its own (its path resolves here, not to the build).
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return QFile::copy(from, to);
}

// Each thread of the process lists the children it forked, as space-separated pids in
// /proc/PID/task/TID/children. A process that is gone gives an empty list.
QList<qint64> ChildrenOf(qint64 pid)
{
    QList<qint64> out;
    QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task) + QStringLiteral("/children"));
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &child : file.readAll().split(' '))
                if (!child.trimmed().isEmpty())
                    out.push_back(child.trimmed().toLongLong());
    }
    return out;
}

// The kernel's process name, or empty when the process is gone; VorlaPid compares it with "Vorla".
QString NameOf(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : QString();
}

// Runs its arguments once openbox manages the screen (it names its check
// window on the root window), at most 20 s later; openbox's files go to the
// run's folder ($0).
const char kWithWindowManager[] =
    "mkdir -p \"$0/openbox\" && "
    "XDG_CONFIG_HOME=\"$0/openbox\" XDG_CACHE_HOME=\"$0/openbox\" XDG_DATA_HOME=\"$0/openbox\" "
    "openbox --sm-disable >\"$0/openbox.log\" 2>&1 & "
    "n=0; until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do "
    "n=$((n + 1)); if [ $n -gt 200 ]; then echo 'openbox did not start:' >&2; cat \"$0/openbox.log\" >&2; exit 97; fi; "
    "sleep 0.1; done; exec \"$@\"";

} // namespace

CE2eHarness::CE2eHarness()
{
    const QString binDir = qEnvironmentVariable("SUITE_BIN_DIR");
    // Inside the build tree, so that hard links work.
    m_appDir = std::make_unique<QTemporaryDir>(binDir + QStringLiteral("/../e2e-XXXXXX"));
    // On any early return m_bValid stays false, so Start refuses to run and m_strWhy tells why.
    if (!m_appDir->isValid()) {
        m_strWhy = QStringLiteral("no temporary folder beside %1").arg(binDir);
        return;
    }
    const QString root = m_appDir->path();
    // The run folder becomes XDG_RUNTIME_DIR in Start, which must be owned by the user with mode
    // 0700; logs becomes TRESSIC_LOG_DIR.
    if (!QDir(root).mkpath(QStringLiteral("run")) || !QDir(root).mkpath(QStringLiteral("logs")) ||
        !QFile::setPermissions(root + QStringLiteral("/run"),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        m_strWhy = QStringLiteral("cannot make the run and log folders");
        return;
    }
    if (!LinkBinaries(binDir))
        return;
    // Written only after the files are placed, into Vorla.ini in the application folder.
    WriteSetting(QStringLiteral("Ability"), QStringLiteral("openSound"), QStringLiteral("1"));
    m_bValid = true;
}

CE2eHarness::~CE2eHarness()
{
    // Ends the whole session only while the host still runs; after a clean Finish there is nothing
    // to kill.
    if (m_host && m_host->state() != QProcess::NotRunning)
        KillAll();
}

bool CE2eHarness::LinkBinaries(const QString &binDir)
{
    return PlaceShippedFiles(binDir, m_appDir->path(), &m_strWhy);
}

bool CE2eHarness::PlaceShippedFiles(const QString &binDir, const QString &appDir, QString *why)
{
    // Files get hard links or copies; QFile::link makes a symbolic link, which is how "rcc" is
    // placed.
    const QFileInfoList entries = QDir(binDir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (!IsShipped(entry))
            continue;
        const QString target = appDir + QLatin1Char('/') + entry.fileName();
        // Folders hold read-only resources: one link to each is enough.
        const bool ok = entry.isDir() ? QFile::link(entry.absoluteFilePath(), target)
                                      : LinkOrCopy(entry.absoluteFilePath(), target);
        // Stops at the first entry that cannot be placed; entries placed before it stay in the
        // folder.
        if (!ok) {
            if (why)
                *why = QStringLiteral("cannot place %1 in %2").arg(entry.fileName(), appDir);
            return false;
        }
    }
    return true;
}

void CE2eHarness::WriteSetting(const QString &group, const QString &key, const QString &value)
{
    win32::WritePrivateProfileString(group.toUtf8().constData(), key.toUtf8().constData(), value.toUtf8().constData(),
                                     (AppDir() + QStringLiteral("/Vorla.ini")).toUtf8().constData());
}

QString CE2eHarness::ReadSetting(const QString &group, const QString &key) const
{
    char buf[256] = {0};
    // Values longer than 254 bytes are cut short, and the buffer's last byte stays zero; a missing
    // key gives an empty string.
    win32::GetPrivateProfileString(group.toUtf8().constData(), key.toUtf8().constData(), "", buf, sizeof(buf) - 1,
                                   (AppDir() + QStringLiteral("/Vorla.ini")).toUtf8().constData());
    return QString::fromUtf8(buf);
}

void CE2eHarness::SetEnvironment(const QString &name, const QString &value)
{
    // Applied by the next Start after the system environment, so it overrides it; a name set twice
    // ends with the later value.
    m_environment.push_back({name, value});
}

bool CE2eHarness::Start(const QStringList &hostArgs)
{
    if (!m_bValid)
        return false;
    const QString root = AppDir();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    env.insert(QStringLiteral("TRESSIC_LOG_DIR"), root + QStringLiteral("/logs"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    // Without DISPLAY the program cannot reach the user's screen, only the X server that the
    // script starts.
    env.remove(QStringLiteral("DISPLAY"));
    for (const auto &entry : m_environment)
        env.insert(entry.first, entry.second);
    m_host = std::make_unique<QProcess>();
    m_host->setProcessEnvironment(env);
    m_host->setWorkingDirectory(root);
    // A session of its own, so that the X server, the host and the program
    // can be ended together.
    // The X server picks a free display itself, so runs side by side never
    // share one.
    QStringList args{QStringLiteral("bash"), QStringLiteral(SUITE_X_SERVER_SCRIPT), QStringLiteral("-s"),
                     QStringLiteral("-screen 0 1600x1000x24")};
    // The wrapper gets root as $0 (for openbox's files) and the host command line as "$@", which
    // it execs once openbox is up.
    if (m_bWindowManager)
        args << QStringLiteral("sh") << QStringLiteral("-c") << QLatin1String(kWithWindowManager) << root;
    args << root + QStringLiteral("/draxel-host") << QStringLiteral("--timeout") << QStringLiteral("300000");
    // setsid makes the started process lead its own session and group, so KillAll can signal
    // everything under it through the group id, which is that process's pid.
    m_host->start(QStringLiteral("setsid"), args + hostArgs);
    if (!m_host->waitForStarted(10000)) {
        m_strWhy = QStringLiteral("the host did not start: %1").arg(m_host->errorString());
        return false;
    }
    return true;
}

// Each line is sent with a newline. A "quit" is remembered, so Finish does not send it a second
// time.
void CE2eHarness::Send(const QString &scriptLine)
{
    if (!m_host)
        return;
    if (scriptLine.trimmed() == QLatin1String("quit"))
        m_bQuitSent = true;
    m_host->write(scriptLine.toUtf8() + '\n');
    m_host->waitForBytesWritten(5000);
}

void CE2eHarness::ReadLines()
{
    // Standard output is kept in m_partial until a newline ends a line, so a line cut across reads
    // is parsed whole; standard error is only collected.
    m_partial += m_host->readAllStandardOutput();
    m_strStderr += QString::fromUtf8(m_host->readAllStandardError());
    int end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        const QByteArray line = m_partial.left(end);
        m_partial.remove(0, end + 1);
        // Lines that are not a JSON object, such as plain log text or arrays, are dropped and do
        // not take an index in m_lines.
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            m_lines.push_back(doc.object());
    }
}

void CE2eHarness::Poll()
{
    if (m_host)
        ReadLines();
}

// Checks lines from fromIndex on, each only once, and returns a copy of the first match. A timeout
// of 0 still checks what has arrived; an exited host ends the wait at once.
std::optional<QJsonObject> CE2eHarness::WaitFor(const Match &match, int timeoutMs, int fromIndex)
{
    if (!m_host)
        return std::nullopt;
    QDeadlineTimer deadline(timeoutMs);
    int next = fromIndex;
    for (;;) {
        ReadLines();
        for (; next < m_lines.size(); ++next)
            if (match(m_lines[next]))
                return m_lines[next];
        if (deadline.hasExpired() || m_host->state() == QProcess::NotRunning)
            return std::nullopt;
        // At least 1 ms, so a deadline that is about to run out does not turn into an endless
        // wait.
        m_host->waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    }
}

std::optional<QJsonObject> CE2eHarness::WaitForEvent(const QString &eventName, int timeoutMs, int fromIndex)
{
    return WaitFor([&eventName](const QJsonObject &line) { return EventName(line) == eventName; }, timeoutMs,
                   fromIndex);
}

QString CE2eHarness::EventName(const QJsonObject &line)
{
    return line.value(QStringLiteral("event")).toObject().value(QStringLiteral("eventName")).toString();
}

// Returns the inner "event" objects, whereas WaitFor and WaitForEvent return the whole line.
QList<QJsonObject> CE2eHarness::Events(const QString &eventName, int fromIndex) const
{
    QList<QJsonObject> out;
    for (int i = fromIndex; i < m_lines.size(); ++i)
        if (EventName(m_lines[i]) == eventName)
            out.push_back(m_lines[i].value(QStringLiteral("event")).toObject());
    return out;
}

QList<QJsonObject> CE2eHarness::PageLines(const QString &kind, const QString &callBack, int fromIndex) const
{
    QList<QJsonObject> out;
    for (int i = fromIndex; i < m_lines.size(); ++i)
        if (m_lines[i].value(QStringLiteral("page")).toString() == kind &&
            m_lines[i].value(QStringLiteral("callBack")).toString() == callBack)
            out.push_back(m_lines[i]);
    return out;
}

QString CE2eHarness::VorlaLog() const
{
    // A busy run rolls the log over (Vorla.log.1 is the newest backup): a
    // line written just before a roll is found in the backups.
    const QString path = AppDir() + QStringLiteral("/logs/Vorla.log");
    QByteArray text;
    // Reads the backups from .5 down to .1, then the current log, so the text is oldest first;
    // files that are missing are skipped.
    for (int i = 5; i >= 0; --i) {
        QFile log(i == 0 ? path : path + QLatin1Char('.') + QString::number(i));
        if (log.open(QIODevice::ReadOnly))
            text += log.readAll();
    }
    return QString::fromUtf8(text);
}

QStringList CE2eHarness::Tips() const
{
    // The tip layer logs each tip as "ShowTip kind=K time=Tms text=TEXT".
    static const QLatin1String kMark("ShowTip kind=");
    static const QLatin1String kText(" text=");
    QStringList tips;
    for (const QString &line : VorlaLog().split(QLatin1Char('\n'))) {
        const int mark = line.indexOf(kMark);
        const int text = mark < 0 ? -1 : line.indexOf(kText, mark);
        // The text is searched only after the mark: "ShowTip kind=info time=2000ms text=Done"
        // gives "Done".
        if (text >= 0)
            tips.push_back(line.mid(text + kText.size()));
    }
    return tips;
}

qint64 CE2eHarness::VorlaPid() const
{
    if (!m_host || m_host->state() == QProcess::NotRunning)
        return 0;
    // The X server's script, then the host, then the program.
    QList<qint64> level{m_host->processId()};
    // Searches down at most four levels and returns the first child named Vorla; 0 when the host
    // is not running or no such process is found.
    for (int depth = 0; depth < 4 && !level.isEmpty(); ++depth) {
        QList<qint64> next;
        for (qint64 pid : level)
            for (qint64 child : ChildrenOf(pid)) {
                if (NameOf(child) == QLatin1String("Vorla"))
                    return child;
                next.push_back(child);
            }
        level = next;
    }
    return 0;
}

bool CE2eHarness::VorlaRunning() const
{
    return VorlaPid() != 0;
}

bool CE2eHarness::HostRunning() const
{
    return m_host && m_host->state() != QProcess::NotRunning;
}

QProcessEnvironment CE2eHarness::VorlaEnvironment() const
{
    QProcessEnvironment env;
    const qint64 pid = VorlaPid();
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (pid == 0 || !file.open(QIODevice::ReadOnly))
        return env;
    // The entries are NUL-separated "NAME=VALUE" pairs; one without '=', or starting with it, is
    // skipped. An empty result means the program was not found.
    for (const QByteArray &entry : file.readAll().split('\0')) {
        const int equals = entry.indexOf('=');
        if (equals > 0)
            env.insert(QString::fromUtf8(entry.left(equals)), QString::fromUtf8(entry.mid(equals + 1)));
    }
    return env;
}

bool CE2eHarness::WaitVorlaGone(int timeoutMs)
{
    constexpr int kLookEveryMs = 50; // the process table has no signal to wait on
    QDeadlineTimer deadline(timeoutMs);
    // Poll keeps m_lines filling while it waits, so lines printed as the program ends are not
    // lost.
    while (VorlaRunning()) {
        if (deadline.hasExpired())
            return false;
        if (m_host && m_host->state() != QProcess::NotRunning)
            m_host->waitForReadyRead(kLookEveryMs);
        Poll();
    }
    return true;
}

// -1 when nothing matches; a found index can be passed as fromIndex to later waits.
int CE2eHarness::IndexOf(const Match &match, int fromIndex) const
{
    for (int i = fromIndex; i < m_lines.size(); ++i)
        if (match(m_lines[i]))
            return i;
    return -1;
}

int CE2eHarness::Finish(int timeoutMs)
{
    if (!m_host)
        return -1;
    // Closing standard input after "quit" lets a host that reads until end of input stop as well.
    if (!m_bQuitSent)
        Send(QStringLiteral("quit"));
    m_host->closeWriteChannel();
    QDeadlineTimer deadline(timeoutMs);
    while (m_host->state() != QProcess::NotRunning && !deadline.hasExpired()) {
        m_host->waitForFinished(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        ReadLines();
    }
    // A host still running after the deadline has its whole session killed and counts as -1.
    if (m_host->state() != QProcess::NotRunning) {
        KillAll();
        return -1;
    }
    ReadLines();
    // Only a normal exit gives the host's exit code; a crash or signal gives -1.
    return m_host->exitStatus() == QProcess::NormalExit ? m_host->exitCode() : -1;
}

void CE2eHarness::KillAll()
{
    // Asked first, so the X server's script removes its folder from the
    // temporary folder; a stopped peer is woken to hear it.
    constexpr int kAskedEndMs = 3000;
    // The group id equals this pid because setsid made the process lead its own group, so -group
    // reaches the X server, the host and the program.
    const qint64 group = m_host->processId();
    if (group > 0) {
        ::kill(static_cast<pid_t>(-group), SIGTERM);
        ::kill(static_cast<pid_t>(-group), SIGCONT);
    }
    // SIGKILL follows only when the group has not ended within kAskedEndMs of SIGTERM.
    if (!m_host->waitForFinished(kAskedEndMs) && group > 0)
        ::kill(static_cast<pid_t>(-group), SIGKILL);
    m_host->waitForFinished(5000);
}
