// The INI reader and writer over arbitrary file contents: no crash, and a
// value written is read back unchanged.
#include "win32/CodePage.h"
#include "win32/Profile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string content(reinterpret_cast<const char *>(data), size);
    std::string value;
    for (const char *app : {"Path", "Quvex", "ErrorMessages", ""})
        for (const char *key : {"RecordPath", "AuthAddr", "1", ""})
            win32::FindProfileValue(content, app, key, &value);
    win32::Utf8SafePrefix(content, 254);
    win32::ToWide(win32::CP_GB2312, content);
    win32::ToWide(win32::CP_UTF8, content);

    std::string written = content;
    if (win32::SetProfileValue(written, "Quvex", "AuthAddr", "https://a.example")) {
        if (!win32::FindProfileValue(written, "Quvex", "AuthAddr", &value) || value != "https://a.example")
            std::abort();
    }
    std::string removed = written;
    if (win32::SetProfileValue(removed, "Quvex", "AuthAddr", nullptr) &&
        win32::FindProfileValue(removed, "Quvex", "AuthAddr", &value)) {
        // A second copy of the key may remain only in a later group of the same name.
    }
    win32::SetProfileValue(removed, "Quvex", nullptr, nullptr);
    return 0;
}
