/*
 * Ties one named pipe's server frame to both ends of the control. Start hands the frame this
 * object as the service and the stub's client as the caller, after setting the allowed pid and the
 * connect callback. SendMsg then calls the program over a chosen connection. Stop, or destruction,
 * uninitialises the frame.
 */
#include "CenterServiceImply.h"

#include "ipc/CRpcControllerEx.h"
#include "ipc/RpcTypes.h"

CenterServiceImply::~CenterServiceImply()
{
    m_frame.Uninit();
}

bool CenterServiceImply::Start(const std::string &strPipeId)
{
    const std::string strName = std::string("\\\\.\\pipe\\") + strPipeId;
    // Both settings go to the frame before Init, so the frame has them from the moment it starts
    // serving.
    m_frame.SetAllowedProcessId(m_allowedPid);
    m_frame.SetConnectCallback(m_connectCallBack);
    return m_frame.Init(this, Client(), nullptr, strName, ipc::kPipeBufferSize);
}

bool CenterServiceImply::Stop()
{
    // On failure the connect callback stays in place; it is cleared only once the frame has
    // stopped.
    if (!m_frame.Uninit())
        return false;
    m_frame.SetConnectCallback(nullptr);
    m_connectCallBack = nullptr;
    return true;
}

bool CenterServiceImply::SendMsg(void *hConnection, int cmd, const std::string &strJson, const std::string &strParam,
                                 int intParam, std::string *pError)
{
    ocx::MsgReq request;
    request.set_cmd(cmd);
    // Empty texts and an intParam of -1 leave their fields unset. For example, SendMsg(h, 18, "",
    // "", 2, e) sets only cmd and intparam.
    if (!strJson.empty())
        request.set_strjson(strJson);
    if (!strParam.empty())
        request.set_strparam(strParam);
    if (intParam != -1)
        request.set_intparam(intParam);
    ocx::MsgRsp response;
    // The controller carries the connection handle, which picks the connected program the stub's
    // call goes to.
    ipc::CRpcControllerEx controller(hConnection);
    TerminalService::PostMsgInfo(&controller, &request, &response, nullptr);
    if (controller.Failed()) {
        if (pError)
            *pError = controller.ErrorText();
        return false;
    }
    return true;
}
