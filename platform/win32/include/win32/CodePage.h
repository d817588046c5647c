// Code pages as the programs use them. The local 8-bit ("ANSI") code page is
// UTF-8 here; 936 (GB2312/GBK) and 54936 are handled with the GB18030 codec,
// a superset of both, so files written as GB2312 on the original systems read
// back unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace win32 {

constexpr unsigned CP_ACP = 0;
constexpr unsigned CP_OEMCP = 1;
constexpr unsigned CP_GB2312 = 936;
constexpr unsigned CP_GB18030 = 54936;
constexpr unsigned CP_UTF8 = 65001;

// True for the code pages above.
bool IsValidCodePage(unsigned codePage);

// Decodes bytes of a code page. Invalid bytes become U+FFFD; an unknown code
// page gives an empty string.
std::wstring ToWide(unsigned codePage, std::string_view bytes);
// Encodes text into a code page. Characters the page cannot hold (and lone
// surrogates or values beyond U+10FFFF) become `defaultChar`; `usedDefault`
// tells whether that happened.
std::string FromWide(unsigned codePage, std::wstring_view text, char defaultChar = '?', bool *usedDefault = nullptr);
// Converts bytes between two code pages.
std::string ConvertCodePage(unsigned fromPage, unsigned toPage, std::string_view bytes);

// The original calls. srcLen -1 means "up to and including the terminating
// zero" (the count returned then includes it); dstLen 0 asks for the size.
// 0 means failure (unknown code page, bad arguments or a buffer too small).
int MultiByteToWideChar(unsigned codePage, uint32_t flags, const char *src, int srcLen, wchar_t *dst, int dstLen);
int WideCharToMultiByte(unsigned codePage, uint32_t flags, const wchar_t *src, int srcLen, char *dst, int dstLen,
                        const char *defaultChar, int *usedDefault);

// Length of the longest prefix of `bytes` (at most `limit` bytes) that does
// not end inside a UTF-8 sequence.
size_t Utf8SafePrefix(std::string_view bytes, size_t limit);

} // namespace win32
