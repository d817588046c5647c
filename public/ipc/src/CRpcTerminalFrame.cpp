/*
 * Drives the client end of an RPC pipe. Init wires the frame link to a transfer client, registers
 * receive, disconnect and placement hooks, and then connects. Uninit tears this down in a fixed
 * order. Incoming bytes are cut into messages either by the stream parser or through the placement
 * hooks, decoded as envelope views and routed through the link. Envelopes the link does not take
 * are stored if they are acks, which wakes WaitForAck. m_mutex guards the client pointer, the
 * ended callback and the ack state; the link has its own lock.
 */
#include "ipc/CRpcTerminalFrame.h"

#include <chrono>

#include "ipc/CEnvelopeCodec.h"
#include "ipc/CRpcChannel.h"
#include "mossen/Transfer.h"

namespace ipc {

CRpcTerminalFrame::CRpcTerminalFrame() = default;

// Uninit clears the client's callbacks, which hold this object, before the members are destroyed.
CRpcTerminalFrame::~CRpcTerminalFrame()
{
    Uninit();
}

bool CRpcTerminalFrame::Init(IRpcService *service, CRpcChannel *channel, ITransferClient *client,
                             const std::string &pipeName, uint32_t bufferSize)
{
    // A repeated Init first drops the previous client and detaches the link.
    Uninit();
    // The flag is false for an empty pipe name or a zero buffer size. Init then fails unless
    // AdoptTransfer yields a client anyway; the tests expect failure for both.
    std::shared_ptr<ITransferClient> owned =
        AdoptTransfer(client, !pipeName.empty() && bufferSize != 0, CreateTransferClient, DestoryTransferClient);
    if (!owned)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_client = owned;
        // Cleared so that a WaitForAck after a new Init is not satisfied by the signal from an
        // earlier Uninit.
        m_ackSignalled = false;
    }
    // The read function copies the client pointer under the lock, so Uninit swapping it out cannot
    // free it during a read. It returns -1 when no client is set.
    m_link.Attach(
        service, channel, [this](ConnHandle conn, const char *data, uint32_t len) { return SendData(conn, data, len); },
        [this](ConnHandle conn, const iovec *pieces, unsigned int count, uint32_t len) {
            return SendPieces(conn, pieces, count, len);
        },
        [this](ConnHandle, int timeoutMs, const std::function<bool()> &done) {
            std::shared_ptr<ITransferClient> client;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                client = m_client;
            }
            return client ? client->ReadFor(timeoutMs, done) : -1;
        });
    // The thunks get this as their user pointer and cast it back.
    owned->SetReceiveCallback(ReceiveThunk, this);
    owned->SetDisconnectCallback(DisconnectThunk, this);
    owned->SetFramePlacement(&m_placement);
    // A failed connect runs Uninit, which detaches the link and clears the channel's send
    // function. The tests then see a later call fail with "Send failed!".
    if (!owned->Connect(pipeName.c_str(), bufferSize, 0)) {
        Uninit();
        return false;
    }
    return true;
}

// Ordering matters. The client and link are taken first so nothing new is sent or routed, then
// waiting calls fail, then the client is disconnected and its hooks are cleared, and only then are
// the send functions removed. A repeated call finds nothing attached and only signals again. It
// returns true in every case.
bool CRpcTerminalFrame::Uninit()
{
    std::shared_ptr<ITransferClient> client;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        client.swap(m_client);
    }
    CRpcFrameLink::Attached attached = m_link.Forget();
    // No send gets out and no answer gets in any more: the waiting calls
    // fail now rather than at their time-out.
    if (attached.channel)
        attached.channel->FailAllCalls();
    // Join the receiving thread first, so no callback runs past this point.
    if (client) {
        client->Disconnect(0);
        client->SetReceiveCallback(nullptr, nullptr);
        client->SetDisconnectCallback(nullptr, nullptr);
        client->SetFramePlacement(nullptr);
    }
    CRpcFrameLink::ClearSendFunctions(attached);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A WaitForAck blocked at this moment wakes and returns true even though no ack arrived.
        m_ackSignalled = true;
    }
    m_ackCv.notify_all();
    return true;
}

// Sends a contiguous buffer as a single piece; the connection is ignored at this end.
bool CRpcTerminalFrame::SendData(ConnHandle connection, const char *data, uint32_t length)
{
    if (!data)
        return false;
    iovec whole{const_cast<char *>(data), length};
    return SendPieces(connection, &whole, 1, length);
}

