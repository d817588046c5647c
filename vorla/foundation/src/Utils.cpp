/*
 * Builds a solid Qt pen from a COLORREF and converts text between UTF-8, wide strings and the ANSI
 * code page through the win32 wrappers. Each converter asks for the size first, then converts into
 * a zeroed heap buffer released by smart_ptr_for_array. Null, empty, failed or unallocatable input
 * yields an empty string.
 */
#include "Utils.h"

#include "win32/CodePage.h"

#include <QColor>
#include <cstring>
#include <cwchar>
#include <new>

QPen Fun_CreatePen(COLORREF colour, int width)
{
    // COLORREF keeps red in the low byte, then green, then blue: 0x00FF8000 gives red 0x00, green
    // 0x80, blue 0xFF.
    QPen pen(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    pen.setStyle(Qt::SolidLine);
    pen.setWidth(width);
    return pen;
}

std::string Fun_WideToAnsi(const wchar_t *text)
{
    if (!text || !*text)
        return {};
    // Passing -1 as the length makes the returned size include the terminating null.
    int size = win32::WideCharToMultiByte(win32::CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    char *buf = new (std::nothrow) char[static_cast<size_t>(size)];
    smart_ptr_for_array<char> holder(&buf);
    if (!buf)
        return {};
    std::memset(buf, 0, static_cast<size_t>(size));
    win32::WideCharToMultiByte(win32::CP_ACP, 0, text, -1, buf, size, nullptr, nullptr);
    return std::string(buf);
}

std::wstring Fun_Utf8ToWide(const char *text)
{
    if (!text || !*text)
        return {};
    int size = win32::MultiByteToWideChar(win32::CP_UTF8, 0, text, -1, nullptr, 0);
    if (size <= 0)
        return {};
    wchar_t *buf = new (std::nothrow) wchar_t[static_cast<size_t>(size)];
    smart_ptr_for_array<wchar_t> holder(&buf);
    if (!buf)
        return {};
    std::wmemset(buf, 0, static_cast<size_t>(size));
    win32::MultiByteToWideChar(win32::CP_UTF8, 0, text, -1, buf, size);
    return std::wstring(buf);
}

std::string Fun_Utf8ToAnsi(const char *text)
{
    std::wstring wide = Fun_Utf8ToWide(text);
    return Fun_WideToAnsi(wide.c_str());
}
