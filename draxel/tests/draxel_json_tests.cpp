/*
 * Tests for the request readers ParseSetFrame and UrlDecode, for masking of logged text, and for
 * MakePipeId. Each FrameCase or DecodeCase row is a single gtest instance named after its name
 * field. A frame row gives ParseSetFrame a text and checks its verdict and the fields it sets. A
 * decode row gives UrlDecode a text and checks either that the output equals the input exactly or
 * that its "arguments" member matches the expected compact JSON.
 */
#include "DraxelJson.h"

#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

// embed and destroyPre are checked only for accepted rows; refused rows carry false, which is
// never read.
struct FrameCase {
    const char *name;
    const char *json;
    bool accepted;
    bool embed;
    bool destroyPre;
};

class ParseSetFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ParseSetFrameTest, ReadsTheRequest)
{
    const FrameCase &c = GetParam();
    ST_FRAME_REQ req;
    // 99 is a sentinel: an accepted request must overwrite it with 1, and a refused one must leave
    // it unchanged.
    req.iExeType = 99;
    EXPECT_EQ(ParseSetFrame(QString::fromUtf8(c.json), req), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(req.iExeType, 1);
        EXPECT_EQ(req.bEmbed, c.embed);
        EXPECT_EQ(req.bDestroyPre, c.destroyPre);
    } else {
        EXPECT_EQ(req.iExeType, 99) << "a refused request leaves the record alone";
    }
}

// Absent keys read as true, but a present key that is not a JSON bool reads as false (embed 1,
// destroyPre "yes"). Text that is not a JSON object, or a missing, non-string or other ocxName, is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Frames, ParseSetFrameTest,
    ::testing::Values(FrameCase{"Default", R"({"destroyPre":true,"embed":true,"ocxName":"preview"})", true, true, true},
                      FrameCase{"KeysAbsent", R"({"ocxName":"preview"})", true, true, true},
                      FrameCase{"EmbedOff", R"({"ocxName":"preview","embed":false})", true, false, true},
                      FrameCase{"EmbedNumberIsNotBool", R"({"ocxName":"preview","embed":1})", true, false, true},
                      FrameCase{"DestroyPreString", R"({"ocxName":"preview","destroyPre":"yes"})", true, true, false},
                      FrameCase{"NotJson", "ocxName=preview", false, false, false},
                      FrameCase{"Empty", "", false, false, false},
                      FrameCase{"Array", R"(["preview"])", false, false, false},
                      FrameCase{"NoOcxName", R"({"embed":true})", false, false, false},
                      FrameCase{"OcxNameWrongType", R"({"ocxName":5})", false, false, false},
                      FrameCase{"OtherOcxName", R"({"ocxName":"playback"})", false, false, false}),
    [](const ::testing::TestParamInfo<FrameCase> &info) { return std::string(info.param.name); });

// Rows whose expectedArguments is null require UrlDecode to return the input unchanged.
struct DecodeCase {
    const char *name;
    const char *input;
    const char *expectedArguments; // compact JSON of "arguments" after decoding; null: text unchanged
};

class UrlDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(UrlDecodeTest, DecodesArguments)
{
    const DecodeCase &c = GetParam();
    const QString input = QString::fromUtf8(c.input);
    const QString out = UrlDecode(input);
    // The output must match the input exactly, not merely as equivalent JSON.
    if (!c.expectedArguments) {
        EXPECT_EQ(out, input);
        return;
    }
    QJsonDocument doc = QJsonDocument::fromJson(out.toUtf8());
    ASSERT_TRUE(doc.isObject()) << out.toStdString();
    // Comparing compact serializations makes the check independent of the indentation UrlDecode
    // writes.
    EXPECT_EQ(QJsonDocument(doc.object().value("arguments").toObject()).toJson(QJsonDocument::Compact).toStdString(),
              std::string(c.expectedArguments));
    // Rewriting "arguments" must keep the other members, here funcName.
    EXPECT_EQ(doc.object().value("funcName").toString(), QStringLiteral("StartPreview"));
    // A newline shows the output was written out again in indented form rather than passed
    // through.
    EXPECT_TRUE(out.contains('\n')) << "written out indented";
}

