/*
 * An HTTP client over libcurl. Each request builds a fresh easy handle for every hop and follows
 * redirections itself, so header lines that tressic::IsSecretName judges secret go only to the
 * scheme, host and port first addressed. Each body is capped at kMaxBodyBytes, and one deadline
 * from SetTimeout applies across all hops. The setters only store options that the next perform
 * reads, and m_status keeps the status of the last answered hop.
 */
#include "CCurlClient.h"

#include "tressic/Tressic.h"
#include "win32/Clock.h"

#include <algorithm>
#include <curl/curl.h>
#include <mutex>

namespace {

void GlobalInit()
{
    // curl_global_init runs once per process, however many clients are built.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct BoundedBody {
    std::string text;
    size_t limit = 0;
    bool overflow = false;
};

size_t WriteCallback(char *data, size_t size, size_t count, void *user)
{
    if (!data || !user)
        return 0;
    auto *body = static_cast<BoundedBody *>(user);
    // Written as a subtraction because text.size() never exceeds limit, so the sum cannot wrap.
    // Returning less than n makes libcurl abort the transfer, and perform reports that as
    // CURLE_FILESIZE_EXCEEDED.
    const size_t n = size * count;
    // A peer that sends without end must not take the memory: stop here.
    if (n > body->limit - body->text.size()) {
        body->overflow = true;
        return 0;
    }
    body->text.append(data, n);
    return n;
}

// Installed together with verbose mode; it takes libcurl's debug output and discards it.
int IgnoreDebug(CURL *, curl_infotype, char *, size_t, void *)
{
    return 0;
}

struct Origin {
    std::string scheme, host, port;
    bool operator==(const Origin &o) const { return scheme == o.scheme && host == o.host && port == o.port; }
};

bool OriginOf(const std::string &url, Origin *out)
{
    CURLU *u = curl_url();
    if (!u)
        return false;
    bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    auto part = [&](CURLUPart which, unsigned flags, std::string *s) {
        char *v = nullptr;
        if (ok && curl_url_get(u, which, &v, flags) == CURLUE_OK && v) {
            *s = v;
            curl_free(v);
            return true;
        }
        return false;
    };
    ok = ok && part(CURLUPART_SCHEME, 0, &out->scheme) && part(CURLUPART_HOST, 0, &out->host) &&
         part(CURLUPART_PORT, CURLU_DEFAULT_PORT, &out->port);
    curl_url_cleanup(u);
    std::transform(out->scheme.begin(), out->scheme.end(), out->scheme.begin(), ::tolower);
    std::transform(out->host.begin(), out->host.end(), out->host.begin(), ::tolower);
    return ok;
}

bool CarriesSecret(const std::string &line)
{
    // Without a colon the whole line is taken as the name; trailing blanks are trimmed, so
    // "Authorization :" names the same header as "Authorization:".
    size_t colon = line.find(':');
    std::string name = line.substr(0, colon);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    return tressic::IsSecretName(name);
}

} // namespace

CCurlClient::CCurlClient()
{
    GlobalInit();
}

CCurlClient::~CCurlClient() = default;

void CCurlClient::AddHeader(const std::string &line)
{
    m_headers.push_back(line);
}

void CCurlClient::SetCaPath(const std::string &path)
{
    m_caPath = path;
}

void CCurlClient::SetTimeout(int seconds)
{
    m_timeoutSec = seconds;
}

void CCurlClient::SetDebug(bool on)
{
    m_debug = on;
}

int CCurlClient::Get(std::string url, std::string &response)
{
    return perform(Method::Get, url, {}, response, 15);
}

int CCurlClient::GetSecure(std::string url, std::string &response)
{
    // Same as Get but with a 20-second connect timeout instead of 15.
    return perform(Method::Get, url, {}, response, 20);
}

int CCurlClient::Post(std::string url, std::string body, std::string &response)
{
    return perform(Method::Post, url, body, response, 15);
}

int CCurlClient::PostSecure(std::string url, std::string body, std::string &response)
{
    return perform(Method::Post, url, body, response, 15);
}

int CCurlClient::Put(std::string url, std::string body, std::string &response)
{
    return perform(Method::Put, url, body, response, 15);
}

