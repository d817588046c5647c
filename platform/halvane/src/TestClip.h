// Short H.264 clips of a moving test picture, encoded once per label and
// picture size with libx264 and cached on disk in our stream container.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace halvane {

struct ClipFrame {
    bool key = false;
    std::string accessUnit; // Annex-B
};

struct Clip {
    int width = 0;
    int height = 0;
    int fps = 15;
    int gop = 15;
    std::vector<ClipFrame> frames; // starts with a key frame; length is a multiple of gop
};

class TestClip {
public:
    // From the memory cache, the disk cache or a fresh encode. Null with a
    // message when encoding fails.
    static std::shared_ptr<const Clip> Get(const std::string &label, int width, int height, int fps, int gop,
                                           int seconds, std::string *error);
    static std::shared_ptr<Clip> Encode(const std::string &label, int width, int height, int fps, int gop, int seconds,
                                        std::string *error);
    static std::string CacheFileName(const std::string &label, int width, int height, int fps, int gop, int seconds);
};

} // namespace halvane
