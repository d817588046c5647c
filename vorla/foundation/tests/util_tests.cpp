/*
 * Tests the text conversions, the array holder, pen creation, Base64, cloud-address checking and
 * CTimePrint's timing reports, mostly as tables whose failure message names the input. The
 * TimedLog fixture swaps the tick source for m_now, so elapsed times are exactly what a test adds.
 * It also collects the OpCountTimes module's log lines into two lists and records anything Qt's
 * message handler receives. TearDown undoes SetUp in reverse order, so each test starts from the
 * real clock and an empty record.
 */
#include "CBase64.h"
#include "CTimePrint.h"
#include "CloudAddress.h"
#include "Utils.h"
#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"
#include "win32/Clock.h"
#include "win32/CodePage.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

TEST(Conversions, Table)
{
    // Pairs raw UTF-8 input, possibly null, with the exact bytes Fun_Utf8ToAnsi must return.
    struct Case {
        const char *in;
        std::string ansi;
    } cases[] = {
        {nullptr, ""},
        {"", ""},
        {"abc", "abc"},
        {"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"}, // 中文: the local page is UTF-8
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},                                    // invalid UTF-8 becomes U+FFFD
        {"\xE4\xB8", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // cut sequence
    };
    for (const auto &c : cases)
        EXPECT_EQ(Fun_Utf8ToAnsi(c.in), c.ansi) << (c.in ? c.in : "(null)");
    EXPECT_EQ(Fun_Utf8ToWide("\xE4\xB8\xAD"), std::wstring(L"\u4E2D"));
    // A null input yields an empty result rather than a failure.
    EXPECT_EQ(Fun_Utf8ToWide(nullptr), std::wstring());
    EXPECT_EQ(Fun_WideToAnsi(nullptr), "");
    EXPECT_EQ(Fun_WideToAnsi(L""), "");
    EXPECT_EQ(Fun_WideToAnsi(L"x\u4E2D"), "x\xE4\xB8\xAD");

    // GB2312 files round-trip through the code-page layer.
    std::string gb = win32::FromWide(win32::CP_GB2312, Fun_Utf8ToWide("\xE4\xB8\xAD\xE6\x96\x87"));
    // The code-page layer gives four bytes here for the six UTF-8 input bytes.
    EXPECT_EQ(gb, "\xD6\xD0\xCE\xC4");
    // Going back through wide text and Fun_WideToAnsi must restore the original UTF-8 bytes.
    EXPECT_EQ(Fun_WideToAnsi(win32::ToWide(win32::CP_GB2312, gb).c_str()), "\xE4\xB8\xAD\xE6\x96\x87");
}

TEST(Conversions, ArrayHolderAndPen)
{
    char *buf = new char[8];
    {
        smart_ptr_for_array<char> holder(&buf);
    }
    EXPECT_EQ(buf, nullptr);
    wchar_t *none = nullptr;
    {
        // Destroying a holder over a null pointer must neither free nor crash.
        smart_ptr_for_array<wchar_t> holder(&none); // nothing to free
    }
    QPen pen = Fun_CreatePen(0x00FFFFFF, 2);
    EXPECT_EQ(pen.color(), QColor(Qt::white));
    EXPECT_EQ(pen.width(), 2);
    // With the 0x00BBGGRR layout the low byte is red, so 0x000000FF gives (255, 0, 0).
    EXPECT_EQ(Fun_CreatePen(0x000000FF, 1).color(), QColor(255, 0, 0)); // 0x00BBGGRR
}

