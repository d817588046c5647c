// Sender of the page events: the main window queues event texts; one thread
// sends them to the host in order, so a slow host holds up the queue and
// never the GUI thread.
#pragma once

#include "CRingQueue.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

class CommunicationWithOcx;

class QProcessRquest2Web : public QObject {
    Q_OBJECT
public:
    // Room for bursts: every play window of the largest layout reporting
    // several results at once must not overflow it.
    static constexpr int kQueueCapacity = 4096;

    explicit QProcessRquest2Web(QObject *parent = nullptr);
    ~QProcessRquest2Web() override;

    void StartSendThread();
    // Ends the sender thread after the send in progress; queued texts stay.
    void StopSendThread();
    // False (and logged) when the text was dropped.
    bool PushRequest(CommunicationWithOcx *pLink, const QString &strText);
    bool SendToWeb(const QString &strText);

    int DroppedCount() const { return m_iDropped.load(); }
    int SentCount() const { return m_iSent.load(); }

private:
    void Run();

    CRingQueue<QString> m_queue;
    // Read by the sender, set by the GUI thread; the owner stops the sender
    // before the link goes.
    std::atomic<CommunicationWithOcx *> m_pLink{nullptr};
    std::thread m_thread;
    std::atomic<int> m_iDropped{0};
    std::atomic<int> m_iSent{0};
};
