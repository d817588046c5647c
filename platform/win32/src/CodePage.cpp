/*
 * Converts between code-page bytes and wide text, each wide character holding one code point,
 * behind Windows-style entry points. CP_ACP, CP_OEMCP and CP_UTF8 are all handled as UTF-8 by
 * hand. CP_GB2312 and CP_GB18030 both go through iconv's GB18030 converter, with UTF-32LE bytes in
 * between. Any other page gives empty output, and the two Windows-style calls return 0 for it.
 * Malformed input becomes U+FFFD when decoding. A character that cannot be encoded becomes U+FFFD
 * for UTF-8 or the default character for GB, and sets the used-default flag.
 */
#include "win32/CodePage.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <vector>

namespace win32 {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool IsGbPage(unsigned cp)
{
    return cp == CP_GB2312 || cp == CP_GB18030;
}

bool IsUtf8Page(unsigned cp)
{
    return cp == CP_ACP || cp == CP_OEMCP || cp == CP_UTF8;
}

// Decoding is strict. Overlong forms, surrogates, values past U+10FFFF, truncated sequences and
// stray continuation bytes each give one U+FFFD and resume at the next byte. For example, E2 82 AC
// gives U+20AC, while E2 82 41 gives U+FFFD, U+FFFD, 'A': E2 fails on 41, then the lone 82 fails
// on its own.
std::wstring DecodeUtf8(std::string_view in)
{
    std::wstring out;
    out.reserve(in.size());
    const auto *p = reinterpret_cast<const unsigned char *>(in.data());
    size_t n = in.size(), i = 0;
    while (i < n) {
        unsigned c = p[i];
        if (c < 0x80) {
            out.push_back(static_cast<wchar_t>(c));
            ++i;
            continue;
        }
        int len = 0;
        unsigned cp = 0, min = 0;
        // C0 and C1 could only start two-byte forms of values below 0x80, so C2 is the lowest
        // valid lead.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2, cp = c & 0x1F, min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3, cp = c & 0x0F, min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            // Leads from F5 up would start values past U+10FFFF; F4 90 and higher are caught by
            // the range check below.
            len = 4, cp = c & 0x07, min = 0x10000;
        }
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // The minimum per length rejects overlong forms such as E0 80 80, which would decode to 0.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += len;
    }
    return out;
}

