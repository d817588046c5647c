// The allowed replay times of one download task, day by day. A range
// touches one day or two; each day's request ends answered (its allowed
// segments) or without restriction (answered with none, or timed out). The
// task goes once every day has ended. A day without restriction next to a
// day with limits adds its whole span after the others' segments, so the
// receiver does not cut that day away; with no limits at all the list
// stays empty. GUI thread.
#pragma once

#include "stRecordFrame.h"

#include <QDate>
#include <QDateTime>

#include <map>
#include <vector>

class DownloadDayLimits {
public:
    // The days from the start's date to the end's date (none when the end
    // lies before the start).
    static std::vector<QDate> Days(const QDateTime &begin, const QDateTime &end);

    // Starts over with these days, all pending.
    void Reset(const std::vector<QDate> &days);
    // Ends a pending day; false when it is not one of the task's days or has
    // ended already. Empty segments: no restriction that day.
    bool EndDay(const QDate &day, const RecordFrameVector &segments);
    bool AllEnded() const;
    bool Empty() const { return m_days.empty(); }
    // The segments for "LimitTime" (see above).
    RecordFrameVector Segments() const;

private:
    struct Day {
        bool ended = false;
        RecordFrameVector segments;
    };
    std::map<QDate, Day> m_days;
};
