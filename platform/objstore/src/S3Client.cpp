/*
 * Uploads files to S3-compatible storage and builds presigned URLs, both through MakeTarget.
 * MakeTarget validates bucket, key, endpoint and region, then picks virtual-host or path-style
 * addressing. Uploads are signed by SigV4Signer over an unsigned payload and streamed through
 * HttpTransport::PutFile. The response is folded into an S3Result, and failures are logged.
 * Presigned URLs carry the signature in the query string instead. XmlElementText extracts single
 * fields from error bodies for this client and the OSS API.
 */
#include "objstore/S3Client.h"

#include "objstore/Endpoint.h"
#include "objstore/ObjectNames.h"

#include "tressic/Tressic.h"

#include <cctype>

namespace objstore {
namespace {

// Whether host is "<bucket>.<something>" (host names compare without case).
bool HostNamesBucket(const std::string &host, const std::string &bucket)
{
    // For example, host "logs.store.local" with bucket "logs" matches; "logs" alone or
    // "logsx.store.local" does not, since a dot must follow the bucket and something must follow
    // the dot.
    if (host.size() <= bucket.size() + 1 || host[bucket.size()] != '.')
        return false;
    for (size_t i = 0; i < bucket.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(host[i])) != std::tolower(static_cast<unsigned char>(bucket[i])))
            return false;
    }
    return true;
}

} // namespace

S3Client::S3Client(S3Credentials credentials, S3ClientSettings settings)
    : m_credentials(std::move(credentials)), m_settings(std::move(settings))
{}

HttpOptions S3Client::Options() const
{
    HttpOptions options;
    options.caFile = m_settings.caFile;
    options.connectTimeoutMs = m_settings.connectTimeoutMs;
    options.requestTimeoutMs = m_settings.requestTimeoutMs;
    return options;
}

bool S3Client::MakeTarget(const std::string &bucket, const std::string &key, Target &target, std::string &reason) const
{
    if (!IsValidBucketName(bucket)) {
        reason = "InvalidBucketName";
        return false;
    }
    if (!IsValidObjectKey(key)) {
        reason = "InvalidObjectName";
        return false;
    }
    Endpoint endpoint;
    if (!ParseEndpoint(m_settings.endpoint, endpoint)) {
        reason = "InvalidEndpoint";
        return false;
    }
    // Checks run in this order and fill reason with the first failure's name; target is set only
    // on success.
    if (m_settings.region.empty()) {
        reason = "InvalidRegion";
        return false;
    }
    // endpoint.host has no port, so the match ignores it, while target.host keeps hostPort.
    if (!m_settings.pathStyle && HostNamesBucket(endpoint.host, bucket)) {
        // The endpoint is the bucket's own host already: named once, in the host.
        target.host = endpoint.hostPort;
        target.canonicalUri = "/" + UriEncode(key, true);
        return true;
    }
    // A bucket with dots cannot sit in a host name that a certificate covers.
    if (m_settings.pathStyle || bucket.find('.') != std::string::npos || bucket.find('_') != std::string::npos ||
        IsIpLiteral(endpoint.host)) {
        // Underscores also force path-style, since ParseEndpoint admits only letters, digits, dots
        // and dashes in host names; for example, bucket "my.logs" and key "a" give "/my.logs/a".
        target.host = endpoint.hostPort;
        target.canonicalUri = "/" + UriEncode(bucket, false) + "/" + UriEncode(key, true);
    } else {
        target.host = bucket + "." + endpoint.hostPort;
        target.canonicalUri = "/" + UriEncode(key, true);
    }
    return true;
}

