// Header signature of the OSS dialect: HMAC-SHA1 over the verb, content MD5,
// content type, date, the x-oss- headers and the bucket/object resource.
#pragma once

#include <map>
#include <string>

namespace objstore {

class OssSigner {
public:
    // headers: any request headers; only x-oss- ones (names folded to lower
    // case) take part. resource: "/bucket/object".
    static std::string StringToSign(const std::string &verb, const std::string &contentMd5,
                                    const std::string &contentType, const std::string &date,
                                    const std::map<std::string, std::string> &headers, const std::string &resource);
    static std::string Signature(const std::string &secret, const std::string &stringToSign);
    // "OSS <id>:<signature>"
    static std::string Authorization(const std::string &accessKeyId, const std::string &secret,
                                     const std::string &stringToSign);
    // RFC 1123 date in GMT, as the Date header carries it.
    static std::string HttpDate(long long unixSeconds);
};

} // namespace objstore
