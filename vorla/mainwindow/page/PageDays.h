// Day ranges and the record source of the page's playback requests.
#pragma once

#include <QString>

#include <ctime>

namespace page {

// Record source of the [Record] RecordType setting: "0" cloud (2), anything
// else local (1).
int RecordSourceFromSetting(const QString &recordType);

// 00:00:00 and 23:59:59 of the local day of `when`, as "yyyy-MM-dd hh:mm:ss";
// a day after the day of `now` becomes that day.
void DayRangeOf(time_t when, time_t now, QString &start, QString &end);

} // namespace page
