/*
 * Implements a small C API for uploading a file to an OSS-style service on top of objstore. It
 * provides pools that own every allocation handed back, case-insensitive header tables, request
 * options, configs and oss_put_object_from_file. aos_http_io_initialize must succeed before
 * uploads. Callers then create a pool, fill config and options from it, and destroy the pool to
 * release statuses, tables and strings together. An upload is checked, signed by OssSigner, sent
 * by HttpTransport::PutFile and turned into an aos_status_t allocated in the request's pool.
 */
#include "objstore/OssApi.h"

#include "objstore/Endpoint.h"
#include "objstore/HttpTransport.h"
#include "objstore/ObjectNames.h"
#include "objstore/OssSigner.h"
#include "objstore/S3Client.h"

#include "tressic/Tressic.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Entries keep insertion order; apr_table_set keeps at most one entry per name, compared without
// case.
struct aos_table_s {
    std::vector<std::pair<std::string, std::string>> entries;
};

// blocks hold calloc'd memory freed by aos_pool_destroy, tables go with the pool through
// unique_ptr, and each pool in children is destroyed before this one.
struct aos_pool_s {
    std::vector<void *> blocks;
    std::vector<std::unique_ptr<aos_table_s>> tables;
    std::vector<aos_pool_s *> children;
    aos_pool_s *parent = nullptr;
};

