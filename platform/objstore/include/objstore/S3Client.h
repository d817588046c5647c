// Small S3 client: SigV4-signed PUT of a file and presigned GET URLs, over
// https only. Stateless between calls; one object may serve several threads.
#pragma once

#include "objstore/HttpTransport.h"
#include "objstore/SigV4Signer.h"

#include <ctime>
#include <string>

namespace objstore {

struct S3ClientSettings {
    std::string endpoint; // "host[:port]", scheme optional
    std::string region = "us-west-2";
    // true: the bucket in the path ("host/<bucket>/<key>"). false: virtual-hosted,
    // the bucket in the host name ("<bucket>.host/<key>"); an endpoint whose
    // host already begins with "<bucket>." is that host. Requests are signed
    // and presigned for the host they go to. A bucket with "." or "_", or an
    // IP address as the endpoint, cannot be a host name: path-style then.
    bool pathStyle = true;
    std::string caFile; // empty: the system CA store
    long connectTimeoutMs = 15000;
    long requestTimeoutMs = 15000;
};

struct S3Result {
    bool ok = false;
    long httpStatus = 0; // 0 when no answer arrived
    std::string etag;
    std::string errorName; // the service's error code, or a local reason
    std::string errorMessage;
};

class S3Client {
public:
    S3Client(S3Credentials credentials, S3ClientSettings settings);

    // Uploads the file without signing the payload (x-amz-content-sha256 is
    // UNSIGNED-PAYLOAD). Bucket and key are checked before anything is sent.
    S3Result PutObjectFromFile(const std::string &bucket, const std::string &key, const std::string &filePath,
                               const std::string &contentType = "binary/octet-stream") const;

    // Presigned URL for method on the object, valid expiresSeconds (1 to
    // 604800) from now. Empty when bucket, key, endpoint or expiry is refused.
    std::string GeneratePresignedUrl(const std::string &bucket, const std::string &key, const std::string &method,
                                     long expiresSeconds) const;
    std::string GeneratePresignedUrl(const std::string &bucket, const std::string &key, const std::string &method,
                                     long expiresSeconds, std::time_t now) const;

    const S3ClientSettings &Settings() const { return m_settings; }

private:
    struct Target {
        std::string host;         // Host header
        std::string canonicalUri; // encoded path
    };
    bool MakeTarget(const std::string &bucket, const std::string &key, Target &target, std::string &reason) const;
    HttpOptions Options() const;

    S3Credentials m_credentials;
    S3ClientSettings m_settings;
};

// The text of the first <tag>…</tag> in an XML error body, or empty.
std::string XmlElementText(const std::string &xml, const std::string &tag);

} // namespace objstore
