/*
 * Decides whether a downloaded installer may run, and starts it. LaunchDownloadedInstaller builds
 * the path from the settings and opens it once without following a final symbolic link. It then
 * checks owner and permissions with fstat, hashes the whole file, compares the digest with the
 * configured SHA-256 and hands /proc/self/fd/<n> to the starter. Each refusal is logged and
 * reported as an Outcome; every step shares the one descriptor, which UniqueFd closes when the
 * call returns.
 */
#include "CInstallerHook.h"

#include "tressic/Tressic.h"
#include "win32/Process.h"
#include "suite/UniqueFd.h"

#include <QCryptographicHash>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kModule = "CSerrow";

// A failing fstat, a directory or other non-regular file, another owner, or write permission for
// group or others each refuses the file.
bool TrustedFile(int fd)
{
    struct stat st;
    // Anyone else who may write the file could swap what runs.
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
           !(st.st_mode & (S_IWGRP | S_IWOTH));
}

QString Sha256(int fd)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof(buf));
        // An interrupted read is retried. Any other read error yields an empty digest, which never
        // matches, because an empty setting is already refused.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            break;
        hash.addData(buf, static_cast<int>(n));
    }
    // toHex gives lowercase digits, matching the setting that Load lowercases.
    return QString::fromLatin1(hash.result().toHex());
}

bool StartDetached(const QString &program, const QString &argument)
{
    return win32::StartProcess(program.toStdString(), {argument.toStdString()}) > 0;
}

} // namespace

// An empty starter falls back to StartDetached, which counts a positive return from
// win32::StartProcess as started.
CInstallerHook::CInstallerHook(const CWatchSettings &settings, Starter starter)
    : m_settings(settings), m_starter(starter ? std::move(starter) : Starter(StartDetached))
{}

QString CInstallerHook::InstallerPath() const
{
    QString folder = m_settings.installerFolder;
    // An empty folder, as in settings built in code, means the user's download location.
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return folder + "/" + m_settings.installerFileName;
}

CInstallerHook::Outcome CInstallerHook::LaunchDownloadedInstaller()
{
    if (!m_settings.installerEnabled)
        return Outcome::Disabled;
    const QString path = InstallerPath();
    const QByteArray native = path.toUtf8();
    // The checks and the start use one open file, so the file that was
    // checked is the one that runs, even if the name is replaced meanwhile.
    // Not close-on-exec: the child runs it through /proc/self/fd.
    suite::UniqueFd fd(::open(native.constData(), O_RDONLY | O_NOFOLLOW));
    if (fd.Get() < 0 && errno == ELOOP) {
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "installer refused: %s is a symbolic link", native.constData());
        return Outcome::Refused;
    }
    // Any other open failure, not only a missing file, reports NoFile.
    if (fd.Get() < 0)
        return Outcome::NoFile;
    if (!TrustedFile(fd.Get())) {
        TRESSIC_LOGF(TRESSIC_WARN, kModule,
                     "installer refused: not a file of this user, or writable by its group or others");
        return Outcome::Refused;
    }
    const QString digest = Sha256(fd.Get());
    if (m_settings.installerSha256.isEmpty() || digest != m_settings.installerSha256) {
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "installer refused: SHA-256 %s does not match the setting",
                     digest.toLatin1().constData());
        return Outcome::Refused;
    }
    const QString program = QString("/proc/self/fd/%1").arg(fd.Get());
    if (!m_starter(program, path)) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "installer could not be started");
        return Outcome::StartFailed;
    }
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "installer started: %s", native.constData());
    return Outcome::Started;
}
