// The video program's calling end of the host pipe: the schema's stub over
// its own RPC channel.
#pragma once

#include "proto/Tovric.pb.h"
#include "ipc/IRpcClient.h"

class TerminalService : public ocx::MainFrameService_Stub
{
public:
    TerminalService() : ocx::MainFrameService_Stub(&m_client) {}
    ipc::IRpcClient *Client() { return &m_client; }

private:
    // Declared before use by the stub's base only through its address.
    ipc::IRpcClient m_client;
};
