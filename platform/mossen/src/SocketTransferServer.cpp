/*
 * Serves a pipe: one accept thread takes connections, checks the peer, and starts a reading thread
 * per connection. Those threads share a Core holding the listening socket, the connections keyed
 * by id (the id doubles as ConnHandle), their threads, the ids of ended threads still to join, and
 * the allowed process id, all guarded by core->mutex. Stop sets stopping, shuts every connection,
 * wakes the accept thread through a pipe, and then joins everything. Callbacks live in a shared
 * Callbacks object, so a thread left detached can still use them.
 */
#include "SocketTransferServer.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "FrameSocket.h"
#include "mossen/UnixSocket.h"
#include "mossen/Transfer.h"
#include "tressic/Tressic.h"

namespace ipc {

namespace {
// A thread stopped from inside one of its own callbacks cannot join itself; it is detached and
// ends when that callback returns.
void JoinOrDetach(std::thread &t)
{
    if (!t.joinable())
        return;
    if (t.get_id() == std::this_thread::get_id())
        t.detach(); // ends by itself once the current callback returns
    else
        t.join();
}
} // namespace

SocketTransferServer::SocketTransferServer() : m_callbacks(std::make_shared<Callbacks>()) {}

SocketTransferServer::~SocketTransferServer()
{
    Stop(0);
}

// Fails when already started, on a bad name, or when the socket cannot be listened on.
// m_stateMutex is held throughout, so two Starts cannot both succeed.
bool SocketTransferServer::Start(const char *pipeName, unsigned int bufferSize, int)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_core)
        return false;
    std::string error;
    std::string path = SocketPathForPipe(pipeName ? pipeName : "", &error);
    if (path.empty()) {
        TRESSIC_LOGF(TRESSIC_ERROR, "Mossen", "pipe cannot be served: %s", error.c_str());
        return false;
    }
    // The folder is the path up to its last '/'; sockets left by dead servers are cleared before
    // binding.
    RemoveStaleSockets(path.substr(0, path.rfind('/')));
    auto core = std::make_shared<Core>();
    // The accept thread also polls this pipe, so Stop can end its otherwise endless poll by
    // writing one byte.
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0)
        return false;
    core->wakeRead.Reset(wake[0]);
    core->wakeWrite.Reset(wake[1]);
    int lockFd = -1;
    // The lock descriptor stays open in the Core until the end of Stop, so the pipe's lock counts
    // as held while the server runs.
    core->listenFd.Reset(ListenUnixSocket(path, &lockFd, &error));
    core->lockFd.Reset(lockFd);
    if (!core->listenFd.IsValid()) {
        // The half-built Core is dropped here, and its UniqueFds close the wake pipe and any lock.
        TRESSIC_LOGF(TRESSIC_ERROR, "Mossen", "pipe cannot be served: %s", error.c_str());
        return false;
    }
    core->path = path;
    core->bufferSize = bufferSize;
    // A copy for the running Core; SetAllowedProcessId later updates both this copy and
    // m_allowedPid.
    core->allowedPid = m_allowedPid;
    core->acceptThread = std::thread(AcceptLoop, core, m_callbacks);
    m_core = core;
    return true;
}

// Order matters: first mark stopping and wake any wait in AllowedProcess, then shut connections so
// their Serve calls return, wake and join the accept thread, and join every reading thread. Only
// after that are the files removed, and the lock is released last. Returns false when not started.
bool SocketTransferServer::Stop(int)
{
    std::shared_ptr<Core> core;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        core.swap(m_core);
    }
    if (!core)
        return false;
    std::map<uintptr_t, std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(core->mutex);
        core->stopping = true;
        core->pidChanged.notify_all();
        for (auto &c : core->conns)
            shutdown(c.second->fd, SHUT_RDWR);
        threads.swap(core->threads);
    }
    char b = 1;
    (void)!write(core->wakeWrite.Get(), &b, 1);
    JoinOrDetach(core->acceptThread);
    // The accept thread may have added threads before it saw the stop.
    {
        // This sweep takes the same lock under which the accept thread adds connections after
        // checking stopping, so every connection is either shut here or never made.
        std::lock_guard<std::mutex> lock(core->mutex);
        for (auto &t : core->threads)
            threads.emplace(t.first, std::move(t.second));
        core->threads.clear();
        for (auto &c : core->conns)
            shutdown(c.second->fd, SHUT_RDWR);
    }
    for (auto &t : threads)
        JoinOrDetach(t.second);
    // We still hold the pipe's lock, so nobody else can have bound the path
    // since Start.
    unlink(core->path.c_str());
    unlink((core->path + ".lock").c_str());
    // Released only after both unlinks, so no new server can take the pipe while its files are
    // still being removed.
    core->lockFd.Reset();
    return true;
}

