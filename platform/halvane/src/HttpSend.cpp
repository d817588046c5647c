/*
 * Sends one HTTP or HTTPS request through libcurl and returns either the response body or a
 * transport error message. A process-wide CA file path starts from the HALVANE_HTTP_CA_FILE
 * environment variable, can be replaced through SetHttpCaFile, and is read under a mutex on each
 * Send. libcurl's global init runs once, on the first Send. Each call builds its own easy handle
 * and header list, and RAII deleters free both on every return path. The body is collected into a
 * local string by a write callback.
 */
#include "HttpSend.h"

#include "halvane/HalvaneSettings.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>

namespace halvane {
namespace {

// These are seconds: 10 for the connection to be made, and 60 for the whole transfer, body
// included.
constexpr long kConnectTimeoutSeconds = 10;
constexpr long kTimeoutSeconds = 60;

std::mutex g_caMutex;
// Read once during static initialization. An unset variable leaves the path empty, and Send then
// sets no CAINFO, so libcurl uses its default CA store.
std::string g_caFile = [] {
    const char *env = std::getenv("HALVANE_HTTP_CA_FILE");
    return std::string(env ? env : "");
}();

struct CurlFree {
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
struct ListFree {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

// The libcurl write callback receives size * count bytes per call. Returning exactly that count
// tells libcurl everything was consumed; any other value would abort the transfer.
size_t Collect(char *data, size_t size, size_t count, void *user)
{
    static_cast<std::string *>(user)->append(data, size * count);
    return size * count;
}

// Splits on newlines and strips a trailing CR, so "A: 1\r\nB: 2" gives the two entries "A: 1" and
// "B: 2". Blank lines are skipped. Empty headers give a null list, which CURLOPT_HTTPHEADER takes
// as no custom headers.
std::unique_ptr<curl_slist, ListFree> HeaderList(const std::string &headers)
{
    curl_slist *list = nullptr;
    std::istringstream lines(headers);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            list = curl_slist_append(list, line.c_str());
    }
    return std::unique_ptr<curl_slist, ListFree>(list);
}

} // namespace

// Only later Sends see the new path, because a Send already running took its copy at the start.
void SetHttpCaFile(const std::string &path)
{
    std::lock_guard<std::mutex> lock(g_caMutex);
    g_caFile = path;
}

std::string HttpCaFile()
{
    std::lock_guard<std::mutex> lock(g_caMutex);
    return g_caFile;
}

bool HttpSend::Send(const std::string &url, const std::string &headers, const std::string &body, std::string *answer,
                    std::string *error)
{
    // std::call_once keeps curl_global_init to a single run even when several threads send at the
    // same time.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) {
        *error = "no HTTP client";
        return false;
    }
    const auto headerList = HeaderList(headers);
    // Copied under the mutex, so a concurrent SetHttpCaFile cannot change the path while this
    // request is being set up.
    const std::string caFile = HttpCaFile();
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    // Any other URL scheme is refused by libcurl.
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty())
        curl_easy_setopt(curl.get(), CURLOPT_CAINFO, caFile.c_str());
    // Stops libcurl from using signals for its timeouts, which matters when several threads send
    // at the same time.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, message);
    if (!body.empty()) {
        // Passing an explicit size lets a body that contains NUL bytes go out whole.
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, long(body.size()));
    }
    std::string received;
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &received);
    const CURLcode result = curl_easy_perform(curl.get());
    if (result != CURLE_OK) {
        *error = message[0] ? message : curl_easy_strerror(result);
        return false;
    }
    *answer = std::move(received);
    return true;
}

} // namespace halvane
