/*
 * Keeps one lazily created collector. AddPick builds an event text under the mutex and queues it,
 * while run, on the collector thread, takes texts from the front one at a time and emits them with
 * the lock released. Stop sets the flag, wakes any wait and joins the thread.
 */
#include "CPickMgr.h"

#include "CParamParse.h"
#include "stPickInfo.h"

#include <QDateTime>

namespace {

// Longest idle wait in run before it checks the stop flag again.
constexpr unsigned long kIdleMs = 1000;

CPickMgr *g_instance = nullptr;

} // namespace

CPickMgr *CPickMgr::GetInstance()
{
    if (!g_instance)
        g_instance = new CPickMgr;
    return g_instance;
}

void CPickMgr::DestroyInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

CPickMgr::CPickMgr() = default;

CPickMgr::~CPickMgr()
{
    Stop();
}

void CPickMgr::AddPick(int id)
{
    QMutexLocker lock(&m_mutex);
    const QDateTime now = QDateTime::currentDateTime();
    stPickInfo pick;
    pick.id = id;
    pick.ety = QStringLiteral("click");
    // Epoch seconds times 1000 plus the millisecond part gives the event time in epoch
    // milliseconds.
    pick.et = QString::number(qint64(now.toTime_t()) * 1000 + now.time().msec());
    m_picks.append(CParamParse::BuildFirePickInfo(pick));
    m_wake.wakeAll();
}

void CPickMgr::Stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_wake.wakeAll();
    }
    quit();
    wait();
}

void CPickMgr::run()
{
    while (!m_stop) {
        m_mutex.lock();
        if (m_picks.isEmpty()) {
            // Checked under the mutex, which Stop also takes, so a stop set just before this point
            // is not followed by a full idle wait.
            if (!m_stop)
                m_wake.wait(&m_mutex, kIdleMs);
            m_mutex.unlock();
            continue;
        }
        const QString pick = m_picks.takeFirst();
        m_mutex.unlock();
        // Emitted with the mutex released, so a directly connected slot may call AddPick without
        // blocking on it.
        emit sendPick(pick);
    }
}
