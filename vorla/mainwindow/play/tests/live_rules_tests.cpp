// The live-view rules, the paced start chain and the small utilities.
#include "CPacedStarter.h"
#include "LiveRules.h"
#include "MainWindowUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// Forward wraps past the last page to 1 and backward stops at 1. A current page of 0 gives 1 in
// either direction, and so does an empty total.
TEST(LiveRules, PoolPageNumbersWrapForwardAndStopBackward)
{
    struct Case {
        int current;
        bool forward;
        int total, expected;
    } cases[] = {
        {0, true, 5, 1},  {0, false, 5, 1}, {1, true, 5, 2}, {5, true, 5, 1},
        {3, false, 5, 2}, {1, false, 5, 1}, {1, true, 0, 1}, {4, true, 3, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << (c.forward ? " next of " : " previous of ") << c.total);
        EXPECT_EQ(c.expected, live::NextPageNo(c.current, c.forward, c.total));
    }
    // With no pages the shown number is 0; otherwise the current page is shown as it is.
    EXPECT_EQ(0, live::ShownPageNo(1, 0));
    EXPECT_EQ(3, live::ShownPageNo(3, 7));
}

TEST(LiveRules, RestoreKeepsWindowOrderAndSkipsEmptySerials)
{
    // Keys are window indexes and the map iterates them in ascending order. So A at 2 comes before
    // B at 5, and window 3 is dropped for its empty serial.
    std::map<int, stCameraInfo> remembered;
    remembered[5].strDeviceSerial = "B";
    remembered[2].strDeviceSerial = "A";
    remembered[3].strDeviceSerial = "";
    const std::vector<stCameraInfo> order = live::RestoreOrder(remembered);
    ASSERT_EQ(2u, order.size());
    EXPECT_EQ("A", order[0].strDeviceSerial);
    EXPECT_EQ("B", order[1].strDeviceSerial);
}

TEST(MainWindowUtils, ResolutionFromWParam)
{
    // The low 16 bits carry the width and the high 16 bits the height, so 720*65536+1280 gives
    // 1280 by 720.
    const mainwnd::Resolution r = mainwnd::ResolutionFromWParam(720L * 65536 + 1280);
    EXPECT_EQ(1280, r.width);
    EXPECT_EQ(720, r.height);
}

TEST(MainWindowUtils, IsDigitString)
{
    struct Case {
        const char *text;
        // Only ASCII digits pass, and an empty string counts as all digits; signs, spaces, letters
        // and full-width digits fail.
        bool expected;
    } cases[] = {{"0123456789", true}, {"", true},    {"2024-01-02", false}, {"-1", false},
                 {"+1", false},        {" 1", false}, {"12a", false},        {"１２", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, IsDigitString(QString::fromUtf8(c.text)));
    }
}

TEST(MainWindowUtils, DayFirstSecondIsOneSecondAfterLocalMidnight)
{
    // TZ is pinned by the test's environment.
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0, 0));
    const QDateTime last(QDate(2024, 3, 5), QTime(23, 59, 59));
    // Any second of the day maps to local midnight plus one, from midnight itself up to 23:59:59.
    EXPECT_EQ(midnight.toSecsSinceEpoch() + 1, GetDayFirstSecond(time_t(midnight.toSecsSinceEpoch())));
    EXPECT_EQ(midnight.toSecsSinceEpoch() + 1, GetDayFirstSecond(time_t(last.toSecsSinceEpoch())));
}

TEST(MainWindowUtils, StreamTips)
{
    // The code picks the tip text: 520038 and 520027 share one, and an unknown code gets a generic
    // one. The prefix and code follow in brackets, and an empty or null prefix leaves just ":"
    // before the code.
    EXPECT_EQ(QStringLiteral("请检查电脑网络，请重试(net:520038)"), GetStreamErrorTip(520038, "net"));
    EXPECT_EQ(QStringLiteral("请检查电脑网络，请重试(:520027)"), GetStreamErrorTip(520027, ""));
    EXPECT_EQ(QStringLiteral("设备网络异常，请重试(x:525454)"), GetStreamErrorTip(525454, "x"));
    EXPECT_EQ(QStringLiteral("出错了，请重试(:7)"), GetStreamErrorTip(7, QByteArray()));
    // The limit tip matches "UE101" case-sensitively and gives an empty string for any other input
    // or for null.
    EXPECT_EQ(QStringLiteral("设备取流超限，请稍后."), GetStreamLimitTip("UE101"));
    EXPECT_TRUE(GetStreamLimitTip("ue101").isEmpty());
    EXPECT_TRUE(GetStreamLimitTip(nullptr).isEmpty());
}

TEST(MainWindowUtils, UuidIsLowerHexAndUnique)
{
    std::set<std::string> seen;
    // Each id is checked for length and alphabet, then the set size shows that none of the ten
    // thousand repeats.
    for (int i = 0; i < 10000; ++i) {
        const std::string id = CreateUuidString();
        ASSERT_EQ(32u, id.size());
        ASSERT_EQ(std::string::npos, id.find_first_not_of("0123456789abcdef")) << id;
        seen.insert(id);
    }
    EXPECT_EQ(10000u, seen.size());
}

