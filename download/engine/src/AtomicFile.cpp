/*
 * Replaces files so that a reader or a crash sees either the old content or the new: Write puts
 * the data in a temporary file beside the target, flushes it and renames it over the target, while
 * Replace flushes an already written file and renames it. Both then flush the containing folder so
 * the new name itself lasts. Errors come back as text carrying the errno reason, through an
 * optional out parameter.
 */
#include "download/engine/AtomicFile.h"

#include "suite/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Reads errno when called, so it must come before any other call that could change it.
void SetError(QString *error, const QString &what)
{
    if (error)
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Failures are ignored: the content was already flushed.
void SyncFolder(const QString &filePath)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(filePath).absolutePath());
    const suite::UniqueFd fd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.IsValid())
        ::fsync(fd.Get());
}

} // namespace

bool AtomicFile::Write(const QString &path, const QByteArray &data, mode_t mode, bool forceMode, QString *error)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat st;
    // Unless forceMode, an existing target's permission bits carry over and mode is used only for
    // a new file.
    if (!forceMode && ::stat(target.constData(), &st) == 0)
        mode = st.st_mode & 07777;

    // Beside the target so the rename stays on one file system.
    QByteArray tmpl = target + ".XXXXXX";
    suite::UniqueFd fd(::mkstemp(tmpl.data()));
    if (!fd.IsValid()) {
        SetError(error, QStringLiteral("cannot create a temporary file beside ") + path);
        return false;
    }
    bool ok = ::fchmod(fd.Get(), mode) == 0;
    if (!ok)
        SetError(error, QStringLiteral("cannot set the mode of ") + path);

    const char *p = data.constData();
    qint64 left = data.size();
    while (ok && left > 0) {
        const ssize_t n = ::write(fd.Get(), p, size_t(left));
        // Interrupted writes are retried, and short writes continue from where they stopped; a
        // zero-byte write is reported as ENOSPC.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            SetError(error, QStringLiteral("short write to ") + path);
            ok = false;
            break;
        }
        p += n;
        left -= n;
    }
    if (ok && ::fsync(fd.Get()) != 0) {
        SetError(error, QStringLiteral("cannot flush ") + path);
        ok = false;
    }
    // Closed even after a failure; a close error is reported only when nothing failed before it.
    if (!fd.Close() && ok) {
        SetError(error, QStringLiteral("cannot close ") + path);
        ok = false;
    }
    if (ok && ::rename(tmpl.constData(), target.constData()) != 0) {
        SetError(error, QStringLiteral("cannot replace ") + path);
        ok = false;
    }
    // On any failure the temporary file is removed and the target is left untouched.
    if (!ok) {
        ::unlink(tmpl.constData());
        return false;
    }
    SyncFolder(path);
    return true;
}

bool AtomicFile::Replace(const QString &from, const QString &to, QString *error)
{
    const QByteArray src = QFile::encodeName(from);
    // Renamed only once on disk: a rename that lands before the content
    // would replace the old file with a partly written one after a crash.
    const suite::UniqueFd fd(::open(src.constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsValid() || ::fsync(fd.Get()) != 0) {
        SetError(error, QStringLiteral("cannot flush ") + from);
        return false;
    }
    if (::rename(src.constData(), QFile::encodeName(to).constData()) != 0) {
        SetError(error, QStringLiteral("cannot replace ") + to);
        return false;
    }
    SyncFolder(to);
    return true;
}
