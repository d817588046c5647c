/*
 * Carries synchronous protobuf calls over a link given as send and read callbacks. BeginCall
 * registers a waiter under a new sequence in m_pending and sends the encoded request; FinishCall
 * waits for it, reading the link itself when a read callback is set, then parses the answer or
 * fails the controller. Answers arrive through OnResponseReceived and Route, which complete the
 * waiter found by sequence; FailCallsOn and FailAllCalls complete matching waiters with
 * kLinkEnded. m_lock guards the callbacks, pending calls and test hook, while send, read, hook and
 * waiters are used outside it.
 */
#include "ipc/CRpcChannel.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "ipc/CEnvelopeCodec.h"
#include "ipc/CRpcControllerEx.h"
#include "proto/ipc.pb.h"

namespace ipc {

namespace {
int32_t CurrentThreadId()
{
    // The kernel thread id, fetched once per thread and cached.
    thread_local int32_t id = static_cast<int32_t>(syscall(SYS_gettid));
    return id;
}

void Fail(google::protobuf::RpcController *controller, const char *text)
{
    // A null controller gets no failure text.
    if (controller)
        controller->SetFailed(text);
}

// Completion of a call whose link ended: no answer can come any more.
constexpr int32_t kLinkEnded = -1;
} // namespace

CRpcChannel::CRpcChannel() = default;

CRpcChannel::~CRpcChannel() = default;

void CRpcChannel::SetSendCallback(ChannelSendFunction send)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_send = std::move(send);
    // A plain send replaces any parts send, so SetSendPartsCallback must come after it for
    // gathered sends to be used.
    m_sendParts = nullptr;
}

void CRpcChannel::SetSendPartsCallback(ChannelSendPartsFunction send)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sendParts = std::move(send);
}

void CRpcChannel::SetReadCallback(ChannelReadFunction read)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_read = std::move(read);
}

void CRpcChannel::SetCallTimeout(uint32_t ms)
{
    // Read when a call is sent, so a change applies to calls begun afterwards.
    m_timeoutMs = ms;
}

void CRpcChannel::SetTimeoutHookForTest(std::function<void(uint64_t)> hook)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_timeoutHook = std::move(hook);
}

size_t CRpcChannel::PendingCalls() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pending.size();
}

void CRpcChannel::CallMethod(const google::protobuf::MethodDescriptor *method,
                             google::protobuf::RpcController *controller, const google::protobuf::Message *request,
                             google::protobuf::Message *response, google::protobuf::Closure *)
{
    // Without a response no call is made; otherwise the call is finished when CallMethod returns.
    if (!response) {
        RpcDiagnostic("Input param is invalid!\n");
        return;
    }
    CallTicket ticket;
    if (BeginCall(method, controller, request, &ticket))
        FinishCall(ticket, controller, response);
}