int CCurlClient::PutSecure(std::string url, std::string body, std::string &response)
{
    return perform(Method::Put, url, body, response, 15);
}

int CCurlClient::perform(Method method, const std::string &url, const std::string &body, std::string &response,
                         long connectTimeoutSec)
{
    m_status = 0;
    Origin home;
    bool homeKnown = OriginOf(url, &home);
    // A timeout of 0 or below means no overall limit, and the deadline is then never checked.
    const uint64_t deadline = win32::GetTickCount64() + static_cast<uint64_t>(std::max(m_timeoutSec, 0)) * 1000u;
    std::string target = url;
    bool sendBody = method != Method::Get;

    for (int hop = 0;; ++hop) {
        uint64_t now = win32::GetTickCount64();
        if (m_timeoutSec > 0 && now >= deadline)
            return CURLE_OPERATION_TIMEDOUT;
        // Example: a 10-second timeout with 4 seconds spent on earlier hops leaves 6000 ms, which
        // also caps the 15000 ms connect timeout at 6000.
        long remainingMs = m_timeoutSec > 0 ? static_cast<long>(deadline - now) : 0;

        CURL *h = curl_easy_init();
        if (!h)
            return CURLE_FAILED_INIT;
        if (m_debug) {
            curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
            curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, IgnoreDebug);
        }
        // Secret header lines only for the host the caller addressed.
        Origin there;
        // If the first URL cannot be parsed, no hop counts as the same host and secret lines are
        // never sent.
        bool sameHost = homeKnown && OriginOf(target, &there) && there == home;
        curl_slist *list = nullptr;
        for (const auto &line : m_headers)
            if (sameHost || !CarriesSecret(line))
                list = curl_slist_append(list, line.c_str());
        if (list)
            curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
        curl_easy_setopt(h, CURLOPT_URL, target.c_str());
        // Limits the hop to http and https, whatever scheme the URL names.
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        if (sendBody) {
            if (method == Method::Put)
                curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "PUT");
            else
                curl_easy_setopt(h, CURLOPT_POST, 1L);
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
        } else {
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        }
        BoundedBody received;
        received.limit = kMaxBodyBytes;
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteCallback);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &received);
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!m_caPath.empty())
            curl_easy_setopt(h, CURLOPT_CAINFO, m_caPath.c_str());
        long connectMs = connectTimeoutSec * 1000;
        if (remainingMs > 0) {
            connectMs = std::min(connectMs, remainingMs);
            curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, remainingMs);
        }
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
        // Redirections are followed here, one hop at a time, so that the
        // header lines of each hop can be chosen.
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);

        CURLcode rc = curl_easy_perform(h);
        long code = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
        char *location = nullptr;
        std::string next;
        // Read before cleanup, which frees the string that location points into.
        if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
            next = location;
        curl_easy_cleanup(h);
        curl_slist_free_all(list);

        if (received.overflow || rc == CURLE_FILESIZE_EXCEEDED)
            return CURLE_FILESIZE_EXCEEDED;
        const std::string &hopBody = received.text;
        if (rc != CURLE_OK) {
            // On a transport failure the partial body is still appended; response is only ever
            // added to, never cleared.
            response += hopBody;
            return rc;
        }
        m_status = code;
        // The body of a redirect answer is dropped; only the last hop's body reaches response.
        bool redirect = (code == 301 || code == 302 || code == 303 || code == 307 || code == 308) && !next.empty();
        if (!redirect) {
            response += hopBody;
            return CURLE_OK;
        }
        // hop counts the redirections already followed, so at most kMaxRedirects are followed
        // before this fails.
        if (hop >= kMaxRedirects)
            return CURLE_TOO_MANY_REDIRECTS;
        Origin nextOrigin;
        if (!OriginOf(next, &nextOrigin) || (nextOrigin.scheme != "http" && nextOrigin.scheme != "https"))
            return CURLE_UNSUPPORTED_PROTOCOL;
        // A 303, or a 301 or 302 after a POST, continues as a GET with no body; other redirections
        // keep the method and body.
        if (code == 303 || ((code == 301 || code == 302) && method == Method::Post))
            sendBody = false;
        target = next;
    }
}
