// One picture of an encoded test clip as a JPEG file: the clip is decoded
// from the key frame before the picture up to it.
#pragma once

#include "TestClip.h"

#include <cstdint>
#include <string>

namespace halvane {

class ClipPicture {
public:
    // False with a message when decoding, encoding or writing fails.
    static bool WriteJpeg(const Clip &clip, int64_t index, const std::string &path, std::string *error);
};

} // namespace halvane
