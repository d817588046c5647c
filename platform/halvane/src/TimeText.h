// Local-time helpers of the simulated cloud.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace halvane {

// "yyyy-MM-dd hh:mm:ss" local time; false when the text is not that form.
bool ParseLocal(const char *text, time_t *out);
std::string FormatLocal(time_t t);
time_t LocalMidnight(time_t t);
time_t LocalTimeOfDay(time_t midnight, int secondsOfDay);
long LocalDayNumber(time_t t);
// year, month, day, hour, minute, second of a time in milliseconds.
void LocalFields(int64_t ms, int *six);

} // namespace halvane
