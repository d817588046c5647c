/*
 * Checks CTransRequestTracker, which matches page answers to requests sent earlier so that only
 * solicited answers are accepted. The fixture replaces the tick source with a field that tests
 * advance by hand, so timeouts follow assignments to now. SetUp installs this source before any
 * tracker is used, and TearDown restores the default. Requests are registered as built request
 * texts or as callback and url pairs, each accepted answer consumes one pending entry, and
 * CheckInvariants runs after every call.
 */
#include "CParamParse.h"
#include "CTransRequestTracker.h"

#include "win32/Clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

class Tracker : public ::testing::Test {
protected:
    void SetUp() override
    {
        win32::SetTickSourceForTest([this] { return now; });
    }
    void TearDown() override { win32::SetTickSourceForTest(nullptr); }

    // The page's answer: the request echoed and a response.
    static QString Answer(const QString &requestText)
    {
        // A missing arguments member yields an empty object here, so the result then holds only
        // the response.
        QJsonObject args = QJsonDocument::fromJson(requestText.toUtf8()).object().value("arguments").toObject();
        args.insert("response", QJsonObject{{"code", 0}});
        return QString::fromUtf8(QJsonDocument(args).toJson());
    }

    // Tick counter read by the tracker; the tests treat 30000 ticks as 30 seconds.
    uint64_t now = 1000;
};

} // namespace

TEST_F(Tracker, AnswersOnlyForPendingRequests)
{
    // The constructor argument is the timeout in ticks.
    CTransRequestTracker tracker(30000);
    QString url;
    const QString limited = CParamParse::BuildLimitedTimeUrl("c+1", 1714492800000LL, url);
    const QString presets = CParamParse::BuildGetPresetList("c1", "s1");
    ASSERT_TRUE(tracker.Register(limited));
    EXPECT_TRUE(tracker.CheckInvariants());
    ASSERT_TRUE(tracker.Register(presets));
    EXPECT_TRUE(tracker.CheckInvariants());
    // A text that does not parse, or one carrying an event other than a transfer request, is not
    // registered.
    EXPECT_FALSE(tracker.Register("{\"eventName\": \"FireOcxCapture\", \"arguments\": {}}"));
    EXPECT_TRUE(tracker.CheckInvariants());
    EXPECT_FALSE(tracker.Register("not json"));
    EXPECT_TRUE(tracker.CheckInvariants());
    EXPECT_EQ(tracker.PendingCount(), 2u);
    EXPECT_TRUE(tracker.CheckInvariants());

    struct Case {
        const char *what;
        QString arguments;
        bool accepted;
    } cases[] = {
        {"unsolicited channel page", Answer(CParamParse::BuildGetChannelsByPage(stChannelPageParam{"g", "", 1, 4})),
         false},
        {"other url, same callback", Answer(CParamParse::BuildGetPresetList("c2", "s1")), false},
        {"callback in other case", QString(R"({"request": {"callBack": "limitedTime", "url": "%1"}})").arg(url), false},
        {"url decoded by the page",
         R"({"request": {"callBack": "LimitedTime", "url": "/device/replay/getReplayTimeList?date=1714492800000&channelId=c+1"}})",
         false},
        {"the preset list", Answer(presets), true},
        {"the preset list again", Answer(presets), false},
        {"no request", R"({"response": {}})", false},
        {"the time list", Answer(limited), true},
    };
    // Matching needs the callback in its exact case and the url exactly as built, so the url with
    // the literal c+1 is refused. Each accepted answer removes its entry, so a repeat of the same
    // answer is refused.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tracker.Accept(c.arguments), c.accepted);
        EXPECT_TRUE(tracker.CheckInvariants());
    }
    EXPECT_EQ(tracker.PendingCount(), 0u);
    EXPECT_TRUE(tracker.CheckInvariants());
}

TEST_F(Tracker, EachSendAllowsOneAnswerUntilTheTimeOut)
{
    CTransRequestTracker tracker(30000);
    // Two sends of the same pair give two pending entries, each of which accepts one answer.
    tracker.Register("DayOfResult", "/d");
    EXPECT_TRUE(tracker.CheckInvariants());
    tracker.Register("DayOfResult", "/d");
    EXPECT_TRUE(tracker.CheckInvariants());
    now += 10000;
    tracker.Register("GetAlarmTypes", "/a");
    EXPECT_TRUE(tracker.CheckInvariants());
    EXPECT_TRUE(tracker.Accept("DayOfResult", "/d"));
    EXPECT_TRUE(tracker.CheckInvariants());

    // At an age of exactly the timeout, entries have expired. The answer is refused and the
    // expired entries are dropped, leaving only the later one.
    now += 20000; // the first two are 30 s old now
    EXPECT_FALSE(tracker.Accept("DayOfResult", "/d"));
    EXPECT_TRUE(tracker.CheckInvariants());
    EXPECT_EQ(tracker.PendingCount(), 1u);
    EXPECT_TRUE(tracker.CheckInvariants());
    // An entry 29999 ticks old is still within the timeout.
    now += 9999;
    EXPECT_TRUE(tracker.Accept("GetAlarmTypes", "/a"));
    EXPECT_TRUE(tracker.CheckInvariants());

    tracker.Register("GetTimeOrders", "/p");
    EXPECT_TRUE(tracker.CheckInvariants());
    tracker.Register("GetTimeOrders", "/p");
    EXPECT_TRUE(tracker.CheckInvariants());
    tracker.Register("DayOfResult", "/d");
    EXPECT_TRUE(tracker.CheckInvariants());
    // Forget drops every entry with that callback, here both GetTimeOrders sends, and leaves the
    // others.
    tracker.Forget("GetTimeOrders");
    EXPECT_TRUE(tracker.CheckInvariants());
    EXPECT_FALSE(tracker.Accept("GetTimeOrders", "/p"));
    EXPECT_TRUE(tracker.CheckInvariants());
    EXPECT_TRUE(tracker.Accept("DayOfResult", "/d"));
    EXPECT_TRUE(tracker.CheckInvariants());
}

TEST_F(Tracker, PendingListIsBounded)
{
    CTransRequestTracker tracker(30000);
    // Registering past kMaxPending evicts the oldest entries, so the first url is refused while
    // the newest is still accepted.
    for (size_t i = 0; i < CTransRequestTracker::kMaxPending + 5; ++i) {
        tracker.Register("DayOfResult", QString("/d%1").arg(i));
        EXPECT_TRUE(tracker.CheckInvariants());
        ASSERT_TRUE(tracker.CheckInvariants());
    }
    EXPECT_EQ(tracker.PendingCount(), CTransRequestTracker::kMaxPending);
    EXPECT_TRUE(tracker.CheckInvariants());
    EXPECT_FALSE(tracker.Accept("DayOfResult", "/d0"));
    EXPECT_TRUE(tracker.CheckInvariants());
    EXPECT_TRUE(tracker.Accept("DayOfResult", QString("/d%1").arg(CTransRequestTracker::kMaxPending + 4)));
    EXPECT_TRUE(tracker.CheckInvariants());
}
