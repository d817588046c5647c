/*
 * Builds OSS header signatures: the canonical string to sign, its Base64 HMAC-SHA1 signature, the
 * "OSS id:signature" Authorization value, and the GMT date that appears in both the string and the
 * Date header.
 */
#include "objstore/OssSigner.h"

#include "objstore/Crypto.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace objstore {

std::string OssSigner::StringToSign(const std::string &verb, const std::string &contentMd5,
                                    const std::string &contentType, const std::string &date,
                                    const std::map<std::string, std::string> &headers, const std::string &resource)
{
    // Only x-oss- headers take part, with lowercased names, values trimmed of spaces and tabs, and
    // order from the map. For example, {"X-OSS-Meta-A", " 1 "} adds the line "x-oss-meta-a:1".
    std::map<std::string, std::string> oss;
    for (const auto &kv : headers) {
        std::string name;
        for (unsigned char c : kv.first)
            name.push_back(static_cast<char>(std::tolower(c)));
        if (name.compare(0, 6, "x-oss-") == 0) {
            std::string value = kv.second;
            size_t b = value.find_first_not_of(" \t");
            size_t e = value.find_last_not_of(" \t");
            oss[name] = b == std::string::npos ? std::string() : value.substr(b, e - b + 1);
        }
    }
    // An empty MD5 or type still yields its empty line, so field positions never shift.
    std::string out = verb + "\n" + contentMd5 + "\n" + contentType + "\n" + date + "\n";
    for (const auto &kv : oss)
        out += kv.first + ":" + kv.second + "\n";
    return out + resource;
}

std::string OssSigner::Signature(const std::string &secret, const std::string &stringToSign)
{
    // HMAC-SHA1 gives 20 bytes, which Base64 turns into 28 characters.
    return Base64Encode(HmacSha1(secret, stringToSign));
}

std::string OssSigner::Authorization(const std::string &accessKeyId, const std::string &secret,
                                     const std::string &stringToSign)
{
    return "OSS " + accessKeyId + ":" + Signature(secret, stringToSign);
}

std::string OssSigner::HttpDate(long long unixSeconds)
{
    static const char *days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // gmtime_r converts to UTC, so the result is in GMT whatever the local zone; day and month
    // names come from fixed English tables as HTTP dates require.
    gmtime_r(&t, &tm);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[tm.tm_wday], tm.tm_mday,
                  months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

} // namespace objstore
