// Checks of bucket names and object keys that come from outside, and the
// URI encoding both storage dialects use in request paths.
#pragma once

#include <string>

namespace objstore {

// 1..255 characters of letters, digits, '.', '_' and '-', starting and ending
// with a letter or digit, without "..".
bool IsValidBucketName(const std::string &bucket);

// Non-empty, at most 1024 bytes; '/' only between non-empty folder names (no
// leading or doubled slash), no "." or ".." segment, no backslash and no
// control characters.
bool IsValidObjectKey(const std::string &key);

// RFC 3986 percent-encoding of everything but unreserved characters; with
// keepSlash, '/' stays as it is (for paths).
std::string UriEncode(const std::string &text, bool keepSlash);

} // namespace objstore
