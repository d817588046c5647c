/*
 * Acts as the program's calling side of the pipe. InitTransfer opens the pipe frame with this
 * object as the served side and Client() as the caller. Each fire call builds a request and runs
 * it through Client() in two steps, BeginCall and then FinishCall, joined by a ticket. PostFire
 * runs both steps in a row.
 */
#include "hostlink/TerminalImply.h"

#include "ipc/CRpcControllerEx.h"
#include "ipc/RpcTypes.h"

#include "tressic/Tressic.h"

namespace {
const char *kModule = "CVorla";
}

TerminalImply::~TerminalImply()
{
    m_frame.Uninit();
}

bool TerminalImply::InitTransfer(const std::string &strPipe)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "start pipe");
    // The id is appended to the pipe prefix, so "{ABC}" names the pipe \\.\pipe\{ABC}.
    const std::string strName = std::string("\\\\.\\pipe\\") + strPipe;
    m_bConnected = m_frame.Init(this, Client(), nullptr, strName, ipc::kPipeBufferSize);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "end pipe");
    return m_bConnected;
}

namespace {
// A null string leaves strmsg unset, and an integer of -1 leaves intmsg unset, so the host can
// tell "absent" from a value.
ocx::FireReq FireRequest(int cmd, const char *strMsg, int intMsg)
{
    ocx::FireReq request;
    request.set_cmd(cmd);
    if (strMsg)
        request.set_strmsg(strMsg);
    if (intMsg != -1)
        request.set_intmsg(intMsg);
    return request;
}

// pError is written only on failure; on success it is left as it was.
bool Succeeded(const ipc::CRpcControllerEx &controller, std::string *pError)
{
    if (!controller.Failed())
        return true;
    if (pError)
        *pError = controller.ErrorText();
    return false;
}
} // namespace

bool TerminalImply::BeginFire(int cmd, const char *strMsg, int intMsg, ipc::CRpcChannel::CallTicket *ticket,
                              std::string *pError)
{
    // Function-local static: the method is looked up once, on the first call, and that
    // initialization is thread-safe.
    static const google::protobuf::MethodDescriptor *method =
        ocx::MainFrameService::descriptor()->FindMethodByName("PostExeFireInfo");
    const ocx::FireReq request = FireRequest(cmd, strMsg, intMsg);
    ipc::CRpcControllerEx controller(nullptr);
    Client()->BeginCall(method, &controller, &request, ticket);
    // This reports only whether the call could be started; the answer is taken later through the
    // same ticket.
    return Succeeded(controller, pError);
}

bool TerminalImply::FinishFire(ipc::CRpcChannel::CallTicket &ticket, std::string *pError)
{
    ocx::FireRsp response;
    ipc::CRpcControllerEx controller(nullptr);
    Client()->FinishCall(ticket, &controller, &response);
    return Succeeded(controller, pError);
}

bool TerminalImply::PostFire(int cmd, const char *strMsg, int intMsg, std::string *pError)
{
    ipc::CRpcChannel::CallTicket ticket;
    // Thanks to the short-circuit, FinishFire runs only after a successful BeginFire, and both
    // write to the same pError.
    return BeginFire(cmd, strMsg, intMsg, &ticket, pError) && FinishFire(ticket, pError);
}
