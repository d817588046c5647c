/*
 * Checks how ParsePreviewParam, ParsePlaybackParam and ParsePoolPlayParam fill stCameraInfo and
 * stChannelPageParam from page JSON. It covers which field each member goes to, which JSON types
 * each field accepts, the defaults kept on a type mismatch, and that malformed input returns false
 * with the record untouched. Validate codes here are plain, so they are readable only when
 * codeIsEncrypt is the number 0. Playback start times depend on the process time zone.
 */
#include "CParamParse.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// The members are read as UTF-8 and wrapped in the same response.data envelope the parsers
// require.
QString Wrap(const char *dataMembers)
{
    return QString(R"({"response":{"data":{%1}}})").arg(QString::fromUtf8(dataMembers));
}

} // namespace

// A numeric deviceType fills iDeviceType and leaves strDeviceType empty. deviceClass given as the
// string "1" becomes iDeviceClass 1, and isEncrypt 2 counts as true.
TEST(PreviewParam, FillsChannelFromData)
{
    stCameraInfo c;
    ASSERT_TRUE(CParamParse::ParsePreviewParam(
        Wrap(R"("storeName":"S","storeId":"sid","deviceSerial":"D1","channelNo":3,"channelName":"cam",
                "channelId":"cid","deviceType":3,"deviceModel":"M","isEncrypt":2,"validateCode":"ABC",
                "codeIsEncrypt":0,"channelCode":"cc","deviceClass":"1")"),
        &c));
    EXPECT_EQ(c.strStoreName, "S");
    EXPECT_EQ(c.strStoreId, "sid");
    EXPECT_EQ(c.strDeviceSerial, "D1");
    EXPECT_EQ(c.iChannelNo, 3);
    EXPECT_EQ(c.strChannelName, "cam");
    EXPECT_EQ(c.strChannelId, "cid");
    EXPECT_EQ(c.iDeviceType, 3);
    EXPECT_TRUE(c.strDeviceType.isEmpty());
    EXPECT_EQ(c.strDeviceModel, "M");
    EXPECT_TRUE(c.bIsEncrypt);
    EXPECT_EQ(c.strValidateCode, "ABC");
    EXPECT_EQ(c.strChannelCode, "cc");
    EXPECT_EQ(c.iDeviceClass, 1);
    EXPECT_EQ(c.tStartTime, 0); // live view has no time
}

// A string deviceType goes only to strDeviceType. deviceClass is read only from a string that
// holds a number, so 2 and "x" both give 0. codeIsEncrypt must be the number 0 for the code to be
// taken as plain; the string "0" does not count.
TEST(PreviewParam, TypeVariantsAndDefaults)
{
    struct Case {
        const char *data;
        int devType;
        const char *devTypeText;
        int devClass;
        const char *validate;
    } cases[] = {
        {R"("deviceType":"3")", 0, "3", 0, ""},
        {R"("deviceClass":2)", 0, "", 0, ""},
        {R"("deviceClass":"2")", 0, "", 2, ""},
        {R"("deviceClass":"x")", 0, "", 0, ""},
        // Without codeIsEncrypt the code counts as encrypted; a plain one does not decrypt.
        {R"("validateCode":"PLAIN")", 0, "", 0, ""},
        {R"("validateCode":"PLAIN","codeIsEncrypt":0)", 0, "", 0, "PLAIN"},
        {R"("validateCode":"PLAIN","codeIsEncrypt":"0")", 0, "", 0, ""},
    };
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.data);
        stCameraInfo c;
        ASSERT_TRUE(CParamParse::ParsePreviewParam(Wrap(cs.data), &c));
        EXPECT_EQ(c.iDeviceType, cs.devType);
        EXPECT_EQ(c.strDeviceType, cs.devTypeText);
        EXPECT_EQ(c.iDeviceClass, cs.devClass);
        EXPECT_EQ(c.strValidateCode, cs.validate);
        // A successful parse without channelNo leaves 0, while a fresh record holds -1 (see the
        // next test), so the parser writes this field even when it is absent.
        EXPECT_EQ(c.iChannelNo, 0);
        EXPECT_FALSE(c.bIsEncrypt);
    }
}

// Each text fails at a different step: not JSON, no response, no data, data not an object,
// response as a string holding JSON (not parsed again), a top-level array, and empty input. Both
// parsers must leave every field as it was, including the -1 defaults.
TEST(PreviewAndPlayback, ShapeErrorsLeaveRecordUntouched)
{
    const char *bad[] = {"not json",
                         R"({"data":{}})",
                         R"({"response":{}})",
                         R"({"response":{"data":3}})",
                         R"({"response":"{\"data\":{}}"})",
                         R"([1,2])",
                         ""};
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        stCameraInfo c;
        c.strStoreName = "keep";
        EXPECT_FALSE(CParamParse::ParsePreviewParam(text, &c));
        EXPECT_FALSE(CParamParse::ParsePlaybackParam(text, &c));
        EXPECT_EQ(c.strStoreName, "keep");
        EXPECT_EQ(c.iChannelNo, -1);
        EXPECT_EQ(c.tLimitedStart, -1);
    }
}

