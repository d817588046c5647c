// What a playback plays of a record search's segments, without widgets: the
// range of the first seek, the next segment after one ends, and the start
// of a playback cut to the allowed replay times.
//
// A list whose first segment carries a text is the engine's empty result.
//
// Thread contract: none (pure functions; local time).
#pragma once

#include "stRecordFrame.h"

#include <ctime>

namespace segments {

// The search result holds nothing to play.
bool IsNoRecord(const RecordFrameVector &frames);

// Whether a search result may answer a search of the day of `day`: some
// record lies on that day, in part or wholly (one that starts before it and
// ends after it too), or the result says nothing was found.
bool AnswersDay(const RecordFrameVector &frames, time_t day);

// Allowed range of a playback request: a bound of 0 or less is open, and
// with both open there is no limit.
struct Limits {
    time_t start = -1;
    time_t end = -1;
    bool Exist() const { return start > 0 || end > 0; }
};

enum class Outcome {
    Play,
    TimeSettingError, // the requested end lies before its start
    NoPermission,     // nothing of the request is allowed
    NoRecord,
};

struct FirstSeekIn {
    RecordFrameVector frames;
    time_t playStart = 0; // requested start and end (0 or less: none)
    time_t playEnd = 0;
    Limits limits;
    bool eventTime = false; // the page embeds one window that plays an event
    bool syncPlay = false;
    time_t playBeginTime = 0; // the shared time of synchronised playback
    time_t todayStart = 0;
};

struct FirstSeekOut {
    Outcome outcome = Outcome::NoRecord;
    RecordFrameVector frames; // what the window plays (cut to the limits)
    time_t start = 0;         // the seek
    time_t end = 0;
    time_t playStart = 0; // the requested times, as the next segment reads them
    time_t playEnd = 0;
    time_t playBeginTime = 0;
    bool synced = false; // started at the shared time
};

FirstSeekOut ChooseFirstSeek(const FirstSeekIn &in);

struct NextIn {
    RecordFrameVector frames;
    int source = 1;       // the window's record source; others are skipped
    time_t playedEnd = 0; // the end of what the window played last
    bool allowedTimes = false;
    time_t playEnd = 0; // the requested end (0 or less: none)
};

struct NextOut {
    bool noRecord = false;
    bool found = false;
    time_t start = 0;
    time_t end = 0;
    time_t playedEnd = 0; // the window's new played end when found
};

NextOut ChooseNextSegment(const NextIn &in);

// Where a playback cut to the allowed times starts: records over several
// days start at the user's chosen time, else at the requested day (or the
// day before the last record's when the request lies outside them); records
// of one day start at the later of the chosen time and the first record, not
// before the day's first second. frames must not be empty.
time_t AllowedStartTime(const RecordFrameVector &frames, time_t chosenTime, time_t playStart);

} // namespace segments
