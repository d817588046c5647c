/*
 * Checks the CParamParse readers that turn a page command's JSON argument text into typed values,
 * an stCmd, an stOrderTypeParam or an event list. Each case feeds literal JSON, then compares the
 * bool result and every output, and SCOPED_TRACE names the failing input. Together the cases fix
 * which JSON types a key accepts, what default replaces a missing or mistyped value, which outputs
 * a failed call leaves alone, and how long texts are cut.
 */
#include "CParamParse.h"

#include <gtest/gtest.h>

TEST(OneNumberCommands, KeyMustHoldANumber)
{
    using Fn = bool (*)(QString, int *);
    struct Case {
        Fn fn;
        const char *text;
        bool ok;
        int value;
    } cases[] = {
        {CParamParse::ParseChangeModel, R"({"model":1})", true, 1},
        {CParamParse::ParseChangeModel, R"({"model":"2"})", false, -1},
        {CParamParse::ParseChangeModel, R"({"model":2.5})", true, 0},
        {CParamParse::ParseChangeModel, R"([1])", false, -1},
        {CParamParse::ParseChangeModel, "", false, -1},
        {CParamParse::ParseSetLayout, R"({"Layout":4})", true, 4},
        {CParamParse::ParseSetLayout, R"({"layout":4})", false, -1},
        {CParamParse::ParseShowMainTool, R"({"show":0})", true, 0},
        {CParamParse::ParseShowMainTool, R"({"show":true})", false, -1},
        {CParamParse::ParseShowSmallTool, R"({"show":3})", true, 3},
        {CParamParse::ParseShowSmallTool, R"({})", false, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        int v = -1;
        EXPECT_EQ(c.fn(c.text, &v), c.ok);
        EXPECT_EQ(v, c.value);
    }
}

// An empty object leaves the preset 'keep' and 9 untouched. The object holding only a string
// orderType still resets both fields to '' and 0, and so do a numeric name and a fractional type.
// Only text that is not JSON fails and keeps the presets.
TEST(ChangePosType, ReadsNameAndType)
{
    struct Case {
        const char *text;
        bool ok;
        const char *name;
        int type;
    } cases[] = {
        {R"({"orderName":"refund","orderType":2})", true, "refund", 2},
        {R"({})", true, "keep", 9},
        {R"({"orderType":"3"})", true, "", 0},
        {R"({"orderName":5,"orderType":1.5})", true, "", 0},
        {R"(bad)", false, "keep", 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        stOrderTypeParam p;
        p.orderName = "keep";
        p.orderType = 9;
        EXPECT_EQ(CParamParse::ParseChangePosType(c.text, &p), c.ok);
        EXPECT_EQ(p.orderName, c.name);
        EXPECT_EQ(p.orderType, c.type);
    }
}

// The target fields are reset before reading, so the preset iKind of 1 becomes 0. Absent keys give
// an empty serial, channel 0, window -1, sound on (1) and volume 50.
TEST(VolumeParam, DefaultsAndClampedVolume)
{
    stCmd cmd;
    cmd.iKind = 1;
    ASSERT_TRUE(CParamParse::ParseVolumeParam("{}", &cmd));
    EXPECT_EQ(cmd.iKind, 0);
    EXPECT_EQ(cmd.strParam1, "");
    EXPECT_EQ(cmd.iValue, 0);
    EXPECT_EQ(cmd.iWndIndex, -1);
    EXPECT_EQ(cmd.iSoundOn, 1);
    EXPECT_EQ(cmd.iVolume, 50);

    // Numeric volumes are clamped to 0..100, so 101 and 70000 give 100 and -20 gives 0. A string
    // volume is ignored and the default 50 stays.
    struct Case {
        const char *text;
        int volume;
    } cases[] = {
        {R"({"volume":0})", 0},   {R"({"volume":100})", 100},   {R"({"volume":101})", 100},
        {R"({"volume":-20})", 0}, {R"({"volume":70000})", 100}, {R"({"volume":"80"})", 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        stCmd v;
        ASSERT_TRUE(CParamParse::ParseVolumeParam(c.text, &v));
        EXPECT_EQ(v.iVolume, c.volume);
    }

    // deviceSerial goes to strParam1, channelNo to iValue, index to iWndIndex and volumeSwitch to
    // iSoundOn.
    stCmd full;
    ASSERT_TRUE(CParamParse::ParseVolumeParam(
        R"({"deviceSerial":"D","channelNo":2,"index":3,"volumeSwitch":0,"volume":30})", &full));
    EXPECT_EQ(full.strParam1, "D");
    EXPECT_EQ(full.iValue, 2);
    EXPECT_EQ(full.iWndIndex, 3);
    EXPECT_EQ(full.iSoundOn, 0);
    EXPECT_EQ(full.iVolume, 30);

    // A non-object text fails before the reset, so the preset iKind survives.
    stCmd untouched;
    untouched.iKind = 1;
    EXPECT_FALSE(CParamParse::ParseVolumeParam("[]", &untouched));
    EXPECT_EQ(untouched.iKind, 1);
}

// Talk commands set iKind to 2 and store talkMode in iResult. With no index given, the window is
// -1.
TEST(TalkParam, KindTwoAndTarget)
{
    stCmd cmd;
    ASSERT_TRUE(CParamParse::ParseTalkParam(R"({"deviceSerial":"D","channelNo":1,"talkMode":1})", &cmd));
    EXPECT_EQ(cmd.iKind, 2);
    EXPECT_EQ(cmd.strParam1, "D");
    EXPECT_EQ(cmd.iValue, 1);
    EXPECT_EQ(cmd.iWndIndex, -1);
    EXPECT_EQ(cmd.iResult, 1);

    // For an array the call fails and iKind stays at its default 0, not 2.
    stCmd arr;
    EXPECT_FALSE(CParamParse::ParseTalkParam(R"([{"talkMode":1}])", &arr));
    EXPECT_EQ(arr.iKind, 0);
}

// The title is cut to 16 UTF-16 units and each eventName to 32. Entries that are not objects (5
// and "x") are skipped, leaving three events. eventTime is written as decimal text of its integer
// part, so 1.9 gives "1" and the string "7" gives "0".
TEST(TimeRecordOrders, CutsTextsAndSkipsNonObjects)
{
    stCmd cmd;
    std::vector<stTimeEventInfo> events;
    ASSERT_TRUE(CParamParse::ParseTimeRecordOrders(
        R"({"TitleName":"ABCDEFGHIJKLMNOPQRST","data":[5,{"eventTime":1609459200123,
            "eventName":"0123456789012345678901234567890123456789"},"x",{"eventTime":1.9},{"eventTime":"7"}]})",
        &cmd, events));
    EXPECT_EQ(cmd.strParam2, "ABCDEFGHIJKLMNOP");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].time, "1609459200123");
    EXPECT_EQ(events[0].name, "01234567890123456789012345678901");
    EXPECT_EQ(events[1].time, "1");
    EXPECT_EQ(events[1].name, "");
    EXPECT_EQ(events[2].time, "0");
}