S3Result S3Client::PutObjectFromFile(const std::string &bucket, const std::string &key, const std::string &filePath,
                                     const std::string &contentType) const
{
    S3Result result;
    Target target;
    if (!MakeTarget(bucket, key, target, result.errorName)) {
        result.errorMessage = "the request was not sent";
        return result;
    }
    // One timestamp feeds both x-amz-date and the signature, so the two cannot disagree.
    const std::time_t now = std::time(nullptr);
    // With the unsigned-payload marker the file is never read for a hash before it is sent.
    SigV4Signer::HeaderMap signedHeaders = {
        {"content-type", contentType},
        {"host", target.host},
        {"x-amz-content-sha256", SigV4Signer::kUnsignedPayload},
        {"x-amz-date", SigV4Signer::AmzDate(now)},
    };
    if (!m_credentials.sessionToken.empty())
        signedHeaders["x-amz-security-token"] = m_credentials.sessionToken;
    SigV4Signer signer(m_credentials, m_settings.region);
    const std::string authorization =
        signer.Authorization("PUT", target.canonicalUri, {}, signedHeaders, SigV4Signer::kUnsignedPayload, now);

    // Exactly the signed headers are sent plus Authorization; a header added only here would not
    // be covered by the signature.
    std::vector<std::string> headers;
    for (const auto &kv : signedHeaders)
        headers.push_back(kv.first + ": " + kv.second);
    headers.push_back("Authorization: " + authorization);

    const HttpResponse response =
        HttpTransport::PutFile("https://" + target.host + target.canonicalUri, headers, filePath, Options());
    result.httpStatus = response.status;
    if (!response.transferOk) {
        result.errorName = response.fileError ? "OpenFileError" : "NetworkError";
        result.errorMessage = response.error;
    } else if (response.status / 100 == 2) {
        result.ok = true;
        auto etag = response.headers.find("etag");
        if (etag != response.headers.end())
            result.etag = etag->second;
    } else {
        result.errorName = XmlElementText(response.body, "Code");
        result.errorMessage = XmlElementText(response.body, "Message");
        // A non-2xx reply with no XML Code is named by its status, for example "HTTP 503".
        if (result.errorName.empty())
            result.errorName = "HTTP " + std::to_string(response.status);
    }
    if (!result.ok) {
        TressicLog(TRESSIC_ERROR, "objstore", "S3 put of %s to bucket %s failed: %ld %s %s", key.c_str(),
                   bucket.c_str(), result.httpStatus, result.errorName.c_str(), result.errorMessage.c_str());
    }
    return result;
}

std::string S3Client::GeneratePresignedUrl(const std::string &bucket, const std::string &key, const std::string &method,
                                           long expiresSeconds) const
{
    // Uses the current time; the other overload lets the caller supply it.
    return GeneratePresignedUrl(bucket, key, method, expiresSeconds, std::time(nullptr));
}

std::string S3Client::GeneratePresignedUrl(const std::string &bucket, const std::string &key, const std::string &method,
                                           long expiresSeconds, std::time_t now) const
{
    // An out-of-range lifetime, a method other than GET, PUT, HEAD or DELETE, or any MakeTarget
    // failure returns an empty string, so empty means nothing was signed.
    if (expiresSeconds < 1 || expiresSeconds > SigV4Signer::kMaxPresignSeconds)
        return std::string();
    if (method != "GET" && method != "PUT" && method != "HEAD" && method != "DELETE")
        return std::string();
    Target target;
    std::string reason;
    if (!MakeTarget(bucket, key, target, reason))
        return std::string();
    SigV4Signer signer(m_credentials, m_settings.region);
    return "https://" + target.host + target.canonicalUri + "?" +
           signer.PresignQuery(method, target.host, target.canonicalUri, expiresSeconds, now);
}

std::string XmlElementText(const std::string &xml, const std::string &tag)
{
    const std::string open = "<" + tag + ">";
    const std::string close = "</" + tag + ">";
    // Takes the first occurrence and the nearest closing tag after it, with no attributes, nesting
    // or entity handling. An unclosed tag or content over 1024 bytes gives an empty string. For
    // example, "<Code>AccessDenied</Code>" gives "AccessDenied".
    size_t b = xml.find(open);
    if (b == std::string::npos)
        return std::string();
    b += open.size();
    size_t e = xml.find(close, b);
    if (e == std::string::npos || e - b > 1024)
        return std::string();
    return xml.substr(b, e - b);
}

} // namespace objstore
