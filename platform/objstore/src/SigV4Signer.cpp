#include "objstore/SigV4Signer.h"

#include "objstore/Crypto.h"
#include "objstore/ObjectNames.h"

#include <algorithm>

namespace objstore {
namespace {

std::string FormatUtc(std::time_t t, const char *format)
{
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

// Header values are signed trimmed, with runs of spaces folded into one.
std::string TrimFold(const std::string &value)
{
    std::string out;
    bool space = false;
    for (char c : value) {
        if (c == ' ' || c == '\t') {
            space = !out.empty();
            continue;
        }
        if (space)
            out.push_back(' ');
        space = false;
        out.push_back(c);
    }
    return out;
}

} // namespace

SigV4Signer::SigV4Signer(S3Credentials credentials, std::string region, std::string service)
    : m_credentials(std::move(credentials)), m_region(std::move(region)), m_service(std::move(service))
{}

std::string SigV4Signer::AmzDate(std::time_t t)
{
    return FormatUtc(t, "%Y%m%dT%H%M%SZ");
}

std::string SigV4Signer::DateStamp(std::time_t t)
{
    return FormatUtc(t, "%Y%m%d");
}

std::string SigV4Signer::Scope(std::time_t t) const
{
    return DateStamp(t) + "/" + m_region + "/" + m_service + "/aws4_request";
}

std::string SigV4Signer::CanonicalQuery(const QueryList &query)
{
    std::vector<std::pair<std::string, std::string>> encoded;
    encoded.reserve(query.size());
    for (const auto &kv : query)
        encoded.emplace_back(UriEncode(kv.first, false), UriEncode(kv.second, false));
    std::sort(encoded.begin(), encoded.end());
    std::string out;
    for (const auto &kv : encoded) {
        if (!out.empty())
            out.push_back('&');
        out += kv.first + "=" + kv.second;
    }
    return out;
}

std::string SigV4Signer::CanonicalRequest(const std::string &method, const std::string &canonicalUri,
                                          const QueryList &query, const HeaderMap &headers,
                                          const std::string &payloadHash) const
{
    std::string canonicalHeaders;
    std::string signedHeaders;
    for (const auto &kv : headers) {
        canonicalHeaders += kv.first + ":" + TrimFold(kv.second) + "\n";
        if (!signedHeaders.empty())
            signedHeaders.push_back(';');
        signedHeaders += kv.first;
    }
    return method + "\n" + (canonicalUri.empty() ? "/" : canonicalUri) + "\n" + CanonicalQuery(query) + "\n" +
           canonicalHeaders + "\n" + signedHeaders + "\n" + payloadHash;
}

std::string SigV4Signer::StringToSign(const std::string &canonicalRequest, std::time_t t) const
{
    return "AWS4-HMAC-SHA256\n" + AmzDate(t) + "\n" + Scope(t) + "\n" + Sha256Hex(canonicalRequest);
}

std::string SigV4Signer::Signature(const std::string &stringToSign, std::time_t t) const
{
    std::string key = HmacSha256("AWS4" + m_credentials.secretKey, DateStamp(t));
    key = HmacSha256(key, m_region);
    key = HmacSha256(key, m_service);
    key = HmacSha256(key, "aws4_request");
    return HexEncode(HmacSha256(key, stringToSign));
}

std::string SigV4Signer::Authorization(const std::string &method, const std::string &canonicalUri,
                                       const QueryList &query, const HeaderMap &headers, const std::string &payloadHash,
                                       std::time_t t) const
{
    std::string signedHeaders;
    for (const auto &kv : headers) {
        if (!signedHeaders.empty())
            signedHeaders.push_back(';');
        signedHeaders += kv.first;
    }
    const std::string request = CanonicalRequest(method, canonicalUri, query, headers, payloadHash);
    return "AWS4-HMAC-SHA256 Credential=" + m_credentials.accessKeyId + "/" + Scope(t) +
           ", SignedHeaders=" + signedHeaders + ", Signature=" + Signature(StringToSign(request, t), t);
}

std::string SigV4Signer::PresignQuery(const std::string &method, const std::string &host,
                                      const std::string &canonicalUri, long expiresSeconds, std::time_t t) const
{
    QueryList query = {
        {"X-Amz-Algorithm", "AWS4-HMAC-SHA256"},
        {"X-Amz-Credential", m_credentials.accessKeyId + "/" + Scope(t)},
        {"X-Amz-Date", AmzDate(t)},
        {"X-Amz-Expires", std::to_string(expiresSeconds)},
        {"X-Amz-SignedHeaders", "host"},
    };
    if (!m_credentials.sessionToken.empty())
        query.emplace_back("X-Amz-Security-Token", m_credentials.sessionToken);
    const std::string request = CanonicalRequest(method, canonicalUri, query, {{"host", host}}, kUnsignedPayload);
    return CanonicalQuery(query) + "&X-Amz-Signature=" + Signature(StringToSign(request, t), t);
}

} // namespace objstore
