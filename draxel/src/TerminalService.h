// The host control's calling end of one program's pipe: the schema's stub
// over its own RPC channel.
#pragma once

#include "ipc/IRpcClient.h"
#include "proto/Tovric.pb.h"

class TerminalService : public ocx::MainFrameService_Stub
{
public:
    TerminalService() : ocx::MainFrameService_Stub(&m_client) {}
    ipc::IRpcClient *Client() { return &m_client; }

private:
    ipc::IRpcClient m_client;
};
