// The SDK's HTTP pass-through: one request over libcurl with peers and host
// names verified.
#pragma once

#include <string>

namespace halvane {

class HttpSend {
public:
    // headers: "Name: value" lines; a non-empty body makes the request a POST.
    // False with a message on a transport failure (an HTTP error status still
    // answers its body).
    static bool Send(const std::string &url, const std::string &headers, const std::string &body, std::string *answer,
                     std::string *error);
};

} // namespace halvane
