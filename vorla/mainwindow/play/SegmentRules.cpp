/*
 * Decides what a playback window plays of a record search. ChooseFirstSeek checks the request,
 * cuts the segments to the allowed limits and picks the first seek range. ChooseNextSegment walks
 * the list for the segment after the one just played, and AllowedStartTime picks the start of a
 * limited playback. The functions share only the Limits bounds, where a bound of 0 or less is
 * open, and they use playback's local-day helpers.
 */
#include "SegmentRules.h"

#include "MainWindowUtils.h"
#include "PlaybackTimes.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace segments {
namespace {

const time_t kOneSecond = 1;

// The limits with their open bounds made infinite.
time_t LowBound(const Limits &limits)
{
    // An open bound becomes the extreme value, so the comparisons below need no special case.
    return limits.start > 0 ? limits.start : std::numeric_limits<time_t>::min();
}

time_t HighBound(const Limits &limits)
{
    return limits.end > 0 ? limits.end : std::numeric_limits<time_t>::max();
}

bool Inside(time_t t, const Limits &limits)
{
    // Both comparisons are strict: a time equal to a bound counts as outside.
    return LowBound(limits) < t && t < HighBound(limits);
}

RecordFrameVector CutToLimits(const RecordFrameVector &frames, const Limits &limits)
{
    RecordFrameVector cut;
    for (const stRecordFrame &f : frames) {
        // With limits 100..200, frame 50..150 becomes 100..150, and frame 200..300 is dropped
        // because it only touches the bound; only source and times are carried over.
        if (f.tEndTime <= LowBound(limits) || f.tStartTime >= HighBound(limits))
            continue;
        stRecordFrame part;
        part.iFileSource = f.iFileSource;
        part.tStartTime = std::max(f.tStartTime, LowBound(limits));
        part.tEndTime = std::min(f.tEndTime, HighBound(limits));
        cut.push_back(part);
    }
    return cut;
}

void EventTimeRange(const FirstSeekIn &in, FirstSeekOut *out)
{
    // Without a requested start the range begins at todayStart, and without an end it runs to the
    // last segment's end; frames is non-empty here because IsNoRecord has already ruled out the
    // empty list.
    out->playStart = in.playStart > 0 ? in.playStart : in.todayStart;
    out->start = out->playStart;
    out->playEnd = in.playEnd > 0 ? in.playEnd : out->frames.back().tEndTime;
    out->end = out->playEnd;
    // Only real limits bound the requested times: without them the next
    // segment must still see the requested end.
    if (!in.limits.Exist())
        return;
    // With limits 100..200 and a request of 50..250, playStart becomes 100 and playEnd 200, while
    // start and end keep 50 and 250.
    if (!Inside(out->playStart, in.limits))
        out->playStart = in.limits.start;
    if (!Inside(out->playEnd, in.limits))
        out->playEnd = in.limits.end;
}

void DayRange(const FirstSeekIn &in, FirstSeekOut *out)
{
    out->playStart = in.playStart;
    out->playEnd = in.playEnd;
    // The range spans the segments and is narrowed by the request: a requested start before the
    // first segment is ignored, and without one the range clamps to todayStart.
    out->start = out->frames.front().tStartTime;
    out->end = out->frames.back().tEndTime;
    if (in.playStart > 0 && in.playStart >= out->start)
        out->start = in.playStart;
    else if (in.playStart == 0)
        out->start = std::max(out->start, in.todayStart);
    if (in.playEnd > 0 && in.playEnd < out->end)
        out->end = in.playEnd;
    // A range that crosses midnight is cut at the end of the start's day, so 23:00 to 01:00 ends
    // at 23:59:59.
    if (!playback::SameDay(out->start, out->end))
        out->end = playback::DayEnd(out->start);
}

} // namespace

bool IsNoRecord(const RecordFrameVector &frames)
{
    // The engine marks its empty result with a text in the first frame.
    return frames.empty() || !frames.front().strInfo.isEmpty();
}

bool AnswersDay(const RecordFrameVector &frames, time_t day)
{
    const time_t first = playback::DayStart(day);
    const time_t last = playback::DayEnd(day);
    for (const stRecordFrame &frame : frames) {
        // A search without records brings one frame without times.
        if (frame.tStartTime < 0 || (frame.tStartTime <= last && frame.tEndTime >= first))
            return true;
    }
    // An empty list answers any day.
    return frames.empty();
}

