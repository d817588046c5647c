// Signature version 4 for S3 requests: the Authorization header of a request
// and the query of a presigned URL.
#pragma once

#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace objstore {

struct S3Credentials {
    std::string accessKeyId;
    std::string secretKey;
    std::string sessionToken; // empty for long-term keys
};

class SigV4Signer {
public:
    using QueryList = std::vector<std::pair<std::string, std::string>>;
    using HeaderMap = std::map<std::string, std::string>; // lower-case names

    static constexpr const char *kUnsignedPayload = "UNSIGNED-PAYLOAD";
    static constexpr long kMaxPresignSeconds = 604800;

    SigV4Signer(S3Credentials credentials, std::string region, std::string service = "s3");

    // "20130524T000000Z" and "20130524" in UTC.
    static std::string AmzDate(std::time_t t);
    static std::string DateStamp(std::time_t t);

    // canonicalUri is the already-encoded path; query values are raw.
    std::string CanonicalRequest(const std::string &method, const std::string &canonicalUri, const QueryList &query,
                                 const HeaderMap &headers, const std::string &payloadHash) const;
    std::string StringToSign(const std::string &canonicalRequest, std::time_t t) const;
    std::string Signature(const std::string &stringToSign, std::time_t t) const;

    // Value of the Authorization header. Every header given is signed, so
    // headers must hold host, x-amz-date and x-amz-content-sha256 already.
    std::string Authorization(const std::string &method, const std::string &canonicalUri, const QueryList &query,
                              const HeaderMap &headers, const std::string &payloadHash, std::time_t t) const;

    // The complete encoded query of a presigned URL (host the only signed
    // header), ending with X-Amz-Signature.
    std::string PresignQuery(const std::string &method, const std::string &host, const std::string &canonicalUri,
                             long expiresSeconds, std::time_t t) const;

    const std::string &Region() const { return m_region; }

private:
    std::string Scope(std::time_t t) const;
    static std::string CanonicalQuery(const QueryList &query);

    S3Credentials m_credentials;
    std::string m_region;
    std::string m_service;
};

} // namespace objstore
