// The time rules of a playback start and the segment choice after a record
// search: whole days, the first seek, the next segment and the start of a
// playback cut to the allowed times. Local time is the test's TZ.
#include "PlaybackTimes.h"
#include "SegmentRules.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fixed "now" passed to NormalizeTimes; every case that falls back to today lands on this day.
const char kNow[] = "2026-03-10 15:00:00";

// Reads "yyyy-MM-dd hh:mm:ss" in local time into epoch seconds, so the expected values depend on
// the time zone the test runs in.
time_t T(const char *text)
{
    return time_t(QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd hh:mm:ss").toSecsSinceEpoch());
}

// Prints times as text for readable failures. Zero or negative values print as plain numbers,
// since 0 stands for no time here and -1 for an absent limit.
std::string S(time_t t)
{
    return t <= 0 ? std::to_string(t) : playback::TimeText(t).toStdString();
}

// One record between the given local times; the source defaults to 1, the source the next-segment
// cases search.
stRecordFrame F(const char *start, const char *end, int source = 1)
{
    stRecordFrame f;
    f.iFileSource = source;
    f.tStartTime = T(start);
    f.tEndTime = T(end);
    return f;
}

} // namespace

// Worked: 10:00 to 11:00 on one day yields that day from 00:00:00 to 23:59:59, with the hour kept
// as play times. Two dates move the same hours to kNow's day. A start after its end, an unreadable
// start or nothing asked also fall back to kNow's day. Synchronised playback plays the whole day
// of the shared time.
TEST(PlaybackTimes, RequestsBecomeOneWholeDay)
{
    // Requested start and end texts, the allowed-times flag, synchronised playback with its shared
    // time ("" = none), the expected whole day, and the expected play start and end.
    struct Case {
        const char *what;
        QString start, end;
        bool allowedTimes, sync;
        const char *shared;
        const char *dayStart, *dayEnd;
        const char *playStart, *playEnd; // "" = 0
    } cases[] = {
        {"one past hour plays its whole day, the hour kept", "2026-03-05 10:00:00", "2026-03-05 11:00:00", false, false,
         "", "2026-03-05 00:00:00", "2026-03-05 23:59:59", "2026-03-05 10:00:00", "2026-03-05 11:00:00"},
        {"two dates move to today", "2026-03-05 10:00:00", "2026-03-06 11:00:00", false, false, "",
         "2026-03-10 00:00:00", "2026-03-10 23:59:59", "2026-03-10 10:00:00", "2026-03-10 11:00:00"},
        {"digits are seconds", QString::number(T("2026-03-04 08:30:00")), "", false, false, "", "2026-03-04 00:00:00",
         "2026-03-04 23:59:59", "2026-03-04 08:30:00", ""},
        {"a start after its end plays today", "2026-03-05 12:00:00", "2026-03-05 11:00:00", false, false, "",
         "2026-03-10 00:00:00", "2026-03-10 23:59:59", "2026-03-10 00:00:00", "2026-03-10 23:59:59"},
        {"nothing asked plays today", "", "", false, false, "", "2026-03-10 00:00:00", "2026-03-10 23:59:59", "", ""},
        {"an unreadable start is today", "soon", "", false, false, "", "2026-03-10 00:00:00", "2026-03-10 23:59:59",
         "2026-03-10 00:00:00", ""},
        {"the allowed-times type stores the requested times", "2026-03-05 10:00:00", "2026-03-05 11:00:00", true, false,
         "", "2026-03-05 00:00:00", "2026-03-05 23:59:59", "2026-03-05 10:00:00", "2026-03-05 11:00:00"},
        {"the allowed-times type without times: today", "", "", true, false, "", "2026-03-10 00:00:00",
         "2026-03-10 23:59:59", "2026-03-10 00:00:00", "2026-03-10 23:59:59"},
        {"synchronised playback takes the shared day", "2026-03-05 10:00:00", "2026-03-05 11:00:00", false, true,
         "2026-03-07 09:00:00", "2026-03-07 00:00:00", "2026-03-07 23:59:59", "2026-03-07 00:00:00",
         "2026-03-07 23:59:59"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        playback::TimesIn in;
        in.start = c.start;
        in.end = c.end;
        in.allowedTimes = c.allowedTimes;
        in.syncPlay = c.sync;
        // No shared time is passed as 0.
        in.playBeginTime = *c.shared ? T(c.shared) : 0;
        in.now = T(kNow);
        const playback::TimesOut out = playback::NormalizeTimes(in);
        // out.start and out.end always span one whole day, its first to its last second, whatever
        // was asked.
        EXPECT_EQ(c.dayStart, out.start.toStdString());
        EXPECT_EQ(c.dayEnd, out.end.toStdString());
        // cameraStart is the first second of that same day in every case.
        EXPECT_EQ(T(c.dayStart), out.cameraStart);
        // An expected "" compares as "0", which S prints for a zero time.
        EXPECT_EQ(*c.playStart ? S(T(c.playStart)) : "0", S(out.playStart));
        EXPECT_EQ(*c.playEnd ? S(T(c.playEnd)) : "0", S(out.playEnd));
    }
}

// With useEnd false the given end is dropped and playEnd is 0. Unlike the synchronised case above,
// the requested start is kept in place of the shared day's start.
TEST(PlaybackTimes, ASeekToAnotherDayKeepsNoEnd)
{
    playback::TimesIn in;
    in.start = "2026-03-05 10:00:00";
    in.end = "2026-03-05 23:59:59";
    in.useEnd = false;
    in.syncPlay = true;
    in.playBeginTime = T("2026-03-07 09:00:00");
    in.now = T(kNow);
    const playback::TimesOut out = playback::NormalizeTimes(in);
    EXPECT_EQ(0, out.playEnd);
    EXPECT_EQ(S(T("2026-03-05 10:00:00")), S(out.playStart));
    // The engine searches the shared day; the start keeps the seek's day.
    EXPECT_EQ("2026-03-07 00:00:00", out.start.toStdString());
    EXPECT_EQ(T("2026-03-05 00:00:00"), out.cameraStart);
}

TEST(SegmentRules, FirstSeekOutcomesAndRanges)
{
    // Two records, 07:00 to 09:00 and 11:00 to 13:00; the limits cases rely on the gap between
    // them.
    const RecordFrameVector morning{F("2026-03-05 07:00:00", "2026-03-05 09:00:00"),
                                    F("2026-03-05 11:00:00", "2026-03-05 13:00:00")};
    // A frame with only an info text, the form the empty search result takes here.
    stRecordFrame none;
    none.strInfo = "search found nothing";
    // Requested play times, the limits ("" = none) and the expected outcome; start, end and
    // segment count are checked only for a Play outcome.
    struct Case {
        const char *what;
        RecordFrameVector frames;
        const char *playStart, *playEnd, *limitStart, *limitEnd;
        segments::Outcome outcome;
        const char *start, *end;
        size_t segmentCount;
    } cases[] = {
        {"an end before the start", morning, "2026-03-05 10:00:00", "2026-03-05 09:00:00", "", "",
         segments::Outcome::TimeSettingError, "", "", 2},
        {"limits cut the segments, the seek at their start", morning, "", "", "2026-03-05 08:00:00",
         "2026-03-05 12:00:00", segments::Outcome::Play, "2026-03-05 08:00:00", "2026-03-05 12:00:00", 2},
        {"a later requested start is kept", morning, "2026-03-05 08:30:00", "", "2026-03-05 08:00:00",
         "2026-03-05 12:00:00", segments::Outcome::Play, "2026-03-05 08:30:00", "2026-03-05 12:00:00", 2},
        {"limits over the request but no segment", morning, "", "", "2026-03-05 09:30:00", "2026-03-05 10:30:00",
         segments::Outcome::NoPermission, "", "", 2},
        {"a request outside the limits", morning, "2026-03-05 14:00:00", "", "2026-03-05 08:00:00",
         "2026-03-05 12:00:00", segments::Outcome::NoPermission, "", "", 2},
        {"the engine's empty result", {none}, "", "", "", "", segments::Outcome::NoRecord, "", "", 1},
        {"no segment at all", {}, "", "", "", "", segments::Outcome::NoRecord, "", "", 0},
        {"a range over midnight ends with its first day",
         {F("2026-03-05 23:00:00", "2026-03-06 01:00:00")},
         "",
         "",
         "",
         "",
         segments::Outcome::Play,
         "2026-03-05 23:00:00",
         "2026-03-05 23:59:59",
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        segments::FirstSeekIn in;
        in.frames = c.frames;
        in.playStart = *c.playStart ? T(c.playStart) : 0;
        in.playEnd = *c.playEnd ? T(c.playEnd) : 0;
        // An absent limit is -1, unlike an absent play time, which is 0.
        in.limits.start = *c.limitStart ? T(c.limitStart) : -1;
        in.limits.end = *c.limitEnd ? T(c.limitEnd) : -1;
        in.todayStart = T("2026-03-05 00:00:00");
        const segments::FirstSeekOut out = segments::ChooseFirstSeek(in);
        EXPECT_EQ(int(c.outcome), int(out.outcome));
        if (out.outcome != segments::Outcome::Play)
            continue;
        // Worked: limits 08:00 to 12:00 cut the records to 08:00–09:00 and 11:00–12:00, so the
        // seek starts at 08:00 and ends at 12:00, and a requested 08:30 inside them is kept.
        // Limits 09:30 to 10:30 fall in the gap and give NoPermission. A record over midnight is
        // ended at 23:59:59 of its first day.
        EXPECT_EQ(c.start, S(out.start));
        EXPECT_EQ(c.end, S(out.end));
        ASSERT_EQ(c.segmentCount, out.frames.size());
        // Without syncPlay, the chosen start also becomes the shared playBeginTime.
        EXPECT_EQ(S(out.start), S(out.playBeginTime)) << "a playback not synchronised sets the shared time";
    }
}

// A search result answers the day asked when one of its records lies on
// that day in any part; one of only other days belongs to another search.
TEST(SegmentRules, AResultAnswersTheDayItsRecordsTouch)
{
    // The empty search result, here with its found-nothing info text.
    stRecordFrame none;
    none.strInfo = QStringLiteral("未找到");
    struct Case {
        const char *what;
        RecordFrameVector frames;
        bool answers;
    } cases[] = {
        {"within the day", {F("2026-03-05 10:00:00", "2026-03-05 11:00:00")}, true},
        {"from the day before into it", {F("2026-03-04 23:00:00", "2026-03-05 01:00:00")}, true},
        {"from the day into the next", {F("2026-03-05 23:00:00", "2026-03-06 01:00:00")}, true},
        {"over the whole day", {F("2026-03-04 23:00:00", "2026-03-06 01:00:00")}, true},
        {"ending as the day begins", {F("2026-03-04 22:00:00", "2026-03-05 00:00:00")}, true},
        {"only the day before", {F("2026-03-04 10:00:00", "2026-03-04 23:59:59")}, false},
        {"only the day after", {F("2026-03-06 00:00:00", "2026-03-06 08:00:00")}, false},
        {"another day, then the day",
         {F("2026-03-04 10:00:00", "2026-03-04 11:00:00"), F("2026-03-05 10:00:00", "2026-03-05 11:00:00")},
         true},
        {"nothing found", {none}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The day asked is given by its noon. Worked: a record ending at exactly 00:00:00 of that
        // day counts, while one ending at 23:59:59 the day before does not. One record on the day
        // is enough among others, and the empty result counts as an answer too.
        EXPECT_EQ(c.answers, segments::AnswersDay(c.frames, T("2026-03-05 12:00:00")));
    }
}

// Limits 08:00 to 12:00 keep only the part of each record inside them: 08:00–09:00 and
// 11:00–12:00.
TEST(SegmentRules, LimitsGiveTheAllowedPartsWithEmptyTexts)
{
    segments::FirstSeekIn in;
    in.frames = {F("2026-03-05 07:00:00", "2026-03-05 09:00:00"), F("2026-03-05 11:00:00", "2026-03-05 13:00:00")};
    in.frames[0].strInfo = "";
    in.limits = {T("2026-03-05 08:00:00"), T("2026-03-05 12:00:00")};
    const segments::FirstSeekOut out = segments::ChooseFirstSeek(in);
    ASSERT_EQ(2u, out.frames.size());
    EXPECT_EQ("2026-03-05 08:00:00", S(out.frames[0].tStartTime));
    EXPECT_EQ("2026-03-05 09:00:00", S(out.frames[0].tEndTime));
    EXPECT_EQ("2026-03-05 11:00:00", S(out.frames[1].tStartTime));
    EXPECT_EQ("2026-03-05 12:00:00", S(out.frames[1].tEndTime));
    // The cut parts carry empty info texts.
    EXPECT_TRUE(out.frames[1].strInfo.isEmpty());
}

TEST(SegmentRules, SynchronisedPlaybackStartsAtTheSharedTime)
{
    segments::FirstSeekIn in;
    in.frames = {F("2026-03-05 07:00:00", "2026-03-05 09:00:00")};
    // With syncPlay, the shared 08:15 inside the record becomes the start in place of the record's
    // 07:00, and out.synced reports it.
    in.syncPlay = true;
    in.playBeginTime = T("2026-03-05 08:15:00");
    const segments::FirstSeekOut out = segments::ChooseFirstSeek(in);
    EXPECT_TRUE(out.synced);
    EXPECT_EQ("2026-03-05 08:15:00", S(out.start));
    EXPECT_EQ("2026-03-05 08:15:00", S(out.playBeginTime));
}

TEST(SegmentRules, EventTimeWithoutLimitsGoesOnPastItsFirstSegment)
{
    // The event's requested times stay what they were, so the next segment
    // still finds the end of the event.
    const RecordFrameVector frames{F("2026-03-05 09:00:00", "2026-03-05 09:30:00"),
                                   F("2026-03-05 10:00:00", "2026-03-05 10:30:00")};
    segments::FirstSeekIn in;
    in.frames = frames;
    // Without limits, an event seek plays from its start to the end of the records found (10:30
    // here), even though no end was asked.
    in.eventTime = true;
    in.playStart = T("2026-03-05 09:00:00");
    in.todayStart = T("2026-03-05 00:00:00");
    const segments::FirstSeekOut first = segments::ChooseFirstSeek(in);
    ASSERT_EQ(int(segments::Outcome::Play), int(first.outcome));
    EXPECT_EQ("2026-03-05 09:00:00", S(first.playStart));
    EXPECT_EQ("2026-03-05 10:30:00", S(first.playEnd));

    segments::NextIn next;
    next.frames = frames;
    next.playedEnd = T("2026-03-05 09:30:00");
    next.playEnd = first.playEnd;
    // After a played end of 09:30, the next segment is the 10:00 record, started one second past
    // its start; first.playEnd keeps the event's end in reach.
    const segments::NextOut second = segments::ChooseNextSegment(next);
    ASSERT_TRUE(second.found);
    EXPECT_EQ("2026-03-05 10:00:01", S(second.start));

    // With limits the requested times are still held inside them.
    in.limits = {T("2026-03-05 09:10:00"), T("2026-03-05 10:10:00")};
    // Limits 09:10 to 10:10 pull both play times in to the limits.
    const segments::FirstSeekOut limited = segments::ChooseFirstSeek(in);
    EXPECT_EQ("2026-03-05 09:10:00", S(limited.playStart));
    EXPECT_EQ("2026-03-05 10:10:00", S(limited.playEnd));
}

// Worked: in the 09:00 to 09:30 record, a played end of 09:10 resumes at 09:10:01 and one of 08:00
// at 09:00:01, one second past the later of the two. At 09:30 nothing is left. A one-second record
// keeps its own start, as one second later is its end. A requested end of 09:20 shortens the
// range, 08:30 ends playback, and the allowed-times type ignores it.
TEST(SegmentRules, NextSegmentAfterThePlayedEnd)
{
    const stRecordFrame nine = F("2026-03-05 09:00:00", "2026-03-05 09:30:00");
    struct Case {
        const char *what;
        RecordFrameVector frames;
        int source;
        const char *playedEnd, *playEnd;
        bool allowedTimes, found;
        const char *start, *end;
    } cases[] = {
        {"inside a segment",
         {nine},
         1,
         "2026-03-05 09:10:00",
         "",
         false,
         true,
         "2026-03-05 09:10:01",
         "2026-03-05 09:30:00"},
        {"before a segment",
         {nine},
         1,
         "2026-03-05 08:00:00",
         "",
         false,
         true,
         "2026-03-05 09:00:01",
         "2026-03-05 09:30:00"},
        {"at its end nothing is left", {nine}, 1, "2026-03-05 09:30:00", "", false, false, "", ""},
        {"one instant is sent a second earlier",
         {F("2026-03-05 09:00:00", "2026-03-05 09:00:01")},
         1,
         "2026-03-05 08:00:00",
         "",
         false,
         true,
         "2026-03-05 09:00:00",
         "2026-03-05 09:00:01"},
        {"another source is skipped",
         {F("2026-03-05 09:00:00", "2026-03-05 09:30:00", 2), F("2026-03-05 10:00:00", "2026-03-05 10:30:00", 1)},
         1,
         "2026-03-05 08:00:00",
         "",
         false,
         true,
         "2026-03-05 10:00:01",
         "2026-03-05 10:30:00"},
        {"the requested end shortens the range",
         {nine},
         1,
         "2026-03-05 08:00:00",
         "2026-03-05 09:20:00",
         false,
         true,
         "2026-03-05 09:00:01",
         "2026-03-05 09:20:00"},
        {"the requested end before the next start ends it",
         {nine},
         1,
         "2026-03-05 08:00:00",
         "2026-03-05 08:30:00",
         false,
         false,
         "",
         ""},
        {"the allowed-times type ignores the requested end",
         {nine},
         1,
         "2026-03-05 08:00:00",
         "2026-03-05 08:30:00",
         true,
         true,
         "2026-03-05 09:00:01",
         "2026-03-05 09:30:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        segments::NextIn in;
        in.frames = c.frames;
        // Only records of this source are taken; another source's record is skipped even when it
        // comes first.
        in.source = c.source;
        in.playedEnd = T(c.playedEnd);
        // No requested end is passed as 0.
        in.playEnd = *c.playEnd ? T(c.playEnd) : 0;
        in.allowedTimes = c.allowedTimes;
        const segments::NextOut out = segments::ChooseNextSegment(in);
        // With real records, noRecord stays false even when nothing further is found.
        EXPECT_FALSE(out.noRecord);
        ASSERT_EQ(c.found, out.found);
        if (!c.found)
            continue;
        EXPECT_EQ(c.start, S(out.start));
        EXPECT_EQ(c.end, S(out.end));
    }
    stRecordFrame none;
    none.strInfo = "nothing";
    // A list holding only the empty-result frame gives noRecord, and so does a NextIn with no
    // frames at all.
    EXPECT_TRUE(segments::ChooseNextSegment(segments::NextIn{{none}, 1, 0, false, 0}).noRecord);
    EXPECT_TRUE(segments::ChooseNextSegment(segments::NextIn{}).noRecord);
}

// Worked: with records on two days and nothing chosen, a requested start on a third day or on the
// first record day both give the first record day's midnight, while a chosen time is taken as it
// is. On one day, a seek before the records moves to their start, one inside them is kept, and
// nothing chosen gives their start. A midnight start becomes 00:00:01.
TEST(SegmentRules, StartOfAPlaybackCutToTheAllowedTimes)
{
    // Records on two days: 22:00 to 23:59:59 of the first and 00:00 to 02:00 of the next.
    const RecordFrameVector twoDays{F("2026-03-05 22:00:00", "2026-03-05 23:59:59"),
                                    F("2026-03-06 00:00:00", "2026-03-06 02:00:00")};
    const RecordFrameVector sameDay{F("2026-03-05 08:00:00", "2026-03-05 12:00:00")};
    const RecordFrameVector fromMidnight{F("2026-03-05 00:00:00", "2026-03-05 12:00:00")};
    struct Case {
        const char *what;
        RecordFrameVector frames;
        const char *chosen, *playStart, *expected;
    } cases[] = {
        {"two days, request on a third: the day before the last", twoDays, "", "2026-03-08 10:00:00",
         "2026-03-05 00:00:00"},
        {"two days, request on the first", twoDays, "", "2026-03-05 22:30:00", "2026-03-05 00:00:00"},
        {"two days, a chosen time wins", twoDays, "2026-03-06 01:00:00", "2026-03-08 10:00:00", "2026-03-06 01:00:00"},
        {"same day, a seek before the records", sameDay, "2026-03-05 07:00:00", "", "2026-03-05 08:00:00"},
        {"same day, a seek inside the records", sameDay, "2026-03-05 09:30:00", "", "2026-03-05 09:30:00"},
        {"same day, nothing chosen", sameDay, "", "", "2026-03-05 08:00:00"},
        {"never before the day's first second", fromMidnight, "", "", "2026-03-05 00:00:01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // No chosen time and no requested start are both passed as 0.
        const time_t chosen = *c.chosen ? T(c.chosen) : 0;
        const time_t playStart = *c.playStart ? T(c.playStart) : 0;
        EXPECT_EQ(c.expected, S(segments::AllowedStartTime(c.frames, chosen, playStart)));
    }
}
