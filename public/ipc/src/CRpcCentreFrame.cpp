/*
 * Serves RPC over an ITransferServer: each connection gets its own CIpcTransProtocol in m_readers,
 * which turns received bytes into payloads that are decoded as envelopes and handed to m_link for
 * routing, while sends go through m_link to the server. Large frames can instead be received in
 * place through m_placement, whose Place and Placed hooks plan and then finish the receive on the
 * connection's protocol. m_mutex guards the server pointer, the readers, the allowed process id
 * and the connect callback; the shared server pointer is copied under it and used outside it.
 * Uninit, also run by the destructor, undoes Init.
 */
#include "ipc/CRpcCentreFrame.h"

#include "ipc/CEnvelopeCodec.h"
#include "ipc/CRpcChannel.h"
#include "ipc/IRpcService.h"
#include "mossen/Transfer.h"

namespace ipc {

CRpcCentreFrame::CRpcCentreFrame() = default;

CRpcCentreFrame::~CRpcCentreFrame()
{
    Uninit();
}

// Any earlier setup is torn down first; a null result from AdoptTransfer fails Init.
bool CRpcCentreFrame::Init(IRpcService *service, CRpcChannel *channel, ITransferServer *server,
                           const std::string &pipeName, uint32_t bufferSize)
{
    Uninit();
    std::shared_ptr<ITransferServer> owned =
        AdoptTransfer(server, !pipeName.empty() && bufferSize != 0, CreateTransferServer, DestoryTransferServer);
    if (!owned)
        return false;
    pid_t allowedPid;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_server = owned;
        // An id set before Init is applied to the new server below.
        allowedPid = m_allowedPid;
    }
    m_link.Attach(
        service, channel, [this](ConnHandle conn, const char *data, uint32_t len) { return SendData(conn, data, len); },
        [this](ConnHandle conn, const iovec *pieces, unsigned int count, uint32_t len) {
            return SendPieces(conn, pieces, count, len);
        },
        [this](ConnHandle conn, int timeoutMs, const std::function<bool()> &done) {
            std::shared_ptr<ITransferServer> server;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                server = m_server;
            }
            // A lone caller's reads go to the current server; with no server or no connection the
            // result is -1.
            return server && conn ? server->ReadFor(conn, timeoutMs, done) : -1;
        });
    owned->SetAllowedProcessId(allowedPid);
    // Callbacks and placement are set before Start, so no data arrives before they are in place; a
    // failed Start undoes everything.
    owned->SetReceiveCallback(ReceiveThunk, this);
    owned->SetConnectCallback(ConnectThunk, this);
    owned->SetDisconnectCallback(DisconnectThunk, this);
    owned->SetFramePlacement(&m_placement);
    if (!owned->Start(pipeName.c_str(), bufferSize, 0)) {
        Uninit();
        return false;
    }
    return true;
}

bool CRpcCentreFrame::Uninit()
{
    // The server pointer is taken out first, so sends from now on find no server and fail.
    std::shared_ptr<ITransferServer> server;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        server.swap(m_server);
    }
    CRpcFrameLink::Attached attached = m_link.Forget();
    // No send gets out and no answer gets in any more: the waiting calls
    // fail now rather than at their time-out.
    if (attached.channel)
        attached.channel->FailAllCalls();
    // Stop joins the layer's threads, so no callback runs past this point.
    if (server) {
        server->Stop(0);
        // Callbacks and placement are cleared only after Stop.
        server->SetConnectCallback(nullptr, nullptr);
        server->SetReceiveCallback(nullptr, nullptr);
        server->SetDisconnectCallback(nullptr, nullptr);
        server->SetFramePlacement(nullptr);
    }
    CRpcFrameLink::ClearSendFunctions(attached);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_readers.clear();
    // Always true.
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
        server = m_server;
    }
    if (server)
        server->SetAllowedProcessId(pid);
}

size_t CRpcCentreFrame::ConnectionCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts connections that have a protocol, created on connect or on first data.
    return m_readers.size();
}

