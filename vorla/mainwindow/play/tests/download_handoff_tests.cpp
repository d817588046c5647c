// The download task, the days its range touches, their allowed times and the
// hand-off's retries and bounded sends, with a link of the test.
#include "CDownloadHandOff.h"
#include "CNotHandedOverTip.h"
#include "DownloadDayLimits.h"
#include "DownloadTaskRequest.h"
#include "suite/testing/BusyMachine.h"
#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"
#include "win32/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace {

QCoreApplication *App()
{
    static int argc = 1;
    static char name[] = "play_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    return QCoreApplication::instance();
}

bool SpinUntil(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

DownloadTaskRequest::Input SampleInput(int deviceClass)
{
    DownloadTaskRequest::Input in;
    in.startTime = "2026-03-01 10:00:00";
    in.endTime = "2026-03-01 10:05:00";
    in.storeName = "store";
    in.channelName = "door";
    in.deviceSerial = "SER1";
    in.safeKey = "STREAMKEY";
    in.channelNo = 3;
    in.wndIndex = 2;
    in.deviceClass = deviceClass;
    in.channelCode = "GB-CODE";
    in.platformId = "PLAT";
    in.appKey = "APPKEY";
    in.accessToken = "TOKEN";
    in.userName = "alice";
    in.width = 1920;
    in.height = 1080;
    in.videoType = 2;
    return in;
}

TEST(DownloadTaskRequest, NationalCodeFieldsOnlyForClassOne)
{
    struct Case {
        int deviceClass;
        const char *platid, *code;
    } cases[] = {{0, "", ""}, {1, "PLAT", "GB-CODE"}, {2, "", ""}};
    for (const Case &c : cases) {
        const QJsonObject o = DownloadTaskRequest::Build(SampleInput(c.deviceClass), "idx");
        EXPECT_EQ(o.value("strPlatid").toString(), c.platid) << c.deviceClass;
        EXPECT_EQ(o.value("strGBChannelCode").toString(), c.code) << c.deviceClass;
        EXPECT_EQ(o.value("deviceClass").toInt(), c.deviceClass);
    }
}

TEST(DownloadTaskRequest, TwentyThreeKeysThenLimitTimeOnSending)
{
    const QJsonObject o = DownloadTaskRequest::Build(SampleInput(0), "idx");
    EXPECT_EQ(o.size(), 23);
    EXPECT_FALSE(o.contains("LimitTime"));
    EXPECT_TRUE(o.value("bSupportFastDownload").isBool());
    EXPECT_FALSE(o.value("bSupportFastDownload").toBool());
    EXPECT_EQ(o.value("Width").toInt(), 1920);
    EXPECT_EQ(o.value("videoType").toInt(), 2);

    const QJsonObject none = DownloadTaskRequest::WithLimitTime(o, {});
    EXPECT_EQ(none.size(), 24);
    EXPECT_TRUE(none.value("LimitTime").isArray());
    EXPECT_TRUE(none.value("LimitTime").toArray().isEmpty());

    stRecordFrame a;
    a.tStartTime = 100;
    a.tEndTime = 200;
    stRecordFrame b;
    b.tStartTime = 300;
    b.tEndTime = 400;
    const QJsonArray limits = DownloadTaskRequest::WithLimitTime(o, {a, b}).value("LimitTime").toArray();
    ASSERT_EQ(limits.size(), 2);
    EXPECT_EQ(limits[1].toObject().value("Limited_start").toInt(), 300);
    EXPECT_EQ(limits[1].toObject().value("Limited_end").toInt(), 400);

    const QByteArray text = DownloadTaskRequest::Text(none);
    EXPECT_FALSE(text.endsWith('\0'));
    EXPECT_TRUE(text.contains("\n    \""));
    EXPECT_EQ(QJsonDocument::fromJson(text).object(), none);
}

TEST(DownloadTaskRequest, TaskIndexIsNewLowerCaseHex)
{
    const QRegularExpression hex("^[0-9a-f]{32}$");
    const QString a = DownloadTaskRequest::NewTaskIndex();
    EXPECT_TRUE(hex.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, DownloadTaskRequest::NewTaskIndex());
}

TEST(DownloadTaskRequest, LogSummaryHoldsNoSecret)
{
    const QString line = DownloadTaskRequest::LogSummary(DownloadTaskRequest::Build(SampleInput(1), "idx"));
    for (const char *secret : {"TOKEN", "APPKEY", "STREAMKEY", "alice"})
        EXPECT_FALSE(line.contains(secret)) << secret;
    EXPECT_TRUE(line.contains("idx"));
    EXPECT_TRUE(line.contains("2026-03-01 10:00:00"));
}

QDateTime At(const char *text)
{
    return QDateTime::fromString(text, "yyyy-MM-dd hh:mm:ss");
}

stRecordFrame Segment(const char *from, const char *to)
{
    stRecordFrame s;
    s.tStartTime = At(from).toSecsSinceEpoch();
    s.tEndTime = At(to).toSecsSinceEpoch();
    return s;
}

TEST(DownloadDayLimits, DaysOfARange)
{
    EXPECT_EQ(DownloadDayLimits::Days(At("2026-03-01 10:00:00"), At("2026-03-01 11:00:00")).size(), 1u);
    const auto two = DownloadDayLimits::Days(At("2026-03-01 23:50:00"), At("2026-03-02 00:20:00"));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1], QDate(2026, 3, 2));
    EXPECT_TRUE(DownloadDayLimits::Days(At("2026-03-02 00:00:00"), At("2026-03-01 00:00:00")).empty());
}

