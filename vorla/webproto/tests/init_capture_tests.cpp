/*
 * Checks how CParamParse::ParseInitParam and ParseCaptureParam turn page JSON into stInitParam and
 * stCaptureParam, with one extra check on preview and playback validate codes. Each payload sits
 * under response.data, and init messages may also carry members beside response. Once per suite,
 * the WithConfig fixture asks CPublicConfig for an RSA key pair and wraps the public half in a
 * PageCipher, so Enc can make ciphertext that the parser must turn back into the plain value. Each
 * test first deletes Vorla.ini in the temporary app dir and is skipped when no openssl executable
 * is on the path. LogCapture checks that secrets stay out of the log.
 */
#include "CParamParse.h"

#include "AppDirFixture.h"

#include "CPublicConfig.h"
#include "CloudAddress.h"
#include "LogCapture.h"
#include "PageCipher.h"
#include "stCaptureParam.h"
#include "stInitParam.h"
#include "win32/Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The comma is added only when top is non-empty. Init("", "") gives {"response":{"data":{}}}, and
// Init(R"("layout":4)", "") gives {"layout":4,"response":{"data":{}}}.
QString Init(const QString &top, const QString &data)
{
    const QString sep = top.isEmpty() ? QString() : QStringLiteral(",");
    return QString(R"({%1%2"response":{"data":{%3}}})").arg(top, sep, data);
}

// Has no top-level members; Capture("") gives an empty data object, which the parser accepts.
QString Capture(const QString &data)
{
    return QString(R"({"response":{"data":{%1}}})").arg(data);
}

// The cipher lives for the whole suite. It is built after the base suite set-up and reset before
// the base tear-down, the reverse of construction order.
class WithConfig : public TemporaryAppDir {
protected:
    static void SetUpTestSuite()
    {
        TemporaryAppDir::SetUpTestSuite();
        // Stops after a fatal failure in the base suite set-up, so no key pair is generated on top
        // of it.
        if (HasFatalFailure())
            return;
        std::string pub, priv;
        CPublicConfig::GetInstance()->GenerateRsaKeyPair(pub, priv);
        // ASSERT only returns from this static function, so no PageCipher is built from an empty
        // key.
        ASSERT_FALSE(pub.empty());
        s_cipher = std::make_unique<PageCipher>(pub);
    }
    static void TearDownTestSuite()
    {
        // Released before the base suite tear-down runs, mirroring the set-up order.
        s_cipher.reset();
        TemporaryAppDir::TearDownTestSuite();
    }
    void SetUp() override
    {
        // Deleting the ini file before each test means no test starts with a file an earlier test
        // left behind.
        QFile::remove(s_dir->Path() + "/Vorla.ini");
        // Every test of these fixtures is skipped, not failed, when no openssl executable is found
        // on the path.
        if (QStandardPaths::findExecutable("openssl").isEmpty())
            GTEST_SKIP() << "openssl command line not installed";
    }

    // EXPECT is non-fatal: an empty ciphertext is flagged, but it is still returned, so the
    // calling test goes on and its own checks report the result.
    static QString Enc(const char *plain)
    {
        const QString c = s_cipher->Encrypt(plain);
        EXPECT_FALSE(c.isEmpty());
        return c;
    }

    // One variable is shared by both aliases below; each suite's set-up fills it and its tear-down
    // resets it.
    static inline std::unique_ptr<PageCipher> s_cipher;
};

using InitParam = WithConfig;
using CaptureParam = WithConfig;

} // namespace

// Pins the full default record, so any change to a default in stInitParam or in the parser shows
// up here.
TEST_F(InitParam, EmptyDataGivesDefaults)
{
    stInitParam p;
    ASSERT_TRUE(CParamParse::ParseInitParam(Init("", ""), &p));
    EXPECT_TRUE(p.type.isEmpty());
    EXPECT_TRUE(p.userName.isEmpty());
    EXPECT_EQ(p.videoLevel, 0);
    EXPECT_EQ(p.layout, 3);
    EXPECT_TRUE(p.isRecord);
    EXPECT_TRUE(p.showMainTool);
    EXPECT_TRUE(p.showSubTool);
    EXPECT_TRUE(p.supportTOVEK && p.supportNewPos && p.supportPick && p.supportChangLog && p.supportFastStream);
    EXPECT_EQ(p.isPtzRight, -1);
    EXPECT_FALSE(p.waterMark);
    EXPECT_FALSE(p.isEncrypt);
    EXPECT_EQ(p.Limited_start, 0);
    EXPECT_EQ(p.authAddr, DefaultCloudAuthAddr());
    EXPECT_EQ(p.platAddr, DefaultCloudPlatAddr());
}