TEST(TimeRecordOrders, SurrogatePairsAreNotSplit)
{
    // 15 letters then a character outside the BMP: a cut at 16 would split it.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString title = QString(15, 'a') + emoji + "b";
    // 31 units plus the two-unit pair need 33 against the name limit of 32, so the whole pair is
    // dropped rather than half of it.
    const QString name = QString(31, 'n') + emoji;
    const QString text = QString(R"({"TitleName":"%1","data":[{"eventName":"%2"}]})").arg(title, name);
    stCmd cmd;
    std::vector<stTimeEventInfo> events;
    ASSERT_TRUE(CParamParse::ParseTimeRecordOrders(text, &cmd, events));
    // The cut falls back to 15 units, dropping the high surrogate and everything after it.
    EXPECT_EQ(cmd.strParam2, QString(15, 'a'));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, QString(31, 'n'));

    // A pair that fits whole is kept.
    const QString fits = QString(14, 'a') + emoji + "bc";
    stCmd cmd2;
    std::vector<stTimeEventInfo> ev2;
    ASSERT_TRUE(CParamParse::ParseTimeRecordOrders(QString(R"({"TitleName":"%1","data":[]})").arg(fits), &cmd2, ev2));
    // 14 + 2 = 16 units fits the title limit exactly, so the pair stays and only "bc" is cut.
    EXPECT_EQ(cmd2.strParam2, QString(14, 'a') + emoji);
}

// The title is stored before data is checked, so a failed call still updates strParam2. A missing
// or non-array data member fails without touching the events vector.
TEST(TimeRecordOrders, MissingDataFailsAfterTitle)
{
    stCmd cmd;
    std::vector<stTimeEventInfo> events(1);
    EXPECT_FALSE(CParamParse::ParseTimeRecordOrders(R"({"TitleName":"T"})", &cmd, events));
    EXPECT_EQ(cmd.strParam2, "T");
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FALSE(CParamParse::ParseTimeRecordOrders(R"({"TitleName":"U","data":{}})", &cmd, events));
    // A top-level array fails before any title is read, so strParam2 keeps "U" from the previous
    // call.
    EXPECT_FALSE(CParamParse::ParseTimeRecordOrders(R"(["x"])", &cmd, events));
    EXPECT_EQ(cmd.strParam2, "U");
}
