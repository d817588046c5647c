// Shared conversions between wide text, UTF-8 and the local 8-bit code page
// (UTF-8 here), the array holder for their buffers, and the pen of the play
// window's selection rectangle.
#pragma once

#include <QPen>
#include <cstdint>
#include <string>

// A GDI colour value: 0x00BBGGRR.
using COLORREF = uint32_t;

// A solid pen of that colour and width.
QPen Fun_CreatePen(COLORREF colour, int width);

std::string Fun_WideToAnsi(const wchar_t *text);
std::wstring Fun_Utf8ToWide(const char *text);
std::string Fun_Utf8ToAnsi(const char *text);

// Frees the array that the caller's pointer variable points to (array delete)
// and nulls the variable when the holder goes out of scope.
template <typename T> class smart_ptr_for_array {
public:
    explicit smart_ptr_for_array(T **variable) : m_variable(variable) {}
    virtual ~smart_ptr_for_array()
    {
        if (m_variable && *m_variable) {
            delete[] * m_variable;
            *m_variable = nullptr;
        }
    }
    smart_ptr_for_array(const smart_ptr_for_array &) = delete;
    smart_ptr_for_array &operator=(const smart_ptr_for_array &) = delete;

private:
    T **m_variable;
};
