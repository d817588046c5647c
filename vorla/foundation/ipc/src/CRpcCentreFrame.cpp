/*
 * Serves RPC over a transfer server. Each connection's incoming byte stream is cut into payloads
 * by its own CIpcTransProtocol in m_readers, decoded as envelopes and routed to the IRpcService
 * (requests, acks) or the CRpcChannel (responses, errors). Both of those reply through SendData,
 * which frames the data with the shared m_sendProtocol. Init wires the callbacks and starts the
 * server, and Uninit, also run by the destructor, detaches them again. m_mutex guards the
 * pointers, the reader map and the connect callback; each handler copies what it needs under the
 * lock and calls out after releasing it.
 */
#include "ipc/CRpcCentreFrame.h"

#include "ipc/CEnvelopeCodec.h"
#include "ipc/CRpcChannel.h"
#include "ipc/IRpcService.h"
#include "mossen/Transfer.h"

namespace ipc {

CRpcCentreFrame::CRpcCentreFrame() = default;

CRpcCentreFrame::~CRpcCentreFrame() { Uninit(); }

bool CRpcCentreFrame::Init(IRpcService *service, CRpcChannel *channel, ITransferServer *server,
                           const std::string &pipeName, uint32_t bufferSize)
{
    // Uninit runs first so a second Init replaces the earlier server and callbacks rather than
    // leaving them running.
    Uninit();
    std::shared_ptr<ITransferServer> owned;
    // A passed server is owned from here on, before the argument checks, so it goes to
    // DestoryTransferServer on every path, a false return included.
    if (server)
        owned.reset(server, DestoryTransferServer);
    if (pipeName.empty() || bufferSize == 0)
        return false;
    if (!owned) {
        ITransferServer *made = CreateTransferServer(0);
        if (!made)
            return false;
        owned.reset(made, DestoryTransferServer);
    }
    pid_t allowedPid;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_service = service;
        m_channel = channel;
        m_server = owned;
        // A process filter set through SetAllowedProcessId before Init is read here and applied
        // before Start, so the server starts with it already in place.
        allowedPid = m_allowedPid;
    }
    if (service)
        service->SetSendCallback(
            [this](ConnHandle conn, const char *data, uint32_t len) { return SendData(conn, data, len); });
    if (channel)
        channel->SetSendCallback(
            [this](const char *data, uint32_t len, ConnHandle conn) { return SendData(conn, data, len); });
    owned->SetAllowedProcessId(allowedPid);
    // The thunks get this as their user pointer, so the frame must stay alive until Uninit has
    // stopped the server.
    owned->SetReceiveCallback(ReceiveThunk, this);
    owned->SetConnectCallback(ConnectThunk, this);
    owned->SetDisconnectCallback(DisconnectThunk, this);
    if (!owned->Start(pipeName.c_str(), bufferSize, 0)) {
        // Undoes the wiring above so neither the service nor the channel keeps a send callback
        // into a frame with no server.
        Uninit();
        return false;
    }
    return true;
}

bool CRpcCentreFrame::Uninit()
{
    std::shared_ptr<ITransferServer> server;
    IRpcService *service;
    CRpcChannel *channel;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapping the server out under the lock makes any later SendData find no server and
        // return false.
        server.swap(m_server);
        service = m_service;
        channel = m_channel;
        m_service = nullptr;
        m_channel = nullptr;
    }
    // Stop joins the layer's threads, so no callback runs past this point.
    if (server) {
        // Done outside the lock: the thunks take m_mutex, so stopping while holding it would wait
        // on threads that wait on it.
        server->Stop(0);
        server->SetConnectCallback(nullptr, nullptr);
        server->SetReceiveCallback(nullptr, nullptr);
        server->SetDisconnectCallback(nullptr, nullptr);
    }
    if (service)
        service->SetSendCallback(nullptr);
    if (channel)
        channel->SetSendCallback(nullptr);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared only after Stop, since a receive still running before it could add a parser back
    // through ProtocolFor.
    m_readers.clear();
    return true;
}

void CRpcCentreFrame::SetConnectCallback(ConnectFunction callback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connectCallback = std::move(callback);
}

