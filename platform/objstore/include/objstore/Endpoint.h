// Endpoint texts as callers give them: "host", "host:port" or with a scheme.
// Requests always go over https; an "http://" endpoint is reached over https too.
#pragma once

#include <string>

namespace objstore {

struct Endpoint {
    std::string host;     // without port
    std::string hostPort; // as it goes into the Host header and the URL
};

// False for anything but a bare host with an optional port and an optional
// https/http scheme and trailing slash (no user info, path or query).
bool ParseEndpoint(const std::string &text, Endpoint &out);

// True for an IPv4 or bracketed IPv6 literal.
bool IsIpLiteral(const std::string &host);

} // namespace objstore