bool CRpcChannel::BeginCall(const google::protobuf::MethodDescriptor *method,
                            google::protobuf::RpcController *controller, const google::protobuf::Message *request,
                            CallTicket *ticket)
{
    if (!method || !request || !ticket) {
        RpcDiagnostic("Input param is invalid!\n");
        return false;
    }
    // Serializing a message without its required fields aborts; refuse it.
    if (!request->IsInitialized()) {
        Fail(controller, "Request is missing required fields!");
        return false;
    }
    // 32-bit counter widened with its sign, as the peer expects.
    const uint64_t sequence = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(++m_sequence)));

    // A controller that names a connection sends over it; otherwise the connection passed on is
    // null.
    ConnHandle connection = nullptr;
    if (auto *ex = dynamic_cast<CRpcControllerEx *>(controller))
        connection = ex->GetConnection();
    auto waiter = std::make_shared<CCallWaiter>();
    ChannelSendFunction send;
    ChannelSendPartsFunction sendParts;
    {
        // Registered before it is sent: a link that ends from here on either
        // refuses the send or fails this call.
        std::lock_guard<std::mutex> lock(m_lock);
        // Fails when kMaxPendingCalls calls are pending or the sequence is still in use, as after
        // the counter wraps.
        if (m_pending.size() >= kMaxPendingCalls ||
            !m_pending.emplace(sequence, PendingCall{waiter, connection}).second) {
            Fail(controller, "Thread sync add request failed!");
            return false;
        }
        // Copied under the lock and called outside it.
        send = m_send;
        sendParts = m_sendParts;
    }

    RpcDiagnostic("request %llu\n", static_cast<unsigned long long>(sequence));

    // The request is serialized straight into the envelope, in a per-thread
    // buffer that keeps its capacity: a large call costs copies, not fresh
    // pages. With a gathered send, a large field is not copied at all.
    bool sent = false;
    // A parts send is preferred; with neither callback set, sent stays false and the call fails.
    if (sendParts) {
        thread_local CGatherBuffer gathered;
        sent = CEnvelopeCodec::EncodeParts(sequence, kEnvelopeRequest, method->name(), *request, CurrentThreadId(),
                                           gathered);
        if (sent) {
            const std::vector<iovec> &parts = gathered.Parts();
            sent = sendParts(parts.data(), static_cast<unsigned int>(parts.size()),
                             static_cast<uint32_t>(gathered.Size()), connection);
        }
    } else if (send) {
        thread_local CByteBuffer bytes;
        sent = CEnvelopeCodec::Encode(sequence, kEnvelopeRequest, method->name(), *request, CurrentThreadId(), bytes) &&
               send(bytes.data(), static_cast<uint32_t>(bytes.size()), connection);
    }
    if (!sent) {
        RpcDiagnostic("SendDataError\n");
        // Unregistered before failing, so a later answer finds no call.
        RemovePending(sequence);
        Fail(controller, "Send failed!");
        return false;
    }
    ticket->sequence = sequence;
    ticket->waiter = std::move(waiter);
    ticket->connection = connection;
    // The deadline counts from the send, not from when FinishCall starts waiting.
    ticket->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeoutMs.load());
    return true;
}

void CRpcChannel::FinishCall(CallTicket &ticket, google::protobuf::RpcController *controller,
                             google::protobuf::Message *response)
{
    if (!ticket.waiter) {
        Fail(controller, "Call was not begun!");
        return;
    }
    // Moving the waiter out empties the ticket, so finishing it a second time fails.
    const std::shared_ptr<CCallWaiter> waiter = std::move(ticket.waiter);
    ChannelReadFunction read;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        read = m_read;
    }
    if (!WaitFor(*waiter, read, ticket.connection, ticket.deadline)) {
        // A late answer must not reach a notify of a call given up; an answer
        // in time has run it before the wait ended.
        waiter->SetNotify(nullptr);
        std::function<void(uint64_t)> hook;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            hook = m_timeoutHook;
        }
        if (hook)
            hook(ticket.sequence);
        RemovePending(ticket.sequence);
        Fail(controller, "Wait for response failed!");
        return;
    }
    // Once the wait ends, the entry is removed whatever the outcome.
    RemovePending(ticket.sequence);
    // A link that ended before an answer fails the call; an error envelope fails it with its text
    // or a default.
    if (waiter->Type() == kLinkEnded) {
        RpcDiagnostic("link of request %llu ended\n", static_cast<unsigned long long>(ticket.sequence));
        Fail(controller, "Wait for response failed!");
        return;
    }
    if (waiter->Type() == kEnvelopeError) {
        Fail(controller, waiter->Message().empty() ? "Call failed!" : waiter->Message().c_str());
        return;
    }
    // Only a response envelope reaches here; its message is parsed into response.
    if (response && !response->ParseFromString(waiter->Message()))
        Fail(controller, "Response parser failed!");
}

void CRpcChannel::AbandonCall(CallTicket &ticket)
{
    // A ticket without a waiter is left alone.
    if (!ticket.waiter)
        return;
    // With the notify cleared and the entry removed, a later answer is dropped by Route.
    ticket.waiter->SetNotify(nullptr);
    ticket.waiter.reset();
    RemovePending(ticket.sequence);
}

bool CRpcChannel::IsAnswered(const CallTicket &ticket)
{
    // True only while the ticket holds a waiter that reports Ready.
    return ticket.waiter && ticket.waiter->Ready();
}

