// Portable runtime: files, semaphores and the program's own path, with the
// return conventions the callers rely on (-1 on failure).
#pragma once

#include <cstddef>
#include <string>

#include "varnu/VarnuMutex.h"

// Results of the semaphore calls.
enum { VARNU_OK = 0, VARNU_TIMEOUT = 1, VARNU_ERROR = -1 };

// Open flags; callers pass them or-ed together (22 = write, create, truncate).
enum {
    VARNU_FILE_READ = 0x01,
    VARNU_FILE_WRITE = 0x02,
    VARNU_FILE_CREATE = 0x04,
    VARNU_FILE_APPEND = 0x08,
    VARNU_FILE_TRUNCATE = 0x10,
    VARNU_FILE_EXCL = 0x20,
};

// Permission word of VARNU_OpenFile: the low nine bits are POSIX permission
// bits; VARNU_FILE_PERM_DEFAULT (8192) asks for the usual 0666 less the umask.
enum { VARNU_FILE_PERM_DEFAULT = 0x2000 };

typedef int VARNU_FILE;
#define VARNU_INVALID_FILE (-1)

// Opens a file (UTF-8 path). Returns a handle, or -1.
VARNU_FILE VARNU_OpenFile(const char *path, int flags, int mode);
// Writes all bytes; returns the count written, or -1.
long VARNU_WriteFile(VARNU_FILE file, const void *data, std::size_t length);
// Reads up to length bytes; returns the count read (0 at the end), or -1.
long VARNU_ReadFile(VARNU_FILE file, void *data, std::size_t length);
// Closes a handle; 0, or -1.
int VARNU_CloseFile(VARNU_FILE file);
// Removes a file; 0, or -1.
int VARNU_DeleteFile(const char *path);

// Counting semaphore.
struct VARNU_SemObject;
typedef VARNU_SemObject *VARNU_SEM;

// Creates a semaphore with an initial count; VARNU_OK or VARNU_ERROR.
int VARNU_SemCreate(VARNU_SEM *sem, unsigned int initialCount);
int VARNU_SemPost(VARNU_SEM sem);
int VARNU_SemWait(VARNU_SEM sem);
// Waits at most the given milliseconds on the monotonic clock:
// VARNU_OK when signalled, VARNU_TIMEOUT when the time ran out, VARNU_ERROR.
int VARNU_SemTimedWait(VARNU_SEM sem, unsigned int milliseconds);
int VARNU_SemDestroy(VARNU_SEM sem);

// Full path of the running program's file into buf (NUL-terminated).
// Returns its length, or -1 when it is unknown or does not fit.
int VARNU_GetExecutablePath(char *buf, std::size_t size);
// The folder of the running program's file, without a trailing slash; empty when unknown.
std::string VARNU_GetExecutableDir();
