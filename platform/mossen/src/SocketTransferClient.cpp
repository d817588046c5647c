/*
 * Connects to a pipe server's socket and serves one connection at a time, each held in a Link
 * shared with its receiving thread. That thread runs ReadLoop, handing frames to the receive
 * callback until Disconnect or the end of the connection. Senders write whole frames under the
 * Link's send mutex. A caller waiting for an answer can read it on its own thread through ReadFor
 * and the shared reader. m_stateMutex only guards which Link and thread are current, and it is
 * never held while joining.
 */
#include "SocketTransferClient.h"

#include <sys/socket.h>
#include <unistd.h>

#include "FrameSocket.h"
#include "mossen/UnixSocket.h"
#include "mossen/Transfer.h"
#include "tressic/Tressic.h"

namespace ipc {

// The slots are made once and shared with every connection's thread, so callbacks and placement
// set before or after Connect reach the thread.
SocketTransferClient::SocketTransferClient()
    : m_slot(std::make_shared<Slot>()), m_disconnectSlot(std::make_shared<DisconnectSlot>()),
      m_placement(std::make_shared<PlacementSlot>())
{}

SocketTransferClient::~SocketTransferClient()
{
    Disconnect(0);
}

// Any earlier connection is dropped first. On failure nothing is stored and UniqueFd closes the
// socket.
bool SocketTransferClient::Connect(const char *pipeName, unsigned int bufferSize, int)
{
    Disconnect(0);
    std::string error;
    std::string path = SocketPathForPipe(pipeName ? pipeName : "", &error);
    if (path.empty()) {
        TRESSIC_LOGF(TRESSIC_ERROR, "Mossen", "pipe cannot be reached: %s", error.c_str());
        return false;
    }
    suite::UniqueFd socket(ConnectUnixSocket(path, &error));
    if (!socket.IsValid()) {
        TRESSIC_LOGF(TRESSIC_ERROR, "Mossen", "pipe cannot be reached: %s", error.c_str());
        return false;
    }
    const int fd = socket.Get();
    // The directory is private already; a server of another user is refused
    // all the same in case it was made reachable.
    PeerCredentials peer;
    if (!GetPeerCredentials(fd, &peer) || !IsPeerAllowed(peer, geteuid(), 0)) {
        TRESSIC_LOGF(TRESSIC_ERROR, "Mossen", "pipe server of another user refused");
        return false;
    }
    SetSocketBuffers(fd, bufferSize);
    // The Link takes over the socket and hands the shared placement slot to its reader.
    auto link = std::make_shared<Link>(std::move(socket), m_placement);
    // Link and thread are published together under the lock, so Disconnect always swaps out a
    // matching pair.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_link = link;
    m_thread = std::thread(ReadLoop, link, m_slot, m_disconnectSlot);
    return true;
}

// Returns false when nothing was connected. The pair is swapped out under the lock and the join
// happens without it, because a callback on the receiving thread may call back into this object
// and take m_stateMutex.
bool SocketTransferClient::Disconnect(int)
{
    std::shared_ptr<Link> link;
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        link.swap(m_link);
        thread.swap(m_thread);
    }
    if (!link)
        return false;
    link->stopping = true;
    // Wakes the receiving thread from its wait so it sees stopping.
    shutdown(link->fd, SHUT_RDWR);
    if (thread.joinable()) {
        // Disconnect called from inside a callback runs on the receiving thread, which cannot join
        // itself. The detached thread keeps its Link alive through its own shared_ptr.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach(); // it ends once the current callback returns
        else
            thread.join();
    }
    return true;
}

// A null data pointer gives zero parts, and a total of 0 is refused, so Send returns false for it
// and for length 0.
bool SocketTransferClient::Send(const char *data, unsigned int length, int reserved)
{
    TransferPart part{const_cast<char *>(data), length};
    return SendParts(&part, data ? 1 : 0, reserved);
}

bool SocketTransferClient::SendParts(const TransferPart *parts, unsigned int count, int)
{
    size_t total = 0;
    // Empty frames and totals over kMaxTransferSize are refused before any lock is taken.
    if (!FramePartsValid(parts, count, kMaxTransferSize, &total))
        return false;
    std::shared_ptr<Link> link;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        link = m_link;
    }
    if (!link || !link->alive)
        return false;
    // WriteFrame may take several writes, so the mutex keeps two senders' frames from interleaving
    // on the socket.
    std::lock_guard<std::mutex> lock(link->sendMutex);
    return WriteFrame(link->fd, parts, count, uint32_t(total));
}

// Returns -1 when not connected or stopping; otherwise returns SharedReader::ReadFor's result. The
// receive callback is looked up for each frame, and delivery stops once Disconnect begins.
int SocketTransferClient::ReadFor(int timeoutMs, const std::function<bool()> &done)
{
    std::shared_ptr<Link> link;
    std::shared_ptr<Slot> slot;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        link = m_link;
        slot = m_slot;
    }
    if (!link || !link->alive || link->stopping)
        return -1;
    return link->reader.ReadFor(timeoutMs, done, [&](const char *data, uint32_t length) {
        ClientReceiveCallback fn;
        void *user;
        if (!link->stopping && slot->Get(&fn, &user))
            fn(data, length, user);
    });
}

void SocketTransferClient::SetReceiveCallback(ClientReceiveCallback callback, void *user)
{
    m_slot->Set(callback, user);
}

void SocketTransferClient::SetDisconnectCallback(ClientDisconnectCallback callback, void *user)
{
    m_disconnectSlot->Set(callback, user);
}

void SocketTransferClient::SetFramePlacement(FramePlacement *placement)
{
    m_placement->Set(placement);
}

bool SocketTransferClient::IsConnected() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_link && m_link->alive;
}

// Serves until a stop or the end of the connection. It then marks the Link dead and reports the
// end only when Disconnect did not cause it.
void SocketTransferClient::ReadLoop(std::shared_ptr<Link> link, std::shared_ptr<Slot> slot,
                                    std::shared_ptr<DisconnectSlot> disconnectSlot)
{
    const SharedReader::Deliver deliver = [&slot](const char *data, uint32_t length) {
        ClientReceiveCallback fn;
        void *user;
        if (slot->Get(&fn, &user))
            fn(data, length, user);
    };
    while (!link->stopping && link->reader.Serve(deliver, link->stopping)) {}
    // Sends fail before anyone hears of the end, so a call made meanwhile
    // either fails to send or is among those the callback fails.
    link->alive = false;
    // Later writes on the socket fail. The descriptor itself stays open until the last Link owner
    // lets go.
    shutdown(link->fd, SHUT_RDWR);
    ClientDisconnectCallback fn;
    void *user;
    // A client that disconnected on purpose is not told of its own disconnect.
    if (!link->stopping && disconnectSlot->Get(&fn, &user))
        fn(user);
}

} // namespace ipc