TEST(DownloadDayLimits, LimitedAndUnrestrictedDays)
{
    const QDate d1(2026, 3, 1), d2(2026, 3, 2);
    const stRecordFrame s1 = Segment("2026-03-01 23:52:00", "2026-03-01 23:58:00");
    DownloadDayLimits limits;

    // Both unrestricted: no limits at all.
    limits.Reset({d1, d2});
    EXPECT_FALSE(limits.AllEnded());
    EXPECT_TRUE(limits.EndDay(d2, {}));
    EXPECT_FALSE(limits.EndDay(d2, {s1})) << "a day ends once";
    EXPECT_FALSE(limits.EndDay(QDate(2026, 3, 5), {})) << "not a day of the task";
    EXPECT_TRUE(limits.EndDay(d1, {}));
    EXPECT_TRUE(limits.AllEnded());
    EXPECT_TRUE(limits.Segments().empty());

    // The first day limited, the second timed out: its whole span follows.
    limits.Reset({d1, d2});
    limits.EndDay(d1, {s1});
    limits.EndDay(d2, {});
    const RecordFrameVector segments = limits.Segments();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].tStartTime, s1.tStartTime);
    EXPECT_EQ(segments[1].tStartTime, At("2026-03-02 00:00:00").toSecsSinceEpoch());
    EXPECT_EQ(segments[1].tEndTime, At("2026-03-02 23:59:59").toSecsSinceEpoch());

    // The unrestricted day first in time still comes after the limited one.
    limits.Reset({d1, d2});
    limits.EndDay(d1, {});
    limits.EndDay(d2, {Segment("2026-03-02 00:05:00", "2026-03-02 00:10:00")});
    ASSERT_EQ(limits.Segments().size(), 2u);
    EXPECT_EQ(limits.Segments()[1].tStartTime, At("2026-03-01 00:00:00").toSecsSinceEpoch());
}

// A link whose window appears after a number of searches and whose sends can
// be held until released or out of time.
class FakeLink : public CDownloadHandOff::Link {
public:
    std::atomic<int> searches{0};
    std::atomic<int> appearAt{0}; // search number that first finds the window; <0 never
    std::atomic<int> sends{0};
    std::atomic<int> attempts{0}; // sends begun, whatever their end
    std::atomic<bool> hold{false};
    std::atomic<bool> fail{false};
    std::atomic<int> timeoutSeen{0};
    std::atomic<bool> cancelled{false};
    QSemaphore release;
    QByteArray lastText;
    quintptr lastSender = 0;

