// The overlay data that a catalogue channel marked "overlay" carries in every
// picture (as an SEI message, streamfmt/OverlaySei.h): one intelligent-analysis
// target box and one motion-detection region, fixed so that tests know where
// the player must draw them.
#pragma once

#include "streamfmt/OverlaySei.h"

namespace halvane {

inline streamfmt::OverlayData ChannelOverlay()
{
    streamfmt::OverlayData data;
    data.targets.push_back({0.10f, 0.15f, 0.35f, 0.45f});
    data.motion.push_back({0.60f, 0.55f, 0.90f, 0.85f});
    return data;
}

} // namespace halvane
