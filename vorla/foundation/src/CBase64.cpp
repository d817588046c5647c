/*
 * Base64 with the '+' and '/' alphabet and '=' padding. Given a null output buffer, the raw
 * functions only compute the output length. The std::string wrappers use that to size their result
 * before a second pass that writes it.
 */
#include "CBase64.h"

#include <vector>

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps one symbol to its 6-bit value, or -1 for anything outside the alphabet, '=' included.
int ValueOf(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
} // namespace

int CBase64::EncodeBase64(const unsigned char *data, int length, char *out)
{
    if (!data || length < 0)
        return -1;
    // Every started group of 3 bytes gives 4 symbols, so 5 bytes give ((5+2)/3)*4 = 8; out needs
    // one more byte for the closing NUL.
    int outLen = ((length + 2) / 3) * 4;
    if (!out)
        return outLen;
    int o = 0;
    for (int i = 0; i < length; i += 3) {
        unsigned v = static_cast<unsigned>(data[i]) << 16;
        int left = length - i;
        if (left > 1)
            v |= static_cast<unsigned>(data[i + 1]) << 8;
        if (left > 2)
            v |= data[i + 2];
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        // A last group of 1 byte ends in two '=' and a group of 2 bytes in one.
        out[o++] = left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = left > 2 ? kAlphabet[v & 63] : '=';
    }
    out[o] = '\0';
    return outLen;
}

int CBase64::DecodeBase64(const char *text, int length, unsigned char *out)
{
    if (!text || length < 0)
        return -1;
    std::vector<int> sextets;
    int padding = 0;
    for (int i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        int v = ValueOf(c);
        if (v < 0 || padding > 0) // nothing but padding after padding
            return -1;
        sextets.push_back(v);
    }
    size_t rest = sextets.size() % 4;
    // Padding is required and must bring the symbol count to a multiple of 4: "TWE=" passes (3
    // symbols, 1 pad), while "TWE", "TW=" and a single leftover symbol fail.
    if (rest == 1 || (rest == 0 && padding != 0) || (rest != 0 && padding != static_cast<int>(4 - rest)))
        return -1;
    int o = 0;
    for (size_t i = 0; i < sextets.size(); i += 4) {
        size_t n = std::min<size_t>(4, sextets.size() - i);
        unsigned v = 0;
        for (size_t k = 0; k < 4; ++k)
            v = (v << 6) | (k < n ? static_cast<unsigned>(sextets[i + k]) : 0u);
        // A group of n symbols carries n-1 bytes, read from the top of its 24 bits: 4 symbols give
        // 3 bytes and "TWE=" gives 2.
        int bytes = static_cast<int>(n) - 1;
        for (int k = 0; k < bytes; ++k) {
            if (out)
                out[o] = static_cast<unsigned char>((v >> (16 - 8 * k)) & 0xFF);
            ++o;
        }
    }
    return o;
}

std::string CBase64::Encode(const std::string &bytes)
{
    int n =
        EncodeBase64(reinterpret_cast<const unsigned char *>(bytes.data()), static_cast<int>(bytes.size()), nullptr);
    // One extra byte for the NUL that EncodeBase64 writes, trimmed off below.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    EncodeBase64(reinterpret_cast<const unsigned char *>(bytes.data()), static_cast<int>(bytes.size()), out.data());
    out.resize(static_cast<size_t>(n));
    return out;
}

bool CBase64::Decode(const std::string &text, std::string *bytes)
{
    // This first pass only validates and counts, so bytes is left untouched on malformed input.
    int n = DecodeBase64(text.data(), static_cast<int>(text.size()), nullptr);
    if (n < 0)
        return false;
    std::string out(static_cast<size_t>(n), '\0');
    DecodeBase64(text.data(), static_cast<int>(text.size()), reinterpret_cast<unsigned char *>(out.data()));
    if (bytes)
        *bytes = std::move(out);
    return true;
}