    quintptr Find() override
    {
        const int n = ++searches;
        return appearAt >= 0 && n >= appearAt ? 0x77 : 0;
    }
    bool Send(quintptr window, quintptr sender, const QByteArray &text, int timeoutMs, QString *error) override
    {
        EXPECT_EQ(window, 0x77u);
        ++attempts;
        timeoutSeen = timeoutMs;
        if (hold && !release.tryAcquire(1, timeoutMs)) {
            *error = "timed out";
            return false;
        }
        if (cancelled) {
            *error = "cancelled";
            return false;
        }
        lastText = text;
        lastSender = sender;
        ++sends;
        if (fail) {
            *error = "error 5";
            return false;
        }
        return true;
    }
    void Cancel() override
    {
        cancelled = true;
        release.release();
    }
};

class HandOffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        auto link = std::make_unique<FakeLink>();
        m_link = link.get();
        m_handOff = std::make_unique<CDownloadHandOff>(std::move(link));
        m_handOff->SetRetryInterval(1);
        QObject::connect(m_handOff.get(), &CDownloadHandOff::sigSent, [this](QJsonObject t) { sent.push_back(t); });
        QObject::connect(m_handOff.get(), &CDownloadHandOff::sigSendFailed,
                         [this](QJsonObject t, QString e) { failed.push_back(t), errors << e; });
        QObject::connect(m_handOff.get(), &CDownloadHandOff::sigNotFound,
                         [this](QJsonObject t, CDownloadHandOff::NotSent why) {
                             notFound.push_back(t);
                             reasons.push_back(why);
                         });
    }
    void TearDown() override
    {
        if (m_handOff) // the link is the hand-off's
            m_link->release.release(10);
        m_handOff.reset();
    }
    static QJsonObject Task(const char *index) { return QJsonObject{{"strTaskIndex", index}}; }

    FakeLink *m_link = nullptr;
    std::unique_ptr<CDownloadHandOff> m_handOff;
    std::vector<QJsonObject> sent, failed, notFound;
    std::vector<CDownloadHandOff::NotSent> reasons;
    QStringList errors;
};

TEST_F(HandOffTest, SendsAtOnceWhenTheWindowIsThere)
{
    m_link->appearAt = 1;
    m_handOff->Submit(Task("a"), 42);
    ASSERT_TRUE(SpinUntil([&] { return !sent.empty(); }));
    EXPECT_EQ(m_link->searches, 1);
    EXPECT_EQ(m_link->sends, 1);
    EXPECT_EQ(m_link->lastSender, 42u);
    EXPECT_EQ(QJsonDocument::fromJson(m_link->lastText).object(), Task("a"));
    EXPECT_EQ(m_link->timeoutSeen, CDownloadHandOff::kDefaultSendTimeoutMs);
    EXPECT_FALSE(m_handOff->IsSending());
}

TEST_F(HandOffTest, GivesUpAfterTwentyOneRetries)
{
    m_link->appearAt = -1;
    m_handOff->Submit(Task("a"), 1);
    ASSERT_TRUE(SpinUntil([&] { return !notFound.empty(); }));
    EXPECT_EQ(m_link->searches, 1 + CDownloadHandOff::kRetryCount);
    EXPECT_EQ(notFound.front(), Task("a"));
    EXPECT_EQ(reasons.front(), CDownloadHandOff::NotSent::NoWindow);
    EXPECT_EQ(m_link->sends, 0);
    // Nothing more happens afterwards.
    QTimer::singleShot(30, [] {});
    SpinUntil([] { return false; }, 50);
    EXPECT_EQ(m_link->searches, 1 + CDownloadHandOff::kRetryCount);
}

TEST_F(HandOffTest, WindowAppearingAtTheFifthRetryGetsOneSend)
{
    m_link->appearAt = 6; // the first search and five retries
    m_handOff->Submit(Task("a"), 1);
    ASSERT_TRUE(SpinUntil([&] { return !sent.empty(); }));
    SpinUntil([] { return false; }, 50);
    EXPECT_EQ(m_link->searches, 6);
    EXPECT_EQ(m_link->sends, 1);
    EXPECT_TRUE(notFound.empty());
}