void CRpcChannel::NotifyWhenAnswered(const CallTicket &ticket, std::function<void()> notify)
{
    // Has no effect on a ticket without a waiter.
    if (ticket.waiter)
        ticket.waiter->SetNotify(std::move(notify));
}

void CRpcChannel::RemovePending(uint64_t sequence)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_pending.erase(sequence);
}

bool CRpcChannel::WaitFor(CCallWaiter &waiter, const ChannelReadFunction &read, ConnHandle connection,
                          std::chrono::steady_clock::time_point deadline)
{
    auto left = [&] {
        // Milliseconds to the deadline, clamped at 0 once it has passed.
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return ms.count() > 0 ? ms.count() : 0;
    };
    // A lone caller reads the link itself: its answer needs no hand-over
    // from the receiving thread. Whatever else it reads goes where it would
    // have gone.
    if (read) {
        const std::function<bool()> answered = [&waiter] { return waiter.Ready(); };
        while (!waiter.Ready()) {
            const auto ms = left();
            // Reading stops at the deadline or when read returns a negative result; the time left,
            // possibly 0, is then spent in Wait.
            if (ms == 0 || read(connection, int(ms), answered) < 0)
                break;
        }
    }
    return waiter.Wait(uint32_t(left()));
}

void CRpcChannel::OnResponseReceived(const ipc_transfer &envelope)
{
    // Copies the envelope so the rvalue overload can move its message out.
    ipc_transfer copy(envelope);
    OnResponseReceived(std::move(copy));
}

void CRpcChannel::OnResponseReceived(ipc_transfer &&envelope)
{
    // The message may be large and may carry secrets: name it, do not dump it.
    RpcDiagnostic("OnResponseReceived:sequence %llu type %d method %s (%zu bytes)\n",
                  static_cast<unsigned long long>(envelope.sequence()), envelope.type(), envelope.method_name().c_str(),
                  envelope.message().size());
    // Only response and error envelopes answer calls; others are ignored.
    if (envelope.type() != kEnvelopeResponse && envelope.type() != kEnvelopeError)
        return;
    Route(envelope.sequence(), envelope.type(), std::move(*envelope.mutable_message()));
}

void CRpcChannel::OnResponseReceived(const EnvelopeView &envelope)
{
    RpcDiagnostic("OnResponseReceived:sequence %llu type %d method %s (%zu bytes)\n",
                  static_cast<unsigned long long>(envelope.sequence), envelope.type, envelope.methodName.c_str(),
                  envelope.messageLength);
    if (envelope.type != kEnvelopeResponse && envelope.type != kEnvelopeError)
        return;
    Route(envelope.sequence, envelope.type, envelope.Message().Text());
}

// The waiter is found under the lock and completed outside it; the entry stays until FinishCall or
// AbandonCall removes it, and an answer no call waits for is dropped.
void CRpcChannel::Route(uint64_t sequence, int32_t type, std::string &&message)
{
    std::shared_ptr<CCallWaiter> waiter;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_pending.find(sequence);
        if (it != m_pending.end())
            waiter = it->second.waiter;
    }
    if (!waiter) {
        RpcDiagnostic("no call waits for response %llu, dropped\n", static_cast<unsigned long long>(sequence));
        return;
    }
    RpcDiagnostic("on response %llu\n", static_cast<unsigned long long>(sequence));
    waiter->Complete(type, std::move(message));
}

void CRpcChannel::FailCallsOn(ConnHandle connection)
{
    FailWhere([connection](const PendingCall &call) { return call.connection == connection; });
}

void CRpcChannel::FailAllCalls()
{
    FailWhere([](const PendingCall &) { return true; });
}

void CRpcChannel::FailWhere(const std::function<bool(const PendingCall &)> &match)
{
    // Matching waiters are collected under the lock and completed after it is released.
    std::vector<std::shared_ptr<CCallWaiter>> ended;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto &entry : m_pending)
            if (match(entry.second))
                ended.push_back(entry.second.waiter);
    }
    // A call answered meanwhile keeps its answer: the first completion wins.
    for (const auto &waiter : ended)
        waiter->Complete(kLinkEnded, std::string());
}

} // namespace ipc
