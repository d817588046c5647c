/*
 * Each step, the loop takes the lowest-indexed result out of a mutex-guarded map, hands it to the
 * handler and pauses, on a wait condition or the test pacer. Producers only write the map; the
 * quit flag ends the loop, and Wake ends the pause in progress.
 */
#include "DetailSearchRecordoThread.h"

#include "tressic/Tressic.h"

namespace {
const char *kModule = "CVorla";
}

DetailSearchRecordoThread::DetailSearchRecordoThread(QObject *owner, const std::atomic<bool> *quit, Handler handler)
    : QThread(owner), m_pQuit(quit), m_handler(std::move(handler))
{}

DetailSearchRecordoThread::~DetailSearchRecordoThread()
{
    // The owner stops the loop before it goes; a thread object deleted on its
    // own must not leave a running thread behind either.
    if (isRunning() && m_pQuit && m_pQuit->load()) {
        Wake();
        wait();
    }
}

void DetailSearchRecordoThread::PushSearchResult(int index, RecordFrameVector frames)
{
    QMutexLocker lock(&m_mutex);
    // Keyed by window index: a second result for one window overwrites the first if it is not yet
    // taken.
    m_mapSearchQueue[index] = std::move(frames);
}

std::size_t DetailSearchRecordoThread::PendingCount()
{
    QMutexLocker lock(&m_mutex);
    return m_mapSearchQueue.size();
}

void DetailSearchRecordoThread::Wake()
{
    QMutexLocker lock(&m_pauseMutex);
    m_pauseWake.wakeAll();
}

void DetailSearchRecordoThread::Pause()
{
    if (m_pacer) {
        m_pacer(*m_pQuit);
        return;
    }
    QMutexLocker lock(&m_pauseMutex);
    // Checking the flag under the pause mutex means a Wake that follows setting it cannot come
    // before the wait starts and be lost.
    if (!m_pQuit->load())
        m_pauseWake.wait(&m_pauseMutex, unsigned(m_stepMs));
}

void DetailSearchRecordoThread::run()
{
    if (!m_handler || !m_pQuit) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "---------------ProcessObj is null-----------");
        return;
    }
    while (!m_pQuit->load()) {
        int index = -1;
        RecordFrameVector frames;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_mapSearchQueue.empty()) {
                // begin is the smallest key: with 3 and 1 pending, 1 goes now and 3 next step.
                auto first = m_mapSearchQueue.begin();
                index = first->first;
                frames = std::move(first->second);
                m_mapSearchQueue.erase(first);
            }
        }
        // The handler runs outside m_mutex, so pushes do not wait for it.
        if (index != -1)
            m_handler(index, std::move(frames));
        // The pause follows every pass, so at most one result is handled per step.
        Pause();
    }
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "---------------exit DetailSearchRecordoThread-----------");
}