TEST_F(HandOffTest, ANewTaskEndsTheRetriesOfTheOldOne)
{
    m_link->appearAt = -1;
    m_handOff->Submit(Task("old"), 1);
    SpinUntil([&] { return m_link->searches >= 3; });
    m_link->appearAt = 0;
    m_handOff->Submit(Task("new"), 1);
    ASSERT_TRUE(SpinUntil([&] { return !sent.empty(); }));
    SpinUntil([] { return false; }, 50);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front(), Task("new"));
    EXPECT_EQ(notFound, std::vector<QJsonObject>{Task("old")});
    EXPECT_EQ(reasons, std::vector<CDownloadHandOff::NotSent>{CDownloadHandOff::NotSent::Replaced});
}

TEST_F(HandOffTest, AHeldReplyLeavesTheGuiThreadFreeAndEndsAtTheBound)
{
    m_link->appearAt = 1;
    m_link->hold = true;
    m_handOff->SetSendTimeout(200);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(5);
    m_handOff->Submit(Task("a"), 1);
    EXPECT_TRUE(m_handOff->IsSending());
    ASSERT_TRUE(SpinUntil([&] { return !failed.empty(); }));
    EXPECT_GT(ticks, 3) << "the GUI thread's timer fired while the send waited";
    EXPECT_EQ(m_link->timeoutSeen, 200);
    EXPECT_EQ(errors.front(), QStringLiteral("timed out"));
    EXPECT_TRUE(sent.empty());
}

TEST_F(HandOffTest, AFailedSendReportsTheTask)
{
    m_link->appearAt = 1;
    m_link->fail = true;
    m_handOff->Submit(Task("a"), 1);
    ASSERT_TRUE(SpinUntil([&] { return !failed.empty(); }));
    EXPECT_EQ(failed.front(), Task("a"));
    EXPECT_TRUE(sent.empty());
}

TEST_F(HandOffTest, SendsRunInOrder)
{
    m_link->appearAt = 1;
    for (const char *index : {"1", "2", "3"})
        m_handOff->Submit(Task(index), 1);
    ASSERT_TRUE(SpinUntil([&] { return sent.size() == 3; }));
    EXPECT_EQ(sent[0], Task("1"));
    EXPECT_EQ(sent[2], Task("3"));
}

// Ten ranges in a row to a program that takes no task (stopped): one send
// runs out at its bound; the nine behind it are reported at once, in order,
// without a send of their own each waiting out the bound.
TEST_F(HandOffTest, TasksBehindASendThatRunsOutAreReportedWithoutTheirOwnSend)
{
    m_link->appearAt = 1;
    m_link->hold = true;
    m_handOff->SetSendTimeout(300);
    const QStringList indices = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    for (const QString &index : indices)
        m_handOff->Submit(Task(index.toUtf8().constData()), 1);
    EXPECT_EQ(m_handOff->WaitingBehind(), 9);
    ASSERT_TRUE(SpinUntil([&] { return !failed.empty(); }));
    EXPECT_EQ(failed, std::vector<QJsonObject>{Task("1")});
    ASSERT_EQ(notFound.size(), 9u) << "those behind, when the first one ran out";
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(notFound[i], Task(indices[i + 1].toUtf8().constData())) << i;
        EXPECT_EQ(reasons[i], CDownloadHandOff::NotSent::NoAnswer) << i;
    }
    EXPECT_EQ(m_link->attempts, 1);
    EXPECT_FALSE(m_handOff->IsSending());
    EXPECT_EQ(m_handOff->WaitingBehind(), 0);

    // A program that takes tasks again gets the next one.
    m_link->hold = false;
    m_handOff->Submit(Task("11"), 1);
    ASSERT_TRUE(SpinUntil([&] { return !sent.empty(); }));
    EXPECT_EQ(sent, std::vector<QJsonObject>{Task("11")});
}

// Behind a program that takes its tasks, ten in a row each arrive, in order,
// one send at a time.
TEST_F(HandOffTest, TenTasksInARowEachArriveOneSendAtATime)
{
    m_link->appearAt = 1;
    std::vector<QJsonObject> tasks;
    for (int i = 1; i <= 10; ++i) {
        tasks.push_back(Task(QByteArray::number(i).constData()));
        m_handOff->Submit(tasks.back(), 1);
        EXPECT_LE(m_handOff->WaitingBehind() + (m_handOff->IsSending() ? 1 : 0), i);
    }
    ASSERT_TRUE(SpinUntil([&] { return sent.size() == tasks.size(); }));
    EXPECT_EQ(sent, tasks);
    EXPECT_TRUE(notFound.empty());
    EXPECT_TRUE(failed.empty());
}

