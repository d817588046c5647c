/*
 * Turns a device's JSON record list into start/end pairs in epoch seconds and clips those pairs to
 * the allowed limit periods. For clipping, both lists become sorted, merged ranges of whole
 * seconds, which a two-pointer walk then intersects. Times are read and written with kTimeFormat
 * in local time.
 */
#include "download/engine/RecordSegments.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

using SecondRange = std::pair<int64_t, int64_t>; // whole seconds [first, last]

// The seconds t with start < t <= end of every span, as sorted, disjoint
// ranges; touching ranges are joined.
template <typename Span, typename StartOf, typename EndOf>
std::vector<SecondRange> SecondsOf(const std::vector<Span> &spans, StartOf startOf, EndOf endOf)
{
    // Spans with end <= start are dropped. The start counts as exclusive, so [10,13] covers the
    // seconds (11,13).
    std::vector<SecondRange> ranges;
    for (const Span &s : spans)
        if (endOf(s) > startOf(s))
            ranges.emplace_back(startOf(s) + 1, endOf(s));
    std::sort(ranges.begin(), ranges.end());
    std::vector<SecondRange> merged;
    for (const SecondRange &r : ranges) {
        // Ranges that overlap or touch are joined: (11,13) and (14,20) become (11,20).
        if (!merged.empty() && r.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    return merged;
}

std::vector<SecondRange> Intersect(const std::vector<SecondRange> &a, const std::vector<SecondRange> &b)
{
    std::vector<SecondRange> out;
    size_t i = 0, j = 0;
    // The walk advances whichever range ends first. With a={(1,5),(8,9)} and b={(3,8)} the result
    // is {(3,5),(8,8)}. These stay two runs, because 8 is not 5+1.
    while (i < a.size() && j < b.size()) {
        const int64_t first = std::max(a[i].first, b[j].first);
        const int64_t last = std::min(a[i].second, b[j].second);
        if (first <= last) {
            if (!out.empty() && first == out.back().second + 1)
                out.back().second = last; // consecutive seconds form one run
            else
                out.emplace_back(first, last);
        }
        (a[i].second < b[j].second) ? ++i : ++j;
    }
    return out;
}

} // namespace

int64_t RecordSegments::ParseTime(const QString &text)
{
    const QDateTime dt = QDateTime::fromString(text, QLatin1String(kTimeFormat));
    // Text that does not match kTimeFormat gives -1. That -1 is kept in the segment and is not
    // treated as an error.
    return dt.isValid() ? int64_t(dt.toSecsSinceEpoch()) : -1;
}

QString RecordSegments::FormatTime(int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).toString(QLatin1String(kTimeFormat));
}

bool RecordSegments::ParseRecordList(const QByteArray &json, int deviceClass, RecordSegmentList &segments)
{
    if (json.isEmpty())
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    // The list is cleared before FileSize is checked, so a false return from here on leaves the
    // list empty.
    segments.clear();
    const QJsonObject root = doc.object();
    const QJsonValue size = root.value(QStringLiteral("FileSize"));
    const QJsonValue list = root.value(QStringLiteral("FileList"));
    // FileSize must be a nonzero number; its value is not used otherwise.
    if (!size.isDouble() || size.toDouble() == 0 || !list.isArray())
        return false;
    for (const QJsonValue &item : list.toArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject file = item.toObject();
        const QJsonValue start = file.value(QStringLiteral("StartTime"));
        const QJsonValue end = file.value(QStringLiteral("EndTime"));
        if (!start.isString() || !end.isString())
            continue;
        const RecordSegment segment(ParseTime(start.toString()), ParseTime(end.toString()));
        // For a nonzero device class, a segment that starts where the previous one ended extends
        // it: (100,200) and (200,300) become (100,300).
        if (deviceClass != 0 && !segments.empty() && segment.first == segments.back().second)
            segments.back().second = segment.second;
        else
            segments.push_back(segment);
    }
    return true;
}

RecordSegments::FilterResult RecordSegments::FilterByLimitTime(RecordSegmentList &segments,
                                                               const std::vector<quol_downloader::LIMIT_TIME> &periods)
{
    if (segments.empty() || periods.empty())
        return FilterResult::Skipped;
    const quol_downloader::LIMIT_TIME &first = periods.front();
    // Only the first period and the first segment are checked. Filtering is skipped when the
    // period has no limit, the segment's start did not parse, or the period spans kWholeDaySpan.
    if (first.Limited_start == -1 || segments.front().first == -1 ||
        first.Limited_end - first.Limited_start == kWholeDaySpan)
        return FilterResult::Skipped;
    const auto allowed = SecondsOf(
        periods, [](const quol_downloader::LIMIT_TIME &p) { return p.Limited_start; },
        [](const quol_downloader::LIMIT_TIME &p) { return p.Limited_end; });
    const auto recorded = SecondsOf(
        segments, [](const RecordSegment &s) { return s.first; }, [](const RecordSegment &s) { return s.second; });
    segments.clear();
    // Each resulting pair holds the first and the last allowed second. From (10,13) clipped to all
    // of it, that is (11,13), so running the filter again would shift the start by one.
    for (const SecondRange &run : Intersect(allowed, recorded))
        segments.emplace_back(run.first, run.second);
    return FilterResult::Filtered;
}