void CRpcCentreFrame::SetAllowedProcessId(pid_t pid)
{
    std::shared_ptr<ITransferServer> server;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_allowedPid = pid;
        // The copy lets the server call run outside the lock; with no server yet, the value is
        // only kept for the next Init.
        server = m_server;
    }
    if (server)
        server->SetAllowedProcessId(pid);
}

size_t CRpcCentreFrame::ConnectionCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts connections that have a parser: one is added on connect or first data and removed on
    // disconnect.
    return m_readers.size();
}

bool CRpcCentreFrame::SendData(ConnHandle connection, const char *data, uint32_t length)
{
    if (!data || length == 0 || !connection)
        return false;
    std::shared_ptr<ITransferServer> server;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The copy keeps the server alive through Send even if Uninit swaps it out meanwhile.
        server = m_server;
    }
    if (!server)
        return false;
    CBufferGuard guard(m_sendPool);
    CBufferPool::Buffer *buffer = guard.get();
    // The payload is wrapped by m_sendProtocol into a buffer taken from m_sendPool; no buffer or a
    // failed pack gives false with nothing sent.
    if (!buffer || !m_sendProtocol.PackMessage(data, length, *buffer))
        return false;
    return server->Send(connection, buffer->data(), static_cast<unsigned int>(buffer->size()), 0);
}

std::shared_ptr<CIpcTransProtocol> CRpcCentreFrame::ProtocolFor(ConnHandle connection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // operator[] inserts an empty slot for an unknown handle, which is filled next; returning the
    // shared pointer lets a parse finish even if DisconnectThunk erases the entry meanwhile.
    auto &slot = m_readers[connection];
    if (!slot)
        slot = std::make_shared<CIpcTransProtocol>();
    return slot;
}

void CRpcCentreFrame::ConnectThunk(ConnHandle connection, void *user)
{
    auto *self = static_cast<CRpcCentreFrame *>(user);
    // The parser is made before the user callback runs, so data arriving right after connect finds
    // it.
    self->ProtocolFor(connection);
    ConnectFunction callback;
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        callback = self->m_connectCallback;
    }
    // Called after the lock is released, so the callback may call back into this frame without
    // blocking on m_mutex.
    if (callback)
        callback(connection);
}

void CRpcCentreFrame::ReceiveThunk(ConnHandle connection, const char *data, unsigned int length, void *user)
{
    static_cast<CRpcCentreFrame *>(user)->OnDataReceivedImp(connection, data, length);
}

void CRpcCentreFrame::DisconnectThunk(ConnHandle connection, void *user)
{
    auto *self = static_cast<CRpcCentreFrame *>(user);
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->m_readers.erase(connection);
}

void CRpcCentreFrame::OnDataReceivedImp(ConnHandle connection, const char *data, uint32_t length)
{
    std::shared_ptr<CIpcTransProtocol> protocol = ProtocolFor(connection);
    // ParseStream may call the lambda zero, one or several times per chunk; a partial frame stays
    // in this connection's parser until more bytes arrive.
    protocol->ParseStream(data, length,
                          [this, connection](const char *d, uint32_t n) { OnPayloadReceived(connection, d, n); });
}

void CRpcCentreFrame::OnPayloadReceived(ConnHandle connection, const char *data, uint32_t length)
{
    if (!data || length == 0)
        return;
    EnvelopeView envelope;
    if (!CEnvelopeCodec::Decode(data, length, &envelope))
        return;
    // Copied under the lock and used after it, so handlers may reply through SendData, which takes
    // m_mutex again.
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
            service->OnRequest(connection, envelope);
        break;
    case kEnvelopeResponse:
    case kEnvelopeError:
        if (channel)
            channel->OnResponseReceived(envelope);
        break;
    case kEnvelopeAck:
        // The ack's message text is handed to the service together with the connection it came on.
        if (service)
            service->SendAck(connection, std::string(envelope.message, envelope.messageLength));
        break;
    // Envelopes of any other type are dropped.
    default:
        break;
    }
}

} // namespace ipc