TEST(Base64, EncodeAndDecode)
{
    // 16 bytes covers the longest result below: four characters plus the terminator.
    char out[16];
    // Empty input returns 0 and still writes a terminator, so out compares equal to "".
    EXPECT_EQ(CBase64::EncodeBase64(reinterpret_cast<const unsigned char *>(""), 0, out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(CBase64::EncodeBase64(reinterpret_cast<const unsigned char *>("abc"), 3, out), 4);
    EXPECT_STREQ(out, "YWJj");
    // One byte is padded to a full quartet: "a" becomes "YQ==", length 4.
    EXPECT_EQ(CBase64::EncodeBase64(reinterpret_cast<const unsigned char *>("a"), 1, out), 4);
    EXPECT_STREQ(out, "YQ==");
    EXPECT_EQ(CBase64::EncodeBase64(nullptr, 3, out), -1);
    EXPECT_EQ(CBase64::EncodeBase64(reinterpret_cast<const unsigned char *>("a"), -1, out), -1);
    // A null output buffer still returns the encoded length: 2 bytes give 4 characters.
    EXPECT_EQ(CBase64::EncodeBase64(reinterpret_cast<const unsigned char *>("ab"), 2, nullptr), 4);
    // The string is built with an explicit length of 3, so the leading zero byte is encoded rather
    // than ending the input.
    EXPECT_EQ(CBase64::Encode(std::string("\0\xFF\xFE", 3)), "AP/+");

    struct Case {
        std::string text;
        bool ok;
        std::string bytes;
    } cases[] = {
        {"", true, ""},
        {"YWJj", true, "abc"},
        {"YQ==", true, "a"},
        {"YWI=", true, "ab"},
        {"YW\r\nJj\n", true, "abc"}, // line breaks of PEM-style text
        {"AP/+", true, std::string("\0\xFF\xFE", 3)},
        {"YQ", false, ""},  // no padding
        {"YQ=", false, ""}, // short padding
        {"Y===", false, ""},
        {"YQ==YQ==", false, ""}, // data after padding
        {"YW-j", false, ""},     // URL alphabet is not ours
        {"YWJ", false, ""},
    };
    for (const auto &c : cases) {
        std::string bytes;
        // The bytes are compared only when Decode succeeds; their content after a rejection is not
        // checked.
        EXPECT_EQ(CBase64::Decode(c.text, &bytes), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(bytes, c.bytes) << c.text;
        }
    }
}

TEST(CloudAddress, OnlyHttpsWithHost)
{
    // Every rejected input must yield exactly this fallback, so the failing cases all expect it.
    const QString fb = QStringLiteral("https://fallback.example");
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"https://open.example.com", "https://open.example.com"},
        {"  https://open.example.com/api ", "https://open.example.com/api"},
        {"HTTPS://Open.Example.com", "HTTPS://Open.Example.com"},
        {"https://10.0.0.1:8443", "https://10.0.0.1:8443"},
        {"", "https://fallback.example"},
        {"open.example.com", "https://fallback.example"}, // no scheme: absent
        {"http://open.example.com", "https://fallback.example"},
        {"ftp://open.example.com", "https://fallback.example"},
        {"https://", "https://fallback.example"},
        {"https:///path", "https://fallback.example"},
        {"https://user:pw@open.example.com", "https://fallback.example"},
        {"https://a.example\n[Quvex]", "https://fallback.example"},
        {"https://a b.example", "https://fallback.example"},
        {"//open.example.com", "https://fallback.example"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckedCloudAddress(QString::fromUtf8(c.in), fb), QString::fromUtf8(c.out)) << c.in;
    // The built-in defaults must meet the same https rule.
    EXPECT_TRUE(DefaultCloudAuthAddr().startsWith("https://"));
    EXPECT_TRUE(DefaultCloudPlatAddr().startsWith("https://"));
}

namespace {

class TimedLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Elapsed times become exact: only the test's own additions to m_now move the clock.
        win32::SetTickSourceForTest([this] { return m_now; });
        // m_lines keeps only INFO report lines, while m_all keeps the module's lines at any level,
        // for the line-break checks.
        m_log.emplace([this](const suite::LogLine &line) {
            if (line.module == "OpCountTimes" && line.level == TRESSIC_INFO)
                m_lines.push_back(line.text);
            if (line.module == "OpCountTimes")
                m_all.push_back(line.text);
            return false; // kept in the two lists below
        });
        // Every Qt debug or warning message lands in s_qtMessages, which the line-break test needs
        // to stay empty.
        m_previousHandler = qInstallMessageHandler(&TimedLog::RecordQtMessage);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previousHandler);
        // The list is static, so it must be cleared or it leaks into the next test.
        s_qtMessages.clear();
        m_log.reset();
        win32::SetTickSourceForTest(nullptr);
    }
    static void RecordQtMessage(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        s_qtMessages.push_back(text.toStdString());
    }
    // Starting at 1000 leaves room for BeginAt(m_now - 40) without wrapping below zero.
    uint64_t m_now = 1000;
    std::vector<std::string> m_lines; // the report lines
    std::vector<std::string> m_all;   // every line of the module
    std::optional<suite::LogCapture> m_log;
    QtMessageHandler m_previousHandler = nullptr;
    // Static because a Qt message handler is a plain function with no object to write to.
    static std::vector<std::string> s_qtMessages;
};

} // namespace

