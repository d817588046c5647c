/*
 * Checks the parsers for the device SDK's JSON: the record file list turned into time frames, the
 * device capability record, and the API status code. Case tables pair each text with the expected
 * return value and what must change in the output. Helpers build file lists so the merging test
 * can vary only times and sources. Expected times come from local-time conversion of the same text
 * form the entries carry.
 */
#include "CParamParse.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Converts local date-time text in the entries' format to seconds since the epoch, giving the
// values the parsed frames are expected to hold.
time_t Local(const char *text)
{
    return static_cast<time_t>(QDateTime::fromString(text, "yyyy-MM-dd hh:mm:ss").toSecsSinceEpoch());
}

// Wraps the entries in a list whose FileSize is always 2, whatever the number of entries.
QString Files(const QString &entries)
{
    return QString(R"({"FileSize": 2, "FileList": [%1]})").arg(entries);
}

// Builds one entry whose source defaults to 2. The number fills %1 first, so the two texts then
// fill %2 and %3.
QString File(const char *start, const char *end, int source = 2)
{
    return QString(R"({"FileSource": %1, "StartTime": "%2", "EndTime": "%3"})").arg(source).arg(start, end);
}

} // namespace

TEST(RecordFileList, AcceptsAndRefuses)
{
    struct Case {
        QString json;
        bool ok;
        size_t appended;
    } cases[] = {
        {R"({"FileSize": 0})", true, 0},
        {R"({"FileSize": 0, "FileList": [{"StartTime": "2024-05-01 10:00:00", "EndTime": "2024-05-01 10:30:00"}]})",
         true, 0},
        {R"({"FileSize": 2.5, "FileList": 7})", true, 0},
        {R"({"FileSize": 1, "FileList": {}})", false, 0},
        {R"({"FileSize": 1})", false, 0},
        {R"({"FileSize": "1", "FileList": []})", false, 0},
        {R"({"FileSize": 1, "FileList": []})", true, 0},
        {R"([1, 2])", false, 0},
        {"not json", false, 0},
        {"", false, 0},
        // Entries: not an object, numeric start, no end, bad text, bad date, a good one.
        {Files(R"(3, {"StartTime": 5, "EndTime": "2024-05-01 10:30:00"},
                  {"StartTime": "2024-05-01 10:00:00"},
                  {"StartTime": "yesterday", "EndTime": "2024-05-01 10:30:00"},
                  {"StartTime": "2024-02-30 10:00:00", "EndTime": "2024-05-01 10:30:00"},
                  {"StartTime": "2024-05-01 10:00:00", "EndTime": "1335-05-01 10:30:00"},
                  {"StartTime": "1970-01-01 07:59:59", "EndTime": "2024-05-01 10:30:00"},
                  {"StartTime": "2024-05-01 10:00:00", "EndTime": "2024-05-01 10:30:00"})"),
         true, 1},
    };
    // FileSize 0 accepts any list and appends nothing, even a valid entry. A non-number size and
    // non-object text are refused. A nonzero size needs an array list, yet 2.5 with the list 7 is
    // accepted.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        RecordFrameVector frames(1); // something already there stays
        // Every case must leave the starting frame in place and add exactly the expected count; in
        // the last case, eight list entries add one frame.
        EXPECT_EQ(CParamParse::ParseRecordFileList(c.json, &frames, false), c.ok);
        EXPECT_EQ(frames.size(), 1 + c.appended);
    }
    // A null output vector is refused, even for a text that is otherwise accepted.
    EXPECT_FALSE(CParamParse::ParseRecordFileList(R"({"FileSize": 0})", nullptr, false));
}

TEST(RecordFileList, SegmentsAndMerging)
{
    // The touching pair shares 10:30:00 as one end and the next start, while the gap pair is one
    // second apart.
    const QString touching = Files(File("2024-05-01 10:00:00", "2024-05-01 10:30:00") + "," +
                                   File("2024-05-01 10:30:00", "2024-05-01 11:00:00", 3));
    const QString gap = Files(File("2024-05-01 10:00:00", "2024-05-01 10:30:00") + "," +
                              File("2024-05-01 10:30:01", "2024-05-01 11:00:00"));

    RecordFrameVector frames;
    // With merging on, the touching segments become one frame from 10:00 to 11:00. It keeps the
    // first segment's source 2 and an empty info text.
    ASSERT_TRUE(CParamParse::ParseRecordFileList(touching, &frames, true));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].tStartTime, Local("2024-05-01 10:00:00"));
    EXPECT_EQ(frames[0].tEndTime, Local("2024-05-01 11:00:00"));
    EXPECT_EQ(frames[0].iFileSource, 2);
    EXPECT_TRUE(frames[0].strInfo.isEmpty());

    // A one-second gap is not merged, whether merging is on or off.
    for (const bool merge : {false, true}) {
        frames.clear();
        ASSERT_TRUE(CParamParse::ParseRecordFileList(gap, &frames, merge));
        EXPECT_EQ(frames.size(), 2u);
    }
    frames.clear();
    // Without merging, the touching pair stays as two frames, each keeping its own source.
    ASSERT_TRUE(CParamParse::ParseRecordFileList(touching, &frames, false));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].iFileSource, 3);

    // No "FileSource": source 1. Times beyond 32 bits keep their value.
    frames.clear();
    ASSERT_TRUE(CParamParse::ParseRecordFileList(
        Files(R"({"StartTime": "2110-01-01 00:00:00", "EndTime": "2110-01-01 01:00:00"})"), &frames, false));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].iFileSource, 1);
    EXPECT_EQ(frames[0].tStartTime, Local("2110-01-01 00:00:00"));
    EXPECT_GT(frames[0].tStartTime, static_cast<time_t>(4294967295LL));
}

