/*
 * Checks how CParamParse unwraps a page request into a function name and argument text. It also
 * checks the unprefixed field readers ReadInt, Readll and ReadString, including what they log.
 * LogCapture collects the lines those readers write, so tests can count lines and search them for
 * secrets that must be masked. Further cases cover copying a nested object, matching a config
 * entry by its key, and the two decrypt helpers on empty and never-encrypted input.
 */
#include "CParamParse.h"

#include "LogCapture.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// QJsonDocument::object() returns an empty object for anything that is not a JSON object, so
// helpers then see missing keys rather than an error.
QJsonObject Obj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

// Success needs funcName to be a string, even an empty one. The arguments member is kept only when
// it is an object, and is then serialized as indented JSON. A string, null or array gives empty
// argument text.
TEST(ParseWebRequest, SplitsNameAndArguments)
{
    struct Case {
        const char *text;
        bool ok;
        const char *name;
        const char *argsContain; // nullptr: empty argument text
    } cases[] = {
        {R"({"funcName":"GetLayout"})", true, "GetLayout", nullptr},
        {R"({"funcName":"OPen_SetLayout","arguments":{"Layout":4}})", true, "OPen_SetLayout", "\"Layout\": 4"},
        {R"({"funcName":"Init","arguments":"{\"a\":1}"})", true, "Init", nullptr},
        {R"({"funcName":"x","arguments":null})", true, "x", nullptr},
        {R"({"funcName":"x","arguments":[1]})", true, "x", nullptr},
        {R"({"funcName":""})", true, "", nullptr},
        {R"({"funcName":"init"})", true, "init", nullptr},
        {R"({"funcName":7})", false, "", nullptr},
        {R"({"arguments":{}})", false, "", nullptr},
        {R"([{"funcName":"GetLayout"}])", false, "", nullptr},
        {"not json", false, "", nullptr},
        {"", false, "", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Seeding with "stale" shows that every path, failure included, overwrites both outputs
        // with the values listed in the table.
        std::string name = "stale", args = "stale";
        EXPECT_EQ(CParamParse::ParseWebRequest(c.text, name, args), c.ok);
        EXPECT_EQ(name, c.name);
        if (c.argsContain)
            EXPECT_NE(args.find(c.argsContain), std::string::npos) << args;
        else
            EXPECT_EQ(args, "");
    }
}

// The argument text is QJsonDocument's indented form, so it contains newlines and parses back to
// the same values.
TEST(ParseWebRequest, ArgumentsAreIndentedAndReparse)
{
    std::string name, args;
    ASSERT_TRUE(
        CParamParse::ParseWebRequest(R"({"funcName":"StartTalk","arguments":{"index":2,"talkMode":1}})", name, args));
    EXPECT_NE(args.find('\n'), std::string::npos);
    const QJsonObject back = QJsonDocument::fromJson(QByteArray::fromStdString(args)).object();
    EXPECT_EQ(back.value("index").toInt(), 2);
}

// ReadInt takes only whole numbers that fit in int: 7.0 gives 7, but 2.5 and 3000000000 give 0
// rather than the default. Strings, bools, null and missing keys give the default 9. Readll
// truncates toward zero (2.9 to 2, -2.9 to -2), gives 0 for 1e300 and gives the default for a
// string. ReadString returns the default for any non-string.
TEST(FieldReaders, TypesAndDefaults)
{
    const QJsonObject o = Obj(R"({"f":2.5,"s":"7","t":true,"n":null,"w":7.0,"neg":-3,"big":3000000000,
                                 "ms":1609459200123,"pos":2.9,"ng":-2.9,"str":"txt","num":5,"huge":1e300})");
    EXPECT_EQ(ReadInt(o, "f", 9), 0);
    EXPECT_EQ(ReadInt(o, "s", 9), 9);
    EXPECT_EQ(ReadInt(o, "t", 9), 9);
    EXPECT_EQ(ReadInt(o, "n", 9), 9);
    EXPECT_EQ(ReadInt(o, "w", 9), 7);
    EXPECT_EQ(ReadInt(o, "neg", 9), -3);
    EXPECT_EQ(ReadInt(o, "big", 9), 0);
    EXPECT_EQ(ReadInt(o, "missing", 9), 9);
    EXPECT_EQ(Readll(o, "ms", 0), 1609459200123LL);
    EXPECT_EQ(Readll(o, "pos", 0), 2);
    EXPECT_EQ(Readll(o, "ng", 0), -2);
    EXPECT_EQ(Readll(o, "huge", 5), 0);
    EXPECT_EQ(Readll(o, "str", 5), 5);
    EXPECT_EQ(ReadString(o, "str", "d"), "txt");
    EXPECT_EQ(ReadString(o, "num", "d"), "d");
    EXPECT_EQ(ReadString(o, "missing", "d"), "d");
}