TEST(MainWindowUtils, SavedPathSplitsAtLastSlash)
{
    const mainwnd::SplitPath both = mainwnd::SplitSavedPath("/home/u/pics/a.jpg");
    EXPECT_EQ("/home/u/pics", both.folder);
    EXPECT_EQ("a.jpg", both.fileName);
    // Without a slash, the whole string is returned as both folder and file name.
    const mainwnd::SplitPath bare = mainwnd::SplitSavedPath("a.jpg");
    EXPECT_EQ("a.jpg", bare.folder);
    EXPECT_EQ("a.jpg", bare.fileName);
}

namespace {
// QCoreApplication keeps references to argc and argv, so they need static storage rather than
// locals.
int g_argc = 1;
char g_arg0[] = "live_rules_tests";
char *g_argv[] = {g_arg0, nullptr};

QCoreApplication &App()
{
    // An application object is made only if none exists yet, so tests that call App() share one.
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(g_argc, g_argv);
    (void)app;
    return *QCoreApplication::instance();
}

// Spins the event loop until the chain ends (bounded by a generous guard).
void RunUntilIdle(const CPacedStarter &starter)
{
    QElapsedTimer guard;
    guard.start();
    // WaitForMoreEvents blocks up to 50 ms per pass instead of spinning, and the 10 s guard keeps
    // a chain that never ends from hanging the test.
    while (starter.IsRunning() && guard.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}
} // namespace

TEST(PacedStarter, RunsInOrderWithOtherEventsBetweenSteps)
{
    App();
    CPacedStarter starter;
    std::vector<std::string> trace;
    std::deque<CPacedStarter::Step> steps;
    for (int i = 0; i < 4; ++i) {
        steps.push_back([&trace, &starter, i] {
            trace.push_back("start " + std::to_string(i));
            // Another GUI event, queued while the chain runs.
            QTimer::singleShot(0, &starter, [&trace] { trace.push_back("event"); });
        });
    }
    // Run executes the first step synchronously and paces the rest 1 ms apart, so each zero-delay
    // timer a step queues fires before the next step. The final "event" may land after "done",
    // which is why only the prefix is compared.
    starter.Run(std::move(steps), 1, [&trace] { trace.push_back("done"); });
    ASSERT_EQ(1u, trace.size()) << "the first step runs at once, the rest wait";
    RunUntilIdle(starter);
    const std::vector<std::string> expected = {"start 0", "event", "start 1", "event",
                                               "start 2", "event", "start 3", "done"};
    ASSERT_GE(trace.size(), expected.size());
    EXPECT_EQ(expected, std::vector<std::string>(trace.begin(), trace.begin() + expected.size()));
}

TEST(PacedStarter, NewRunDropsTheRestOfThePrevious)
{
    App();
    CPacedStarter starter;
    std::vector<int> trace;
    // The first step of each Run runs at once, so 1 is kept while the second Run drops 2.
    starter.Run({[&] { trace.push_back(1); }, [&] { trace.push_back(2); }}, 1);
    starter.Run({[&] { trace.push_back(10); }, [&] { trace.push_back(11); }}, 1);
    RunUntilIdle(starter);
    EXPECT_EQ((std::vector<int>{1, 10, 11}), trace);
    starter.Run({[&] { trace.push_back(20); }, [&] { trace.push_back(21); }}, 1);
    // Cancel drops 21 after 20 has run; the extra processEvents shows that no leftover timer
    // brings it back.
    starter.Cancel();
    RunUntilIdle(starter);
    QCoreApplication::processEvents();
    EXPECT_EQ((std::vector<int>{1, 10, 11, 20}), trace);
}

// What comes in while a chain runs meets the state of the finished chain:
// the waiting steps and `done` run at once, once, and a timer already
// queued finds nothing more to do. From within a step it does nothing.
TEST(PacedStarter, FinishRunsTheWaitingStepsNowAndOnce)
{
    App();
    CPacedStarter starter;
    std::vector<int> trace;
    std::deque<CPacedStarter::Step> steps;
    for (int i = 0; i < 4; ++i)
        steps.push_back([&trace, &starter, i] {
            trace.push_back(i);
            // Finish called from within a step does nothing, as the trace still holding only 0
            // after Run shows.
            starter.Finish(); // as a click the step itself announces
        });
    starter.Run(std::move(steps), 60000, [&trace] { trace.push_back(99); });
    ASSERT_EQ((std::vector<int>{0}), trace);
    ASSERT_TRUE(starter.IsRunning());
    // From outside a step, Finish runs the waiting steps 1 to 3 and then done before returning,
    // and leaves the starter idle.
    starter.Finish();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 99}), trace);
    EXPECT_FALSE(starter.IsRunning());
    starter.Finish();
    QCoreApplication::processEvents();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 99}), trace);

    // A step that starts a new chain ends the finishing of the old one.
    trace.clear();
    starter.Run({[&] { trace.push_back(1); },
                 [&] {
                     // Starting a chain inside a step runs its first step, 10, at once and stops
                     // the old chain's finishing. So 3 and 99 never run, and the second Finish
                     // only runs 11.
                     starter.Run({[&] { trace.push_back(10); }, [&] { trace.push_back(11); }}, 60000);
                 },
                 [&] { trace.push_back(3); }},
                60000, [&] { trace.push_back(99); });
    starter.Finish();
    EXPECT_EQ((std::vector<int>{1, 10}), trace);
    EXPECT_TRUE(starter.IsRunning());
    starter.Finish();
    EXPECT_EQ((std::vector<int>{1, 10, 11}), trace);
    EXPECT_FALSE(starter.IsRunning());
}
