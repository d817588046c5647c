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

#include "CallbackSlot.h"
#include "mossen/ITransferServer.h"

namespace ipc {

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
    void SetAllowedProcessId(pid_t pid) override;

private:
    struct Callbacks {
        CallbackSlot<ServerConnectCallback> connect;
        CallbackSlot<ServerReceiveCallback> receive;
        CallbackSlot<ServerDisconnectCallback> disconnect;
    };
    struct Conn {
        Conn(int f, uintptr_t i) : fd(f), id(i) {}
        ~Conn();
        int fd;
        uintptr_t id;
        std::mutex sendMutex;
    };
    // State of one serving run, shared with its threads (which may outlive
    // the server object when it is stopped from inside a callback).
    struct Core {
        ~Core();
        std::mutex mutex;
        std::condition_variable pidChanged;
        std::atomic<bool> stopping{false};
        int listenFd = -1;
        int lockFd = -1;
        int wakeFd[2] = {-1, -1};
        std::string path;
        unsigned int bufferSize = 0;
        pid_t allowedPid = 0;
        uintptr_t nextId = 1;
        std::map<uintptr_t, std::shared_ptr<Conn>> conns;
        std::map<uintptr_t, std::thread> threads;
        std::vector<uintptr_t> finished;
        std::thread acceptThread;
    };

    static void AcceptLoop(std::shared_ptr<Core> core, std::shared_ptr<Callbacks> cbs);
    static void ReadLoop(std::shared_ptr<Core> core, std::shared_ptr<Conn> conn, std::shared_ptr<Callbacks> cbs);
    static void ReapFinished(Core &core);
    static pid_t AllowedProcess(Core &core);

    std::mutex m_stateMutex;
    std::shared_ptr<Core> m_core;
    std::shared_ptr<Callbacks> m_callbacks;
    pid_t m_allowedPid = 0;
};

} // namespace ipc