TEST_F(TimedLog, ScopeReportsOnlyAboveThreshold)
{
    {
        CTimePrint idle;
    } // default scope: not armed
    {
        // A report needs more than the threshold: with no time passing, 0 ms is not above 0, so
        // nothing is logged.
        CTimePrint same(12, "CPublicConfig::WriteConfigFile", "ZLEM", 0);
    } // 0 ms is not above 0
    EXPECT_TRUE(m_lines.empty());
    {
        CTimePrint scope(12, "CPublicConfig::WriteConfigFile", "ZLEM", 0);
        // 7 ms is above the threshold 0, so the destructor logs one line with "Spend Time: 7".
        m_now += 7;
    }
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_NE(
        m_lines[0].find("Exit function:CPublicConfig::WriteConfigFile, lineNo = 12, str_logger_=ZLEM, Spend Time: 7"),
        std::string::npos);
}

TEST_F(TimedLog, MemberScopeSteps)
{
    CTimePrint t;
    t.Begin("OpenStream", "C123", 2);
    int spent = -1;
    ASSERT_TRUE(t.GetSpendTime(spent));
    EXPECT_EQ(spent, 0);
    t.PrintCountTimes(); // 0 ms reaches the threshold 0
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_NE(m_lines[0].find("Exit function:OpenStream Serial=C123 chanNo=2, lineNo = 0, Spend Time: 0"),
              std::string::npos);

    // The start is 40 ms back; after the 5 ms below the total is 45, and printing does not reset
    // it.
    t.BeginAt("Play", "C1", 1, m_now - 40);
    m_now += 5;
    t.PrintCountTimes();
    t.GetSpendTime(spent);
    EXPECT_EQ(spent, 45);
    // ClearSpendTime sets the elapsed time back to 0.
    t.ClearSpendTime();
    t.GetSpendTime(spent);
    EXPECT_EQ(spent, 0);
    m_now += 100;
    m_lines.clear();
    // Disarmed once reported: no further line, not even from the destructor.
    t.PrintCountTimes();
    EXPECT_TRUE(m_lines.empty());
}

std::vector<std::string> TimedLog::s_qtMessages;

// A label carries outside values (a device serial): whatever it holds, a
// report starts no line of its own anywhere, and nothing goes raw to
// standard error.
TEST_F(TimedLog, ALabelWithLineBreaksForgesNoLine)
{
    CTimePrint t;
    // The serial contains CR and LF; the report must escape them, not start a new log line.
    t.Begin("OpenStream", "C1\n2026-01-01 00:00:00.000 [0x1] INFO  CVorla - forged\r\nx", 2);
    m_now += 3;
    t.PrintCountTimes();
    {
        CTimePrint scope(5, "Scope\nforged", "ZLEM", 0);
        m_now += 2;
    }
    // Two reports are expected: one from PrintCountTimes (3 ms) and one from the scope's
    // destructor (2 ms above 0).
    ASSERT_EQ(m_lines.size(), 2u);
    EXPECT_FALSE(m_all.empty());
    for (const std::string &line : m_all) {
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        EXPECT_NE(line.find("Spend Time:"), std::string::npos) << line;
    }
    // The newline appears as the two characters backslash and n.
    EXPECT_NE(m_lines[0].find("Serial=C1\\n2026-01-01"), std::string::npos) << m_lines[0];
    // gtest streams the message only on failure, when the list is non-empty, so front() is valid
    // there.
    EXPECT_TRUE(s_qtMessages.empty()) << s_qtMessages.front();
}

TEST_F(TimedLog, ClockGoingNowhereDoesNotUnderflow)
{
    CTimePrint t;
    // The elapsed time is clamped to 0 rather than wrapping to a huge unsigned value.
    t.BeginAt("X", "S", 0, m_now + 50); // a start later than now
    t.PrintCountTimes();
    int spent = -1;
    t.GetSpendTime(spent);
    EXPECT_EQ(spent, 0);
    m_lines.clear();
    {
        CTimePrint scope(1, "Y", "ZLEM", 0);
        // BeginAt on an armed scope replaces its start; with a future start, the destructor
        // reports nothing.
        scope.BeginAt("Y", "S", 0, m_now + 50);
    }
    EXPECT_TRUE(m_lines.empty()); // no huge time from a wrapped subtraction
}