FirstSeekOut ChooseFirstSeek(const FirstSeekIn &in)
{
    FirstSeekOut out;
    out.frames = in.frames;
    out.playStart = in.playStart;
    out.playEnd = in.playEnd;
    out.playBeginTime = in.playBeginTime;
    // This runs before the limits are applied, and only when both times are given.
    if (in.playStart > 0 && in.playEnd > 0 && in.playEnd < in.playStart) {
        out.outcome = Outcome::TimeSettingError;
        return out;
    }
    if (in.limits.Exist() && !in.frames.empty()) {
        const time_t askedEnd = in.playEnd > 0 ? in.playEnd : in.frames.back().tEndTime;
        const time_t askedStart = in.playStart > 0 ? in.playStart : in.frames.front().tStartTime;
        // With limits 100..200, a request of 250..300 lies past the high bound and is refused
        // before any cutting.
        if (askedEnd < LowBound(in.limits) || askedStart > HighBound(in.limits)) {
            out.outcome = Outcome::NoPermission;
            return out;
        }
        // The cut frames replace the search result, so the no-record check and the range helpers
        // see only allowed pieces.
        out.frames = CutToLimits(in.frames, in.limits);
        if (out.frames.empty()) {
            out.outcome = Outcome::NoPermission;
            return out;
        }
    }
    if (IsNoRecord(out.frames)) {
        out.outcome = Outcome::NoRecord;
        return out;
    }
    if (in.eventTime)
        EventTimeRange(in, &out);
    else
        DayRange(in, &out);
    // Synchronised playback seeks to the shared time; otherwise the chosen start is returned as
    // playBeginTime.
    if (in.syncPlay && in.playBeginTime != 0) {
        out.start = in.playBeginTime;
        out.synced = true;
    } else {
        out.playBeginTime = out.start;
    }
    out.outcome = Outcome::Play;
    return out;
}

NextOut ChooseNextSegment(const NextIn &in)
{
    NextOut out;
    if (IsNoRecord(in.frames)) {
        out.noRecord = true;
        return out;
    }
    // The first match in list order wins; segments of another record source are skipped.
    for (const stRecordFrame &f : in.frames) {
        if (f.iFileSource != in.source)
            continue;
        // With playedEnd 100, frame 150..300 starts at 151 and frame 50..300 starts at 101; frame
        // 50..101 is skipped because nothing lies past 101.
        if (f.tStartTime >= in.playedEnd) {
            out.start = f.tStartTime + kOneSecond;
        } else if (in.playedEnd + kOneSecond < f.tEndTime) {
            out.start = in.playedEnd + kOneSecond;
        } else {
            continue;
        }
        out.end = f.tEndTime;
        out.playedEnd = f.tEndTime;
        out.found = true;
        break;
    }
    // The requested end cancels or trims the found segment, except when allowed times apply.
    if (out.found && !in.allowedTimes && in.playEnd > 0) {
        if (in.playEnd <= out.start)
            out.found = false;
        else if (in.playEnd <= out.end)
            out.end = in.playEnd;
    }
    // A zero-length range is moved back one second so that start stays before end.
    if (out.found && out.start == out.end)
        out.start -= kOneSecond;
    return out;
}

time_t AllowedStartTime(const RecordFrameVector &frames, time_t chosenTime, time_t playStart)
{
    const stRecordFrame &first = frames.front();
    const stRecordFrame &last = frames.back();
    // Records that span several days take the chosen time as it is, else a whole day.
    if (!playback::SameDay(first.tStartTime, last.tEndTime)) {
        if (chosenTime != 0)
            return chosenTime;
        const time_t day = playback::DayStart(playStart);
        // A requested day outside the records' days falls back to the day before the last record's
        // day, found through the second before that day begins.
        if (day < playback::DayStart(first.tStartTime) || day > playback::DayStart(last.tEndTime))
            return playback::DayStart(playback::DayStart(last.tEndTime) - kOneSecond);
        return day;
    }
    time_t start = std::max(chosenTime, first.tStartTime);
    // A start at exactly 00:00:00 moves to 00:00:01; any later time stays.
    const time_t firstSecond = GetDayFirstSecond(start);
    if (start < firstSecond)
        start = firstSecond;
    return start;
}

} // namespace segments
