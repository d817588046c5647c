// The time rules of starting a playback that need no widget: the page's
// requested times made into one whole day, and what the main window keeps of
// them for the seek after the record search.
//
// Thread contract: none (pure functions; local time).
#pragma once

#include <QString>

#include <ctime>

namespace playback {

// Start and end texts are "yyyy-MM-dd hh:mm:ss", or digits read as a time_t.
struct TimesIn {
    QString start;
    QString end;
    bool useEnd = true;        // false: a seek to another day keeps no end
    bool allowedTimes = false; // the Init type that asks for allowed replay times
    bool syncPlay = false;
    time_t playBeginTime = 0; // the shared day of synchronised playback
    time_t now = 0;
};

struct TimesOut {
    QString start; // the whole day the engine searches and plays
    QString end;
    time_t cameraStart = 0; // the camera's start time
    time_t playStart = 0;   // the requested start (0: none)
    time_t playEnd = 0;     // the requested end (0: none)
};

TimesOut NormalizeTimes(const TimesIn &in);

// "yyyy-MM-dd hh:mm:ss" of a local time.
QString TimeText(time_t t);
// 00:00:00 and 23:59:59 of t's local day.
time_t DayStart(time_t t);
time_t DayEnd(time_t t);
bool SameDay(time_t a, time_t b);

} // namespace playback
