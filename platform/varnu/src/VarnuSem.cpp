/*
 * Keeps a POSIX unnamed semaphore in a heap object so the handle stays opaque. Create allocates
 * and initialises it, destroy tears it down and frees it, and every call rejects a null handle.
 */
#include "varnu/Varnu.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <new>
#include <semaphore.h>

struct VARNU_SemObject {
    sem_t sem;
};

int VARNU_SemCreate(VARNU_SEM *sem, unsigned int initialCount)
{
    if (!sem || initialCount > SEM_VALUE_MAX)
        return VARNU_ERROR;
    auto *obj = new (std::nothrow) VARNU_SemObject;
    if (!obj)
        return VARNU_ERROR;
    // pshared 0: the semaphore is shared only by this process's threads.
    if (sem_init(&obj->sem, 0, initialCount) != 0) {
        delete obj;
        return VARNU_ERROR;
    }
    *sem = obj;
    return VARNU_OK;
}

int VARNU_SemPost(VARNU_SEM sem)
{
    if (!sem)
        return VARNU_ERROR;
    return sem_post(&sem->sem) == 0 ? VARNU_OK : VARNU_ERROR;
}

int VARNU_SemWait(VARNU_SEM sem)
{
    if (!sem)
        return VARNU_ERROR;
    int rc;
    do {
        rc = sem_wait(&sem->sem);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? VARNU_OK : VARNU_ERROR;
}

int VARNU_SemTimedWait(VARNU_SEM sem, unsigned int milliseconds)
{
    if (!sem)
        return VARNU_ERROR;
    // Monotonic, so a change of the wall clock neither shortens nor stretches the wait.
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    // With 1500 ms and the clock at 800,000,000 ns, the sum is 1,300,000,000 ns, which carries to
    // one more second and 300,000,000 ns; one carry suffices.
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    int rc;
    do {
        // The deadline is absolute, so a retry after a signal does not lengthen the wait.
        rc = sem_clockwait(&sem->sem, CLOCK_MONOTONIC, &deadline);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return VARNU_OK;
    return errno == ETIMEDOUT ? VARNU_TIMEOUT : VARNU_ERROR;
}

int VARNU_SemDestroy(VARNU_SEM sem)
{
    if (!sem)
        return VARNU_ERROR;
    int rc = sem_destroy(&sem->sem);
    // Freed whatever sem_destroy reports, so the handle is dead after any return.
    delete sem;
    return rc == 0 ? VARNU_OK : VARNU_ERROR;
}
