/*
 * Runs queued uploads on one thread. Push adds tasks to a pending list, run takes them oldest
 * first and hands each to the uploader, and finished tasks, failed or not, go to a second list for
 * PopFinished. Each list has its own mutex, so popping results never waits on the pending queue.
 * Begin must come before pushes are served.
 */
#include "S3Thread.h"

S3Thread::S3Thread(Uploader uploader) : m_uploader(std::move(uploader)) {}

S3Thread::~S3Thread()
{
    Finish();
}

void S3Thread::Begin()
{
    {
        QMutexLocker lock(&m_pendingMutex);
        // Set under the lock before start(), so run() does not see false and return at once.
        m_running = true;
    }
    start(QThread::InheritPriority);
}

void S3Thread::Finish()
{
    {
        QMutexLocker lock(&m_pendingMutex);
        m_running = false;
        m_pending.clear();
        m_pendingChanged.wakeAll();
    }
    // An upload in progress still completes and lands in the finished list before the join
    // returns.
    wait();
}

void S3Thread::Push(const tagHandle &task)
{
    QMutexLocker lock(&m_pendingMutex);
    // Removes before appending, so the list peaks at 31: at 31, one goes and the append brings it
    // back to 31.
    if (m_pending.size() > kMaxListLength)
        m_pending.removeFirst();
    m_pending.append(task);
    m_pendingChanged.wakeOne();
}

int S3Thread::PendingCount()
{
    QMutexLocker lock(&m_pendingMutex);
    return m_pending.size();
}

bool S3Thread::PopFinished(tagHandle &task)
{
    QMutexLocker lock(&m_finishedMutex);
    if (m_finished.isEmpty())
        return false;
    task = m_finished.takeFirst();
    return true;
}

void S3Thread::run()
{
    while (true) {
        tagHandle task;
        {
            QMutexLocker lock(&m_pendingMutex);
            if (m_running && m_pending.isEmpty())
                m_pendingChanged.wait(&m_pendingMutex, 30);
            if (!m_running)
                return;
            if (m_pending.isEmpty())
                continue;
            task = m_pending.takeFirst();
        }
        const bool ok = m_uploader(task);
        // The callback fires only on success and on this worker thread, before the task can be
        // popped.
        if (ok && task.pfnCallback)
            task.pfnCallback(task.strObjectKey, task.pUser);
        QMutexLocker lock(&m_finishedMutex);
        if (m_finished.size() > kMaxListLength)
            m_finished.removeFirst();
        m_finished.append(task);
    }
}