bool SocketTransferServer::Send(ConnHandle handle, const char *data, unsigned int length, int reserved)
{
    TransferPart part{const_cast<char *>(data), length};
    return SendParts(handle, &part, data ? 1 : 0, reserved);
}

// The handle is a connection id. An unknown or already-ended connection returns false. The
// shared_ptr keeps the Conn and its socket alive for the write even if its thread unregisters it
// meanwhile.
bool SocketTransferServer::SendParts(ConnHandle handle, const TransferPart *parts, unsigned int count, int)
{
    size_t total = 0;
    if (!handle || !FramePartsValid(parts, count, kMaxTransferSize, &total))
        return false;
    std::shared_ptr<Core> core;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        core = m_core;
    }
    if (!core)
        return false;
    std::shared_ptr<Conn> conn;
    {
        std::lock_guard<std::mutex> lock(core->mutex);
        auto it = core->conns.find(reinterpret_cast<uintptr_t>(handle));
        if (it == core->conns.end())
            return false;
        conn = it->second;
    }
    std::lock_guard<std::mutex> lock(conn->sendMutex);
    return WriteFrame(conn->fd, parts, count, uint32_t(total));
}

void SocketTransferServer::SetConnectCallback(ServerConnectCallback callback, void *user)
{
    m_callbacks->connect.Set(callback, user);
}

void SocketTransferServer::SetReceiveCallback(ServerReceiveCallback callback, void *user)
{
    m_callbacks->receive.Set(callback, user);
}

void SocketTransferServer::SetDisconnectCallback(ServerDisconnectCallback callback, void *user)
{
    m_callbacks->disconnect.Set(callback, user);
}

// Returns -1 when not started, for an unknown handle, or while stopping; otherwise returns
// SharedReader::ReadFor's result, delivering through the receive callback on this thread.
int SocketTransferServer::ReadFor(ConnHandle handle, int timeoutMs, const std::function<bool()> &done)
{
    std::shared_ptr<Core> core;
    std::shared_ptr<Callbacks> cbs;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        core = m_core;
        cbs = m_callbacks;
    }
    if (!core)
        return -1;
    std::shared_ptr<Conn> conn;
    {
        std::lock_guard<std::mutex> lock(core->mutex);
        auto it = core->conns.find(reinterpret_cast<uintptr_t>(handle));
        if (it != core->conns.end())
            conn = it->second;
    }
    if (!conn || core->stopping)
        return -1;
    return conn->reader.ReadFor(timeoutMs, done, [&](const char *data, uint32_t length) {
        ServerReceiveCallback fn;
        void *user;
        if (!core->stopping && cbs->receive.Get(&fn, &user))
            fn(handle, data, length, user);
    });
}

void SocketTransferServer::SetFramePlacement(FramePlacement *placement)
{
    m_callbacks->placement.Set(placement);
}

// Stored for later Starts and applied to a running server; the notify wakes an accept thread
// waiting in AllowedProcess.
void SocketTransferServer::SetAllowedProcessId(pid_t pid)
{
    std::shared_ptr<Core> core;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_allowedPid = pid;
        core = m_core;
    }
    if (core) {
        std::lock_guard<std::mutex> lock(core->mutex);
        core->allowedPid = pid;
        core->pidChanged.notify_all();
    }
}

// Waits at most 10 seconds while the allowed id is still kAwaitProcessId. It may return
// kAwaitProcessId on a timeout or stop, and AcceptLoop then refuses the client.
pid_t SocketTransferServer::AllowedProcess(Core &core)
{
    std::unique_lock<std::mutex> lock(core.mutex);
    core.pidChanged.wait_for(lock, std::chrono::seconds(10),
                             [&] { return core.allowedPid != kAwaitProcessId || core.stopping; });
    return core.allowedPid;
}

