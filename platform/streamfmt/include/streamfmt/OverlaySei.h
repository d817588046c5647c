// Overlay data carried inside the H.264 access units of a stream: one SEI
// message (user data unregistered, our 16-byte identifier) with the
// intelligent-analysis target boxes and the motion-detection regions of the
// picture, as fractions of its width and height. The payload is printable
// text, so it never needs emulation prevention:
//   "I l t r b;I ...;M l t r b;..."  (four decimal fractions per box)
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace streamfmt {

struct OverlayBox {
    float left = 0, top = 0, right = 0, bottom = 0;
};

struct OverlayData {
    std::vector<OverlayBox> targets; // intelligent analysis
    std::vector<OverlayBox> motion;  // motion detection
    bool Empty() const { return targets.empty() && motion.empty(); }
};

class OverlaySei {
public:
    // A whole NAL unit (with its 4-byte start code).
    static std::string MakeNal(const OverlayData &data);
    // Inserts the NAL before the first slice of an Annex-B access unit.
    static std::string Insert(const std::string &accessUnit, const OverlayData &data);
    // The overlay data of an Annex-B access unit; false when it carries none.
    static bool Find(const char *accessUnit, size_t length, OverlayData *data);
};

} // namespace streamfmt
