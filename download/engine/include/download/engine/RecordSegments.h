// The record segments of one download: reading the SDK's record list and
// keeping the seconds that lie inside the task's allowed periods. Pure
// functions, any thread.
#pragma once

#include "download/engine/DlTaskInfo.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

using RecordSegment = std::pair<int64_t, int64_t>; // seconds since 1970, start and end
using RecordSegmentList = std::vector<RecordSegment>;

class RecordSegments {
public:
    static constexpr const char *kTimeFormat = "yyyy-MM-dd hh:mm:ss";
    // Seconds of a whole day minus one: an allowed period this long means
    // "no restriction".
    static constexpr int64_t kWholeDaySpan = 86399;

    // Local time text to seconds since 1970; -1 when it does not parse.
    static int64_t ParseTime(const QString &text);
    static QString FormatTime(int64_t seconds);

    // The record list JSON of message 20: false when it does not parse, or
    // "FileSize" is not a number other than 0, or "FileList" is not an array.
    // For a device class other than 0 a segment that starts where the last
    // one ended extends it.
    static bool ParseRecordList(const QByteArray &json, int deviceClass, RecordSegmentList &segments);

    enum class FilterResult { Skipped, Filtered };
    // Keeps the seconds t with start < t <= end that lie in a segment and in
    // a period, as runs (a gap of 2 s or more ends a run; each run [first,
    // last] becomes a segment). Skipped (list untouched) when either list is
    // empty, the first period or the first segment starts at -1, or the first
    // period spans exactly kWholeDaySpan. Filtered with an empty list when
    // nothing overlaps: recordings outside the allowed periods are never
    // streamed. Works on intervals, so its cost does not grow with the
    // length of the periods.
    static FilterResult FilterByLimitTime(RecordSegmentList &segments,
                                          const std::vector<quol_downloader::LIMIT_TIME> &periods);
};
