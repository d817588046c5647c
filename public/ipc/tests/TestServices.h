// Services of both ends as the programs build them, for the tests and the
// helper process.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ipc/CRpcControllerEx.h"
#include "ipc/IRpcClient.h"
#include "ipc/IRpcService.h"
#include "proto/Tovric.pb.h"

namespace testsvc {

using google::protobuf::Closure;
using google::protobuf::RpcController;

// Commands the video-program side treats specially in tests.
// kCmdHang is never answered: the handler blocks until the service quits.
enum : int { kCmdFail = 99, kCmdNoRequiredField = 98, kCmdHang = 97, kCmdQuit = 16 };

// The video program's side: serves PostMsgInfo only.
class ProgramService : public ocx::MainFrameService, public ipc::IRpcService {
public:
    ProgramService()
    {
        RegisterMethod("PostMsgInfo", std::make_shared<ipc::MethodAdapterImp<ocx::MsgReq, ocx::MsgRsp>>(
                                          [this](RpcController *c, const ocx::MsgReq *q, ocx::MsgRsp *r, Closure *d) {
                                              PostMsgInfo(c, q, r, d);
                                          }));
    }
    void PostMsgInfo(RpcController *controller, const ocx::MsgReq *request, ocx::MsgRsp *response, Closure *) override
    {
        calls++;
        {
            std::lock_guard<std::mutex> lock(mutex);
            last = *request;
        }
        if (request->cmd() == kCmdQuit)
            quit = true;
        if (request->cmd() == kCmdFail) {
            controller->SetFailed("handler refused");
            return;
        }
        if (request->cmd() == kCmdNoRequiredField)
            return;
        while (request->cmd() == kCmdHang && !quit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        response->set_cmd(request->cmd());
        response->set_strrsp(std::to_string(request->strjson().size()));
        response->set_intrsp(request->intparam());
    }
    std::atomic<int> calls{0};
    std::atomic<bool> quit{false};
    std::mutex mutex;
    ocx::MsgReq last;
};

// The host control's side: serves PostExeFireInfo only.
class HostService : public ocx::MainFrameService, public ipc::IRpcService {
public:
    HostService()
    {
        RegisterMethod("PostExeFireInfo", std::make_shared<ipc::MethodAdapterImp<ocx::FireReq, ocx::FireRsp>>(
                                              [this](RpcController *c, const ocx::FireReq *q, ocx::FireRsp *r,
                                                     Closure *d) { PostExeFireInfo(c, q, r, d); }));
    }
    void PostExeFireInfo(RpcController *controller, const ocx::FireReq *request, ocx::FireRsp *, Closure *) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        fires.push_back(*request);
        auto *ex = dynamic_cast<ipc::CRpcControllerEx *>(controller);
        connection = ex ? ex->GetConnection() : nullptr;
    }
    std::mutex mutex;
    std::vector<ocx::FireReq> fires;
    ipc::ConnHandle connection = nullptr;
};

// The client side: the generated stub over the end's own IRpcClient. The
// client is a base placed before the stub so it exists when the stub is made.
struct ClientHolder {
    ipc::IRpcClient client;
};
class Caller : private ClientHolder, public ocx::MainFrameService_Stub {
public:
    Caller() : ocx::MainFrameService_Stub(&client) {}
    ipc::IRpcClient &Channel() { return client; }
};

} // namespace testsvc
