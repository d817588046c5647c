/*
 * Receives the host's calls into the program and hands each one to a plain C callback. The
 * constructor binds three method names to adapters that forward to the member handlers. Each
 * handler checks that the controller, request and response are there and that the fields it needs
 * are set, then calls the stored function with the stored user pointer. A handler whose callback
 * was never set drops the call without an answer field or error.
 */
#include "hostlink/CenterService.h"

#include "ipc/MethodAdapter.h"

#include "tressic/Tressic.h"

#include <memory>

using google::protobuf::Closure;
using google::protobuf::RpcController;

CenterService::CenterService()
{
    // The lambdas capture this, so the service must outlive every dispatch through these adapters.
    RegisterMethod("PostMsgInfo", std::make_shared<ipc::MethodAdapterImp<ocx::MsgReq, ocx::MsgRsp>>(
                                      [this](RpcController *c, const ocx::MsgReq *req, ocx::MsgRsp *rsp, Closure *d) {
                                          PostMsgInfo(c, req, rsp, d);
                                      }));
    RegisterMethod("PostSizeChgInfo", std::make_shared<ipc::MethodAdapterImp<ocx::SizeChgReq, ocx::SizeChgRsp>>(
                                          [this](RpcController *c, const ocx::SizeChgReq *req, ocx::SizeChgRsp *rsp,
                                                 Closure *d) { PostSizeChgInfo(c, req, rsp, d); }));
    RegisterMethod("PostOcxWndInfo", std::make_shared<ipc::MethodAdapterImp<ocx::OcxWndReq, ocx::OcxWndRsp>>(
                                         [this](RpcController *c, const ocx::OcxWndReq *req, ocx::OcxWndRsp *rsp,
                                                Closure *d) { PostOcxWndInfo(c, req, rsp, d); }));
}

// Each setter stores a function and its user pointer as a pair; the handlers pass that pointer
// back as the first argument.
void CenterService::SetMsgInfoCallBack(MsgInfoCallBack callback, void *user)
{
    m_pMsgCallBack = callback;
    m_pMsgUser = user;
}

void CenterService::SetWndSizeCallBack(WndSizeCallBack callback, void *user)
{
    m_pSizeCallBack = callback;
    m_pSizeUser = user;
}

void CenterService::SetParentHwndCallBack(ParentHwndCallBack callback, void *user)
{
    m_pHwndCallBack = callback;
    m_pHwndUser = user;
}

// Only this handler fills in its response: it echoes the command, which a caller can compare with
// what it sent. A missing JSON field is passed as nullptr, a missing integer as 0, and the last
// argument is always 0.
void CenterService::PostMsgInfo(RpcController *controller, const ocx::MsgReq *request, ocx::MsgRsp *response, Closure *)
{
    if (!controller || !request || !response || !request->has_cmd())
        return;
    // Answered at once; the command itself runs later on the GUI thread.
    response->set_cmd(request->cmd());
    if (m_pMsgCallBack)
        m_pMsgCallBack(m_pMsgUser, request->cmd(), request->has_strjson() ? request->strjson().c_str() : nullptr,
                       request->has_intparam() ? request->intparam() : 0, 0);
}

void CenterService::PostOcxWndInfo(RpcController *controller, const ocx::OcxWndReq *request, ocx::OcxWndRsp *response,
                                   Closure *)
{
    // The window handle is forwarded only when the request carries it.
    if (controller && request && response && request->has_ocxhwnd() && m_pHwndCallBack)
        m_pHwndCallBack(m_pHwndUser, request->ocxhwnd());
}

void CenterService::PostSizeChgInfo(RpcController *controller, const ocx::SizeChgReq *request,
                                    ocx::SizeChgRsp *response, Closure *)
{
    // All four fields must be set; if any one is missing, nothing is called.
    if (controller && request && response && request->has_left() && request->has_top() && request->has_width() &&
        request->has_height() && m_pSizeCallBack)
        m_pSizeCallBack(m_pSizeUser, request->left(), request->top(), request->width(), request->height());
}
