/*
 * Tests that a time SEI and an overlay SEI both sit in front of the slice and can each be found. A
 * unit without a time, or with one cut short, yields none and leaves the output untouched.
 */
#include "streamfmt/OverlaySei.h"
#include "streamfmt/TimeSei.h"

#include <gtest/gtest.h>

namespace {

const std::string kParams("\0\0\0\1\x67\x42\0\0\0\1\x68\xce", 12);
const std::string kSlice("\0\0\0\1\x65\x88\x84\x00\x33", 9);

TEST(TimeSei, TravelsBesideTheOverlayBeforeTheFirstSlice)
{
    streamfmt::OverlayData overlay;
    overlay.targets.push_back({0.1f, 0.2f, 0.3f, 0.4f});
    const std::string withOverlay = streamfmt::OverlaySei::Insert(kParams + kSlice, overlay);
    // The time goes in after the overlay and before the same slice, so both messages precede it.
    const std::string unit = streamfmt::TimeSei::Insert(withOverlay, 1700000123456);
    int64_t time = 0;
    ASSERT_TRUE(streamfmt::TimeSei::Find(unit.data(), unit.size(), &time));
    EXPECT_EQ(1700000123456, time);
    streamfmt::OverlayData back;
    EXPECT_TRUE(streamfmt::OverlaySei::Find(unit.data(), unit.size(), &back));
    EXPECT_EQ(1u, back.targets.size());
    // The slice still ends the unit.
    EXPECT_EQ(kSlice, unit.substr(unit.size() - kSlice.size()));
}

TEST(TimeSei, UnitsWithoutOrWithBrokenTimesCarryNone)
{
    int64_t time = 7;
    EXPECT_FALSE(streamfmt::TimeSei::Find(kSlice.data(), kSlice.size(), &time));
    const std::string unit = streamfmt::OverlaySei::Insert(kSlice, streamfmt::OverlayData());
    // A unit carrying only an overlay message must give no time.
    EXPECT_FALSE(streamfmt::TimeSei::Find(unit.data(), unit.size(), &time));
    std::string cut = streamfmt::TimeSei::Insert(kSlice, 123);
    // The time NAL takes 27 bytes ahead of the 9-byte slice. Keeping 15 bytes leaves the start
    // code, the SEI type, the payload type and size 19, but only 8 of the UUID's 16 bytes. The
    // size therefore runs past the end.
    cut.resize(kSlice.size() - 4 + 10);
    EXPECT_FALSE(streamfmt::TimeSei::Find(cut.data(), cut.size(), &time));
    EXPECT_EQ(7, time);
}

} // namespace
