// The video program's whole pipe endpoint: service side, calling side and
// the pipe client frame.
#pragma once

#include "hostlink/CenterService.h"
#include "ipc/TerminalService.h"

#include "ipc/CRpcTerminalFrame.h"

#include <functional>
#include <string>

class TerminalImply : public CenterService, public TerminalService {
public:
    TerminalImply() = default;
    ~TerminalImply() override;

    // Connects to "\\.\pipe\" + strPipe. False when the pipe is not served.
    bool InitTransfer(const std::string &strPipe);
    // Called on the pipe's thread when the host ends the link; set before
    // InitTransfer.
    void SetLinkEndedCallback(std::function<void()> ended) { m_frame.SetEndedCallback(std::move(ended)); }
    bool IsConnected() const { return m_bConnected; }
    // Ends the link: calls waiting for the host's answer fail at once, and
    // later ones fail without waiting.
    void CloseTransfer() { m_frame.Uninit(); }

    // Sends one notice to the host and waits for its answer. False with the
    // framework's error text when it failed.
    bool PostFire(int cmd, const char *strMsg, int intMsg, std::string *pError);
    // The same in two steps, so several notices can be on their way:
    // BeginFire sends, FinishFire waits for that notice's answer; a begun
    // notice is finished or abandoned.
    bool BeginFire(int cmd, const char *strMsg, int intMsg, ipc::CRpcChannel::CallTicket *ticket, std::string *pError);
    bool FinishFire(ipc::CRpcChannel::CallTicket &ticket, std::string *pError);
    void AbandonFire(ipc::CRpcChannel::CallTicket &ticket) { Client()->AbandonCall(ticket); }

private:
    ipc::CRpcTerminalFrame m_frame;
    bool m_bConnected = false;
};
