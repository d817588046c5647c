/*
 * Checks bucket names and object keys against conservative character and shape rules, and
 * percent-encodes text for request URIs. Only ASCII letters and digits count as alphanumeric,
 * whatever the locale.
 */
#include "objstore/ObjectNames.h"

#include <cctype>

namespace objstore {
namespace {

bool IsAlnum(unsigned char c)
{
    // isalnum may accept bytes above 0x7f in some locales; the range check keeps every test here
    // ASCII-only.
    return std::isalnum(c) != 0 && c < 0x80;
}

} // namespace

bool IsValidBucketName(const std::string &bucket)
{
    if (bucket.empty() || bucket.size() > 255)
        return false;
    for (unsigned char c : bucket) {
        if (!IsAlnum(c) && c != '.' && c != '_' && c != '-')
            return false;
    }
    if (!IsAlnum(bucket.front()) || !IsAlnum(bucket.back()))
        return false;
    return bucket.find("..") == std::string::npos;
}

bool IsValidObjectKey(const std::string &key)
{
    if (key.empty() || key.size() > 1024)
        return false;
    // Splitting on '/' and refusing empty, "." or ".." segments also refuses a leading or trailing
    // slash and "a//b"; control bytes and backslashes fail in any segment.
    size_t start = 0;
    while (true) {
        size_t slash = key.find('/', start);
        std::string segment = key.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        for (unsigned char c : segment) {
            if (c < 0x20 || c == 0x7f || c == '\\')
                return false;
        }
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

std::string UriEncode(const std::string &text, bool keepSlash)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        // For example, "a b/c" becomes "a%20b/c" with keepSlash and "a%20b%2Fc" without; hex
        // digits are uppercase.
        if (IsAlnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || (keepSlash && c == '/')) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

} // namespace objstore
