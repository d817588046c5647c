/*
 * Validates a configured endpoint string and splits it into a bare host and a host-with-port. It
 * accepts an optional http or https scheme, trailing slashes, a name or bracketed IPv6 literal,
 * and an optional numeric port. IsIpLiteral also tells the request builders when a bucket cannot
 * go into the host name.
 */
#include "objstore/Endpoint.h"

#include <arpa/inet.h>
#include <cctype>

namespace objstore {
namespace {

// Only the prefix's length is compared and only the text side is lowered, so prefix must be given
// in lowercase.
bool StartsWithNoCase(const std::string &text, const char *prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

} // namespace

bool IsIpLiteral(const std::string &host)
{
    unsigned char buf[16];
    // inet_pton stops at a NUL, which would let whatever follows through.
    if (host.find('\0') != std::string::npos)
        return false;
    // Brackets mark IPv6 and are stripped before parsing; anything else must be dotted IPv4, so an
    // ordinary name returns false.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), buf) == 1;
    return inet_pton(AF_INET, host.c_str(), buf) == 1;
}

bool ParseEndpoint(const std::string &text, Endpoint &out)
{
    std::string rest = text;
    if (StartsWithNoCase(rest, "https://"))
        rest = rest.substr(8);
    else if (StartsWithNoCase(rest, "http://"))
        rest = rest.substr(7);
    while (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    if (rest.empty() || rest.size() > 255)
        return false;

    std::string host = rest;
    std::string port;
    // For example, "[::1]:9000" gives host "[::1]" and port "9000"; anything after the bracket
    // must begin with ':'.
    if (rest.front() == '[') {
        size_t close = rest.find(']');
        if (close == std::string::npos)
            return false;
        host = rest.substr(0, close + 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':')
                return false;
            port = rest.substr(close + 2);
        }
        if (!IsIpLiteral(host))
            return false;
    } else {
        size_t colon = rest.find(':');
        if (colon != std::string::npos) {
            host = rest.substr(0, colon);
            port = rest.substr(colon + 1);
        }
        if (host.empty())
            return false;
        for (unsigned char c : host) {
            if (!std::isalnum(c) && c != '.' && c != '-')
                return false;
        }
        if (host.front() == '.' || host.front() == '-' || host.find("..") != std::string::npos)
            return false;
    }
    // A colon anywhere in the remainder demands a port, so "store.local:" fails on its empty port;
    // five digits at most keep stol in range before the 1-65535 check.
    if (!port.empty() || rest.find(':') != std::string::npos) {
        if (port.empty() || port.size() > 5)
            return false;
        for (unsigned char c : port) {
            if (!std::isdigit(c))
                return false;
        }
        long value = std::stol(port);
        if (value < 1 || value > 65535)
            return false;
    }
    out.host = host;
    out.hostPort = port.empty() ? host : host + ":" + port;
    return true;
}

} // namespace objstore