// Each read writes one line with the reader's name and the key and value. The values of appKey,
// quvexToken, securityToken and validateCode never appear in clear, while storeName is logged as
// is.
TEST(FieldReaders, LogKeyAndValueNotWholeObjectAndMaskSecrets)
{
    LogCapture cap;
    const QJsonObject o = Obj(R"({"appKey":"APPKEY-PLAIN","quvexToken":"TOKEN-PLAIN","storeName":"Shop 1",
                                 "securityToken":"STS-PLAIN","validateCode":"VC-PLAIN"})");
    ReadString(o, "appKey", "");
    ReadString(o, "quvexToken", "");
    ReadString(o, "securityToken", "");
    ReadString(o, "validateCode", "");
    ReadString(o, "storeName", "");
    const std::string log = cap.All();
    // Five reads of five distinct keys must give exactly five lines.
    ASSERT_EQ(cap.Lines().size(), 5u) << log;
    for (const char *secret : {"APPKEY-PLAIN", "TOKEN-PLAIN", "STS-PLAIN", "VC-PLAIN"})
        EXPECT_EQ(log.find(secret), std::string::npos) << log;
    EXPECT_NE(log.find("ReadString"), std::string::npos) << log;
    EXPECT_NE(log.find("sKey=storeName, Value = Shop 1"), std::string::npos) << log;
    // One key per line, not the whole object.
    EXPECT_EQ(cap.Lines().back().find("appKey"), std::string::npos);
}

// The page repeats a channel's settings with every start: a key's value is
// logged when it is read the first time or differs from the one last logged
// for that key, whatever the reader; a key read as text and as a number
// (deviceType) counts as two.
TEST(FieldReaders, LogAValueOnlyWhenNewForItsKey)
{
    // Rows run in order against one capture, so each expectation depends on what earlier rows
    // logged. The last logged value per key is remembered across reads of different objects.
    LogCapture cap;
    enum class Reader { Text, Int, Long };
    struct Read {
        Reader reader;
        const char *key;
        const char *object;
        const char *logged; // the line's end, nullptr: no line
    };
    // Row 3 logs Shop 1 again because Shop 2 became the last logged value. storeId is a separate
    // key despite carrying the same value. appKey logs a new line when its hidden value changes,
    // even though both lines read "***".
    const Read reads[] = {
        {Reader::Text, "storeName", R"({"storeName":"Shop 1"})", "sKey=storeName, Value = Shop 1"},
        {Reader::Text, "storeName", R"({"storeName":"Shop 1"})", nullptr},
        {Reader::Text, "storeName", R"({"storeName":"Shop 2"})", "sKey=storeName, Value = Shop 2"},
        {Reader::Text, "storeName", R"({"storeName":"Shop 1"})", "sKey=storeName, Value = Shop 1"},
        {Reader::Text, "storeName", R"({})", "sKey=storeName, Value = "}, // the default is a value too
        {Reader::Text, "storeId", R"({"storeId":"Shop 1"})", "sKey=storeId, Value = Shop 1"},
        {Reader::Int, "channelNo", R"({"channelNo":1})", "sKey=channelNo, Value = 1"},
        {Reader::Int, "channelNo", R"({"channelNo":1})", nullptr},
        {Reader::Int, "channelNo", R"({"channelNo":2})", "sKey=channelNo, Value = 2"},
        {Reader::Int, "deviceType", R"({"deviceType":"2"})", "sKey=deviceType, Value = 0"},
        {Reader::Text, "deviceType", R"({"deviceType":"2"})", "sKey=deviceType, Value = 2"},
        {Reader::Int, "deviceType", R"({"deviceType":"2"})", nullptr},
        {Reader::Text, "deviceType", R"({"deviceType":"2"})", nullptr},
        {Reader::Long, "time", R"({"time":1700000000000})", "sKey=time, Value = 1700000000000"},
        {Reader::Long, "time", R"({"time":1700000000000})", nullptr},
        {Reader::Text, "appKey", R"({"appKey":"KEY-ONE"})", "sKey=appKey, Value = ***"},
        {Reader::Text, "appKey", R"({"appKey":"KEY-ONE"})", nullptr},
        {Reader::Text, "appKey", R"({"appKey":"KEY-TWO"})", "sKey=appKey, Value = ***"},
    };
    // lines holds the capture size after the last row that expected a line, so a row with no
    // expected line must leave the size unchanged.
    size_t lines = 0;
    int row = 0;
    for (const Read &read : reads) {
        SCOPED_TRACE(testing::Message() << "row " << row++ << ": " << read.object);
        const QJsonObject o = Obj(read.object);
        switch (read.reader) {
        case Reader::Text:
            ReadString(o, read.key, "");
            break;
        case Reader::Int:
            ReadInt(o, read.key, 0);
            break;
        case Reader::Long:
            Readll(o, read.key, 0);
            break;
        }
        const std::vector<std::string> &all = cap.Lines();
        if (!read.logged) {
            EXPECT_EQ(all.size(), lines) << all.back();
            continue;
        }
        ASSERT_EQ(all.size(), lines + 1);
        lines = all.size();
        const std::string &line = all.back();
        const std::string end = read.logged;
        // Only the line's end is compared, because its start carries other text such as the
        // reader's name.
        EXPECT_TRUE(line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0) << line;
    }
}