TEST_F(InitParam, ShapeErrors)
{
    // Each text fails a different shape check: it is not JSON, it has no response member, or its
    // data is a string rather than an object.
    for (const char *text : {"not json", R"({"type":"vashe"})", R"({"type":"vashe","response":{"data":"x"}})"}) {
        SCOPED_TRACE(text);
        stInitParam p;
        EXPECT_FALSE(CParamParse::ParseInitParam(text, &p));
    }
}

// Layout 0 means take a saved layout. The value saved with a false second argument (5) wins over
// the one saved with true (7).
TEST_F(InitParam, LayoutZeroTakesSavedLiveViewLayout)
{
    CPublicConfig::GetInstance()->SetLayout(5, false);
    CPublicConfig::GetInstance()->SetLayout(7, true);
    stInitParam p;
    // layout and iWndType are read from the top level, beside response, not from data.
    ASSERT_TRUE(CParamParse::ParseInitParam(Init(R"("layout":0,"iWndType":1)", ""), &p));
    EXPECT_EQ(p.layout, 5);
    EXPECT_EQ(p.iWndType, 1);
    // Reuses p; the non-zero layout 4 is taken as given and replaces the 5 from the first parse.
    ASSERT_TRUE(CParamParse::ParseInitParam(Init(R"("layout":4)", ""), &p));
    EXPECT_EQ(p.layout, 4);
}

// data wins over the top level when both hold a usable value. Top "1" with data "0" gives no
// watermark. A non-string data userName (5) falls back to the top "top". waterMark counts only as
// a string: the number 1 is ignored, and "1" or "2" turn it on. supportPick is off only for 0, so
// both 5 and -1 keep it on.
TEST_F(InitParam, SwitchesFlagsAndPrecedence)
{
    struct Case {
        const char *top;
        const char *data;
        bool pick;
        bool waterMark;
        const char *user;
    } cases[] = {
        {"", R"("supportPick":0)", false, false, ""},
        {"", R"("supportPick":5)", true, false, ""},
        {"", R"("supportPick":-1)", true, false, ""},
        {R"("waterMark":"1")", R"("waterMark":"0")", true, false, ""},
        {R"("waterMark":"1")", "", true, true, ""},
        {R"("waterMark":1)", "", true, false, ""},
        {"", R"("waterMark":"2")", true, true, ""},
        {R"("userName":"top")", R"("userName":"data")", true, false, "data"},
        {R"("userName":"top")", R"("userName":5)", true, false, "top"},
    };
    // Each case gets a fresh record, so no value carries over from the case before.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.top) + " | " + c.data);
        stInitParam p;
        ASSERT_TRUE(CParamParse::ParseInitParam(Init(c.top, c.data), &p));
        EXPECT_EQ(p.supportPick, c.pick);
        EXPECT_EQ(p.waterMark, c.waterMark);
        EXPECT_EQ(p.userName, c.user);
    }
}

// Limits are taken only from numeric strings; 4294967296 (2^32) is kept without wrapping. A
// negative start, a too-large end, non-numeric text and a JSON number are all rejected. In each
// bad case here both fields are bad, and both stay 0.
TEST_F(InitParam, LimitsAreSeconds)
{
    struct Case {
        const char *data;
        qint64 start;
        qint64 end;
    } cases[] = {
        {R"("Limited_start":"1609430400","Limited_end":"4294967296")", 1609430400, 4294967296LL},
        {R"("Limited_start":"-5","Limited_end":"1609430400000")", 0, 0},
        {R"("Limited_start":"abc","Limited_end":1609430400)", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data);
        stInitParam p;
        ASSERT_TRUE(CParamParse::ParseInitParam(Init("", c.data), &p));
        EXPECT_EQ(p.Limited_start, c.start);
        EXPECT_EQ(p.Limited_end, c.end);
    }
}