bool CRpcCentreFrame::SendData(ConnHandle connection, const char *data, uint32_t length)
{
    if (!data)
        return false;
    // One piece covering the whole buffer.
    iovec whole{const_cast<char *>(data), length};
    return SendPieces(connection, &whole, 1, length);
}

bool CRpcCentreFrame::SendPieces(ConnHandle connection, const iovec *pieces, unsigned int count, uint32_t length)
{
    // Rejects null pieces, zero length and a null connection.
    if (!pieces || length == 0 || !connection)
        return false;
    std::shared_ptr<ITransferServer> server;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        server = m_server;
    }
    if (!server)
        return false;
    // The copied pointer keeps the server alive for this send even if Uninit runs meanwhile.
    return m_link.Send(pieces, count, length, [&](const TransferPart *parts, unsigned int partCount) {
        return server->SendParts(connection, parts, partCount, 0);
    });
}

std::shared_ptr<CIpcTransProtocol> CRpcCentreFrame::ProtocolFor(ConnHandle connection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A connection without a protocol gets one here, including one already disconnected.
    auto &slot = m_readers[connection];
    if (!slot)
        slot = std::make_shared<CIpcTransProtocol>();
    return slot;
}

void CRpcCentreFrame::ConnectThunk(ConnHandle connection, void *user)
{
    auto *self = static_cast<CRpcCentreFrame *>(user);
    // The protocol exists before the user's callback runs; the callback is copied under the lock
    // and called outside it.
    self->ProtocolFor(connection);
    ConnectFunction callback;
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        callback = self->m_connectCallback;
    }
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
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // Any parse still holding the protocol's shared pointer finishes with it.
        self->m_readers.erase(connection);
    }
    // Sends to it fail already; the calls sent over it cannot be answered.
    self->m_link.ConnectionEnded(connection);
}

void CRpcCentreFrame::OnDataReceivedImp(ConnHandle connection, const char *data, uint32_t length)
{
    std::shared_ptr<CIpcTransProtocol> protocol = ProtocolFor(connection);
    // A message is read where its fragments lie, never joined.
    protocol->ParseStream(
        data, length,
        CIpcTransProtocol::DeliverPartsFunction([this, connection](const iovec *parts, unsigned int count, uint32_t n) {
            OnPayloadReceived(connection, parts, count, n);
        }));
}

// Asks the connection's protocol, through the link, to plan receiving this frame in place.
bool CRpcCentreFrame::Placement::Place(ConnHandle conn, const char *head, size_t headLength, uint32_t length,
                                       std::vector<iovec> *rest)
{
    return CRpcFrameLink::PlaceRequest(*m_frame.ProtocolFor(conn), head, headLength, length, rest);
}

void CRpcCentreFrame::Placement::Placed(ConnHandle conn, const char *head, size_t headLength, uint32_t)
{
    // Deliveries from a placed frame carry the span, which is attached to the decoded envelope.
    m_frame.ProtocolFor(conn)->FinishPlaced(
        head, headLength,
        [this, conn](const iovec *parts, unsigned int count, uint32_t n, const CIpcTransProtocol::Span &span) {
            m_frame.OnPayloadReceived(conn, parts, count, n, &span);
        });
}

void CRpcCentreFrame::OnPayloadReceived(ConnHandle connection, const iovec *parts, unsigned int count, uint32_t length,
                                        const CIpcTransProtocol::Span *span)
{
    // Null parts, zero length or an envelope that fails to decode are dropped.
    if (!parts || length == 0)
        return;
    EnvelopeView envelope;
    if (!CEnvelopeCodec::Decode(parts, count, length, &envelope))
        return;
    if (span)
        CRpcFrameLink::AttachSpan(*span, envelope);
    // Only an ack envelope that the link does not route is answered, by the service, with the
    // envelope's message text.
    if (m_link.Route(connection, envelope) || envelope.type != kEnvelopeAck)
        return;
    if (IRpcService *service = m_link.Service())
        service->SendAck(connection, envelope.Message().Text());
}

} // namespace ipc
