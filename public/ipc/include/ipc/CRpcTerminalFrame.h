// Pipe client end of the RPC link: joins a service and a channel to a
// transfer client, packs outgoing envelopes and routes incoming ones. When
// the server closes the pipe, the calls waiting on it fail at once.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ipc/CIpcTransProtocol.h"
#include "ipc/CRpcFrameLink.h"
#include "ipc/RpcTypes.h"
#include "mossen/ITransferClient.h"

namespace ipc {

class IRpcService;
class CRpcChannel;

class CRpcTerminalFrame {
public:
    CRpcTerminalFrame();
    ~CRpcTerminalFrame();
    CRpcTerminalFrame(const CRpcTerminalFrame &) = delete;
    CRpcTerminalFrame &operator=(const CRpcTerminalFrame &) = delete;

    // Connects to the named pipe ("\\.\pipe\<text>"). service and channel
    // may be null; a handed-in client is owned from here on (null: one is
    // made). On failure nothing stays set up.
    bool Init(IRpcService *service, CRpcChannel *channel, ITransferClient *client, const std::string &pipeName,
              uint32_t bufferSize);
    // Disconnects (joining the receiving thread), then clears the send
    // functions and destroys the client. Calls waiting for an answer fail at
    // once, and so do later ones. Safe to call again.
    bool Uninit();
    // Called on the receiving thread when the server ends the connection (or
    // it breaks); never for our own Uninit. Set before Init.
    void SetEndedCallback(std::function<void()> ended);

    bool SendData(ConnHandle connection, const char *data, uint32_t length);
    // One message from pieces (length bytes in all), sent without joining them.
    bool SendPieces(ConnHandle connection, const iovec *pieces, unsigned int count, uint32_t length);
    void OnDataReceivedImp(const char *data, uint32_t length);
    // span: where a large field of a placed message went (see FramePlacement).
    void OnPayloadReceived(const iovec *parts, unsigned int count, uint32_t length,
                           const CIpcTransProtocol::Span *span = nullptr);

    // The last acknowledgement text, and a wait for the next one.
    std::string AckText() const;
    bool WaitForAck(uint32_t timeoutMs);

private:
    // Large requests are received straight into place.
    class Placement : public FramePlacement {
    public:
        explicit Placement(CRpcTerminalFrame &frame) : m_frame(frame) {}
        bool Place(ConnHandle conn, const char *head, size_t headLength, uint32_t length,
                   std::vector<iovec> *rest) override;
        void Placed(ConnHandle conn, const char *head, size_t headLength, uint32_t length) override;

    private:
        CRpcTerminalFrame &m_frame;
    };

    static void ReceiveThunk(const char *data, unsigned int length, void *user);
    static void DisconnectThunk(void *user);

    mutable std::mutex m_mutex;
    std::shared_ptr<ITransferClient> m_client;
    // Reads the connection; sending has its own protocol in the link.
    CIpcTransProtocol m_protocol;
    CRpcFrameLink m_link;
    Placement m_placement{*this};
    std::condition_variable m_ackCv;
    bool m_ackSignalled = false;
    std::string m_ackText;
    std::function<void()> m_ended;
};

} // namespace ipc