// Joins reading threads that recorded themselves as finished. Such a thread may still be in its
// disconnect callback, which can take core->mutex through SendParts, so the join happens outside
// the lock.
void SocketTransferServer::ReapFinished(Core &core)
{
    std::vector<std::thread> done;
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        for (uintptr_t id : core.finished) {
            auto it = core.threads.find(id);
            if (it != core.threads.end()) {
                done.push_back(std::move(it->second));
                core.threads.erase(it);
            }
        }
        core.finished.clear();
    }
    for (auto &t : done)
        t.join();
}

// Runs until stopping, a wake byte, or a poll error. Each accepted socket is checked against the
// user and allowed process, then registered with its own reading thread.
void SocketTransferServer::AcceptLoop(std::shared_ptr<Core> core, std::shared_ptr<Callbacks> cbs)
{
    const uid_t ownUid = geteuid();
    while (!core->stopping) {
        pollfd fds[2] = {{core->listenFd.Get(), POLLIN, 0}, {core->wakeRead.Get(), POLLIN, 0}};
        int rc = poll(fds, 2, -1);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (core->stopping || (fds[1].revents & POLLIN))
            break;
        if (!(fds[0].revents & POLLIN))
            continue;
        suite::UniqueFd socket(accept4(core->listenFd.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!socket.IsValid())
            continue;
        const int fd = socket.Get();
        // Ended threads are joined as new clients arrive rather than piling up until Stop.
        ReapFinished(*core);
        PeerCredentials peer;
        pid_t allowed = AllowedProcess(*core);
        // A refused socket is closed by UniqueFd when the loop continues.
        if (allowed == kAwaitProcessId || !GetPeerCredentials(fd, &peer) || !IsPeerAllowed(peer, ownUid, allowed)) {
            TRESSIC_LOGF(TRESSIC_ERROR, "Mossen", "pipe client refused (pid %d, uid %u)", int(peer.pid),
                         unsigned(peer.uid));
            continue;
        }
        SetSocketBuffers(fd, core->bufferSize);
        std::lock_guard<std::mutex> lock(core->mutex);
        // Checked under the lock Stop's second sweep takes, so no connection is added after that
        // sweep.
        if (core->stopping)
            break;
        auto conn = std::make_shared<Conn>(std::move(socket), core->nextId++);
        // The reader reports placed frames with this connection's handle, and the placement slot
        // is shared with every connection.
        conn->reader.SetPlacement(&cbs->placement, reinterpret_cast<ConnHandle>(conn->id));
        core->conns[conn->id] = conn;
        core->threads[conn->id] = std::thread(ReadLoop, core, conn, cbs);
    }
}

// Announces the connection and serves it until a stop or its end. It then unregisters the
// connection so SendParts and ReadFor no longer find it, queues its id for ReapFinished, and
// reports the disconnect unless the server is stopping.
void SocketTransferServer::ReadLoop(std::shared_ptr<Core> core, std::shared_ptr<Conn> conn,
                                    std::shared_ptr<Callbacks> cbs)
{
    ConnHandle handle = reinterpret_cast<ConnHandle>(conn->id);
    {
        ServerConnectCallback fn;
        void *user;
        if (!core->stopping && cbs->connect.Get(&fn, &user))
            fn(handle, user);
    }
    const SharedReader::Deliver deliver = [&](const char *data, uint32_t length) {
        ServerReceiveCallback fn;
        void *user;
        if (cbs->receive.Get(&fn, &user))
            fn(handle, data, length, user);
    };
    while (!core->stopping && conn->reader.Serve(deliver, core->stopping)) {}
    {
        std::lock_guard<std::mutex> lock(core->mutex);
        core->conns.erase(conn->id);
        // Queued under the same lock ReapFinished reads it with, so the id is joined at the next
        // accept or handed to Stop with core->threads.
        core->finished.push_back(conn->id);
    }
    // Later writes through a Conn some sender still holds fail on the shut socket.
    shutdown(conn->fd, SHUT_RDWR);
    ServerDisconnectCallback fn;
    void *user;
    if (!core->stopping && cbs->disconnect.Get(&fn, &user))
        fn(handle, user);
}

} // namespace ipc