TEST(PlaybackParam, StartTimeIsLocalAndNeverInvented)
{
    // The tests run with TZ=CST-8 (UTC+8).
    stCameraInfo c;
    ASSERT_TRUE(CParamParse::ParsePlaybackParam(
        Wrap(R"("startTime":"2021-01-01 08:00:00","endTime":"2021-01-01 09:00:00","deviceType":"7")"), &c));
    // startTime is read as local time, so 08:00 at UTC+8 is midnight UTC.
    EXPECT_EQ(c.tStartTime, QDateTime(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
    EXPECT_EQ(c.strStartTime, "2021-01-01 08:00:00");
    EXPECT_EQ(c.strEndTime, "2021-01-01 09:00:00");
    // A string deviceType "7" is not copied to either field in playback, unlike preview.
    EXPECT_EQ(c.iDeviceType, 0);
    EXPECT_TRUE(c.strDeviceType.isEmpty()); // playback keeps the text form's default

    // Empty, unparsable, month-13 and numeric values all leave tStartTime at 0 rather than a
    // guessed time, and the parse still succeeds.
    for (const char *data : {"", R"("startTime":"")", R"("startTime":"yesterday")",
                             R"("startTime":"2021-13-01 00:00:00")", R"("startTime":1609459200)"}) {
        SCOPED_TRACE(data);
        stCameraInfo d;
        ASSERT_TRUE(CParamParse::ParsePlaybackParam(Wrap(data), &d));
        EXPECT_EQ(d.tStartTime, 0);
    }
}

// Limits count only as strings. Absent or "-1" limits stay -1, meaning no limit. A numeric start
// with a null end, or an oversized start with a negative end, also gives -1 for both. Non-numeric
// and empty text give 0 instead.
TEST(PlaybackParam, LimitsAreSecondsOr64BitNoLimit)
{
    struct Case {
        const char *data;
        time_t start;
        time_t end;
    } cases[] = {
        {"", -1, -1},
        {R"("Limited_start":"-1","Limited_end":"-1")", -1, -1},
        {R"("Limited_start":"1609430400","Limited_end":"1609516799")", 1609430400, 1609516799},
        // Beyond 32 bits but a real time (year 2106+): kept, not wrapped.
        {R"("Limited_start":"4294967296","Limited_end":"4294970000")", 4294967296LL, 4294970000LL},
        // Milliseconds or garbage magnitudes are no limit at all.
        {R"("Limited_start":"1609430400000","Limited_end":"-5")", -1, -1},
        {R"("Limited_start":"abc","Limited_end":"")", 0, 0},
        {R"("Limited_start":1609430400,"Limited_end":null)", -1, -1},
    };
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.data);
        stCameraInfo c;
        ASSERT_TRUE(CParamParse::ParsePlaybackParam(Wrap(cs.data), &c));
        EXPECT_EQ(c.tLimitedStart, cs.start);
        EXPECT_EQ(c.tLimitedEnd, cs.end);
    }
}

// codeIsEncrypt 0 keeps the code plain in playback too, and channelNo 2.5 becomes 0, as in
// capture.
TEST(PlaybackParam, DeviceClassDefaultsAndValidateCode)
{
    stCameraInfo c;
    ASSERT_TRUE(CParamParse::ParsePlaybackParam(
        Wrap(R"("deviceClass":"1","validateCode":"K","codeIsEncrypt":0,"isEncrypt":1,"channelNo":2.5)"), &c));
    EXPECT_EQ(c.iDeviceClass, 1);
    EXPECT_EQ(c.strValidateCode, "K");
    EXPECT_TRUE(c.bIsEncrypt);
    EXPECT_EQ(c.iChannelNo, 0);
}

// Only string groupId and storeId are copied; a number is ignored. A top-level array or an empty
// object still succeeds with nothing read, and only non-JSON text fails. pageNo, preset to 7, is
// never changed by this parser.
TEST(PoolPlayParam, OnlyStringsAreTaken)
{
    struct Case {
        const char *text;
        bool ok;
        const char *group;
        const char *store;
    } cases[] = {
        {R"({"groupId":"g","storeId":"s"})", true, "g", "s"},
        {R"({"groupId":5,"storeId":"s"})", true, "", "s"},
        {R"({"storeId":"s"})", true, "", "s"},
        {R"([{"groupId":"g"}])", true, "", ""},
        {R"({})", true, "", ""},
        {"nope", false, "", ""},
    };
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.text);
        stChannelPageParam p;
        p.pageNo = 7;
        EXPECT_EQ(CParamParse::ParsePoolPlayParam(cs.text, &p), cs.ok);
        EXPECT_EQ(p.groupId, cs.group);
        EXPECT_EQ(p.storeId, cs.store);
        EXPECT_EQ(p.pageNo, 7);
    }
}
