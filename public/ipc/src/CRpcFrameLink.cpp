/*
 * Binds one service and one call channel to a transport and moves messages between them. Attach
 * stores the two pointers under the mutex and gives each object send and read functions. Forget
 * hands the pair back and detaches it, and ClearSendFunctions then clears those functions on the
 * returned pair. The Send overloads pack outgoing bytes into transfer parts, using a pooled header
 * buffer, and pass them to a transmit function supplied by the caller. Route, ConnectionEnded and
 * Service copy the pointers under the lock and call into them after it is released. PlaceRequest
 * and AttachSpan let a large request field be received into a separate string and recorded on the
 * decoded envelope.
 */
#include "ipc/CRpcFrameLink.h"

#include "ipc/CEnvelopeCodec.h"
#include "ipc/CRpcChannel.h"
#include "ipc/IRpcService.h"

namespace ipc {

// The pointers are stored under the lock, and the callbacks are installed after it is released.
// The channel's callbacks take the connection last while the supplied functions take it first, so
// the lambdas reorder the arguments. A null service or channel is skipped.
void CRpcFrameLink::Attach(IRpcService *service, CRpcChannel *channel, const ServiceSendFunction &send,
                           const SendPartsFunction &sendParts, const ChannelReadFunction &read)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_service = service;
        m_channel = channel;
    }
    if (service)
        service->SetSendCallback(send);
    if (channel) {
        channel->SetSendCallback(
            [send](const char *data, uint32_t len, ConnHandle conn) { return send(conn, data, len); });
        channel->SetSendPartsCallback([sendParts](const iovec *pieces, unsigned int count, uint32_t len,
                                                  ConnHandle conn) { return sendParts(conn, pieces, count, len); });
        channel->SetReadCallback(read);
    }
}

// After this, Route and ConnectionEnded see null pointers and do nothing. The caller uses the
// returned pair to fail waiting calls and clear callbacks.
CRpcFrameLink::Attached CRpcFrameLink::Forget()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Attached was{m_service, m_channel};
    m_service = nullptr;
    m_channel = nullptr;
    return was;
}

// Static and lock-free: it works only on the pair Forget returned, not on the link's fields.
void CRpcFrameLink::ClearSendFunctions(const Attached &attached)
{
    if (attached.service)
        attached.service->SetSendCallback(nullptr);
    if (attached.channel) {
        attached.channel->SetSendCallback(nullptr);
        attached.channel->SetReadCallback(nullptr);
    }
}

bool CRpcFrameLink::Send(const char *data, uint32_t length, const Transmit &transmit)
{
    // The header buffer goes back to the pool when the guard leaves scope. If the pool gives none,
    // the send fails without calling transmit.
    CBufferGuard guard(m_sendPool);
    CBufferPool::Buffer *headers = guard.get();
    // The vector is per thread and reused, so its capacity survives between calls. The parts point
    // into the headers and data, and are valid only until transmit returns.
    thread_local std::vector<TransferPart> parts;
    if (!headers || !m_sendProtocol.PackParts(data, length, *headers, parts))
        return false;
    return transmit(parts.data(), static_cast<unsigned int>(parts.size()));
}

bool CRpcFrameLink::Send(const iovec *pieces, unsigned int count, uint32_t length, const Transmit &transmit)
{
    CBufferGuard guard(m_sendPool);
    CBufferPool::Buffer *headers = guard.get();
    thread_local std::vector<TransferPart> parts;
    if (!headers || !m_sendProtocol.PackParts(pieces, count, length, *headers, parts))
        return false;
    return transmit(parts.data(), static_cast<unsigned int>(parts.size()));
}

// Returns true for requests, responses and errors even when the target is null, so the envelope is
// consumed and dropped. It returns false for any other type, which leaves acks and unknown types
// to the caller.
bool CRpcFrameLink::Route(ConnHandle connection, const EnvelopeView &envelope)
{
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
        return true;
    case kEnvelopeResponse:
    case kEnvelopeError:
        if (channel)
            channel->OnResponseReceived(envelope);
        return true;
    default:
        return false;
    }
}

// PlanPlaced gets a finder that asks the envelope codec where the request's field lies within the
// head. It fills rest with the places the remaining bytes should go.
bool CRpcFrameLink::PlaceRequest(CIpcTransProtocol &protocol, const char *head, size_t headLength, uint32_t length,
                                 std::vector<iovec> *rest)
{
    return protocol.PlanPlaced(
        head, headLength, length,
        [](const char *start, size_t startLength, size_t messageLength, CIpcTransProtocol::Span *span) {
            return CEnvelopeCodec::FindPlacedRequestField(start, startLength, messageLength, &span->at, &span->length);
        },
        rest);
}

// The span is attached only when its string is full and lies wholly inside the message. The
// subtractions are ordered so they cannot wrap. Example: messageAt 10, messageLength 100 and span
// at 30 give offset 20, so length 80 passes (80 <= 100-20) and length 81 fails. The stored offset
// is relative to the message start.
void CRpcFrameLink::AttachSpan(const CIpcTransProtocol::Span &span, EnvelopeView &envelope)
{
    if (span.bytes && span.length == span.bytes->size() && span.at >= envelope.messageAt &&
        span.at - envelope.messageAt <= envelope.messageLength &&
        span.length <= envelope.messageLength - (span.at - envelope.messageAt))
        envelope.placed = PlacedField{span.bytes, span.at - envelope.messageAt};
}

IRpcService *CRpcFrameLink::Service() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_service;
}

// A null connection means the whole link ended, so every waiting call fails. Otherwise only calls
// on that connection fail.
void CRpcFrameLink::ConnectionEnded(ConnHandle connection)
{
    CRpcChannel *channel;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        channel = m_channel;
    }
    if (!channel)
        return;
    if (connection)
        channel->FailCallsOn(connection);
    else
        channel->FailAllCalls();
}

} // namespace ipc