// Collects the log's warnings.
struct Warnings : suite::LogCapture {
    Warnings() : LogCapture(AtLeast(TRESSIC_WARN)) {}
};

// At release or quit a task is delivered or reported, never dropped without
// a word: one still waiting for the window is reported as not found, the
// result of a send under way still comes, a task after the end is reported
// at once, and one dropped with the object (nobody ended it) is logged.
TEST_F(HandOffTest, AtTheEndEveryTaskIsDeliveredOrReported)
{
    Warnings log;
    m_link->appearAt = -1;
    m_handOff->SetRetryInterval(60000);
    m_handOff->Submit(Task("waiting"), 1);
    ASSERT_TRUE(m_handOff->IsRetrying());
    m_handOff->Abandon();
    ASSERT_EQ(notFound.size(), 1u);
    EXPECT_EQ(notFound[0], Task("waiting"));
    EXPECT_EQ(reasons[0], CDownloadHandOff::NotSent::NoWindow);
    EXPECT_FALSE(m_handOff->IsRetrying());
    EXPECT_NE(log.Text().find("download task not delivered"), std::string::npos) << log.Text();

    m_handOff->Submit(Task("late"), 1);
    ASSERT_EQ(notFound.size(), 2u);
    EXPECT_EQ(notFound[1], Task("late"));
    EXPECT_EQ(reasons[1], CDownloadHandOff::NotSent::Ended);
    EXPECT_EQ(m_link->sends, 0);
}

TEST_F(HandOffTest, AtTheEndASendUnderWayStillReports)
{
    m_link->appearAt = 1;
    m_link->hold = true;
    m_handOff->SetSendTimeout(200);
    m_handOff->Submit(Task("a"), 1);
    ASSERT_TRUE(m_handOff->IsSending());
    m_handOff->Abandon();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], Task("a"));
    EXPECT_FALSE(m_handOff->IsSending());
}

// The end never waits out a send's bound: a host that ends the program
// kills it soon after asking it to quit. A send the program holds is given
// the end's short wait (200 ms), then cancelled and reported as failed, its task
// neither sent nor lost without a word.
TEST_F(HandOffTest, AtTheEndASendHeldByTheProgramIsCancelledAfterAShortWait)
{
    m_link->appearAt = 1;
    m_link->hold = true;
    m_handOff->SetSendTimeout(5000);
    m_handOff->Submit(Task("a"), 1);
    ASSERT_TRUE(SpinUntil([&] { return m_link->attempts == 1; }));
    QElapsedTimer ending;
    ending.start();
    m_handOff->Abandon();
    EXPECT_LE(ending.elapsed(), 200 + suite::kBusyMachineLateness.count()) << "ms the end waited for the send";
    EXPECT_TRUE(m_link->cancelled);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], Task("a"));
    EXPECT_EQ(errors.value(0), QStringLiteral("cancelled"));
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(m_handOff->IsSending());
}

// Quit while a send runs to a program that takes no task, ten ranges in a
// row: the nine behind it are told at once, without a send each; only the
// one under way is waited for (at most its bound) and reported.
TEST_F(HandOffTest, AtTheEndTasksBehindASendAreReportedWithoutTheirOwnSend)
{
    Warnings log;
    m_link->appearAt = 1;
    m_link->hold = true;
    m_handOff->SetSendTimeout(300);
    for (int i = 1; i <= 10; ++i)
        m_handOff->Submit(Task(QByteArray::number(i).constData()), 1);
    m_handOff->Abandon();
    EXPECT_EQ(m_link->attempts, 1);
    EXPECT_EQ(failed, std::vector<QJsonObject>{Task("1")});
    ASSERT_EQ(notFound.size(), 9u);
    EXPECT_EQ(notFound.front(), Task("2"));
    EXPECT_EQ(notFound.back(), Task("10"));
    const std::string text = log.Text();
    size_t lines = 0;
    for (size_t at = text.find("download task not delivered"); at != std::string::npos;
         at = text.find("download task not delivered", at + 1))
        ++lines;
    EXPECT_EQ(lines, 9u) << text;
}

