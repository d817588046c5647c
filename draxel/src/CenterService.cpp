/*
 * Routes the program's PostExeFireInfo calls to one plain callback. The constructor registers the
 * method through an adapter that unpacks the request and response types. Each call then passes the
 * command, text and integer on, together with the stored user pointer.
 */
#include "CenterService.h"

#include "ipc/MethodAdapter.h"

#include <memory>

using google::protobuf::Closure;
using google::protobuf::RpcController;

CenterService::CenterService()
{
    RegisterMethod("PostExeFireInfo", std::make_shared<ipc::MethodAdapterImp<ocx::FireReq, ocx::FireRsp>>(
                                          [this](RpcController *c, const ocx::FireReq *req, ocx::FireRsp *rsp,
                                                 Closure *d) { PostExeFireInfo(c, req, rsp, d); }));
}

void CenterService::SetFireInfoCallBack(FireInfoCallBack callback, void *user)
{
    m_pFireCallBack = callback;
    m_pFireUser = user;
}

void CenterService::PostExeFireInfo(RpcController *controller, const ocx::FireReq *request, ocx::FireRsp *response,
                                    Closure *)
{
    // Nothing reaches the callback when the controller, request, response, callback or cmd is
    // missing, and the response is left untouched.
    if (!controller || !request || !response || !m_pFireCallBack || !request->has_cmd())
        return;
    // Absent fields read as an empty text and 0, so the callback never receives a null text
    // pointer.
    m_pFireCallBack(request->cmd(), request->has_strmsg() ? request->strmsg().c_str() : "",
                    request->has_intmsg() ? request->intmsg() : 0, m_pFireUser);
}
