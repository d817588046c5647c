// Test helper: the latest local day before today on which a channel records.
// The built-in catalogue leaves some days of each channel without recordings
// (Catalogue::MakeBuiltIn), so a test that needs a recorded day must not take
// plain yesterday. Header only, no Qt; call it from the test's own thread.
#pragma once

#include "halvane/Catalogue.h"

#include <ctime>
#include <string>

namespace halvane {
namespace testing {

// Noon of the local day `back` days before the day that holds `today`.
inline time_t NoonDaysBefore(time_t today, int back)
{
    struct tm day = {};
    localtime_r(&today, &day);
    day.tm_mday -= back;
    day.tm_hour = 12;
    day.tm_min = 0;
    day.tm_sec = 0;
    day.tm_isdst = -1;
    return mktime(&day);
}

// Noon of the latest day before `today` on which the channel records, looked
// for in the last `maxBack` days; 0 when the channel is unknown or has none.
inline time_t LatestRecordedNoon(const Catalogue &catalogue, const std::string &serial, int channelNo,
                                 time_t today = Catalogue::Now(), int maxBack = 30)
{
    const ChannelInfo *channel = catalogue.FindChannel(serial, channelNo);
    for (int back = 1; channel && back <= maxBack; ++back) {
        const time_t noon = NoonDaysBefore(today, back);
        if (catalogue.HasRecordingOn(*channel, noon))
            return noon;
    }
    return 0;
}

// The same day in the built-in catalogue.
inline time_t LatestRecordedNoon(const std::string &serial, int channelNo, time_t today = Catalogue::Now())
{
    return LatestRecordedNoon(*Catalogue::BuiltIn(), serial, channelNo, today);
}

} // namespace testing
} // namespace halvane