namespace {

// Process-wide defaults reached through aos_default_http_request_options; HttpOptionsOf treats
// their timeouts as seconds.
aos_http_request_options_t g_defaultOptions = {10, 15, nullptr};
std::mutex g_agentMutex;
std::string g_userAgent = "objstore-oss/1.0";

// Null strings, null data and non-positive lengths all read as empty, which CheckPut then refuses
// where a value is required.
std::string Text(const aos_string_t *s)
{
    if (!s || !s->data || s->len <= 0)
        return std::string();
    return std::string(s->data, static_cast<size_t>(s->len));
}

aos_status_t *MakeStatus(aos_pool_t *pool, int code, const std::string &errorCode, const std::string &message,
                         const std::string &requestId)
{
    // Strings are duplicated into the same pool so the status lives exactly as long as the pool;
    // empty strings leave fields null, and a null pool yields a null status.
    auto *status = static_cast<aos_status_t *>(aos_palloc(pool, sizeof(aos_status_t)));
    if (!status)
        return nullptr;
    status->code = code;
    status->error_code = errorCode.empty() ? nullptr : aos_pstrdup(pool, errorCode.c_str());
    status->error_msg = message.empty() ? nullptr : aos_pstrdup(pool, message.c_str());
    status->req_id = requestId.empty() ? nullptr : aos_pstrdup(pool, requestId.c_str());
    return status;
}

// One upload: the bucket, the object key and the local file.
struct PutRequest {
    std::string bucket;
    std::string key;
    std::string path;
};

// Where the upload goes: the host (with port) and the path on it.
struct PutTarget {
    std::string host;
    std::string uri;
};

// A CNAME endpoint and an IP address carry no bucket in the host name; the
// latter puts it in the path instead.
PutTarget TargetOf(const objstore::Endpoint &endpoint, const std::string &bucket, const std::string &key, bool isCname)
{
    // For example, bucket "logs", key "a b.txt" and hostPort "store.local:443" give host
    // "logs.store.local:443" and uri "/a%20b.txt", or uri "/logs/a%20b.txt" for an IP endpoint.
    // The bucket needs no encoding because IsValidBucketName admits only unreserved characters.
    const std::string keyPath = "/" + objstore::UriEncode(key, true);
    if (isCname)
        return {endpoint.hostPort, keyPath};
    if (objstore::IsIpLiteral(endpoint.host))
        return {endpoint.hostPort, "/" + bucket + keyPath};
    return {bucket + "." + endpoint.hostPort, keyPath};
}

// A status for a request that cannot be sent, else null with the target set.
aos_status_t *CheckPut(aos_pool_t *pool, const oss_config_t *config, const PutRequest &put, PutTarget &target)
{
    // Checks run in this order and the first failure wins, so a bad bucket with a bad key reports
    // InvalidBucketName.
    if (!config || put.path.empty())
        return MakeStatus(pool, AOSE_INVALID_ARGUMENT, "InvalidArgument", "missing configuration or file name", "");
    if (!objstore::IsValidBucketName(put.bucket))
        return MakeStatus(pool, AOSE_INVALID_ARGUMENT, "InvalidBucketName", "the bucket name is not acceptable", "");
    if (!objstore::IsValidObjectKey(put.key))
        return MakeStatus(pool, AOSE_INVALID_ARGUMENT, "InvalidObjectName", "the object key is not acceptable", "");
    objstore::Endpoint endpoint;
    if (!objstore::ParseEndpoint(Text(&config->endpoint), endpoint))
        return MakeStatus(pool, AOSE_INVALID_ARGUMENT, "InvalidEndpoint", "the endpoint is not acceptable", "");
    target = TargetOf(endpoint, put.bucket, put.key, config->is_cname != 0);
    return nullptr;
}

bool IsHeader(const std::string &name, const char *header)
{
    return strcasecmp(name.c_str(), header) == 0;
}

// The caller's headers, the session token, the date, the signature and the
// user agent, as sent. The caller's Content-Type replaces the default and
// its Authorization, Host and Date are dropped: those are ours.
std::vector<std::string> SignedHeaders(const oss_config_t &config, const PutRequest &put, const aos_table_t *headers)
{
    std::map<std::string, std::string> signHeaders;
    std::vector<std::string> sendHeaders;
    std::string contentType = "application/octet-stream";
    std::string contentMd5;
    static const aos_table_s kNoHeaders;
    for (const auto &kv : (headers ? *headers : kNoHeaders).entries) {
        if (IsHeader(kv.first, "Content-Type")) {
            contentType = kv.second;
            continue;
        }
        // Content-MD5 fills the string's MD5 line and, by falling through, is also sent;
        // StringToSign ignores it among the headers since only x-oss- names count there.
        if (IsHeader(kv.first, "Content-MD5"))
            contentMd5 = kv.second;
        if (IsHeader(kv.first, "Authorization") || IsHeader(kv.first, "Host") || IsHeader(kv.first, "Date"))
            continue;
        signHeaders[kv.first] = kv.second;
        sendHeaders.push_back(kv.first + ": " + kv.second);
    }
    const std::string token = Text(&config.sts_token);
    if (!token.empty()) {
        signHeaders["x-oss-security-token"] = token;
        sendHeaders.push_back("x-oss-security-token: " + token);
    }
    // The same date string is signed and sent so the server can recompute the signature, which is
    // why the caller's Date is dropped.
    const std::string date = objstore::OssSigner::HttpDate(static_cast<long long>(std::time(nullptr)));
    // The resource carries the raw key, while the URL carries it percent-encoded.
    const std::string stringToSign = objstore::OssSigner::StringToSign("PUT", contentMd5, contentType, date,
                                                                       signHeaders, "/" + put.bucket + "/" + put.key);
    sendHeaders.push_back("Content-Type: " + contentType);
    sendHeaders.push_back("Date: " + date);
    sendHeaders.push_back("Authorization: " + objstore::OssSigner::Authorization(Text(&config.access_key_id),
                                                                                 Text(&config.access_key_secret),
                                                                                 stringToSign));
    // User-Agent is appended after signing and is not covered by the signature.
    std::lock_guard<std::mutex> lock(g_agentMutex);
    sendHeaders.push_back("User-Agent: " + g_userAgent);
    return sendHeaders;
}

// The request's controller options, else the process defaults.
objstore::HttpOptions HttpOptionsOf(const oss_request_options_t *options)
{
    objstore::HttpOptions http;
    // options itself must be non-null; a missing controller or controller options falls back to
    // the exported defaults, and if those are null the HttpOptions defaults stand.
    const aos_http_request_options_t *ctlOptions =
        options->ctl && options->ctl->options ? options->ctl->options : aos_default_http_request_options;
    if (!ctlOptions)
        return http;
    if (ctlOptions->ca_file)
        http.caFile = ctlOptions->ca_file;
    // Seconds become milliseconds, for example 10 becomes 10000; zero or negative keeps the
    // HttpOptions default.
    if (ctlOptions->connect_timeout > 0)
        http.connectTimeoutMs = ctlOptions->connect_timeout * 1000L;
    if (ctlOptions->request_timeout > 0)
        http.requestTimeoutMs = ctlOptions->request_timeout * 1000L;
    return http;
}

aos_table_t *HeaderTable(aos_pool_t *pool, const objstore::HttpResponse &response)
{
    // Names arrive lowercased from the transport; the table may be empty when the transfer failed.
    aos_table_t *table = aos_table_make(pool, static_cast<int>(response.headers.size()));
    for (const auto &kv : response.headers)
        apr_table_set(table, kv.first.c_str(), kv.second.c_str());
    return table;
}

// The answer as a status: a transfer failure, a 2xx with its request id, or
// the service's error code and message from the body.
aos_status_t *PutStatus(aos_pool_t *pool, const PutRequest &put, const objstore::HttpResponse &response)
{
    // A local file failure maps to AOSE_OPEN_FILE_ERROR and any other transfer failure to
    // AOSE_CONNECTION_FAILED, both carrying the transport's message.
    if (!response.transferOk) {
        const bool fileError = response.fileError;
        TressicLog(TRESSIC_ERROR, "objstore", "OSS put of %s to bucket %s failed: %s", put.key.c_str(),
                   put.bucket.c_str(), response.error.c_str());
        return MakeStatus(pool, fileError ? AOSE_OPEN_FILE_ERROR : AOSE_CONNECTION_FAILED,
                          fileError ? "OpenFileError" : "ConnectionError", response.error, "");
    }
    std::string requestId;
    auto rid = response.headers.find("x-oss-request-id");
    if (rid != response.headers.end())
        requestId = rid->second;
    // On success the code is the HTTP status itself, for example 200, with no error code or
    // message.
    if (response.status / 100 == 2)
        return MakeStatus(pool, static_cast<int>(response.status), "", "", requestId);
    // The header's request id wins; the body's RequestId is only a fallback.
    if (requestId.empty())
        requestId = objstore::XmlElementText(response.body, "RequestId");
    const std::string code = objstore::XmlElementText(response.body, "Code");
    const std::string message = objstore::XmlElementText(response.body, "Message");
    TressicLog(TRESSIC_ERROR, "objstore", "OSS put of %s to bucket %s failed: %ld %s %s", put.key.c_str(),
               put.bucket.c_str(), response.status, code.c_str(), message.c_str());
    return MakeStatus(pool, static_cast<int>(response.status), code, message, requestId);
}

} // namespace

