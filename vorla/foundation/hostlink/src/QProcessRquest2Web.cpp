#include "hostlink/QProcessRquest2Web.h"

#include "hostlink/CommunicationWithOcx.h"
#include "proto/Commands.h"

#include "tressic/Tressic.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace {
const char *kModule = "CVorla";
// An event may carry a picture of megabytes: a log line shows its start.
constexpr size_t kLoggedEventMax = 512;
} // namespace

QProcessRquest2Web::QProcessRquest2Web(QObject *parent) : QObject(parent) {}

QProcessRquest2Web::~QProcessRquest2Web()
{
    StopSendThread();
}

void QProcessRquest2Web::StartSendThread()
{
    if (m_thread.joinable())
        return;
    if (!m_queue.Init(kQueueCapacity))
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "event queue could not be made");
    m_queue.ResetStopEvent();
    m_thread = std::thread([this] { Run(); });
}

void QProcessRquest2Web::StopSendThread()
{
    if (!m_thread.joinable())
        return;
    m_queue.GetStopEvent()->Set();
    m_thread.join();
}

bool QProcessRquest2Web::PushRequest(CommunicationWithOcx *pLink, const QString &strText)
{
    if (strText.isEmpty() || strText == QLatin1String("null"))
        return false;
    m_pLink.store(pLink);
    if (!m_queue.Push(strText)) {
        const int dropped = ++m_iDropped;
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "event dropped (queue full or busy, %d dropped so far): %s", dropped,
                     tressic::MaskedExcerpt(strText.toStdString(), kLoggedEventMax).c_str());
        return false;
    }
    return true;
}

bool QProcessRquest2Web::SendToWeb(const QString &strText)
{
    CommunicationWithOcx *pLink = m_pLink.load();
    if (!pLink)
        return false;
    const QByteArray utf8 = strText.toUtf8();
    std::string error;
    if (!pLink->PostFireInfo(ocx::kFireWebEvent, utf8.constData(), -1, &error)) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "event not delivered (%s): %s", error.c_str(),
                     tressic::MaskedExcerpt(utf8.toStdString(), kLoggedEventMax).c_str());
        return false;
    }
    ++m_iSent;
    return true;
}

bool QProcessRquest2Web::Begin(const QString &text, Flight *flight)
{
    CommunicationWithOcx *pLink = m_pLink.load();
    if (!pLink)
        return false;
    const QByteArray utf8 = text.toUtf8();
    std::string error;
    if (!pLink->BeginFireInfo(ocx::kFireWebEvent, utf8.constData(), -1, &flight->ticket, &error)) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "event not delivered (%s): %s", error.c_str(),
                     tressic::MaskedExcerpt(utf8.toStdString(), kLoggedEventMax).c_str());
        return false;
    }
    flight->link = pLink;
    flight->text = text;
    ++m_iInFlight;
    return true;
}

void QProcessRquest2Web::Finish(Flight &flight)
{
    std::string error;
    if (flight.link->FinishFireInfo(flight.ticket, &error))
        ++m_iSent;
    else
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "event not delivered (%s): %s", error.c_str(),
                     tressic::MaskedExcerpt(flight.text.toUtf8().toStdString(), kLoggedEventMax).c_str());
    --m_iInFlight;
}

bool QProcessRquest2Web::Settled(const Flight &flight)
{
    return ipc::CRpcChannel::IsAnswered(flight.ticket) || std::chrono::steady_clock::now() >= flight.ticket.deadline;
}

int QProcessRquest2Web::WaitMs(const std::deque<Flight> &flights)
{
    if (flights.empty())
        return kIdleWaitMs;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(flights.front().ticket.deadline -
                                                                            std::chrono::steady_clock::now());
    return int(std::clamp<long long>(left.count() + 1, 0, kIdleWaitMs));
}

void QProcessRquest2Web::Run()
{
    std::deque<Flight> flights;
    // Set by the receiving thread when an answer comes, so that waiting for
    // the oldest answer never holds up a new event.
    const auto answered = std::make_shared<CSyncEvent>();
    while (!m_queue.GetStopEvent()->IsSet()) {
        // An answer that is there is taken at once; then send while there
        // is room on the way. With no room, wait for the oldest answer.
        if (!flights.empty() && Settled(flights.front())) {
            Finish(flights.front());
            flights.pop_front();
            continue;
        }
        QString text;
        if (flights.size() < size_t(kMaxInFlight) && m_queue.Pop(text)) {
            Flight flight;
            if (Begin(text, &flight)) {
                ipc::CRpcChannel::NotifyWhenAnswered(flight.ticket, [answered] { answered->Set(); });
                flights.push_back(std::move(flight));
            }
            continue;
        }
        if (flights.size() >= size_t(kMaxInFlight)) {
            Finish(flights.front());
            flights.pop_front();
            continue;
        }
        // Nothing to send: a new event or the oldest answer, whichever comes
        // first. Reset before the last look, so no answer goes unseen.
        answered->Reset();
        if (!flights.empty() && Settled(flights.front()))
            continue;
        const int woken =
            CSyncEvent::WaitAny({m_queue.GetStopEvent(), m_queue.GetDataEvent(), answered.get()}, WaitMs(flights));
        ++m_iWakes;
        if (woken == 0)
            break;
    }
    // Stopped: what is still on its way is not waited for.
    for (Flight &flight : flights) {
        flight.link->AbandonFireInfo(flight.ticket);
        --m_iInFlight;
    }
}
