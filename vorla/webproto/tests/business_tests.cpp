/*
 * Tests the record time limits of the CBusiness singleton. They cover narrowing record segments to
 * allowed periods, checking whether a time is playable, finding the next segment, and building a
 * window's replay-time request and wiper command. A final test checks that GetInstance gives one
 * object across threads. Frames and SpansOf convert between plain pairs and RecordFrameVector, so
 * cases can be written and compared as pairs.
 */
#include "CBusiness.h"
#include "CParamParse.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace {

typedef std::vector<std::pair<int64_t, int64_t>> Spans;

// Each frame gets the given source and the text "found", so tests can see which of these the
// narrowing keeps or clears.
RecordFrameVector Frames(const Spans &spans, int source = 1)
{
    RecordFrameVector v;
    for (const auto &s : spans) {
        stRecordFrame f;
        f.iFileSource = source;
        f.strInfo = "found";
        f.tStartTime = static_cast<time_t>(s.first);
        f.tEndTime = static_cast<time_t>(s.second);
        v.push_back(f);
    }
    return v;
}

Spans SpansOf(const RecordFrameVector &v)
{
    Spans s;
    for (const auto &f : v)
        s.emplace_back(f.tStartTime, f.tEndTime);
    return s;
}

const int64_t kDay = 1714492800;    // 2024-05-01 00:00:00 +08:00
const int64_t kLate = 4102444800LL; // 2100-01-01 00:00:00 UTC, beyond 32 bits

} // namespace

TEST(RecordTimeLimits, Narrowing)
{
    // Each case pairs record spans and allowed spans with the spans expected after narrowing.
    struct Case {
        const char *what;
        Spans records;
        Spans allowed;
        Spans expected;
    } cases[] = {
        {"overlap in two places", {{1000, 2000}}, {{1500, 1800}, {1900, 2500}}, {{1500, 1800}, {1900, 2000}}},
        {"allowed starts before", {{1000, 2000}}, {{999, 1500}}, {{1000, 1500}}},
        {"touching edge keeps its second", {{1000, 2000}}, {{2000, 3000}}, {{2000, 2000}}},
        {"one-second period", {{1000, 2000}}, {{1200, 1200}}, {{1200, 1200}}},
        {"duplicates fold", {{1000, 2000}, {1000, 2000}}, {{1000, 2000}, {1000, 2000}}, {{1000, 2000}}},
        {"adjacent records join", {{1000, 1500}, {1501, 2000}}, {{0, 5000}}, {{1000, 2000}}},
        {"none overlaps: nothing playable", {{1000, 2000}}, {{3000, 4000}}, {}},
        {"unusable allowed periods: nothing playable", {{1000, 2000}}, {{-1, -1}, {1500, 1400}}, {}},
        {"empty answer restricts nothing", {{1000, 2000}}, {}, {{1000, 2000}}},
        {"first period is the whole day",
         {{kDay + 10, kDay + 20}},
         {{kDay, kDay + 86399}, {kDay + 15, kDay + 16}},
         {{kDay + 10, kDay + 20}}},
        {"a later period is the whole day",
         {{kDay + 10, kDay + 20}},
         {{kDay + 15, kDay + 16}, {kDay, kDay + 86399}},
         {{kDay + 10, kDay + 20}}},
        {"unsorted allowed", {{1000, 2000}}, {{1900, 2500}, {1500, 1800}}, {{1500, 1800}, {1900, 2000}}},
        {"after 2038", {{kLate, kLate + 3600}}, {{kLate + 60, kLate + 120}}, {{kLate + 60, kLate + 120}}},
        {"across 2038", {{2147483000LL, 2147484000LL}}, {{2147483600LL, 2147490000LL}}, {{2147483600LL, 2147484000LL}}},
        {"no records", {}, {{1000, 2000}}, {}},
        {"only unset records stay as they are", {{-1, -1}}, {{1000, 2000}}, {{-1, -1}}},
    };
    // Some cases show the edge rules. An edge shared at 2000 yields the zero-length span 2000 to
    // 2000. Records ending at 1500 and starting at 1501 join into one. An empty allowed list
    // leaves records as they are, while a list of only unusable periods leaves nothing.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Records get source 3 and the allowed periods source 1, so the check below shows that
        // results keep the record's source.
        RecordFrameVector records = Frames(c.records, 3);
        CBusiness::GetInstance()->IntersectRecordWithLimited(records, Frames(c.allowed));
        EXPECT_EQ(SpansOf(records), c.expected);
        for (const auto &f : records)
            EXPECT_EQ(f.iFileSource, 3);
    }
}

TEST(RecordTimeLimits, NarrowedSegmentsHaveNoText)
{
    // The "found" text set by Frames is cleared on the narrowed segment.
    RecordFrameVector records = Frames({{1000, 2000}});
    CBusiness::GetInstance()->IntersectRecordWithLimited(records, Frames({{1500, 1800}}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].strInfo.isEmpty());
}