// ReadObject returns false for an empty source, a string, null or a missing key, and out keeps its
// earlier content. Only an object member makes it return true, after which out holds that member's
// keys.
TEST(ReadObject, OnlyObjectsAreCopied)
{
    const QJsonObject o = Obj(R"({"response":{"data":{}},"s":"x","n":null})");
    QJsonObject out = Obj(R"({"keep":1})");
    EXPECT_FALSE(CParamParse::ReadObject(QJsonObject(), out, "response"));
    EXPECT_FALSE(CParamParse::ReadObject(o, out, "s"));
    EXPECT_FALSE(CParamParse::ReadObject(o, out, "n"));
    EXPECT_FALSE(CParamParse::ReadObject(o, out, "missing"));
    EXPECT_TRUE(out.contains("keep"));
    EXPECT_TRUE(CParamParse::ReadObject(o, out, "response"));
    EXPECT_TRUE(out.contains("data"));
}

// The key match is case-sensitive. An empty or non-string value falls back to the default, just
// like a mismatched key.
TEST(ReadConfigValue, MatchesNameExactly)
{
    EXPECT_EQ(CParamParse::ReadConfigValue(Obj(R"({"key":"QV.DOMAIN","value":"v"})"), "qv.domain", "d"), "d");
    EXPECT_EQ(CParamParse::ReadConfigValue(Obj(R"({"key":"qv.domain","value":""})"), "qv.domain", "d"), "d");
    EXPECT_EQ(CParamParse::ReadConfigValue(Obj(R"({"key":"qv.domain","value":"v"})"), "qv.domain", "d"), "v");
    EXPECT_EQ(CParamParse::ReadConfigValue(Obj(R"({"key":"qv.domain","value":3})"), "qv.domain", "d"), "d");
}

// DecryptValue gives empty text both for empty input and for input that does not decrypt.
// TryDecryptValue tells the two apart: true for empty input, false for undecryptable input. It
// clears its output in both cases.
TEST(DecryptValue, EmptyAndNeverEncryptedGiveEmpty)
{
    EXPECT_EQ(CParamParse::DecryptValue(""), "");
    EXPECT_EQ(CParamParse::DecryptValue("plain text"), "");
    QString plain = "x";
    EXPECT_TRUE(CParamParse::TryDecryptValue("", plain));
    EXPECT_TRUE(plain.isEmpty());
    EXPECT_FALSE(CParamParse::TryDecryptValue("bm90IGVuY3J5cHRlZA==", plain));
    EXPECT_TRUE(plain.isEmpty());
}
