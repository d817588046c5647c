/*
 * Tests conversion between UTF-8 and the GB code pages, the Windows-style size and buffer calls,
 * and cutting UTF-8 text only between whole characters. Bad or cut input becomes replacement
 * characters rather than a failure.
 */
#include "win32/CodePage.h"

#include <gtest/gtest.h>

using namespace win32;

TEST(CodePage, ConversionTable)
{
    // Each case converts from one page to another and expects exactly out; every invalid case
    // expects one replacement character for each rejected byte.
    struct Case {
        unsigned from, to;
        std::string in, out;
    } cases[] = {
        {CP_UTF8, CP_GB2312, "", ""},
        {CP_UTF8, CP_GB2312, "abc", "abc"},
        {CP_UTF8, CP_GB2312, "\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4"}, // 中文
        {CP_GB2312, CP_UTF8, "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
        {CP_GB18030, CP_UTF8, "\xD6\xD0", "\xE4\xB8\xAD"},
        {CP_ACP, CP_UTF8, "\xE4\xB8\xAD", "\xE4\xB8\xAD"}, // the local page is UTF-8
        {CP_UTF8, CP_UTF8,
         "a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},                                                                      // invalid byte
        {CP_UTF8, CP_UTF8, "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong
        {CP_UTF8, CP_UTF8, "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate
        {CP_UTF8, CP_UTF8, "\xE4\xB8", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // cut sequence
        {CP_GB2312, CP_UTF8, "a\xD6", "a\xEF\xBF\xBD"},                             // cut GB character
        {CP_UTF8, CP_GB2312, "\xF0\x9F\x98\x80", "\x94\x39\xFC\x36"},               // four-byte GB18030 form
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConvertCodePage(c.from, c.to, c.in), c.out) << c.from << "->" << c.to << " " << c.in;
}

TEST(CodePage, WindowsCallsSizeAndBuffer)
{
    const char *text = "\xE4\xB8\xAD\xE6\x96\x87";
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0), 3); // with the zero
    wchar_t w[3];
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, w, 3), 3);
    EXPECT_EQ(w[0], L'\u4E2D');
    EXPECT_EQ(w[2], L'\0');
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, w, 2), 0); // too small
    EXPECT_EQ(MultiByteToWideChar(1234, 0, text, -1, w, 3), 0);    // unknown page

    char gb[8];
    int used = -1;
    // Three wide characters, the zero included, become five GB bytes; used reports whether a
    // default character had to stand in.
    ASSERT_EQ(WideCharToMultiByte(CP_GB2312, 0, w, -1, gb, sizeof(gb), nullptr, &used), 5);
    EXPECT_STREQ(gb, "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(used, 0);
    // A lone surrogate cannot be converted, so it becomes '?' plus the zero, two bytes, and used
    // is set to 1.
    const wchar_t bad[] = {static_cast<wchar_t>(0xD800), 0};
    ASSERT_EQ(WideCharToMultiByte(CP_GB2312, 0, bad, -1, gb, sizeof(gb), nullptr, &used), 2);
    EXPECT_EQ(gb[0], '?');
    EXPECT_EQ(used, 1);
}

TEST(CodePage, Utf8SafePrefix)
{
    // The result is the longest length within the limit that does not cut a character, so limits 3
    // and 4 fall back to 2.
    std::string s = "ab\xE4\xB8\xAD"; // ab中
    EXPECT_EQ(Utf8SafePrefix(s, 10), 5u);
    EXPECT_EQ(Utf8SafePrefix(s, 5), 5u);
    EXPECT_EQ(Utf8SafePrefix(s, 4), 2u);
    EXPECT_EQ(Utf8SafePrefix(s, 3), 2u);
    EXPECT_EQ(Utf8SafePrefix(s, 2), 2u);
    EXPECT_EQ(Utf8SafePrefix("\xF0\x9F\x98\x80x", 4), 4u);
    EXPECT_EQ(Utf8SafePrefix("\xF0\x9F\x98\x80x", 3), 0u);
}
