// One served pipe of the host control: the service for the program's
// notices, the stub for the host's commands and the pipe server frame.
#pragma once

#include "CenterService.h"
#include "ipc/TerminalService.h"

#include "ipc/CRpcCentreFrame.h"

#include <functional>
#include <string>
#include <sys/types.h>

class CenterServiceImply : public CenterService, public TerminalService {
public:
    using ConnectCallBack = std::function<void(void *hConnection)>;

    CenterServiceImply() = default;
    ~CenterServiceImply() override;

    void SetConnectCallBack(ConnectCallBack callback) { m_connectCallBack = std::move(callback); }
    // Only this process may connect (its credentials are checked); set
    // before Start.
    void SetAllowedProcessId(pid_t pid) { m_allowedPid = pid; }
    // Serves "\\.\pipe\" + strPipeId.
    bool Start(const std::string &strPipeId);
    bool Stop();

    // Sends one command to the program's connection and waits for its answer.
    // False, with the framework's error text, when it did not arrive.
    bool SendMsg(void *hConnection, int cmd, const std::string &strJson, const std::string &strParam, int intParam,
                 std::string *pError);

private:
    ipc::CRpcCentreFrame m_frame;
    ConnectCallBack m_connectCallBack;
    pid_t m_allowedPid = 0;
};