// Null pieces or a zero length are refused. The client is copied under the lock, so it stays alive
// for this send even if Uninit runs meanwhile.
bool CRpcTerminalFrame::SendPieces(ConnHandle, const iovec *pieces, unsigned int count, uint32_t length)
{
    if (!pieces || length == 0)
        return false;
    std::shared_ptr<ITransferClient> client;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        client = m_client;
    }
    if (!client)
        return false;
    // The transmit lambda captures the local client by reference, which is valid because Send
    // calls it before returning.
    return m_link.Send(pieces, count, length, [&](const TransferPart *parts, unsigned int partCount) {
        return client->SendParts(parts, partCount, 0);
    });
}

void CRpcTerminalFrame::ReceiveThunk(const char *data, unsigned int length, void *user)
{
    static_cast<CRpcTerminalFrame *>(user)->OnDataReceivedImp(data, length);
}

void CRpcTerminalFrame::SetEndedCallback(std::function<void()> ended)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ended = std::move(ended);
}

// Waiting calls are failed first. The ended callback is copied under the lock and run outside it,
// so the callback may call SetEndedCallback without deadlocking.
void CRpcTerminalFrame::DisconnectThunk(void *user)
{
    auto *self = static_cast<CRpcTerminalFrame *>(user);
    self->m_link.ConnectionEnded(nullptr);
    std::function<void()> ended;
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        ended = self->m_ended;
    }
    if (ended)
        ended();
}

// ParseStream calls back once for each complete message, passing the fragment list.
void CRpcTerminalFrame::OnDataReceivedImp(const char *data, uint32_t length)
{
    // A message is read where its fragments lie, never joined.
    m_protocol.ParseStream(
        data, length,
        CIpcTransProtocol::DeliverPartsFunction(
            [this](const iovec *parts, unsigned int count, uint32_t n) { OnPayloadReceived(parts, count, n); }));
}

// Uses the frame's own receive protocol, so placed and streamed messages share one parser state.
bool CRpcTerminalFrame::Placement::Place(ConnHandle, const char *head, size_t headLength, uint32_t length,
                                         std::vector<iovec> *rest)
{
    return CRpcFrameLink::PlaceRequest(m_frame.m_protocol, head, headLength, length, rest);
}

// FinishPlaced completes the placed message and delivers it together with the span, so the decoded
// envelope can carry the placed field.
void CRpcTerminalFrame::Placement::Placed(ConnHandle, const char *head, size_t headLength, uint32_t)
{
    m_frame.m_protocol.FinishPlaced(
        head, headLength,
        [this](const iovec *parts, unsigned int count, uint32_t n, const CIpcTransProtocol::Span &span) {
            m_frame.OnPayloadReceived(parts, count, n, &span);
        });
}

// Null or empty payloads and envelopes that fail to decode are dropped, with only the diagnostic
// lines. Requests, responses and errors go through the link. Of the rest, only acks are kept.
void CRpcTerminalFrame::OnPayloadReceived(const iovec *parts, unsigned int count, uint32_t length,
                                          const CIpcTransProtocol::Span *span)
{
    RpcDiagnostic("OnPayloadReceived:%d\n", static_cast<int>(length));
    if (!parts || length == 0)
        return;
    // A view: the message stays where it lies until it is parsed as a request
    // or handed to the waiting call.
    EnvelopeView envelope;
    bool parsed = CEnvelopeCodec::Decode(parts, count, length, &envelope);
    RpcDiagnostic("ParseFromArray:%d\n", parsed ? 1 : 0);
    if (!parsed)
        return;
    if (span)
        CRpcFrameLink::AttachSpan(*span, envelope);
    // Route returns false for acks and unknown types. An unknown type is dropped here and the link
    // carries on, as the tests with type 5 expect.
    if (m_link.Route(nullptr, envelope) || envelope.type != kEnvelopeAck)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ackText = envelope.Message().Text();
    m_ackSignalled = true;
    m_ackCv.notify_all();
}

std::string CRpcTerminalFrame::AckText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ackText;
}

// Returns true as soon as the flag is set, or false after the timeout. The flag is cleared either
// way, so each signal satisfies one wait.
bool CRpcTerminalFrame::WaitForAck(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    bool got = m_ackCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_ackSignalled; });
    m_ackSignalled = false; // auto-reset
    return got;
}

} // namespace ipc
