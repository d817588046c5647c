// RPC controller that carries the connection a call belongs to: on the
// serving side the connection the request came from, on the calling side the
// connection the request is to go to (null for a pipe client).
#pragma once

#include <string>

#include <google/protobuf/service.h>

#include "ipc/RpcTypes.h"

namespace ipc {

class CRpcControllerEx : public google::protobuf::RpcController {
public:
    explicit CRpcControllerEx(ConnHandle connection = nullptr) : m_connection(connection) {}
    ~CRpcControllerEx() override = default;

    void Reset() override {}
    bool Failed() const override { return !m_ok; }
    std::string ErrorText() const override { return m_errorText; }
    void StartCancel() override {}
    void SetFailed(const std::string &reason) override
    {
        m_errorText = reason;
        m_ok = false;
    }
    bool IsCanceled() const override { return false; }
    void NotifyOnCancel(google::protobuf::Closure *) override {}

    ConnHandle GetConnection() const { return m_connection; }

private:
    bool m_ok = true;
    std::string m_errorText;
    ConnHandle m_connection;
};

} // namespace ipc
