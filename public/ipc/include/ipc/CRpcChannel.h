// Calling side of the RPC link: sends request envelopes and blocks the
// calling thread until the answer comes, a failure is known, or the time-out
// passes. CallMethod is synchronous (the closure is ignored); a sender that
// wants several calls in flight begins them (BeginCall sends and returns)
// and finishes each later (FinishCall waits for its answer). The time-out
// counts from the send. The peer answers one connection's requests in the
// order they were sent.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <google/protobuf/service.h>

#include "ipc/CCallWaiter.h"
#include "ipc/RpcTypes.h"

namespace ipc {

class ipc_transfer;
struct EnvelopeView;

class CRpcChannel : public google::protobuf::RpcChannel {
public:
    // Calls waiting at once; more are refused.
    static constexpr size_t kMaxPendingCalls = 1000;

    CRpcChannel();
    ~CRpcChannel() override;

    void CallMethod(const google::protobuf::MethodDescriptor *method, google::protobuf::RpcController *controller,
                    const google::protobuf::Message *request, google::protobuf::Message *response,
                    google::protobuf::Closure *done) override;

    // A call sent and not yet finished. Every begun call must be finished
    // (its entry among the waiting calls goes only then).
    struct CallTicket {
        uint64_t sequence = 0;
        std::shared_ptr<CCallWaiter> waiter;
        ConnHandle connection = nullptr;
        std::chrono::steady_clock::time_point deadline;
        bool Begun() const { return waiter != nullptr; }
    };
    // Sends the request without waiting: false (and the controller failed)
    // when it was refused or could not be sent.
    bool BeginCall(const google::protobuf::MethodDescriptor *method, google::protobuf::RpcController *controller,
                   const google::protobuf::Message *request, CallTicket *ticket);
    // Waits for a begun call's answer (until the ticket's deadline) and
    // parses it into response (may be null when the answer is not read).
    void FinishCall(CallTicket &ticket, google::protobuf::RpcController *controller,
                    google::protobuf::Message *response);
    // Gives a begun call up without waiting: its answer, if it comes, is
    // dropped.
    void AbandonCall(CallTicket &ticket);
    // True once a begun call's answer, or the end of its link, is there:
    // FinishCall then returns without waiting.
    static bool IsAnswered(const CallTicket &ticket);
    // Runs notify when that is so (at once when it already is), on the
    // thread that receives the answer: a sender with calls on their way can
    // wait for the oldest answer and new work at once. It must be quick and
    // must not call the channel; none runs after FinishCall or AbandonCall.
    static void NotifyWhenAnswered(const CallTicket &ticket, std::function<void()> notify);

    // A plain send function; it replaces a gathered one.
    void SetSendCallback(ChannelSendFunction send);
    // A gathered send function, preferred when set: a large string or bytes
    // field of the request then goes out from where it lies.
    void SetSendPartsCallback(ChannelSendPartsFunction send);
    // Set: a call reads the link itself while it waits, when no other
    // thread reads it, instead of being handed its answer by the receiving
    // thread.
    void SetReadCallback(ChannelReadFunction read);
    // For each received answer (type 1) or error answer (type 3).
    void OnResponseReceived(const ipc_transfer &envelope);
    void OnResponseReceived(ipc_transfer &&envelope);
    void OnResponseReceived(const EnvelopeView &envelope);

    // The link ended: every call waiting on that connection (a pipe
    // client's calls have none) fails at once with "Wait for response
    // failed!", as if its answer had not come.
    void FailCallsOn(ConnHandle connection);
    // The same for every waiting call (the frame is being uninitialised).
    void FailAllCalls();

    void SetCallTimeout(uint32_t ms);
    // Runs after a call's wait has timed out and before its pending entry is
    // removed: tests deliver a late answer there.
    void SetTimeoutHookForTest(std::function<void(uint64_t sequence)> hook);
    size_t PendingCalls() const;

private:
    struct PendingCall {
        std::shared_ptr<CCallWaiter> waiter;
        ConnHandle connection;
    };
    void Route(uint64_t sequence, int32_t type, std::string &&message);
    void FailWhere(const std::function<bool(const PendingCall &)> &match);
    bool WaitFor(CCallWaiter &waiter, const ChannelReadFunction &read, ConnHandle connection,
                 std::chrono::steady_clock::time_point deadline);
    void RemovePending(uint64_t sequence);

    std::atomic<uint32_t> m_sequence{0};
    std::atomic<uint32_t> m_timeoutMs{kDefaultCallTimeoutMs};
    mutable std::mutex m_lock;
    std::map<uint64_t, PendingCall> m_pending;
    ChannelSendFunction m_send;
    ChannelSendPartsFunction m_sendParts;
    ChannelReadFunction m_read;
    std::function<void(uint64_t)> m_timeoutHook;
};

} // namespace ipc
