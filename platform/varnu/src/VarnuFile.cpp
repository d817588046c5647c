/*
 * Maps the portable file calls onto POSIX descriptors. The VARNU_FILE handle is the descriptor
 * itself, so what VARNU_OpenFile returns goes straight to read, write and close. Every failure
 * becomes -1, and open, read and write are retried when a signal interrupts them.
 */
#include "varnu/Varnu.h"

#include "suite/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

VARNU_FILE VARNU_OpenFile(const char *path, int flags, int mode)
{
    if (!path || !*path)
        return VARNU_INVALID_FILE;
    // Append counts as writing, and with neither bit set the file opens read-only; 22 gives
    // O_WRONLY, O_CREAT and O_TRUNC, plus O_CLOEXEC below.
    const bool rd = flags & VARNU_FILE_READ;
    const bool wr = flags & (VARNU_FILE_WRITE | VARNU_FILE_APPEND);
    int oflags = rd && wr ? O_RDWR : wr ? O_WRONLY : O_RDONLY;
    if (flags & VARNU_FILE_CREATE)
        oflags |= O_CREAT;
    if (flags & VARNU_FILE_APPEND)
        oflags |= O_APPEND;
    // Truncate needs a write access and exclusive needs create; otherwise the bit is dropped.
    if ((flags & VARNU_FILE_TRUNCATE) && wr)
        oflags |= O_TRUNC;
    if ((flags & VARNU_FILE_EXCL) && (flags & VARNU_FILE_CREATE))
        oflags |= O_EXCL;
    oflags |= O_CLOEXEC;
    // Only the nine permission bits pass; the default bit or zero gives 0666, which the system
    // then narrows by the umask.
    mode_t perm = static_cast<mode_t>(mode & 0777);
    if ((mode & VARNU_FILE_PERM_DEFAULT) || perm == 0)
        perm = 0666;
    int fd;
    do {
        fd = ::open(path, oflags, perm);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? VARNU_INVALID_FILE : fd;
}

long VARNU_WriteFile(VARNU_FILE file, const void *data, std::size_t length)
{
    if (file < 0 || (!data && length))
        return -1;
    const char *p = static_cast<const char *>(data);
    std::size_t done = 0;
    // write may store fewer bytes than asked, so the loop resumes from done until all are out; a
    // zero length returns 0 without calling write.
    while (done < length) {
        ssize_t n = ::write(file, p + done, length - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

long VARNU_ReadFile(VARNU_FILE file, void *data, std::size_t length)
{
    if (file < 0 || (!data && length))
        return -1;
    // A single read, so a count shorter than length is not an error.
    ssize_t n;
    do {
        n = ::read(file, data, length);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<long>(n);
}

int VARNU_CloseFile(VARNU_FILE file)
{
    if (file < 0)
        return -1;
    // The descriptor is gone after close even when it reports EINTR.
    return suite::UniqueFd(file).Close() || errno == EINTR ? 0 : -1;
}

int VARNU_DeleteFile(const char *path)
{
    if (!path || !*path)
        return -1;
    return ::unlink(path) == 0 ? 0 : -1;
}
