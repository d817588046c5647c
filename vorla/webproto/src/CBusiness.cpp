/*
 * Implements the CBusiness operations on replay limits and the wiper. The two request builders
 * look up the window's camera and hand its channel id to CParamParse. The limit answer is applied
 * by merging the allowed periods and the records each into a sorted, disjoint union and
 * intersecting the two. The segment queries scan a window's list in its given order.
 */
#include "CBusiness.h"

#include "CParamParse.h"

#include "tressic/Tressic.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// An allowed period at least this long counts as a whole day and lifts the restriction; for
// example, 0 to 86399 covers 00:00:00 to 23:59:59.
const int64_t kWholeDaySpan = 86399; // 00:00:00 to 23:59:59, both ends included

typedef std::pair<int64_t, int64_t> Span; // inclusive seconds

// Usable spans sorted and joined where they overlap or touch, so that the
// result equals the set of seconds they cover.
std::vector<Span> Union(const RecordFrameVector &frames)
{
    std::vector<Span> spans;
    for (const stRecordFrame &f : frames)
        if (f.tStartTime >= 0 && f.tEndTime >= f.tStartTime)
            spans.emplace_back(static_cast<int64_t>(f.tStartTime), static_cast<int64_t>(f.tEndTime));
    std::sort(spans.begin(), spans.end());
    std::vector<Span> joined;
    for (const Span &s : spans) {
        // Seconds are inclusive, so touching spans join: [10,20] and [21,30] become [10,30], while
        // [10,20] and [22,30] stay apart.
        if (!joined.empty() && s.first <= joined.back().second + 1)
            joined.back().second = std::max(joined.back().second, s.second);
        else
            joined.push_back(s);
    }
    return joined;
}

} // namespace

CBusiness *CBusiness::GetInstance()
{
    static CBusiness instance; // thread-safe initialisation, never null
    return &instance;
}

void CBusiness::GetLimitedRecord_url(int wndIndex, QDateTime when, const CameraInfoMap &cameras, QString &request,
                                     QString &url)
{
    if (cameras.empty())
        return;
    const auto it = cameras.find(wndIndex);
    if (it == cameras.end())
        return;
    const stCameraInfo &camera = it->second;
    const QDate day = when.date();
    // Local midnight of the day in seconds; the request carries it in milliseconds.
    const int64_t dayStart = QDateTime(day, QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch();
    TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "getMonthOfDayRecord:index = [%d],year = [%d],month = [%d],channelNo = [%d]",
                 wndIndex, day.year(), day.month(), camera.iChannelNo);
    // The log line above is written even when there is no channel id; request and url then keep
    // their old values.
    if (camera.strChannelId.isEmpty())
        return;
    QString builtUrl;
    request = CParamParse::BuildLimitedTimeUrl(camera.strChannelId, dayStart * 1000, builtUrl);
    url = builtUrl;
}

void CBusiness::IntersectRecordWithLimited(RecordFrameVector &records, RecordFrameVector allowed)
{
    // The request goes out for every user; an empty answer restricts nothing.
    if (records.empty() || allowed.empty())
        return;
    // Only a single period of a whole day lifts the restriction; shorter pieces that together
    // cover the day still go through the intersection below.
    for (const stRecordFrame &a : allowed)
        if (a.tStartTime >= 0 && a.tEndTime - a.tStartTime >= kWholeDaySpan)
            return;

    // Every narrowed frame takes the first record's source; its other fields keep their defaults.
    const int source = records.front().iFileSource;
    const std::vector<Span> permitted = Union(allowed);
    const std::vector<Span> recorded = Union(records);
    if (recorded.empty())
        return; // no playable record to narrow

    RecordFrameVector narrowed;
    size_t i = 0, j = 0;
    // Both lists are sorted and disjoint, so the list whose span ends first steps on. For example,
    // permitted [100,200] and recorded [150,300] give [150,200], then the permitted index
    // advances.
    while (i < permitted.size() && j < recorded.size()) {
        const int64_t lo = std::max(permitted[i].first, recorded[j].first);
        const int64_t hi = std::min(permitted[i].second, recorded[j].second);
        if (lo <= hi) {
            stRecordFrame f;
            f.iFileSource = source;
            f.tStartTime = static_cast<time_t>(lo);
            f.tEndTime = static_cast<time_t>(hi);
            narrowed.push_back(f);
        }
        if (permitted[i].second < recorded[j].second)
            ++i;
        else
            ++j;
    }
    // Allowed periods exist: what lies outside them is not playable, even
    // when that is everything.
    records = narrowed;
}

bool CBusiness::IsTimeLimited(int64_t time, int wndIndex, WndRecordMap segments, int64_t &segmentEnd)
{
    const auto it = segments.find(wndIndex);
    if (it == segments.end())
        return true;
    // Both ends are inclusive, and the first matching segment in list order wins.
    for (const stRecordFrame &f : it->second) {
        if (f.tStartTime <= time && time <= f.tEndTime) {
            segmentEnd = f.tEndTime;
            return false;
        }
    }
    return true;
}

bool CBusiness::FindNextAllowedSegment(int64_t &time, int wndIndex, WndRecordMap segments, int64_t &segmentEnd)
{
    const auto it = segments.find(wndIndex);
    if (it == segments.end())
        return false;
    for (const stRecordFrame &f : it->second) {
        // A segment that already holds the time also matches, so time can move back. For example,
        // with [100,200] a time of 150 becomes 100, and segmentEnd becomes 200.
        if (f.tEndTime >= time) {
            time = f.tStartTime;
            segmentEnd = f.tEndTime;
            return true;
        }
    }
    // Nothing left to play: the caller must not play on from a limited time.
    return false;
}

void CBusiness::ManualWiper(int wndIndex, const CameraInfoMap &cameras, QString &request)
{
    if (cameras.empty())
        return;
    const auto it = cameras.find(wndIndex);
    if (it == cameras.end() || it->second.strChannelId.isEmpty())
        return;
    request = CParamParse::BuildManualWiper(it->second.strChannelId);
}