void AppendUtf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool ValidScalar(uint32_t cp)
{
    return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// Unpaired surrogates and values past U+10FFFF, including a negative wchar_t cast to a large
// value, become U+FFFD and set *usedDefault. The caller's default character plays no part for
// UTF-8, and AppendUtf8 only ever sees valid scalars.
std::string EncodeUtf8(std::wstring_view in, bool *usedDefault)
{
    std::string out;
    out.reserve(in.size());
    for (wchar_t w : in) {
        auto cp = static_cast<uint32_t>(w);
        if (!ValidScalar(cp)) {
            cp = kReplacement;
            if (usedDefault)
                *usedDefault = true;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// One iconv descriptor per call: conversions are rare and short.
class Iconv {
public:
    // iconv_open reports failure as (iconv_t)-1, which ok() tests; the destructor closes only a
    // descriptor that opened.
    Iconv(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (ok())
            iconv_close(m_cd);
    }
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // Converts as much as possible; returns false on an invalid or
    // unconvertible sequence at *inLeft remaining bytes.
    bool run(const char *&in, size_t &inLeft, std::string &out)
    {
        char buf[4096];
        while (inLeft > 0) {
            char *o = buf;
            size_t oLeft = sizeof(buf);
            // iconv advances in and inLeft past what it converted, so after a failure the caller
            // sees where the bad sequence begins.
            size_t r = iconv(m_cd, const_cast<char **>(&in), &inLeft, &o, &oLeft);
            out.append(buf, static_cast<size_t>(o - buf));
            if (r == static_cast<size_t>(-1)) {
                // E2BIG only means the 4096-byte buffer filled. Its output is already appended, so
                // the loop continues with the rest.
                if (errno == E2BIG)
                    continue;
                // Null arguments reset the conversion state, so the same descriptor can continue
                // after the caller skips a byte. EILSEQ and EINVAL both end up here.
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
                return false;
            }
        }
        return true;
    }

private:
    iconv_t m_cd;
};

// The UTF-32LE output is reassembled four bytes per code point, low byte first. On a bad or
// incomplete sequence, what converted so far is flushed, one U+FFFD stands for a single skipped
// byte, and conversion resumes one byte later. If the converter cannot be opened, the result is
// empty.
std::wstring DecodeGb(std::string_view in)
{
    Iconv cv("UTF-32LE", "GB18030");
    if (!cv.ok())
        return {};
    std::string raw;
    const char *p = in.data();
    size_t left = in.size();
    std::wstring out;
    auto flush = [&] {
        for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
            uint32_t cp = static_cast<unsigned char>(raw[i]) | static_cast<unsigned char>(raw[i + 1]) << 8 |
                          static_cast<unsigned char>(raw[i + 2]) << 16 |
                          static_cast<uint32_t>(static_cast<unsigned char>(raw[i + 3])) << 24;
            out.push_back(static_cast<wchar_t>(cp));
        }
        raw.clear();
    };
    while (left > 0) {
        if (cv.run(p, left, raw))
            break;
        flush();
        out.push_back(kReplacement);
        ++p;
        --left;
    }
    flush();
    return out;
}

// Each wide character is converted alone, so a failure trims only that character's partial output
// back to `before` and puts defaultChar in its place. Surrogates and values past U+10FFFF never
// reach iconv.
std::string EncodeGb(std::wstring_view in, char defaultChar, bool *usedDefault)
{
    Iconv cv("GB18030", "UTF-32LE");
    if (!cv.ok())
        return {};
    std::string out;
    for (wchar_t w : in) {
        auto cp = static_cast<uint32_t>(w);
        char unit[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF),
                        static_cast<char>((cp >> 16) & 0xFF), static_cast<char>((cp >> 24) & 0xFF)};
        const char *p = unit;
        size_t left = sizeof(unit);
        size_t before = out.size();
        if (!ValidScalar(cp) || !cv.run(p, left, out)) {
            out.resize(before);
            out.push_back(defaultChar);
            if (usedDefault)
                *usedDefault = true;
        }
    }
    return out;
}

} // namespace

bool IsValidCodePage(unsigned codePage)
{
    return IsUtf8Page(codePage) || IsGbPage(codePage);
}

std::wstring ToWide(unsigned codePage, std::string_view bytes)
{
    if (IsUtf8Page(codePage))
        return DecodeUtf8(bytes);
    if (IsGbPage(codePage))
        return DecodeGb(bytes);
    return {};
}

std::string FromWide(unsigned codePage, std::wstring_view text, char defaultChar, bool *usedDefault)
{
    // Cleared first, so the encoders only ever set it.
    if (usedDefault)
        *usedDefault = false;
    if (IsUtf8Page(codePage))
        return EncodeUtf8(text, usedDefault);
    if (IsGbPage(codePage))
        return EncodeGb(text, defaultChar, usedDefault);
    return {};
}

// The bytes pass through wide text, so bytes invalid in fromPage arrive at the encoder as U+FFFD
// rather than being copied.
std::string ConvertCodePage(unsigned fromPage, unsigned toPage, std::string_view bytes)
{
    return FromWide(toPage, ToWide(fromPage, bytes));
}

// The flags argument is ignored. srcLen -1 means NUL-terminated, and the terminator is converted
// and counted, so "ab" gives 3. dstLen 0 asks only for the needed length. Bad arguments, an
// unknown page or a too-small buffer return 0.
int MultiByteToWideChar(unsigned codePage, uint32_t, const char *src, int srcLen, wchar_t *dst, int dstLen)
{
    if (!src || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst) || !IsValidCodePage(codePage))
        return 0;
    size_t n = srcLen == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcLen);
    std::wstring w = ToWide(codePage, std::string_view(src, n));
    if (dstLen == 0)
        return static_cast<int>(w.size());
    // Nothing is written when the text does not fit, so dst keeps its old contents.
    if (w.size() > static_cast<size_t>(dstLen))
        return 0;
    std::copy(w.begin(), w.end(), dst);
    return static_cast<int>(w.size());
}

int WideCharToMultiByte(unsigned codePage, uint32_t, const wchar_t *src, int srcLen, char *dst, int dstLen,
                        const char *defaultChar, int *usedDefault)
{
    if (!src || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst) || !IsValidCodePage(codePage))
        return 0;
    size_t n = srcLen == -1 ? std::wcslen(src) + 1 : static_cast<size_t>(srcLen);
    bool used = false;
    // defaultChar matters only for the GB pages; UTF-8 output uses the three bytes of U+FFFD
    // instead.
    std::string s = FromWide(codePage, std::wstring_view(src, n), defaultChar ? *defaultChar : '?', &used);
    if (usedDefault)
        *usedDefault = used ? 1 : 0;
    if (dstLen == 0)
        return static_cast<int>(s.size());
    if (s.size() > static_cast<size_t>(dstLen))
        return 0;
    std::memcpy(dst, s.data(), s.size());
    return static_cast<int>(s.size());
}

// Returns the longest prefix of at most limit bytes that does not end inside a multibyte sequence.
// For "aé" (61 C3 A9) with limit 2, the scan finds lead C3 at index 1, which needs 2 bytes; since
// 1 + 2 > 2, it returns 1. If four continuation bytes precede the cut, the cut stays at limit.
size_t Utf8SafePrefix(std::string_view bytes, size_t limit)
{
    if (bytes.size() <= limit)
        return bytes.size();
    size_t cut = limit;
    // Look back over at most three continuation bytes for the lead byte of
    // the last sequence, and drop that sequence when it does not fit.
    size_t i = cut;
    int back = 0;
    while (i > 0 && back < 4) {
        auto c = static_cast<unsigned char>(bytes[i - 1]);
        ++back;
        if ((c & 0xC0) == 0x80) {
            --i;
            continue;
        }
        size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (need > 1 && (i - 1) + need > cut)
            return i - 1;
        return cut;
    }
    return cut;
}

} // namespace win32
