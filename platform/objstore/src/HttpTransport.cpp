/*
 * Runs single HTTPS requests through libcurl's easy interface: GET into memory and PUT streamed
 * from a regular file. Both go through one Perform routine. It rejects non-https URLs, allows no
 * other protocol, never follows redirects and verifies peer and host name. It also collects
 * lowercased response headers and a size-capped body. A process-wide reference count shares curl's
 * global initialisation; GlobalInit must succeed before requests, and each success pairs with one
 * GlobalShutdown. Failures come back in HttpResponse.error with transferOk false, never as
 * exceptions.
 */
#include "objstore/HttpTransport.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace objstore {
namespace {

// Guards g_initCount so that concurrent callers run curl's global setup and cleanup once each.
std::mutex g_initMutex;
int g_initCount = 0;

// The 1 MiB body cap for PUT responses, whose body only matters as an error document.
constexpr size_t kMaxErrorBody = 1u << 20;

// Passed to WriteBody as its user pointer: where the body goes, its cap, and whether the cap was
// hit, which Perform uses to word the error.
struct Sink {
    std::string *body;
    size_t max;
    bool overflow = false;
};

size_t WriteBody(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    const size_t n = size * count;
    // A chunk that would carry the body past max is refused whole; returning a count other than n
    // makes curl fail the transfer with a write error.
    if (sink->body->size() + n > sink->max) {
        sink->overflow = true;
        return 0; // aborts the transfer
    }
    sink->body->append(data, n);
    return n;
}

size_t WriteHeader(char *data, size_t size, size_t count, void *user)
{
    auto *headers = static_cast<std::map<std::string, std::string> *>(user);
    const size_t n = size * count;
    std::string line(data, n);
    // Each status line resets the map, so only the final response's headers survive.
    if (line.compare(0, 5, "HTTP/") == 0) {
        headers->clear(); // a new response (after 100 Continue) starts over
        return n;
    }
    size_t colon = line.find(':');
    if (colon == std::string::npos)
        return n;
    // Names are lowercased so callers can look up "etag" or "x-oss-request-id" whatever case the
    // server used; for example "ETag:  \"abc\"\r\n" is stored as etag -> "\"abc\"".
    std::string name;
    for (size_t i = 0; i < colon; ++i)
        name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(line[i]))));
    std::string value = line.substr(colon + 1);
    size_t b = value.find_first_not_of(" \t");
    size_t e = value.find_last_not_of(" \t\r\n");
    (*headers)[name] = b == std::string::npos ? std::string() : value.substr(b, e - b + 1);
    return n;
}

size_t ReadFile(char *buffer, size_t size, size_t count, void *user)
{
    return std::fread(buffer, 1, size * count, static_cast<FILE *>(user));
}

bool IsHttps(const std::string &url)
{
    if (url.size() < 8)
        return false;
    std::string scheme;
    for (size_t i = 0; i < 8; ++i)
        scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(url[i]))));
    return scheme == "https://";
}

HttpResponse Perform(const std::string &url, const std::vector<std::string> &headers, const HttpOptions &options,
                     FILE *upload, long long uploadSize, size_t maxBody)
{
    HttpResponse response;
    if (!IsHttps(url)) {
        response.error = "only https URLs are used";
        return response;
    }
    std::unique_ptr<CURL, void (*)(CURL *)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        response.error = "curl_easy_init failed";
        return response;
    }
    curl_slist *list = nullptr;
    for (const auto &h : headers)
        list = curl_slist_append(list, h.c_str());
    // No "Expect: 100-continue" round trip; the body follows the headers.
    list = curl_slist_append(list, "Expect:");
    std::unique_ptr<curl_slist, void (*)(curl_slist *)> listGuard(list, &curl_slist_free_all);

    char errbuf[CURL_ERROR_SIZE] = {0};
    Sink sink{&response.body, maxBody};
    CURL *h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, options.caFile.c_str());
    // Keeps curl from using signals for timeouts, which matters when several threads perform
    // requests.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    // requestTimeoutMs bounds stalls, not the whole request: the transfer aborts after moving
    // under 1 byte per second for that many seconds, rounded up. For example, 1500 ms gives 2 s,
    // and 0 or less gives 1 s.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME,
                     options.requestTimeoutMs <= 0 ? 1L : (options.requestTimeoutMs + 999) / 1000);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &WriteHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &response.headers);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    if (upload) {
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_READFUNCTION, &ReadFile);
        curl_easy_setopt(h, CURLOPT_READDATA, upload);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(uploadSize));
    }
    CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK) {
        // curl's messages name hosts, never our query strings.
        response.error = sink.overflow
                             ? "response body too large"
                             : std::string(curl_easy_strerror(rc)) + (errbuf[0] ? std::string(": ") + errbuf : "");
        return response;
    }
    // The status is read only after a completed transfer; an HTTP error status still counts as
    // transferOk.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    response.transferOk = true;
    return response;
}

} // namespace

bool HttpTransport::GlobalInit()
{
    std::lock_guard<std::mutex> lock(g_initMutex);
    // Only the first user initialises curl; a failed first call leaves the count at 0 so the next
    // call tries again.
    if (g_initCount == 0 && curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK)
        return false;
    ++g_initCount;
    return true;
}

void HttpTransport::GlobalShutdown()
{
    std::lock_guard<std::mutex> lock(g_initMutex);
    if (g_initCount == 0)
        return;
    if (--g_initCount == 0)
        curl_global_cleanup();
}

HttpResponse HttpTransport::PutFile(const std::string &url, const std::vector<std::string> &headers,
                                    const std::string &filePath, const HttpOptions &options)
{
    std::unique_ptr<FILE, int (*)(FILE *)> f(std::fopen(filePath.c_str(), "rb"), &std::fclose);
    struct stat st {};
    // Only regular files are uploaded, and fstat on the open handle supplies the content length;
    // fileError lets callers report a local problem rather than a network one.
    if (!f || fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
        HttpResponse response;
        response.error = "cannot open the file to upload";
        response.fileError = true;
        return response;
    }
    return Perform(url, headers, options, f.get(), static_cast<long long>(st.st_size), kMaxErrorBody);
}

HttpResponse HttpTransport::Get(const std::string &url, const std::vector<std::string> &headers,
                                const HttpOptions &options, size_t maxBody)
{
    return Perform(url, headers, options, nullptr, 0, maxBody);
}

} // namespace objstore