TEST(DeviceCapability, FieldsAndConversions)
{
    // The window index is never named in the JSON, and the quality list starts with a stale entry.
    // Together they show which parts the parser keeps and which it replaces.
    stDevDetailInfo info;
    info.iWndIndex = 4;
    info.videoQualityInfos.push_back({9, 9, "old"});
    const QString json = R"({"capability": "cap", "devSerial": "D1", "download": 5, "support_quickplay_way": 2,
        "channelNo": 3, "videoLevel": 2, "isEncrypt": 2, "type": 7, "support_talk": 2, "support_ptz": 1,
        "ptz_top_bottom": 1, "ptz_left_right": 0, "ptz_preset": true,
        "videoQualityInfos": [{"streamType": 1, "videoLevel": 0, "videoQualityName": "流畅"},
                              {"streamType": 2, "videoLevel": 1},
                              "x",
                              {"streamType": 1, "videoLevel": 2, "videoQualityName": "高清"}]})";
    // Numeric flags are read with their own rules: download 5 gives 1, isEncrypt 2 gives false,
    // support_talk 2 gives true. Quality entries that are not objects or lack videoQualityName are
    // dropped, leaving the first and last entries.
    ASSERT_TRUE(CParamParse::ParseDeviceCapability(json, &info));
    EXPECT_EQ(info.strCapability, "cap");
    EXPECT_EQ(info.strDevSerial, "D1");
    EXPECT_EQ(info.iDownload, 1);
    EXPECT_EQ(info.iSupportQuickplayWay, 2);
    EXPECT_EQ(info.iChannelNo, 3);
    EXPECT_EQ(info.iVideoLevel, 2);
    EXPECT_FALSE(info.bIsEncrypt);
    EXPECT_EQ(info.iType, 7);
    EXPECT_TRUE(info.bSupportTalk);
    EXPECT_TRUE(info.bSupportPtz);
    EXPECT_TRUE(info.bPtzTopBottom);
    EXPECT_FALSE(info.bPtzLeftRight);
    EXPECT_FALSE(info.bPtzPreset); // a JSON boolean does not count
    EXPECT_EQ(info.iWndIndex, 4);
    ASSERT_EQ(info.videoQualityInfos.size(), 2u);
    EXPECT_EQ(info.videoQualityInfos[0].strVideoQualityName, "流畅");
    EXPECT_EQ(info.videoQualityInfos[1].iVideoLevel, 2);
    EXPECT_EQ(info.videoQualityInfos[1].iStreamType, 1);

    // A second read does not duplicate the list.
    ASSERT_TRUE(CParamParse::ParseDeviceCapability(json, &info));
    EXPECT_EQ(info.videoQualityInfos.size(), 2u);

    // Without a list: true, the level is taken, the list is empty.
    ASSERT_TRUE(CParamParse::ParseDeviceCapability(R"({"videoLevel": 1, "download": -1})", &info));
    EXPECT_EQ(info.iVideoLevel, 1);
    // download -1 is stored as 0.
    EXPECT_EQ(info.iDownload, 0);
    EXPECT_TRUE(info.videoQualityInfos.empty());
    EXPECT_EQ(info.strDevSerial, "D1"); // absent keys leave their fields
}

TEST(DeviceCapability, RefusedTextsLeaveTheRecord)
{
    // Empty text, a non-object top level, a truncated object, null and a bare string all fail
    // without touching the level or the quality list.
    for (const char *bad : {"", "[1]", "{\"videoLevel\": 1", "null", "\"text\""}) {
        SCOPED_TRACE(bad);
        stDevDetailInfo info;
        info.iVideoLevel = 3;
        info.videoQualityInfos.push_back({1, 1, "keep"});
        EXPECT_FALSE(CParamParse::ParseDeviceCapability(bad, &info));
        EXPECT_EQ(info.iVideoLevel, 3);
        EXPECT_EQ(info.videoQualityInfos.size(), 1u);
    }
    // A null record is refused, even for valid text.
    EXPECT_FALSE(CParamParse::ParseDeviceCapability("{}", nullptr));
}

TEST(ApiCode, OnlyTheTextTwoHundred)
{
    struct Case {
        const char *json;
        bool ok;
    } cases[] = {
        {R"({"code": "200"})", true},
        {R"({"code": "0200"})", true},
        {R"({"code": 200})", false},
        {R"({"code": "201"})", false},
        {R"({"code": "abc"})", false},
        {R"(["200"])", false},
        {R"({})", false},
        {"", false},
    };
    // Only a string code whose value reads as 200 passes, so "0200" passes. The number 200, "201",
    // non-digits, a non-object and a missing code all fail.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(CParamParse::ParseApiCode(c.json), c.ok);
    }
}
