#include "halvane/Catalogue.h"
#include "halvane/testing/RecordedDay.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

std::string DayText(time_t t)
{
    struct tm day = {};
    localtime_r(&t, &day);
    char buf[16];
    std::strftime(buf, sizeof buf, "%F", &day);
    return buf;
}

} // namespace

// On each of eight consecutive days the pick is the latest earlier day on
// which the channel records: every day after it up to today has none.
TEST(HalvaneRecordedDay, LatestRecordedDayBeforeTodayOnEightConsecutiveDays)
{
    using halvane::testing::LatestRecordedNoon;
    using halvane::testing::NoonDaysBefore;
    const auto catalogue = halvane::Catalogue::BuiltIn();
    const time_t now = halvane::Catalogue::Now();
    for (int channelNo : {1, 2, 3}) {
        const halvane::ChannelInfo *channel = catalogue->FindChannel("HLVN00000001", channelNo);
        ASSERT_NE(channel, nullptr);
        int notYesterday = 0;
        for (int shift = 7; shift >= 0; --shift) {
            const time_t today = NoonDaysBefore(now, shift) + 3600;
            SCOPED_TRACE("channel " + std::to_string(channelNo) + ", today " + DayText(today));
            const time_t picked = LatestRecordedNoon("HLVN00000001", channelNo, today);
            ASSERT_NE(picked, 0);
            EXPECT_TRUE(catalogue->HasRecordingOn(*channel, picked)) << DayText(picked);
            int back = 1;
            for (; NoonDaysBefore(today, back) != picked; ++back) {
                ASSERT_LT(back, 30) << DayText(picked) << " is not a day before today";
                EXPECT_FALSE(catalogue->HasRecordingOn(*channel, NoonDaysBefore(today, back)))
                    << DayText(NoonDaysBefore(today, back)) << " records, yet an earlier day was picked";
            }
            notYesterday += back > 1;
        }
        // Each channel skips a day at least every fifth day: in eight days
        // plain yesterday would have been wrong at least once.
        EXPECT_GT(notYesterday, 0);
    }
}

TEST(HalvaneRecordedDay, UnknownChannelHasNoRecordedDay)
{
    EXPECT_EQ(halvane::testing::LatestRecordedNoon("HLVN00000001", 99), 0);
    EXPECT_EQ(halvane::testing::LatestRecordedNoon("NOSUCH", 1), 0);
}
