#include "DeleteOperThread.h"

#include "CPlayOper.h"

DeleteOperThread::DeleteOperThread(QObject *parent) : QThread(parent) {}

void DeleteOperThread::SetOper(PreviewManager *manager, CPlayOper *oper, bool finishQueued)
{
    m_pManager = manager;
    m_pOper = oper;
    m_bFinishQueued = finishQueued;
}

void DeleteOperThread::run()
{
    if (!m_pOper)
        return;
    if (m_bFinishQueued)
        m_pOper->FinishAndShutdownEngine();
    else
        m_pOper->ShutdownEngine();
    // The front end belongs to the GUI thread: delete it there.
    m_pOper->deleteLater();
    m_pOper = nullptr;
}
