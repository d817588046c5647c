/*
 * Client side of the RPC frame. One transfer client carries a single connection, so one m_protocol
 * both frames outgoing data and reassembles incoming payloads. These are decoded as envelopes and
 * routed to the service (requests), the channel (responses, errors) or the ack wait. An ack stores
 * its text and raises m_ackSignalled under m_mutex, waking WaitForAck through m_ackCv; Uninit,
 * also run by the destructor, raises the same flag so waiters do not sleep through a shutdown.
 */
#include "ipc/CRpcTerminalFrame.h"

#include <chrono>

#include "ipc/CEnvelopeCodec.h"
#include "ipc/CRpcChannel.h"
#include "ipc/IRpcService.h"
#include "mossen/Transfer.h"

namespace ipc {

CRpcTerminalFrame::CRpcTerminalFrame() = default;

CRpcTerminalFrame::~CRpcTerminalFrame() { Uninit(); }

bool CRpcTerminalFrame::Init(IRpcService *service, CRpcChannel *channel, ITransferClient *client,
                             const std::string &pipeName, uint32_t bufferSize)
{
    Uninit();
    std::shared_ptr<ITransferClient> owned;
    // A passed client is owned before the argument checks, so it is released through
    // DestoryTransferClient on a false return as well.
    if (client)
        owned.reset(client, DestoryTransferClient);
    if (pipeName.empty() || bufferSize == 0)
        return false;
    if (!owned) {
        ITransferClient *made = CreateTransferClient(0);
        if (!made)
            return false;
        owned.reset(made, DestoryTransferClient);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_service = service;
        m_channel = channel;
        m_client = owned;
        // Cleared because the Uninit at the top of Init leaves the flag raised.
        m_ackSignalled = false;
    }
    if (service)
        service->SetSendCallback(
            [this](ConnHandle conn, const char *data, uint32_t len) { return SendData(conn, data, len); });
    if (channel)
        channel->SetSendCallback(
            [this](const char *data, uint32_t len, ConnHandle conn) { return SendData(conn, data, len); });
    owned->SetReceiveCallback(ReceiveThunk, this);
    if (!owned->Connect(pipeName.c_str(), bufferSize, 0)) {
        // Drops the send callbacks so the service and channel cannot send through a frame without
        // a client.
        Uninit();
        return false;
    }
    return true;
}

bool CRpcTerminalFrame::Uninit()
{
    std::shared_ptr<ITransferClient> client;
    IRpcService *service;
    CRpcChannel *channel;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        client.swap(m_client);
        service = m_service;
        channel = m_channel;
        m_service = nullptr;
        m_channel = nullptr;
    }
    // Join the receiving thread first, so no callback runs past this point.
    if (client) {
        client->Disconnect(0);
        client->SetReceiveCallback(nullptr, nullptr);
    }
    if (service)
        service->SetSendCallback(nullptr);
    if (channel)
        channel->SetSendCallback(nullptr);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Wakes every WaitForAck caller; such a waiter returns true, with AckText unchanged.
        m_ackSignalled = true;
    }
    m_ackCv.notify_all();
    return true;
}

// The connection handle is ignored: the client has only one peer.
bool CRpcTerminalFrame::SendData(ConnHandle, const char *data, uint32_t length)
{
    if (!data || length == 0)
        return false;
    std::shared_ptr<ITransferClient> client;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The copy keeps the client alive through Send even if Uninit swaps it out meanwhile.
        client = m_client;
    }
    if (!client)
        return false;
    CBufferGuard guard(m_sendPool);
    CBufferPool::Buffer *buffer = guard.get();
    if (!buffer || !m_protocol.PackMessage(data, length, *buffer))
        return false;
    return client->Send(buffer->data(), static_cast<unsigned int>(buffer->size()), 0);
}

void CRpcTerminalFrame::ReceiveThunk(const char *data, unsigned int length, void *user)
{
    static_cast<CRpcTerminalFrame *>(user)->OnDataReceivedImp(data, length);
}

void CRpcTerminalFrame::OnDataReceivedImp(const char *data, uint32_t length)
{
    m_protocol.ParseStream(data, length, [this](const char *d, uint32_t n) { OnPayloadReceived(d, n); });
}

void CRpcTerminalFrame::OnPayloadReceived(const char *data, uint32_t length)
{
    RpcDiagnostic("OnPayloadReceived:%d\n", static_cast<int>(length));
    if (!data || length == 0)
        return;
    // A view: the message stays where it lies until it is parsed as a request
    // or handed to the waiting call.
    EnvelopeView envelope;
    bool parsed = CEnvelopeCodec::Decode(data, length, &envelope);
    RpcDiagnostic("ParseFromArray:%d\n", parsed ? 1 : 0);
    if (!parsed)
        return;
    IRpcService *service;
    CRpcChannel *channel;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        service = m_service;
        channel = m_channel;
    }
    switch (envelope.type) {
    case kEnvelopeRequest:
        if (service)
            service->OnRequest(nullptr, envelope);
        break;
    case kEnvelopeResponse:
    case kEnvelopeError:
        if (channel)
            channel->OnResponseReceived(envelope);
        break;
    case kEnvelopeAck: {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The text is stored before the flag is raised, under the same lock, so a woken WaitForAck
        // caller reading AckText sees this ack's text.
        m_ackText.assign(envelope.message, envelope.messageLength);
        m_ackSignalled = true;
        m_ackCv.notify_all();
        break;
    }
    default:
        break;
    }
}

std::string CRpcTerminalFrame::AckText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ackText;
}

bool CRpcTerminalFrame::WaitForAck(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returns at once when the flag is already raised, so an ack that arrived before the call
    // still counts; a timeoutMs of 0 only tests the flag.
    bool got = m_ackCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_ackSignalled; });
    m_ackSignalled = false; // auto-reset
    // False means the timeout passed with neither an ack nor a shutdown; either way the flag is
    // now lowered for the next wait.
    return got;
}

} // namespace ipc
