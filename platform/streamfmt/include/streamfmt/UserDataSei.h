// SEI messages of the "user data unregistered" kind inside Annex-B H.264
// access units, told apart by a 16-byte identifier. The payloads this suite
// writes are printable text, so they never need emulation prevention.
#pragma once

#include <cstddef>
#include <string>

namespace streamfmt {

class UserDataSei {
public:
    static constexpr size_t kUuidSize = 16;
    // A whole NAL unit (with its 4-byte start code); uuid holds kUuidSize bytes.
    static std::string MakeNal(const char *uuid, const std::string &text);
    // Inserts the NAL before the first slice of the access unit (at its end when it has none).
    static std::string Insert(const std::string &accessUnit, const std::string &nal);
    // The payload after the identifier of the first such message; false when there is none.
    static bool Find(const char *accessUnit, size_t length, const char *uuid, std::string *text);
};

} // namespace streamfmt
