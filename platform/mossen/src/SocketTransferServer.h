// Pipe server over an AF_UNIX listening socket: one accepting thread and one
// receiving thread per client connection.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mossen/ITransferServer.h"
#include "PlacementSlot.h"
#include "SharedReader.h"
#include "suite/CallbackSlot.h"
#include "suite/UniqueFd.h"

namespace ipc {

// Its static loops are given Core and Callbacks by shared_ptr, so a thread reaches neither the
// server object nor anything it owns except through those two.
class SocketTransferServer : public ITransferServer {
public:
    SocketTransferServer();
    ~SocketTransferServer() override;

    bool Start(const char *pipeName, unsigned int bufferSize, int reserved) override;
    bool Stop(int reserved) override;
    bool Send(ConnHandle conn, const char *data, unsigned int length, int reserved) override;
    bool SendParts(ConnHandle conn, const TransferPart *parts, unsigned int count, int reserved) override;
    void SetConnectCallback(ServerConnectCallback callback, void *user) override;
    void SetReceiveCallback(ServerReceiveCallback callback, void *user) override;
    void SetDisconnectCallback(ServerDisconnectCallback callback, void *user) override;
    void SetFramePlacement(FramePlacement *placement) override;
    void SetAllowedProcessId(pid_t pid) override;
    int ReadFor(ConnHandle conn, int timeoutMs, const std::function<bool()> &done) override;

private:
    // Kept apart from Core and passed to each thread by shared_ptr; it holds one slot per settable
    // callback plus the frame placement.
    struct Callbacks {
        suite::CallbackSlot<ServerConnectCallback> connect;
        suite::CallbackSlot<ServerReceiveCallback> receive;
        suite::CallbackSlot<ServerDisconnectCallback> disconnect;
        PlacementSlot placement;
    };
    struct Conn {
        // fd is read from socket during construction; this works only because socket is declared
        // before fd, and members are set up in declaration order.
        Conn(suite::UniqueFd f, uintptr_t i)
            : socket(std::move(f)), fd(socket.Get()), id(i), reader(fd, kMaxTransferSize)
        {}
        suite::UniqueFd socket;
        const int fd;
        // Taken from Core::nextId; it is the key for this connection in both conns and threads.
        uintptr_t id;
        std::mutex sendMutex;
        SharedReader reader;
    };
    // State of one serving run, shared with its threads (which may outlive
    // the server object when it is stopped from inside a callback).
    struct Core {
        std::mutex mutex;
        std::condition_variable pidChanged;
        // Atomic, so loops can test it without taking mutex.
        std::atomic<bool> stopping{false};
        suite::UniqueFd listenFd;
        suite::UniqueFd lockFd;
        suite::UniqueFd wakeRead, wakeWrite;
        std::string path;
        unsigned int bufferSize = 0;
        pid_t allowedPid = 0;
        // Ids start at 1, so 0 is never a connection's id.
        uintptr_t nextId = 1;
        std::map<uintptr_t, std::shared_ptr<Conn>> conns;
        std::map<uintptr_t, std::thread> threads;
        // Ids whose receiving threads have finished, left for ReapFinished to deal with.
        std::vector<uintptr_t> finished;
        std::thread acceptThread;
    };

    // Static, so no thread can touch the server object itself, only the shared Core and Callbacks.
    static void AcceptLoop(std::shared_ptr<Core> core, std::shared_ptr<Callbacks> cbs);
    static void ReadLoop(std::shared_ptr<Core> core, std::shared_ptr<Conn> conn, std::shared_ptr<Callbacks> cbs);
    static void ReapFinished(Core &core);
    static pid_t AllowedProcess(Core &core);

    std::mutex m_stateMutex;
    std::shared_ptr<Core> m_core;
    std::shared_ptr<Callbacks> m_callbacks;
    // Kept outside Core, which lasts for one run, so a process id set before Start or between runs
    // is not lost.
    pid_t m_allowedPid = 0;
};

} // namespace ipc
