#include "CLayoutSwitchLedger.h"
#include "CNameTable.h"
#include "CParamParse.h"
#include "CRepeatFilter.h"
#include "CSentEventNotes.h"
#include "CTalkGate.h"
#include "PageDays.h"
#include "PageText.h"

#include "win32/Clock.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// Which commands of a flood see a newer switch ahead: switches replace each
// other up to the next barrier, never across one, and the one shown is the
// last before that barrier.
TEST(LayoutSwitchLedger, NewerSwitchOnlyUpToTheNextBarrier)
{
    using Role = CLayoutSwitchLedger::Role;
    CLayoutSwitchLedger ledger;
    // Turns 1..12: switch 4, start, switch 9, mode change, start, switch 1,
    // query, switch 6, barrier, barrier, switch 2, start.
    const struct {
        Role role;
        int kind;
    } arrivals[] = {{Role::Switch, 4},  {Role::Free, 0},    {Role::Switch, 9}, {Role::Barrier, 0},
                    {Role::Free, 0},    {Role::Switch, 1},  {Role::Free, 0},   {Role::Switch, 6},
                    {Role::Barrier, 0}, {Role::Barrier, 0}, {Role::Switch, 2}, {Role::Free, 0}};
    for (size_t i = 0; i < std::size(arrivals); ++i)
        EXPECT_EQ(ledger.Arrived(arrivals[i].role, arrivals[i].kind), i + 1);
    const struct {
        uint64_t turn;
        bool newer;
        int kind;
    } cases[] = {
        {0, false, 0},                                  // not from the link
        {1, true, 9},   {2, true, 9},                   // switch 9 is shown before the barrier at 4
        {3, false, 0},                                  // nothing newer before the barrier
        {4, true, 6},                                   // the barrier itself sees the next ones
        {5, true, 6},   {6, true, 6},   {7, true, 6},   // the last before the barrier at 9 wins
        {8, false, 0},  {9, false, 0},  {10, true, 2},  // back-to-back barriers
        {11, false, 0}, {12, false, 0}, {13, false, 0}, // the newest switch, and after it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.turn);
        int kind = 0;
        EXPECT_EQ(ledger.NewerSwitchAfter(c.turn, &kind), c.newer);
        EXPECT_EQ(kind, c.kind);
    }
    // Letting the early barriers go leaves the answers for later turns alone.
    ledger.ForgetBefore(7);
    for (const auto &c : cases) {
        if (c.turn < 7)
            continue;
        SCOPED_TRACE(c.turn);
        int kind = 0;
        EXPECT_EQ(ledger.NewerSwitchAfter(c.turn, &kind), c.newer);
        EXPECT_EQ(kind, c.kind);
    }
}

TEST(NameTable, WholeNameExactCaseFirstEntryWins)
{
    CNameTable<const std::string &> table;
    std::vector<std::string> calls;
    auto note = [&calls](const char *who) {
        return [&calls, who](const std::string &arg) { calls.push_back(std::string(who) + ":" + arg); };
    };
    table.Add("Init", note("init"));
    table.Add("StartPreview", note("preview"));
    table.Add("Init", note("second init"));

    struct Case {
        const char *name;
        bool found;
        const char *call;
    } cases[] = {
        {"Init", true, "init:a"}, {"StartPreview", true, "preview:a"}, {"init", false, nullptr},
        {"INIT", false, nullptr}, {"Init ", false, nullptr},           {"StartPrev", false, nullptr},
        {"", false, nullptr},     {"Unknown", false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        EXPECT_EQ(table.Call(QString::fromUtf8(c.name), "a"), c.found);
        EXPECT_EQ(table.Contains(QString::fromUtf8(c.name)), c.found);
        if (c.call)
            EXPECT_EQ(calls, std::vector<std::string>{c.call});
        else
            EXPECT_TRUE(calls.empty());
    }
    EXPECT_EQ(table.Names().size(), 3u);
}

TEST(RepeatFilter, RepeatDroppedOnceThenStartsAgain)
{
    std::string last;
    CRepeatFilter filter(last);
    struct Step {
        const char *text;
        bool starts;
    } steps[] = {
        {"A", true}, {"A", false}, {"A", true}, // the third identical text starts again
        {"B", true}, {"A", true},  {"A", false}, {"B", true}, {"B", false},
    };
    int i = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(filter.Accept(s.text), s.starts);
    }
    // The owner forgets the text (its windows were cleared): it starts again.
    filter.Accept("C");
    EXPECT_EQ(last, "C");
    last.clear();
    EXPECT_TRUE(filter.Accept("C"));
}

TEST(TalkGate, QuietForThreeSecondsAfterCreation)
{
    uint64_t now = 50000;
    win32::SetTickSourceForTest([&now] { return now; });
    const CTalkGate gate;
    struct Case {
        uint64_t elapsed;
        bool open;
    } cases[] = {{0, false}, {1, false}, {2999, false}, {3000, true}, {3001, true}, {600000, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.elapsed);
        now = 50000 + c.elapsed;
        EXPECT_EQ(gate.IsOpen(), c.open);
    }
    win32::SetTickSourceForTest(nullptr);
}

