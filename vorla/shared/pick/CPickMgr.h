// The process-wide usage-event collector: every picked button or mode adds
// an event; a thread of its own hands the built event texts, in order, to
// whoever sends them to the page (sendPick).
#pragma once

#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class CPickMgr : public QThread {
    Q_OBJECT
public:
    // Created on the first call (GUI thread).
    static CPickMgr *GetInstance();
    // Stops and deletes the instance, if any; queued texts are dropped.
    static void DestroyInstance();

    // Any thread.
    void AddPick(int id);
    void Stop();

signals:
    // On the collector thread; empty when the page wants no picks.
    void sendPick(QString strPick);

protected:
    void run() override;

private:
    CPickMgr();
    ~CPickMgr() override;

    QStringList m_picks;
    QMutex m_mutex;
    // Wakes the idle pause early, so a new pick or a stop does not wait it out.
    QWaitCondition m_wake;
    std::atomic<bool> m_stop{false};
};
