// One synchronous HTTP request at a time over libcurl: GET, POST and PUT with
// the caller's header lines. TLS peers and host names are always verified
// (against the system CA store, or the CA file set with SetCaPath).
// Redirections are followed, but header lines that carry secrets (access
// tokens, authorization, cookies) go only to the host of the original URL.
#pragma once

#include <string>
#include <vector>

class CCurlClient {
public:
    CCurlClient();
    ~CCurlClient();
    CCurlClient(const CCurlClient &) = delete;
    CCurlClient &operator=(const CCurlClient &) = delete;

    // One whole header line, "Name:value"; kept for every later request.
    void AddHeader(const std::string &line);
    // A CA bundle file used instead of the system store (empty: the system store).
    void SetCaPath(const std::string &path);
    void SetTimeout(int seconds);
    void SetDebug(bool on);

    // Each returns the libcurl result: 0 when a response arrived (whatever its
    // HTTP status; see GetHttpStatus), 2 when no handle could be made,
    // otherwise the transfer's failure code. The body is appended to response
    // (at most kMaxBodyBytes).
    int Get(std::string url, std::string &response);
    int GetSecure(std::string url, std::string &response);
    int Post(std::string url, std::string body, std::string &response);
    int PostSecure(std::string url, std::string body, std::string &response);
    int Put(std::string url, std::string body, std::string &response);
    int PutSecure(std::string url, std::string body, std::string &response);

    // HTTP status of the last request's final response; 0 when none arrived.
    long GetHttpStatus() const { return m_status; }

    static constexpr int kMaxRedirects = 10;
    // A body larger than this ends the transfer with CURLE_FILESIZE_EXCEEDED
    // (63) and nothing of it in response.
    static constexpr size_t kMaxBodyBytes = 1024 * 1024;

private:
    enum class Method { Get, Post, Put };
    int perform(Method method, const std::string &url, const std::string &body, std::string &response,
                long connectTimeoutSec);

    std::vector<std::string> m_headers;
    std::string m_caPath;
    int m_timeoutSec = 20;
    bool m_debug = false;
    long m_status = 0;
};