// A string that is already plain JSON is parsed as it stands, keeping its literal %. Malformed
// escapes stay literal inside text that still parses. A decoded array becomes an empty object.
// Arguments that are missing, already an object, a number, or decode to non-JSON leave the whole
// text unchanged, as does a top-level array.
INSTANTIATE_TEST_SUITE_P(
    Requests, UrlDecodeTest,
    ::testing::Values(
        DecodeCase{"EncodedObject", R"({"funcName":"StartPreview","arguments":"%7B%22iWndIndex%22%3A2%7D"})",
                   R"({"iWndIndex":2})"},
        DecodeCase{"Utf8InsideEncoding",
                   R"({"funcName":"StartPreview","arguments":"%7B%22name%22%3A%22%E9%97%A8%E5%BA%97%22%7D"})",
                   "{\"name\":\"\xE9\x97\xA8\xE5\xBA\x97\"}"},
        DecodeCase{"PlainJsonString", R"({"funcName":"StartPreview","arguments":"{\"a\":\"100%\"}"})",
                   R"({"a":"100%"})"},
        DecodeCase{"ArrayBecomesEmptyObject", R"({"funcName":"StartPreview","arguments":"%5B1%2C2%5D"})", "{}"},
        DecodeCase{"NotJson", "funcName=StartPreview", nullptr},
        DecodeCase{"NoArguments", R"({"funcName":"StartPreview"})", nullptr},
        DecodeCase{"ArgumentsAlreadyObject", R"({"funcName":"StartPreview","arguments":{"a":1}})", nullptr},
        DecodeCase{"ArgumentsNumber", R"({"funcName":"StartPreview","arguments":7})", nullptr},
        DecodeCase{"DecodedNotJson", R"({"funcName":"StartPreview","arguments":"%7B%22a%22"})", nullptr},
        DecodeCase{"MalformedEscapeKeptLiterally",
                   R"({"funcName":"StartPreview","arguments":"%7B%22a%22%3A%22x%ZZ%2%22%7D"})", R"({"a":"x%ZZ%2"})"},
        DecodeCase{"BadPercentEncoding", R"({"funcName":"StartPreview","arguments":"%ZZ%7"})", nullptr},
        DecodeCase{"TopLevelArray", R"([{"arguments":"%7B%7D"}])", nullptr}),
    [](const ::testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

// Arguments percent-encoded twice decode once to text that is not JSON; the
// logged text still shows no secret.
TEST(UrlDecodeLog, TwiceEncodedSecretsAreMaskedInTheLog)
{
    // The capture collects log lines until Stop is called.
    suite::LogCapture log;
    // {"accessToken":"tw1ce-secret"}, percent-encoded twice.
    const QString twice = QStringLiteral(
        R"({"funcName":"StartPreview","arguments":"%257B%2522accessToken%2522%253A%2522tw1ce-secret%2522%257D"})");
    // One decoding pass leaves percent-encoded text that is not JSON, so the input comes back
    // unchanged.
    EXPECT_EQ(UrlDecode(twice), twice);
    log.Stop();
    // At least one line must be logged, so the loop below cannot pass vacuously.
    ASSERT_GT(log.Size(), 0u);
    for (const std::string &line : log.Texts())
        EXPECT_EQ(line.find("tw1ce-secret"), std::string::npos) << line;
}

// Two calls must differ, and each result must be 38 characters long, braced at both ends and
// already upper case.
TEST(PipeId, IsAnUpperCaseBracedGuid)
{
    const QString a = MakePipeId();
    const QString b = MakePipeId();
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), 38);
    EXPECT_TRUE(a.startsWith('{') && a.endsWith('}'));
    EXPECT_EQ(a, a.toUpper());
}

} // namespace
