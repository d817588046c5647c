// One HTTPS exchange over libcurl: peers and host names are always verified,
// redirects are not followed, and only https URLs are accepted.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace objstore {

struct HttpOptions {
    std::string caFile; // PEM bundle to trust; empty: the system store
    long connectTimeoutMs = 15000;
    long requestTimeoutMs = 15000; // abort when no byte moved for this long
};

struct HttpResponse {
    bool transferOk = false; // an HTTP answer arrived
    bool fileError = false;  // the file to upload could not be read
    long status = 0;
    std::string error;                          // transport failure text (never holds the URL)
    std::map<std::string, std::string> headers; // lower-case names
    std::string body;
};

class HttpTransport {
public:
    // Process-wide set-up and tear-down of libcurl, counted so that several
    // users may pair them independently.
    static bool GlobalInit();
    static void GlobalShutdown();

    // PUT with the file's bytes as the body.
    static HttpResponse PutFile(const std::string &url, const std::vector<std::string> &headers,
                                const std::string &filePath, const HttpOptions &options);
    // GET; the body is kept up to maxBody bytes, a longer one fails.
    static HttpResponse Get(const std::string &url, const std::vector<std::string> &headers, const HttpOptions &options,
                            size_t maxBody = 64u << 20);
};

} // namespace objstore
