// Base64 with the standard alphabet of RFC 4648 ("+", "/", "=" padding).
#pragma once

#include <string>

class CBase64 {
public:
    // -1 when data is missing or length negative; otherwise the length of the
    // encoding, ((length + 2) / 3) * 4. When out is given the encoding and a
    // terminating zero are written to it (room for the result plus one).
    static int EncodeBase64(const unsigned char *data, int length, char *out);
    // Decodes text (blanks and line breaks skipped); -1 for a character outside
    // the alphabet, misplaced padding or a length that is no whole group.
    // Otherwise the decoded length; when out is given the bytes are written
    // there (room for (length / 4) * 3 bytes).
    static int DecodeBase64(const char *text, int length, unsigned char *out);

    static std::string Encode(const std::string &bytes);
    // False for text that is not base64.
    static bool Decode(const std::string &text, std::string *bytes);
};
