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
    const std::string strName = std::string("\\\\.\\pipe\\") + strPipe;
    m_bConnected = m_frame.Init(this, Client(), nullptr, strName, ipc::kPipeBufferSize);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "end pipe");
    return m_bConnected;
}

bool TerminalImply::PostFire(int cmd, const char *strMsg, int intMsg, std::string *pError)
{
    ocx::FireReq request;
    request.set_cmd(cmd);
    if (strMsg)
        request.set_strmsg(strMsg);
    if (intMsg != -1)
        request.set_intmsg(intMsg);
    ocx::FireRsp response;
    ipc::CRpcControllerEx controller(nullptr);
    TerminalService::PostExeFireInfo(&controller, &request, &response, nullptr);
    if (controller.Failed()) {
        if (pError)
            *pError = controller.ErrorText();
        return false;
    }
    return true;
}
