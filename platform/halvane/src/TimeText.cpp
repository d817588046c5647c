/*
 * Converts between local calendar time and time_t using mktime and localtime_r in the process's
 * time zone. Setting tm_isdst to -1 leaves daylight saving to the library, so every result is
 * wall-clock local time.
 */
#include "TimeText.h"

#include <cstdio>
#include <cstring>

namespace halvane {

bool ParseLocal(const char *text, time_t *out)
{
    if (!text)
        return false;
    int y, mo, d, h, mi, s;
    char tail;
    // Seven conversions succeed only when a character follows the seconds, so a trailing space or
    // letter rejects the text.
    if (std::sscanf(text, "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return false;
    // Seconds up to 60 allow a leap second. Day 31 is not checked against the month, and mktime
    // rolls it into the next month's first day.
    if (y < 1970 || y > 2100 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 60)
        return false;
    struct tm tm;
    std::memset(&tm, 0, sizeof tm);
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    const time_t t = mktime(&tm);
    if (t == time_t(-1))
        return false;
    *out = t;
    return true;
}

std::string FormatLocal(time_t t)
{
    struct tm tm;
    localtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

time_t LocalMidnight(time_t t)
{
    struct tm tm;
    localtime_r(&t, &tm);
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

time_t LocalTimeOfDay(time_t midnight, int secondsOfDay)
{
    struct tm tm;
    localtime_r(&midnight, &tm);
    tm.tm_hour = 0;
    tm.tm_min = 0;
    // Seconds of the day go into tm_sec and mktime normalises them, so 37230 becomes 10:20:30.
    tm.tm_sec = secondsOfDay;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

long LocalDayNumber(time_t t)
{
    struct tm tm;
    localtime_r(&t, &tm);
    // Days from civil date (proleptic Gregorian).
    int y = tm.tm_year + 1900;
    const unsigned m = unsigned(tm.tm_mon + 1), d = unsigned(tm.tm_mday);
    // Starting the year in March puts the leap day last, so the day-of-year formula needs no leap
    // test. Consecutive local days differ by exactly one.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + long(doe) - 719468;
}

void LocalFields(int64_t ms, int *six)
{
    // Milliseconds are truncated to whole seconds before conversion.
    const time_t t = time_t(ms / 1000);
    struct tm tm;
    localtime_r(&t, &tm);
    six[0] = tm.tm_year + 1900;
    six[1] = tm.tm_mon + 1;
    six[2] = tm.tm_mday;
    six[3] = tm.tm_hour;
    six[4] = tm.tm_min;
    six[5] = tm.tm_sec;
}

} // namespace halvane