TEST(RecordTimeLimits, TimeTestAndNextSegment)
{
    CBusiness *b = CBusiness::GetInstance();
    WndRecordMap map;
    // Window 0 lists its segments out of time order, window 1 lies beyond 32 bits and window 2 is
    // empty.
    map[0] = Frames({{5000, 6000}, {1000, 2000}});
    map[1] = Frames({{kLate, kLate + 10}});
    map[2] = RecordFrameVector();

    int64_t end = 0;
    // Both edges, 1000 and 2000, count as playable. The last call, at 5500, leaves end at 6000,
    // the end of the segment holding that time.
    for (const int64_t t : {int64_t(1000), int64_t(2000), int64_t(5500)}) {
        EXPECT_FALSE(b->IsTimeLimited(t, 0, map, end)) << t;
    }
    EXPECT_EQ(end, 6000);
    // 2001 lies in the gap between the two segments of window 0.
    EXPECT_TRUE(b->IsTimeLimited(2001, 0, map, end));
    // The end second of a segment beyond 32 bits is still playable.
    EXPECT_FALSE(b->IsTimeLimited(kLate + 10, 1, map, end));
    EXPECT_EQ(end, kLate + 10);
    EXPECT_TRUE(b->IsTimeLimited(1500, 7, map, end)); // no entry
    EXPECT_TRUE(b->IsTimeLimited(1500, 2, map, end)); // nothing playable

    // List order, not time order.
    int64_t t = 1500;
    // From 1500, which lies inside the second listed segment, the search moves t to 5000 and end
    // to 6000, the start and end of the first listed segment.
    ASSERT_TRUE(b->FindNextAllowedSegment(t, 0, map, end));
    EXPECT_EQ(t, 5000);
    EXPECT_EQ(end, 6000);
    // Past the last segment, on an empty list or without an entry: nothing to play, nothing changed.
    for (const int wnd : {0, 2, 7}) {
        t = 7000;
        end = 42;
        EXPECT_FALSE(b->FindNextAllowedSegment(t, wnd, map, end)) << wnd;
        EXPECT_EQ(t, 7000);
        EXPECT_EQ(end, 42);
    }
}

TEST(RecordTimeLimits, RequestOfAWindow)
{
    CBusiness *b = CBusiness::GetInstance();
    CameraInfoMap cameras;
    // The "untouched" values show which calls write nothing.
    QString request = "untouched", url = "untouched";
    const QDateTime noon = QDateTime::fromString("2024-05-01 12:34:56", "yyyy-MM-dd hh:mm:ss");
    // With no camera for the window, the request and url stay as they were.
    b->GetLimitedRecord_url(0, noon, cameras, request, url);
    EXPECT_EQ(url, "untouched");

    // A camera without a channel id, and a window with no camera, both leave the outputs
    // unchanged.
    cameras[0].iChannelNo = 1; // no channel id
    b->GetLimitedRecord_url(0, noon, cameras, request, url);
    b->GetLimitedRecord_url(5, noon, cameras, request, url);
    EXPECT_EQ(url, "untouched");
    EXPECT_EQ(request, "untouched");

    cameras[0].strChannelId = "c 1";
    b->GetLimitedRecord_url(0, noon, cameras, request, url);
    // The date is kDay in milliseconds, and the space in the channel id is percent-encoded as %20.
    EXPECT_EQ(url, "/device/replay/getReplayTimeList?date=1714492800000&channelId=c%201");
    // The page echoes the request; its url is the key the answer is matched by.
    const QJsonObject args = QJsonDocument::fromJson(request.toUtf8()).object().value("arguments").toObject();
    EXPECT_EQ(CParamParse::ParseTransRequest(QString::fromUtf8(QJsonDocument(args).toJson())), url);

    QString wiper = "untouched";
    // Window 3 has no camera, so nothing is written; window 0 gives the wiper command built for
    // its channel id.
    b->ManualWiper(3, cameras, wiper);
    EXPECT_EQ(wiper, "untouched");
    b->ManualWiper(0, cameras, wiper);
    EXPECT_EQ(wiper, CParamParse::BuildManualWiper("c 1"));
}

TEST(RecordTimeLimits, OneInstanceAcrossThreads)
{
    // Four threads each record the instance they get, and every one must equal the instance seen
    // on the main thread.
    CBusiness *seen[4] = {};
    std::vector<std::thread> threads;
    for (auto &s : seen)
        threads.emplace_back([&s] { s = CBusiness::GetInstance(); });
    for (auto &t : threads)
        t.join();
    for (auto *s : seen)
        EXPECT_EQ(s, CBusiness::GetInstance());
}
