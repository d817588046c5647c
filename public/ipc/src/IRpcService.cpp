/*
 * Serves RPC requests by method name. Adapters are registered in a map under m_lock. OnRequest
 * looks one up, invokes it outside the lock with a controller bound to the connection, and builds
 * the answer envelope. Send serializes an envelope and passes it to the send callback, which is
 * copied under the lock.
 */
#include "ipc/IRpcService.h"

#include "ipc/CEnvelopeCodec.h"
#include "ipc/CRpcControllerEx.h"
#include "proto/ipc.pb.h"

namespace ipc {

IRpcService::IRpcService() = default;

IRpcService::~IRpcService() = default;

// Registering the same name again replaces the earlier adapter.
void IRpcService::RegisterMethod(const std::string &name, std::shared_ptr<MethodAdapter> adapter)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_methods[name] = std::move(adapter);
}

void IRpcService::SetSendCallback(ServiceSendFunction send)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_send = std::move(send);
}

// The callback is called outside the lock. The byte buffer is per thread and reused. Send fails
// when no callback is set or serialization fails.
bool IRpcService::Send(ConnHandle connection, const ipc_transfer &envelope)
{
    ServiceSendFunction send;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        send = m_send;
    }
    thread_local std::string bytes;
    if (!send || !envelope.SerializeToString(&bytes))
        return false;
    return send(connection, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Converts a parsed envelope into a view and handles it like one read from the wire.
void IRpcService::OnRequest(ConnHandle connection, const ipc_transfer &envelope)
{
    OnRequest(connection, CEnvelopeCodec::ViewOf(envelope));
}

// Anything other than a request returns without an answer.
void IRpcService::OnRequest(ConnHandle connection, const EnvelopeView &envelope)
{
    if (envelope.type != kEnvelopeRequest)
        return;
    RpcDiagnostic("on request %llu\n", static_cast<unsigned long long>(envelope.sequence));
    // The adapter is held by a shared pointer copied under the lock, so a concurrent
    // RegisterMethod replacing it cannot destroy it mid-call.
    std::shared_ptr<MethodAdapter> adapter;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_methods.find(envelope.methodName);
        if (it != m_methods.end())
            adapter = it->second;
    }

    // The answer echoes sequence, method name and user data, which lets the caller match it to its
    // request.
    ipc_transfer answer;
    answer.set_sequence(envelope.sequence);
    answer.set_method_name(envelope.methodName);
    answer.set_user_data(envelope.userData);
    CRpcControllerEx controller(connection);
    // An unregistered name gives "Method <name> is not served!", which the caller receives as the
    // error text.
    if (!adapter) {
        controller.SetFailed("Method " + envelope.methodName + " is not served!");
    } else {
        adapter->Invoke(&controller, envelope.Message(), answer.mutable_message(), nullptr);
    }
    // On failure the message field is replaced by the error text, whatever the adapter wrote. An
    // empty text becomes "Call failed!".
    if (controller.Failed()) {
        answer.set_type(kEnvelopeError);
        std::string text = controller.ErrorText();
        answer.set_message(text.empty() ? std::string("Call failed!") : text);
    } else {
        answer.set_type(kEnvelopeResponse);
    }
    if (!Send(connection, answer))
        RpcDiagnostic("SendData Error\n");
}

// Answers with the received text plus ":ack"; "hello" comes back as "hello:ack". The sequence is 0
// and the method name is empty.
void IRpcService::SendAck(ConnHandle connection, const std::string &text)
{
    ipc_transfer ack;
    ack.set_sequence(0);
    ack.set_type(kEnvelopeAck);
    ack.set_method_name(std::string());
    ack.set_message(text + ":ack");
    ack.set_user_data(0);
    if (!Send(connection, ack))
        RpcDiagnostic("SendData Error\n");
}

} // namespace ipc