TEST_F(InitParam, CloudAddresses)
{
    struct Case {
        const char *data;
        const char *auth; // nullptr: the default
        const char *plat;
    } cases[] = {
        {R"("configs":[],"QUVEX_AuthAddr":"https://a.example.com","QUVEX_PlatAddr":"https://p.example.com")", nullptr,
         nullptr},
        {R"("configs":[{"key":"qv.domain","value":"https://p1.example.com"},{"key":"qv.domain","value":"https://p2.example.com"},
                       {"key":"qv.domain","value":""},{"key":"biz.vashe.apiPrefix","value":"https://x.example.com"},3])",
         nullptr, "https://p2.example.com"},
        {R"("configs":"[]","QUVEX_AuthAddr":"https://a.example.com","QUVEX_PlatAddr":"https://p.example.com")",
         "https://a.example.com", "https://p.example.com"},
        {R"("configs":[{"key":"qv.authDomain","value":"https://a.example.com"}])", "https://a.example.com", nullptr},
        // Addresses that would receive the token in clear, or go nowhere sensible, count as absent.
        {R"("QUVEX_AuthAddr":"http://a.example.com","QUVEX_PlatAddr":"open.example.com")", nullptr, nullptr},
        {R"("QUVEX_AuthAddr":"https://","QUVEX_PlatAddr":"file:///etc/passwd")", nullptr, nullptr},
        {R"("configs":[{"key":"qv.domain","value":"https://good.example.com"},{"key":"qv.domain","value":"http://evil.example.com"}])",
         nullptr, "https://good.example.com"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data);
        stInitParam p;
        ASSERT_TRUE(CParamParse::ParseInitParam(Init("", c.data), &p));
        // A rejected or absent address must fall back to the default address, not to an empty
        // string.
        EXPECT_EQ(p.authAddr, c.auth ? QString(c.auth) : DefaultCloudAuthAddr());
        EXPECT_EQ(p.platAddr, c.plat ? QString(c.plat) : DefaultCloudPlatAddr());
    }
}

// With isEncrypt 0, appKey and quvexToken are copied verbatim. With 1, each is decrypted from
// ciphertext made by Enc with the suite key.
TEST_F(InitParam, CredentialsPlainAndEncrypted)
{
    stInitParam plain;
    ASSERT_TRUE(CParamParse::ParseInitParam(Init("", R"("isEncrypt":0,"appKey":"ak","quvexToken":"tok")"), &plain));
    EXPECT_EQ(plain.appKey, "ak");
    EXPECT_EQ(plain.quvexToken, "tok");

    stInitParam enc;
    const QString data =
        QString(R"("isEncrypt":1,"appKey":"%1","quvexToken":"%2")").arg(Enc("app-key-1"), Enc("token-2"));
    ASSERT_TRUE(CParamParse::ParseInitParam(Init("", data), &enc));
    EXPECT_TRUE(enc.isEncrypt);
    EXPECT_EQ(enc.appKey, "app-key-1");
    EXPECT_EQ(enc.quvexToken, "token-2");

    // Absent or empty keys are no failure.
    stInitParam none;
    ASSERT_TRUE(CParamParse::ParseInitParam(Init("", R"("isEncrypt":1,"appKey":"")"), &none));
    EXPECT_TRUE(none.appKey.isEmpty());
    EXPECT_TRUE(none.quvexToken.isEmpty());
}

// Any credential that cannot be decrypted fails the whole parse. The three cases are a ciphertext
// with one byte altered, plain text where isEncrypt promises ciphertext, and a good appKey paired
// with a token cut to 40 characters. An empty or absent key, by contrast, is accepted.
TEST_F(InitParam, UndecryptableCredentialFailsTheParse)
{
    QString good = Enc("app-key-1");
    // The ciphertext is decoded, altered and re-encoded, so it stays valid base64 and only
    // decryption can reject it.
    QByteArray raw = QByteArray::fromBase64(good.toLatin1());
    raw[10] = static_cast<char>(raw[10] ^ 0x5a);
    const QString corrupted = QString::fromLatin1(raw.toBase64());
    const QString cases[] = {
        QString(R"("isEncrypt":1,"appKey":"%1")").arg(corrupted),
        QString(R"("isEncrypt":1,"quvexToken":"never-encrypted")"),
        QString(R"("isEncrypt":1,"appKey":"%1","quvexToken":"%2")").arg(good, corrupted.left(40)),
    };
    for (const QString &data : cases) {
        SCOPED_TRACE(data.toStdString());
        stInitParam p;
        EXPECT_FALSE(CParamParse::ParseInitParam(Init("", data), &p));
    }
}

// Even encrypted storage keys in an init message are dropped; only ParseCaptureParam fills
// accessKeyId and accessKeySecret, as the CaptureParam tests below show.
TEST_F(InitParam, StorageKeysOfInitAreNotKept)
{
    stInitParam p;
    const QString data = QString(R"("accessKeyId":"%1","accessKeySecret":"%2")").arg(Enc("id"), Enc("secret"));
    ASSERT_TRUE(CParamParse::ParseInitParam(Init("", data), &p));
    EXPECT_TRUE(p.accessKeyId.isEmpty());
    EXPECT_TRUE(p.accessKeySecret.isEmpty());
}

// Plain credentials, including accessToken, are parsed while LogCapture records all output, and
// each secret is searched for anywhere in the captured text.
TEST_F(InitParam, SecretsNeverReachTheLog)
{
    LogCapture cap;
    stInitParam p;
    ASSERT_TRUE(CParamParse::ParseInitParam(
        Init("", R"("isEncrypt":0,"appKey":"APPKEY-PLAIN","quvexToken":"TOKEN-PLAIN","accessToken":"ACCESS-PLAIN")"),
        &p));
    const std::string log = cap.All();
    for (const char *secret : {"APPKEY-PLAIN", "TOKEN-PLAIN", "ACCESS-PLAIN"})
        EXPECT_EQ(log.find(secret), std::string::npos) << log;
    // One line per key read, never the whole object.
    for (const auto &line : cap.Lines())
        EXPECT_EQ(line.find("response"), std::string::npos) << line;
}

// Capture defaults differ from init: channelNo and devType start at -1, captureMode at 0 and cname
// at false.
TEST_F(CaptureParam, EmptyDataAndShapeErrors)
{
    stCaptureParam p;
    ASSERT_TRUE(CParamParse::ParseCaptureParam(Capture(""), &p));
    EXPECT_TRUE(p.accessKeyId.isEmpty() && p.bucket.isEmpty() && p.deviceSerial.isEmpty());
    EXPECT_FALSE(p.cname);
    EXPECT_EQ(p.captureMode, 0);
    EXPECT_EQ(p.channelNo, -1);
    EXPECT_EQ(p.devType, -1);

    // None of these texts has the response.data path. stsType is preset so the check can show that
    // a failed parse leaves the record untouched.
    for (const char *text : {"x", R"({"response":{}})", R"({"data":{}})"}) {
        stCaptureParam q;
        q.stsType = "keep";
        EXPECT_FALSE(CParamParse::ParseCaptureParam(text, &q));
        EXPECT_EQ(q.stsType, "keep");
    }
}

// The access keys, bucket, object, endpoint and domain arrive encrypted and come back as plain
// text. securityToken, stsType and deviceSerial are taken as they are. tenantId arrives as the
// number 77 and is stored as the string "77".
TEST_F(CaptureParam, ValuesDecryptedAndTyped)
{
    const QString data =
        QString(R"("accessKeyId":"%1","accessKeySecret":"%2","securityToken":"sts","bucket":"%3","object":"%4",
                   "endpoint":"%5","domain":"%6","stsType":"ws","cname":1,"captureMode":2,"channelNo":3,
                   "deviceSerial":"D123","devType":4,"tenantId":77)")
            .arg(Enc("kid"), Enc("ksecret"), Enc("bkt"), Enc("pics/"), Enc("https://oss.example.com"),
                 Enc("cdn.example.com"));
    stCaptureParam p;
    ASSERT_TRUE(CParamParse::ParseCaptureParam(Capture(data), &p));
    EXPECT_EQ(p.accessKeyId, "kid");
    EXPECT_EQ(p.accessKeySecret, "ksecret");
    EXPECT_EQ(p.securityToken, "sts");
    EXPECT_EQ(p.bucket, "bkt");
    EXPECT_EQ(p.object, "pics/");
    EXPECT_EQ(p.endpoint, "https://oss.example.com");
    EXPECT_EQ(p.domain, "cdn.example.com");
    EXPECT_EQ(p.stsType, "ws");
    EXPECT_TRUE(p.cname);
    EXPECT_EQ(p.captureMode, 2);
    EXPECT_EQ(p.channelNo, 3);
    EXPECT_EQ(p.deviceSerial, "D123");
    EXPECT_EQ(p.devType, 4);
    EXPECT_EQ(p.tenantId, "77");
}

// Mismatched types keep defaults without failing the parse. cname counts only as a number, so true
// is ignored; channelNo and devType ignore a string or null; a plain bucket does not decrypt and
// stays empty.
TEST_F(CaptureParam, OddTypesKeepDefaults)
{
    stCaptureParam p;
    ASSERT_TRUE(CParamParse::ParseCaptureParam(
        Capture(R"("bucket":"never-encrypted","cname":true,"channelNo":"3","devType":null)"), &p));
    EXPECT_TRUE(p.bucket.isEmpty()); // a plain value does not decrypt
    EXPECT_FALSE(p.cname);
    EXPECT_EQ(p.channelNo, -1);
    EXPECT_EQ(p.devType, -1);
    // Reuses p: channelNo 2.5 becomes 0, neither 2 nor 3, and tenantId also accepts a string as it
    // is.
    ASSERT_TRUE(CParamParse::ParseCaptureParam(Capture(R"("channelNo":2.5,"tenantId":"t-1")"), &p));
    EXPECT_EQ(p.channelNo, 0);
    EXPECT_EQ(p.tenantId, "t-1");
}

// A serial holding a slash, a backslash, a parent reference, a newline, NUL or U+0085 fails the
// whole parse. The stsType from the same message is then not applied, and deviceSerial stays
// empty.
TEST_F(CaptureParam, SerialThatCouldEscapeTheObjectKeyIsRefused)
{
    const char *bad[] = {R"("deviceSerial":"../x")", R"("deviceSerial":"a/b")",      R"("deviceSerial":"a\\b")",
                         R"("deviceSerial":"a\nb")", R"("deviceSerial":"a\u0000b")", R"("deviceSerial":"a\u0085b")"};
    for (const char *data : bad) {
        SCOPED_TRACE(data);
        stCaptureParam p;
        p.stsType = "keep";
        EXPECT_FALSE(CParamParse::ParseCaptureParam(Capture(QString(data) + R"(,"stsType":"ws")"), &p));
        EXPECT_EQ(p.stsType, "keep");
        EXPECT_TRUE(p.deviceSerial.isEmpty());
    }
    stCaptureParam ok;
    // Letters, digits, dash, dot and underscore pass through unchanged.
    ASSERT_TRUE(CParamParse::ParseCaptureParam(Capture(R"("deviceSerial":"AB-12.x_y")"), &ok));
    EXPECT_EQ(ok.deviceSerial, "AB-12.x_y");
}

// Only plain-text fields are sent here, so any logging of their values would show up in the
// captured text.
TEST_F(CaptureParam, CredentialsNeverReachTheLog)
{
    LogCapture cap;
    stCaptureParam p;
    ASSERT_TRUE(
        CParamParse::ParseCaptureParam(Capture(R"("securityToken":"STS-PLAIN","accessKeyId":"KID-PLAIN")"), &p));
    const std::string log = cap.All();
    EXPECT_EQ(log.find("STS-PLAIN"), std::string::npos) << log;
    EXPECT_EQ(log.find("KID-PLAIN"), std::string::npos) << log;
}

// Without codeIsEncrypt, the validate code is decrypted with the page key. Unlike init
// credentials, a bad code does not fail the parse.
TEST_F(WithConfig, PreviewValidateCodeEncryptedByThePage)
{
    stCameraInfo c;
    const QString text =
        QString(R"({"response":{"data":{"validateCode":"%1","deviceSerial":"D"}}})").arg(Enc("ABCDEF"));
    ASSERT_TRUE(CParamParse::ParsePreviewParam(text, &c));
    EXPECT_EQ(c.strValidateCode, "ABCDEF");
    // A corrupted code becomes empty; the play goes on and fails at the stream.
    QByteArray raw = QByteArray::fromBase64(Enc("ABCDEF").toLatin1());
    // Flipping the low bit of one byte keeps the base64 valid, so only decryption can reject it.
    raw[20] = static_cast<char>(raw[20] ^ 1);
    stCameraInfo d;
    ASSERT_TRUE(CParamParse::ParsePlaybackParam(
        QString(R"({"response":{"data":{"validateCode":"%1"}}})").arg(QString::fromLatin1(raw.toBase64())), &d));
    EXPECT_TRUE(d.strValidateCode.isEmpty());
}
