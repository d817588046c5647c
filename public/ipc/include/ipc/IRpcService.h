// Serving side of the RPC link: a table of method adapters by plain method
// name. A program's service class derives from its generated service and from
// this, and registers one adapter per method it serves.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "ipc/MethodAdapter.h"
#include "ipc/RpcTypes.h"

namespace ipc {

class ipc_transfer;
struct EnvelopeView;

class IRpcService {
public:
    IRpcService();
    virtual ~IRpcService();

    // A second adapter under the same name replaces the first.
    void RegisterMethod(const std::string &name, std::shared_ptr<MethodAdapter> adapter);
    void SetSendCallback(ServiceSendFunction send);

    // Serves one request envelope and sends its answer to the same
    // connection: type 1 with the response, or type 3 with the error text
    // (unknown method, request that does not parse, handler failure).
    void OnRequest(ConnHandle connection, const ipc_transfer &envelope);
    void OnRequest(ConnHandle connection, const EnvelopeView &envelope);
    // Answers a type-2 envelope with "<text>:ack".
    void SendAck(ConnHandle connection, const std::string &text);

private:
    bool Send(ConnHandle connection, const ipc_transfer &envelope);

    std::mutex m_lock;
    std::map<std::string, std::shared_ptr<MethodAdapter>> m_methods;
    ServiceSendFunction m_send;
};

} // namespace ipc
