// The video program's end of the link in a process of its own: connects to the
// pipe named on the command line, announces itself with PostExeFireInfo
// (command 0, its process id), then serves PostMsgInfo until told to quit.
// Exit codes: 0 done, 2 no pipe, 3 the announcement failed, 4 never told to quit.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

#include "TestServices.h"
#include "ipc/CRpcControllerEx.h"
#include "ipc/CRpcTerminalFrame.h"

int main(int argc, char **argv)
{
    if (argc < 3)
        return 64;
    ipc::SetRpcDiagnostics(false);
    testsvc::ProgramService service;
    testsvc::Caller host;
    host.Channel().SetCallTimeout(static_cast<uint32_t>(std::atoi(argv[2])));
    ipc::CRpcTerminalFrame frame;
    if (!frame.Init(&service, &host.Channel(), nullptr, std::string("\\\\.\\pipe\\") + argv[1], ipc::kPipeBufferSize))
        return 2;
    ocx::FireReq fire;
    fire.set_cmd(0);
    fire.set_intmsg(static_cast<int>(getpid()));
    ocx::FireRsp rsp;
    ipc::CRpcControllerEx ctrl;
    host.PostExeFireInfo(&ctrl, &fire, &rsp, nullptr);
    if (ctrl.Failed())
        return 3;
    for (int i = 0; i < 3000 && !service.quit; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // let the last answer go out
    frame.Uninit();
    return service.quit ? 0 : 4;
}