TEST_F(HandOffTest, ATaskDroppedWithoutAnEndOrForANewerOneIsLogged)
{
    Warnings log;
    m_link->appearAt = -1;
    m_handOff->SetRetryInterval(60000);
    m_handOff->Submit(Task("old"), 1);
    m_handOff->Submit(Task("old"), 1);
    EXPECT_EQ(log.Text(), "") << "the same task again is no loss";
    m_handOff->Submit(Task("new"), 1);
    EXPECT_NE(log.Text().find("newer task"), std::string::npos) << log.Text();
    m_handOff.reset();
    EXPECT_NE(log.Text().find("the hand-off ended while it waited"), std::string::npos) << log.Text();
}

// The tip of the ranges that did not reach the download program: one
// range whose program was missing reads as it always did; ranges told while
// the tip is up are gathered into it and counted, a range that was sent
// but not confirmed is said to be so, and why comes first.
TEST(NotHandedOverTip, RangesToldTogetherAreCountedInOneTip)
{
    using Why = CNotHandedOverTip::Why;
    struct Case {
        const char *name;
        std::vector<Why> told;
        const char *text;
        int ms;
    } cases[] = {
        {"one, program missing", {Why::NoProgram}, "下载器未启动", CNotHandedOverTip::kSingleTipMs},
        {"two, program missing",
         {Why::NoProgram, Why::NoProgram},
         "下载器未启动\n2段录像未交给下载器",
         CNotHandedOverTip::kTipMs},
        {"one sent, unconfirmed",
         {Why::Unconfirmed},
         "下载器未响应\n1段录像未确认交给下载器",
         CNotHandedOverTip::kTipMs},
        {"ten behind a stopped program",
         {Why::Unconfirmed, Why::NoAnswer, Why::NoAnswer, Why::NoAnswer, Why::NoAnswer, Why::NoAnswer, Why::NoAnswer,
          Why::NoAnswer, Why::NoAnswer, Why::NoAnswer},
         "下载器未响应\n1段录像未确认交给下载器\n9段录像未交给下载器",
         CNotHandedOverTip::kTipMs},
        {"missing, then not answering",
         {Why::NoProgram, Why::NoAnswer},
         "下载器未响应\n2段录像未交给下载器",
         CNotHandedOverTip::kTipMs},
        {"replaced by a newer range", {Why::Replaced}, "1段录像已由新选的时段取代", CNotHandedOverTip::kTipMs},
        {"quit before it went",
         {Why::Ended, Why::Replaced},
         "1段录像未交给下载器\n1段录像已由新选的时段取代",
         CNotHandedOverTip::kTipMs},
    };
    uint64_t now = 1000000;
    win32::SetTickSourceForTest([&now] { return now; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<QString, int>> shown;
        CNotHandedOverTip tip([&shown](const QString &text, int ms) { shown.emplace_back(text, ms); });
        for (Why why : c.told)
            tip.Add(why);
        ASSERT_EQ(shown.size(), c.told.size()) << "shown again with each range";
        EXPECT_EQ(shown.back().first, QString::fromUtf8(c.text));
        EXPECT_EQ(shown.back().second, c.ms);
        EXPECT_EQ(tip.Count(), int(c.told.size()));
    }
    // A range told once the tip's time is over starts a tip of its own.
    std::vector<QString> shown;
    CNotHandedOverTip tip([&shown](const QString &text, int) { shown.push_back(text); });
    tip.Add(Why::NoProgram);
    now += CNotHandedOverTip::kSingleTipMs - 1;
    tip.Add(Why::NoProgram);
    EXPECT_EQ(shown.back(), QStringLiteral("下载器未启动\n2段录像未交给下载器")) << "still up: gathered";
    now += CNotHandedOverTip::kTipMs;
    EXPECT_EQ(tip.Count(), 0);
    tip.Add(Why::NoProgram);
    EXPECT_EQ(shown.back(), QStringLiteral("下载器未启动")) << "gone: a tip of its own";
    win32::SetTickSourceForTest(nullptr);
}

} // namespace
