// The recording time of a picture carried inside its H.264 access unit (one
// SEI message, our 16-byte identifier, the time in milliseconds since 1970 as
// decimal text), so the time travels with the picture into copies and files
// whatever time the packets carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace streamfmt {

class TimeSei {
public:
    // The access unit with the time inserted before its first slice.
    static std::string Insert(const std::string &accessUnit, int64_t timeMs);
    // The time the access unit carries; false when it carries none.
    static bool Find(const char *accessUnit, size_t length, int64_t *timeMs);
};

} // namespace streamfmt
