// The host control's service end of one program's pipe: serves the
// program's notices (PostExeFireInfo).
#pragma once

#include "ipc/IRpcService.h"
#include "proto/Tovric.pb.h"

// cmd, UTF-8 text (never null), integer, user pointer.
typedef void (*FireInfoCallBack)(int cmd, const char *strMsg, int intMsg, void *user);

class CenterService : public ocx::MainFrameService, public ipc::IRpcService {
public:
    CenterService();
    ~CenterService() override = default;

    // Set before the pipe is served and not changed while it is.
    void SetFireInfoCallBack(FireInfoCallBack callback, void *user);

    void PostExeFireInfo(google::protobuf::RpcController *controller, const ocx::FireReq *request,
                         ocx::FireRsp *response, google::protobuf::Closure *done) override;

private:
    FireInfoCallBack m_pFireCallBack = nullptr;
    void *m_pFireUser = nullptr;
};
