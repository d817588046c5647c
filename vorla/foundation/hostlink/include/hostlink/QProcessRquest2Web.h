// Sender of the page events: the main window queues event texts; one thread
// sends them to the host in order, so a slow host holds up the queue and
// never the GUI thread. Up to kMaxInFlight events are on their way at once
// over the one ordered connection (the host answers them in order), so the
// round trip of each answer does not pace the sends; with nothing to send it
// waits for a new event and the oldest answer at once, so an event that comes
// while the host is slow to answer goes out at once.
#pragma once

#include "CRingQueue.h"
#include "ipc/CRpcChannel.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <deque>
#include <thread>

class CommunicationWithOcx;

class QProcessRquest2Web : public QObject {
    Q_OBJECT
public:
    // Room for bursts: every play window of the largest layout reporting
    // several results at once must not overflow it.
    static constexpr int kQueueCapacity = 4096;
    // Well below the channel's limit of waiting calls, which the program's
    // other notices share.
    static constexpr int kMaxInFlight = 256;
    // The longest the sender sleeps between looks when nothing happens.
    static constexpr int kIdleWaitMs = 500;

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
    // Sent and not yet answered.
    int InFlightCount() const { return m_iInFlight.load(); }
    // Times the sender woke from waiting: with nothing to send and nothing
    // on its way, one per kIdleWaitMs at most.
    int WakeCount() const { return m_iWakes.load(); }

private:
    struct Flight {
        CommunicationWithOcx *link = nullptr;
        ipc::CRpcChannel::CallTicket ticket;
        QString text; // for the log line of a failure
    };
    void Run();
    bool Begin(const QString &text, Flight *flight);
    void Finish(Flight &flight);
    // Answered, or past its time-out: finishing it does not wait.
    static bool Settled(const Flight &flight);
    // How long the sender may wait before the oldest event's time-out.
    static int WaitMs(const std::deque<Flight> &flights);

    CRingQueue<QString> m_queue;
    // Read by the sender, set by the GUI thread; the owner stops the sender
    // before the link goes.
    std::atomic<CommunicationWithOcx *> m_pLink{nullptr};
    std::thread m_thread;
    std::atomic<int> m_iDropped{0};
    std::atomic<int> m_iSent{0};
    std::atomic<int> m_iInFlight{0};
    std::atomic<int> m_iWakes{0};
};
