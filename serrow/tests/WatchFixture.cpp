/*
 * Builds a separate temporary layout for each test: the sibling copy at the root, and the video
 * copy plus a copy of the Serrow program in the vashe subfolder. Both watched copies are
 * serrow-standin, and a free loopback port is written to "<sibling>.port". Start launches a copy
 * with its path as its only argument, then polls the copy's ".log" file until a matching "start
 * <pid>" line is last, and for the sibling also until the port is in use. Log and Count reread
 * that file on every call. The destructor ends whatever still runs under either name.
 */
#include "WatchFixture.h"

#include "portprobe/PortProbe.h"
#include "suite/UniqueFd.h"
#include "win32/Process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTextStream>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Counts the fixtures made by this process, so two fixtures in one run never share program names.
std::atomic<int> g_serial{0};

// Binding port 0 on loopback lets the kernel pick a free port, which getsockname reads back. The
// result is 0 when either call fails, and the constructor treats 0 as invalid.
uint16_t FreePort()
{
    const suite::UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    uint16_t port = 0;
    if (::bind(fd.Get(), reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0 &&
        ::getsockname(fd.Get(), reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    return port;
}

bool CopyProgram(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite an existing file, so any old one is removed first. The copy
    // then gets owner read, write and execute so it can be started.
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

WatchFixture::WatchFixture()
{
    // Short names: the kernel's own name field holds 15 bytes.
    const int serial = g_serial++;
    // For example, pid 41234 with serial 0 gives "SvV41234x0", 10 bytes. The video name starts
    // "SvV" and the sibling name "SvD", so the two never match each other.
    m_video = QString("SvV%1x%2").arg(::getpid()).arg(serial);
    m_sibling = QString("SvD%1x%2").arg(::getpid()).arg(serial);
    m_port = FreePort();
    const QString standin = BinPath("serrow-standin");
    // Each step runs only if every earlier one succeeded, so the first failure leaves m_valid
    // false and skips the rest.
    m_valid = m_dir.isValid() && QDir().mkpath(AppDir()) && m_port != 0 && CopyProgram(standin, VideoPath()) &&
              CopyProgram(standin, SiblingPath()) && CopyProgram(BinPath("Serrow"), AppDir() + "/Serrow");
    QFile port(SiblingPath() + ".port");
    // An open failure or an empty write also makes the fixture invalid.
    m_valid = m_valid && port.open(QIODevice::WriteOnly) && port.write(QByteArray::number(m_port)) > 0;
}

WatchFixture::~WatchFixture()
{
    // Ends any survivors by exact name with 2000 ms as the timeout, so a failed test leaves
    // nothing running for the next one.
    win32::EndProcessesByExactName(m_video.toStdString(), 2000);
    win32::EndProcessesByExactName(m_sibling.toStdString(), 2000);
}

QString WatchFixture::BinPath(const QString &name)
{
    // The build's bin folder comes from SUITE_BIN_DIR; when it is unset the result is "/<name>".
    return QString::fromLocal8Bit(qgetenv("SUITE_BIN_DIR")) + "/" + name;
}

CWatchSettings WatchFixture::Settings() const
{
    CWatchSettings s;
    s.videoProgram = m_video;
    s.siblingProgram = m_sibling;
    s.port = m_port;
    // Short delays keep tests fast. Retries start at the minimum base with a cap of twice that and
    // four attempts, so the retry test expects base, 2*base, 2*base, then 0.
    s.killTimeoutMs = 2000;
    s.repairDelayMs = 200;
    s.retryBaseMs = CWatchSettings::kMinRetryMs;
    s.retryMaxMs = 2 * CWatchSettings::kMinRetryMs;
    s.maxRestartAttempts = 4;
    return s;
}

pid_t WatchFixture::Start(const QString &path, bool listens)
{
    const std::string p = path.toStdString();
    pid_t pid = win32::StartProcess(p, {p});
    const QString name = path.section('/', -1);
    QElapsedTimer t;
    t.start();
    // A start on a loaded machine may take seconds; only one that never comes fails.
    while (t.elapsed() < 30000) {
        // Only the log's last line counts, because earlier runs of the same copy leave older start
        // lines. The trailing space after the pid keeps pid 12 from matching a line for pid 123.
        bool logged = Count(path, "start") > 0 && Log(path).last().startsWith(QString("start %1 ").arg(pid));
        if (logged && (!listens || portprobe::IsLocalPortInUse(m_port)))
            return pid;
        QTest::qWait(10);
    }
    // Gives -1 after 30 s without readiness; callers check for a result above 0.
    return -1;
}

pid_t WatchFixture::StartVideo()
{
    return Start(VideoPath(), false);
}

pid_t WatchFixture::StartSibling()
{
    return Start(SiblingPath(), true);
}

QStringList WatchFixture::Log(const QString &programPath) const
{
    QFile f(programPath + ".log");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A log that cannot be opened reads as no lines, and empty lines are dropped.
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

int WatchFixture::Count(const QString &programPath, const QString &word) const
{
    int n = 0;
    for (const QString &line : Log(programPath))
        n += line.startsWith(word + " ") ? 1 : 0;
    return n;
}

void WatchFixture::RemoveSibling()
{
    QFile::remove(SiblingPath());
}

bool WatchFixture::MakeSiblingEndAtOnce()
{
    // Swaps the sibling for a shell script that exits with status 1. It exists and may be run, so
    // it counts as installed, yet it never stays up or listens.
    QFile::remove(SiblingPath());
    QFile f(SiblingPath());
    return f.open(QIODevice::WriteOnly) && f.write("#!/bin/sh\nexit 1\n") > 0 &&
           (f.close(), f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}
