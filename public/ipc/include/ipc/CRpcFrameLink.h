// What both pipe frames share: the end's service and channel, the packing of
// outgoing envelopes and the routing of incoming ones.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ipc/CBufferPool.h"
#include "ipc/CIpcTransProtocol.h"
#include "ipc/RpcTypes.h"

namespace ipc {

class IRpcService;
class CRpcChannel;
struct EnvelopeView;

// Adopts a handed-in transfer object (so it is destroyed even when set-up is
// refused), or makes one when none was handed in. Null when the set-up is
// refused or nothing can be made.
template <typename Transfer>
std::shared_ptr<Transfer> AdoptTransfer(Transfer *handed, bool acceptable, Transfer *(*create)(int),
                                        void (*destroy)(Transfer *))
{
    std::shared_ptr<Transfer> owned;
    if (handed)
        owned.reset(handed, destroy);
    if (!acceptable)
        return nullptr;
    if (!owned) {
        Transfer *made = create(0);
        if (!made)
            return nullptr;
        owned.reset(made, destroy);
    }
    return owned;
}

class CRpcFrameLink {
public:
    // Hands the framed pieces of one message to the transfer layer in one send.
    using Transmit = std::function<bool(const TransferPart *parts, unsigned int count)>;

    // Gathered send of one message's pieces: (connection, pieces, count,
    // length in all).
    using SendPartsFunction = std::function<bool(ConnHandle, const iovec *, unsigned int, uint32_t)>;

    // Remembers service and channel (either may be null) and points their
    // send functions at send and sendParts.
    void Attach(IRpcService *service, CRpcChannel *channel, const ServiceSendFunction &send,
                const SendPartsFunction &sendParts, const ChannelReadFunction &read);
    struct Attached {
        IRpcService *service = nullptr;
        CRpcChannel *channel = nullptr;
    };
    // Forgets service and channel, so no envelope reaches them any more, and
    // returns them; their send functions stay until ClearSendFunctions.
    Attached Forget();
    static void ClearSendFunctions(const Attached &attached);

    // Frames one envelope and transmits it whole; the payload goes out from
    // where it lies, only the fragment headers are written to a pooled buffer.
    bool Send(const char *data, uint32_t length, const Transmit &transmit);
    // The same for a message in pieces (length bytes in all).
    bool Send(const iovec *pieces, unsigned int count, uint32_t length, const Transmit &transmit);

    // A request goes to the service, an answer or error to the channel (when
    // there is one). False for any other type, which is left to the frame.
    bool Route(ConnHandle connection, const EnvelopeView &envelope);
    IRpcService *Service() const;

    // A large request's frame for one connection's reader (see
    // FramePlacement::Place): its message's large field is received into a
    // string the protocol keeps, which the service's parse may take.
    static bool PlaceRequest(CIpcTransProtocol &protocol, const char *head, size_t headLength, uint32_t length,
                             std::vector<iovec> *rest);
    // Names that string to the envelope its span lies in.
    static void AttachSpan(const CIpcTransProtocol::Span &span, EnvelopeView &envelope);
    // The connection ended (null: a pipe client's only one): calls waiting
    // on it fail at once.
    void ConnectionEnded(ConnHandle connection);

private:
    mutable std::mutex m_mutex;
    IRpcService *m_service = nullptr;
    CRpcChannel *m_channel = nullptr;
    // Numbers outgoing messages.
    CIpcTransProtocol m_sendProtocol;
    CBufferPool m_sendPool;
};

} // namespace ipc
