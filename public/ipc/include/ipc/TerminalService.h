// The calling end of a pipe, used by both the host control and the video
// program: the schema's stub over its own RPC channel.
#pragma once

#include "ipc/IRpcClient.h"
#include "proto/Tovric.pb.h"

class TerminalService : public ocx::MainFrameService_Stub {
public:
    TerminalService() : ocx::MainFrameService_Stub(&m_client) {}
    ipc::IRpcClient *Client() { return &m_client; }

private:
    // The stub's base only keeps the address; it does not use the client
    // before this member is constructed.
    ipc::IRpcClient m_client;
};
