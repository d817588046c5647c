// The video program's service end of the host pipe: serves the host's
// commands (PostMsgInfo) and the two window notices nobody sends.
#pragma once

#include "proto/Tovric.pb.h"
#include "ipc/IRpcService.h"

typedef void (*MsgInfoCallBack)(void *user, int cmd, const char *strJson, int intParam, int reserved);
typedef void (*WndSizeCallBack)(void *user, int left, int top, int width, int height);
typedef void (*ParentHwndCallBack)(void *user, int hwnd);

class CenterService : public ocx::MainFrameService, public ipc::IRpcService {
public:
    CenterService();
    ~CenterService() override = default;

    void SetMsgInfoCallBack(MsgInfoCallBack callback, void *user);
    void SetWndSizeCallBack(WndSizeCallBack callback, void *user);
    void SetParentHwndCallBack(ParentHwndCallBack callback, void *user);

    void PostMsgInfo(google::protobuf::RpcController *controller, const ocx::MsgReq *request, ocx::MsgRsp *response,
                     google::protobuf::Closure *done) override;
    void PostOcxWndInfo(google::protobuf::RpcController *controller, const ocx::OcxWndReq *request,
                        ocx::OcxWndRsp *response, google::protobuf::Closure *done) override;
    void PostSizeChgInfo(google::protobuf::RpcController *controller, const ocx::SizeChgReq *request,
                         ocx::SizeChgRsp *response, google::protobuf::Closure *done) override;

private:
    // Set before the pipe is connected and not changed while it is.
    MsgInfoCallBack m_pMsgCallBack = nullptr;
    void *m_pMsgUser = nullptr;
    WndSizeCallBack m_pSizeCallBack = nullptr;
    void *m_pSizeUser = nullptr;
    ParentHwndCallBack m_pHwndCallBack = nullptr;
    void *m_pHwndUser = nullptr;
};
