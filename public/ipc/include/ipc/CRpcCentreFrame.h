// Pipe server end of the RPC link: joins a service and a channel to a
// transfer server. Each client connection has its own reassembly state, so
// fragments of two clients never mix. When a client's connection ends, the
// calls sent over it fail at once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

#include "ipc/CIpcTransProtocol.h"
#include "ipc/CRpcFrameLink.h"
#include "ipc/RpcTypes.h"
#include "mossen/ITransferServer.h"

namespace ipc {

class IRpcService;
class CRpcChannel;

class CRpcCentreFrame {
public:
    using ConnectFunction = std::function<void(ConnHandle)>;

    CRpcCentreFrame();
    ~CRpcCentreFrame();
    CRpcCentreFrame(const CRpcCentreFrame &) = delete;
    CRpcCentreFrame &operator=(const CRpcCentreFrame &) = delete;

    // Serves the named pipe ("\\.\pipe\<text>"). service and channel may be
    // null; a handed-in server is owned from here on (null: one is made). On
    // failure nothing stays set up.
    bool Init(IRpcService *service, CRpcChannel *channel, ITransferServer *server, const std::string &pipeName,
              uint32_t bufferSize);
    // Stops serving (joining the layer's threads), then clears the callbacks
    // and send functions and destroys the server. Calls waiting for an answer
    // fail at once, and so do later ones. Safe to call again.
    bool Uninit();

    // Called with each client connection's handle as it connects.
    void SetConnectCallback(ConnectFunction callback);
    // Accept only this process (0: any process of this user; kAwaitProcessId:
    // hold new connections until the id is given). Applies to a running
    // server and to the next Init.
    void SetAllowedProcessId(pid_t pid);

    bool SendData(ConnHandle connection, const char *data, uint32_t length);
    // One message from pieces (length bytes in all), sent without joining them.
    bool SendPieces(ConnHandle connection, const iovec *pieces, unsigned int count, uint32_t length);
    void OnDataReceivedImp(ConnHandle connection, const char *data, uint32_t length);
    // span: where a large field of a placed message went (see FramePlacement).
    void OnPayloadReceived(ConnHandle connection, const iovec *parts, unsigned int count, uint32_t length,
                           const CIpcTransProtocol::Span *span = nullptr);

    size_t ConnectionCount() const;

private:
    // Large requests are received straight into place.
    class Placement : public FramePlacement {
    public:
        explicit Placement(CRpcCentreFrame &frame) : m_frame(frame) {}
        bool Place(ConnHandle conn, const char *head, size_t headLength, uint32_t length,
                   std::vector<iovec> *rest) override;
        void Placed(ConnHandle conn, const char *head, size_t headLength, uint32_t length) override;

    private:
        CRpcCentreFrame &m_frame;
    };

    static void ConnectThunk(ConnHandle connection, void *user);
    static void ReceiveThunk(ConnHandle connection, const char *data, unsigned int length, void *user);
    static void DisconnectThunk(ConnHandle connection, void *user);
    std::shared_ptr<CIpcTransProtocol> ProtocolFor(ConnHandle connection);

    mutable std::mutex m_mutex;
    std::shared_ptr<ITransferServer> m_server;
    ConnectFunction m_connectCallback;
    pid_t m_allowedPid = 0;
    CRpcFrameLink m_link;
    Placement m_placement{*this};
    std::map<ConnHandle, std::shared_ptr<CIpcTransProtocol>> m_readers;
};

} // namespace ipc