// Exported and writable: HttpOptionsOf and aos_http_controller_create read through it, so
// repointing it changes defaults for later controllers and requests.
aos_http_request_options_t *aos_default_http_request_options = &g_defaultOptions;

extern "C" {

int aos_http_io_initialize(const char *user_agent_info, int flags)
{
    (void)flags;
    // Each successful call takes one reference on curl's global state, released by one
    // aos_http_io_deinitialize.
    if (!objstore::HttpTransport::GlobalInit())
        return -1;
    std::lock_guard<std::mutex> lock(g_agentMutex);
    // Reset on every call so repeated initialisation does not stack suffixes; flags plays no part.
    g_userAgent = "objstore-oss/1.0";
    if (user_agent_info && *user_agent_info)
        g_userAgent += std::string(" ") + user_agent_info;
    return AOSE_OK;
}

void aos_http_io_deinitialize(void)
{
    objstore::HttpTransport::GlobalShutdown();
}

int aos_pool_create(aos_pool_t **newpool, aos_pool_t *parent)
{
    if (!newpool)
        return AOSE_INVALID_ARGUMENT;
    // Allocation failure is also reported as AOSE_INVALID_ARGUMENT, with *newpool cleared.
    auto *pool = new (std::nothrow) aos_pool_s;
    if (!pool) {
        *newpool = nullptr;
        return AOSE_INVALID_ARGUMENT;
    }
    pool->parent = parent;
    if (parent)
        parent->children.push_back(pool);
    *newpool = pool;
    return AOSE_OK;
}

void aos_pool_destroy(aos_pool_t *pool)
{
    if (!pool)
        return;
    // Children unlink themselves from this pool while it is being walked.
    std::vector<aos_pool_s *> children;
    children.swap(pool->children);
    for (aos_pool_s *child : children) {
        // Clearing the child's parent makes its own unlink step skip this pool, whose list has
        // already been moved out.
        child->parent = nullptr;
        aos_pool_destroy(child);
    }
    // Removing this pool from its parent keeps the parent from destroying it a second time.
    if (pool->parent) {
        auto &siblings = pool->parent->children;
        for (auto it = siblings.begin(); it != siblings.end(); ++it) {
            if (*it == pool) {
                siblings.erase(it);
                break;
            }
        }
    }
    for (void *block : pool->blocks)
        std::free(block);
    delete pool;
}

void *aos_palloc(aos_pool_t *pool, size_t size)
{
    if (!pool)
        return nullptr;
    // Zero-filled so structs made from the pool start with null pointers and zero fields; a zero
    // size still gets one byte so the pool has a distinct block to free.
    void *block = std::calloc(1, size ? size : 1);
    if (block)
        pool->blocks.push_back(block);
    return block;
}

char *aos_pstrdup(aos_pool_t *pool, const char *text)
{
    if (!text)
        return nullptr;
    // Copies the terminator too; returns null for null text or when the pool cannot allocate.
    const size_t n = std::strlen(text);
    auto *copy = static_cast<char *>(aos_palloc(pool, n + 1));
    if (copy)
        std::memcpy(copy, text, n + 1);
    return copy;
}

oss_request_options_t *oss_request_options_create(aos_pool_t *pool)
{
    // Other fields, config and ctl included, start null; the caller must set config before an
    // upload.
    auto *options = static_cast<oss_request_options_t *>(aos_palloc(pool, sizeof(oss_request_options_t)));
    if (options)
        options->pool = pool;
    return options;
}

oss_config_t *oss_config_create(aos_pool_t *pool)
{
    return static_cast<oss_config_t *>(aos_palloc(pool, sizeof(oss_config_t)));
}

aos_http_controller_t *aos_http_controller_create(aos_pool_t *pool, int owner)
{
    auto *ctl = static_cast<aos_http_controller_t *>(aos_palloc(pool, sizeof(aos_http_controller_t)));
    if (ctl) {
        ctl->pool = pool;
        ctl->owner = owner;
        // Points at the shared defaults rather than a copy, so changes to them apply until the
        // caller assigns other options.
        ctl->options = aos_default_http_request_options;
    }
    return ctl;
}

aos_table_t *aos_table_make(aos_pool_t *pool, int nelts)
{
    if (!pool)
        return nullptr;
    auto table = std::make_unique<aos_table_s>();
    // Zero or negative nelts reserves nothing; the table belongs to the pool and is freed with it.
    table->entries.reserve(nelts > 0 ? static_cast<size_t>(nelts) : 0);
    aos_table_s *raw = table.get();
    pool->tables.push_back(std::move(table));
    return raw;
}

void apr_table_set(aos_table_t *table, const char *key, const char *value)
{
    if (!table || !key || !value)
        return;
    // Every case-insensitive match is removed before appending, so the name ends up once and at
    // the end; null arguments do nothing.
    for (auto it = table->entries.begin(); it != table->entries.end();) {
        if (strcasecmp(it->first.c_str(), key) == 0)
            it = table->entries.erase(it);
        else
            ++it;
    }
    table->entries.emplace_back(key, value);
}

const char *apr_table_get(const aos_table_t *table, const char *key)
{
    if (!table || !key)
        return nullptr;
    for (const auto &kv : table->entries) {
        if (strcasecmp(kv.first.c_str(), key) == 0)
            return kv.second.c_str();
    }
    return nullptr;
}

int aos_table_count(const aos_table_t *table)
{
    return table ? static_cast<int>(table->entries.size()) : 0;
}

aos_status_t *oss_put_object_from_file(const oss_request_options_t *options, const aos_string_t *bucket,
                                       const aos_string_t *object, const aos_string_t *filename, aos_table_t *headers,
                                       aos_table_t **resp_headers)
{
    // Without options or a pool there is nowhere to allocate a status, so null is returned
    // instead.
    if (!options || !options->pool)
        return nullptr;
    aos_pool_t *pool = options->pool;
    const PutRequest put{Text(bucket), Text(object), Text(filename)};
    PutTarget target;
    // A refused request is never sent and leaves *resp_headers untouched; sent requests set it,
    // failed or not.
    if (aos_status_t *refused = CheckPut(pool, options->config, put, target))
        return refused;
    const std::vector<std::string> sendHeaders = SignedHeaders(*options->config, put, headers);
    const objstore::HttpResponse response = objstore::HttpTransport::PutFile(
        "https://" + target.host + target.uri, sendHeaders, put.path, HttpOptionsOf(options));
    if (resp_headers)
        *resp_headers = HeaderTable(pool, response);
    return PutStatus(pool, put, response);
}

} // extern "C"
