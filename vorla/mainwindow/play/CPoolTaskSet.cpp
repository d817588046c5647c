/*
 * Keeps the futures of started pool tasks. Finished ones are pruned whenever a task is added or
 * counted, and WaitAll and the destructor block on all the rest.
 */
#include "CPoolTaskSet.h"

#include <algorithm>

CPoolTaskSet::~CPoolTaskSet()
{
    WaitAll();
}

void CPoolTaskSet::WaitAll()
{
    // Waits in insertion order; the list is cleared only after every task has ended.
    for (QFuture<void> &task : m_tasks)
        task.waitForFinished();
    m_tasks.clear();
}

int CPoolTaskSet::Outstanding()
{
    DropFinished();
    return int(m_tasks.size());
}

void CPoolTaskSet::Add(QFuture<void> future)
{
    DropFinished();
    m_tasks.push_back(std::move(future));
}

void CPoolTaskSet::DropFinished()
{
    m_tasks.erase(std::remove_if(m_tasks.begin(), m_tasks.end(), [](const QFuture<void> &t) { return t.isFinished(); }),
                  m_tasks.end());
}