TEST(LogText, BoundedAndWithoutSecrets)
{
    const std::string picture(2 * 1024 * 1024, 'Q');
    const std::string capture = R"({"eventName": "FireCaptureData", "arguments": {"data": ")" + picture + R"("}})";
    const std::string init = R"({"funcName": "Init", "arguments": {"accessToken": "tok-SECRET-1", "appKey": "APPKEY-2",
        "ossSecret": ")" + std::string(900, 'S') +
                             R"(", "layout": 4}})";
    const std::string shortText = R"({"quvexToken": "abc", "layout": 1})";

    struct Case {
        const char *name;
        const std::string &text;
        std::vector<std::string> absent;
        bool cut;
    } cases[] = {
        {"2 MB picture", capture, {}, true},
        {"init text", init, {"tok-SECRET-1", "APPKEY-2", "SSSS"}, true},
        {"short text", shortText, {"abc"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = page::LogText(c.text);
        // 512 characters of the text, and the note of its full size.
        EXPECT_LE(line.size(), 512u + 32);
        for (const std::string &secret : c.absent)
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        if (c.cut)
            EXPECT_NE(line.find("(" + std::to_string(c.text.size()) + " bytes)"), std::string::npos) << line;
        else
            EXPECT_EQ(line.find("bytes)"), std::string::npos);
    }
    // A cut never ends inside a UTF-8 sequence.
    const std::string chinese = std::string(511, 'a') + "预置点";
    const std::string line = page::LogText(chinese);
    EXPECT_EQ(line.substr(0, 512), std::string(511, 'a') + ".");
}

// The sender's notes on an event: its log excerpt, and the callback and URL
// of a business request only; the same note when a text goes out again, and
// a bounded number kept however many texts there are.
TEST(SentEventNotes, ExcerptAndRequestOfEachText)
{
    struct Case {
        const char *name;
        QString event;
        bool request;
        const char *callBack;
        const char *url;
    };
    const Case cases[] = {
        {"preset list", CParamParse::BuildGetPresetList("ch-1", "S1"), true, "GetPresetListResult",
         "/device/ptz/actions/findAllPresetsByChannelId?channelId=ch-1"},
        {"window count", CParamParse::BuildFireWndCount(4), false, "", ""},
        {"name only in a value", CParamParse::BuildFireWndInfo(2, 1, "FireTransFunction"), false, "", ""},
        {"request without a URL",
         R"({"eventName":"FireTransFunction","arguments":{"request":{"callBack":"X","appKey":"KEY-PLAIN"}}})", false,
         "", ""},
        {"not JSON", "FireTransFunction {", false, "", ""},
    };
    CSentEventNotes notes;
    for (int round = 0; round < 2; ++round) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", round " << round);
            const CSentEventNotes::Note note = notes.Of(c.event);
            EXPECT_EQ(note.shown, page::LogText(c.event));
            EXPECT_EQ(note.shown.find("KEY-PLAIN"), std::string::npos);
            EXPECT_EQ(note.request, c.request);
            EXPECT_EQ(note.callBack, c.request ? QString(c.callBack) : QString());
            EXPECT_EQ(note.url, c.request ? QString(c.url) : QString());
        }
        EXPECT_EQ(notes.KeptCount(), int(std::size(cases)));
    }
    // Every text new: notes stay right, the kept ones bounded.
    for (int i = 0; i < 1000; ++i) {
        const QString event = CParamParse::BuildGetPresetList(QString("ch-%1").arg(i), "S1");
        const CSentEventNotes::Note note = notes.Of(event);
        ASSERT_TRUE(note.request) << i;
        ASSERT_EQ(note.url, QString("/device/ptz/actions/findAllPresetsByChannelId?channelId=ch-%1").arg(i));
        ASSERT_EQ(note.shown, page::LogText(event));
    }
    EXPECT_LE(notes.KeptCount(), 128);
    EXPECT_GT(notes.KeptCount(), 0);
}

TEST(PageDays, DayRangeAndRecordSource)
{
    const time_t now = QDateTime(QDate(2024, 5, 10), QTime(12, 0)).toSecsSinceEpoch();
    struct Case {
        QDateTime when;
        const char *day;
    } cases[] = {
        {QDateTime(QDate(2024, 5, 3), QTime(0, 0)), "2024-05-03"},
        {QDateTime(QDate(2024, 5, 3), QTime(23, 59, 59)), "2024-05-03"},
        {QDateTime(QDate(2024, 5, 10), QTime(23, 0)), "2024-05-10"},
        {QDateTime(QDate(2024, 5, 11), QTime(1, 0)), "2024-05-10"}, // never after today
        {QDateTime(QDate(2030, 1, 1), QTime(1, 0)), "2024-05-10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.day);
        QString start, end;
        page::DayRangeOf(c.when.toSecsSinceEpoch(), now, start, end);
        EXPECT_EQ(start.toStdString(), std::string(c.day) + " 00:00:00");
        EXPECT_EQ(end.toStdString(), std::string(c.day) + " 23:59:59");
    }
    EXPECT_EQ(page::RecordSourceFromSetting("0"), 2);
    for (const char *other : {"1", "-1", "", "2", " 0"})
        EXPECT_EQ(page::RecordSourceFromSetting(other), 1) << other;
}

} // namespace
