// Overlay data in SEI messages of an access unit.
#include "streamfmt/OverlaySei.h"

#include <gtest/gtest.h>

namespace {

const std::string kSlice("\0\0\0\1\x65\x88\x84\x00\x33", 9);
const std::string kParams("\0\0\0\1\x67\x42\0\x1e\0\0\0\1\x68\xce\x38\x80", 16);

TEST(OverlaySei, RoundTripsBeforeTheFirstSlice)
{
    streamfmt::OverlayData data;
    data.targets.push_back({0.1f, 0.2f, 0.3f, 0.4f});
    data.motion.push_back({0.5f, 0.55f, 0.9f, 0.95f});
    data.motion.push_back({0, 0, 1, 1});
    const std::string unit = streamfmt::OverlaySei::Insert(kParams + kSlice, data);
    // Parameter sets first, then the message, then the slice.
    EXPECT_EQ(0u, unit.find(kParams));
    EXPECT_EQ(unit.size() - kSlice.size(), unit.rfind(kSlice));
    streamfmt::OverlayData back;
    ASSERT_TRUE(streamfmt::OverlaySei::Find(unit.data(), unit.size(), &back));
    ASSERT_EQ(1u, back.targets.size());
    ASSERT_EQ(2u, back.motion.size());
    EXPECT_FLOAT_EQ(0.3f, back.targets[0].right);
    EXPECT_FLOAT_EQ(0.95f, back.motion[0].bottom);
}

TEST(OverlaySei, UnitsWithoutOrWithBrokenMessagesCarryNone)
{
    streamfmt::OverlayData back;
    EXPECT_FALSE(streamfmt::OverlaySei::Find(kSlice.data(), kSlice.size(), &back));
    std::string unit = streamfmt::OverlaySei::Insert(kSlice, streamfmt::OverlayData());
    EXPECT_TRUE(streamfmt::OverlaySei::Find(unit.data(), unit.size(), &back));
    EXPECT_TRUE(back.Empty());
    // A size that runs past the unit is not read.
    const std::string cut = unit.substr(0, 12);
    EXPECT_FALSE(streamfmt::OverlaySei::Find(cut.data(), cut.size(), &back));
}

} // namespace
