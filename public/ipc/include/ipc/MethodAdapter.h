// Adapters from a method name's request bytes to a typed service method.
#pragma once

#include <climits>
#include <cstddef>
#include <functional>
#include <string>

#include <google/protobuf/service.h>

#include "ipc/MessageBytes.h"

namespace ipc {

class MethodAdapter {
public:
    virtual ~MethodAdapter() = default;
    // Runs the method on the request bytes and fills the response bytes. A
    // failure (request that does not parse, handler failure, response missing
    // required fields) is stored in the controller and no bytes are made.
    virtual void Invoke(google::protobuf::RpcController *controller, const char *request, size_t requestLength,
                        std::string *response, google::protobuf::Closure *done) = 0;
    // The same for request bytes that may lie in pieces; by default they are
    // joined first.
    virtual void Invoke(google::protobuf::RpcController *controller, const MessageBytes &request, std::string *response,
                        google::protobuf::Closure *done)
    {
        if (request.Contiguous()) {
            Invoke(controller, request.Data(), request.Length(), response, done);
            return;
        }
        const std::string joined = request.Text();
        Invoke(controller, joined.data(), joined.size(), response, done);
    }
};

template <typename Request, typename Response> class MethodAdapterImp : public MethodAdapter {
public:
    using Method = std::function<void(google::protobuf::RpcController *, const Request *, Response *,
                                      google::protobuf::Closure *)>;

    explicit MethodAdapterImp(Method method) : m_method(std::move(method)) {}

    void Invoke(google::protobuf::RpcController *controller, const char *request, size_t requestLength,
                std::string *response, google::protobuf::Closure *done) override
    {
        Invoke(controller, MessageBytes(request, requestLength), response, done);
    }

    void Invoke(google::protobuf::RpcController *controller, const MessageBytes &request, std::string *response,
                google::protobuf::Closure *done) override
    {
        // Per-thread messages keep their capacity between requests; the
        // request is parsed from where its bytes lie.
        thread_local Request req;
        thread_local Response rsp;
        if (!request.ParseInto(&req)) {
            controller->SetFailed("Request parser failed!");
            return;
        }
        rsp.Clear();
        if (m_method)
            m_method(controller, &req, &rsp, done);
        if (controller->Failed())
            return;
        if (!rsp.IsInitialized()) {
            controller->SetFailed("Response is missing required fields!");
            return;
        }
        if (!rsp.SerializeToString(response))
            controller->SetFailed("Response serialization failed!");
    }

private:
    Method m_method;
};

} // namespace ipc
