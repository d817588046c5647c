// Gatherings that run on a thread pool (Qt's global one unless the owner
// gives its own), so the GUI thread does not wait for slow synchronous
// reads. Each task's result reaches its receiver on the receiver's thread by
// a queued call, and not at all once the receiver has gone (guarded pointer;
// queued calls to a deleted receiver are dropped).
//
// The owner calls WaitAll before anything a task reads goes away (the task
// may only read what lives at least until then); the destructor waits too.
//
// Thread contract: Run, WaitAll and Outstanding on the owner's thread.
#pragma once

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <utility>
#include <vector>

class CPoolTaskSet {
public:
    explicit CPoolTaskSet(QThreadPool *pool = QThreadPool::globalInstance()) : m_pool(pool) {}
    ~CPoolTaskSet();
    CPoolTaskSet(const CPoolTaskSet &) = delete;
    CPoolTaskSet &operator=(const CPoolTaskSet &) = delete;

    template <class Result>
    void Run(QObject *receiver, std::function<Result()> gather, std::function<void(const Result &)> deliver)
    {
        QPointer<QObject> guard(receiver);
        Add(QtConcurrent::run(m_pool, [guard, gather, deliver] {
            const Result result = gather();
            QObject *target = guard.data();
            if (!target)
                return;
            QMetaObject::invokeMethod(
                target,
                [guard, deliver, result] {
                    if (guard)
                        deliver(result);
                },
                Qt::QueuedConnection);
        }));
    }

    // Blocks until every task has ended (their queued results stay queued).
    void WaitAll();
    // Tasks started and not yet ended.
    int Outstanding();

private:
    void Add(QFuture<void> future);
    void DropFinished();

    QThreadPool *m_pool;
    std::vector<QFuture<void>> m_tasks;
};
