// A host in a process of its own, for the tests that kill it: serves the pipe,
// starts the video program on it, answers its notices, optionally sends it the
// show-window command once it announced itself, prints the program's process
// id on a line of its own, then waits to be killed.
// Usage: vorla_test_host <program> <pipe id> [show]
#include "ipc/CRpcCentreFrame.h"
#include "ipc/CRpcControllerEx.h"
#include "ipc/IRpcClient.h"
#include "ipc/IRpcService.h"
#include "ipc/MethodAdapter.h"
#include "ipc/RpcTypes.h"
#include "proto/Tovric.pb.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

class HostEnd : public ocx::MainFrameService, public ipc::IRpcService {
public:
    HostEnd()
    {
        RegisterMethod("PostExeFireInfo", std::make_shared<ipc::MethodAdapterImp<ocx::FireReq, ocx::FireRsp>>(
                                              [this](google::protobuf::RpcController *, const ocx::FireReq *req,
                                                     ocx::FireRsp *, google::protobuf::Closure *) {
                                                  if (req->cmd() == 0)
                                                      announced.store(true);
                                              }));
    }
    std::atomic<bool> announced{false};
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 64;
    HostEnd service;
    ipc::IRpcClient client;
    ocx::MainFrameService_Stub stub(&client);
    std::atomic<ipc::ConnHandle> conn{nullptr};
    ipc::CRpcCentreFrame frame;
    frame.SetConnectCallback([&](ipc::ConnHandle c) { conn.store(c); });
    if (!frame.Init(&service, &client, nullptr, std::string("\\\\.\\pipe\\") + argv[2], ipc::kPipeBufferSize)) {
        std::fprintf(stderr, "vorla_test_host: pipe %s cannot be served (the reason is in the log)\n", argv[2]);
        return 2;
    }
    const std::string arg = std::string(argv[2]) + ":";
    char *args[] = {argv[1], const_cast<char *>(arg.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[1], nullptr, nullptr, args, environ) != 0)
        return 3;
    std::printf("%d\n", static_cast<int>(pid));
    std::fflush(stdout);
    if (argc > 3 && std::strcmp(argv[3], "show") == 0) {
        for (int i = 0; i < 3000 && !(service.announced.load() && conn.load()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ocx::MsgReq req;
        req.set_cmd(11);
        ocx::MsgRsp rsp;
        ipc::CRpcControllerEx controller(conn.load());
        stub.PostMsgInfo(&controller, &req, &rsp, nullptr);
    }
    for (;;)
        pause();
}
