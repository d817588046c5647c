// The play-window command rules and the pool tasks of the right click.
#include "CPoolTaskSet.h"
#include "PlayWndRules.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace wndcmd;

TEST(PlayWndRules, IdleWindowLetsOnlyCaptureAndRecordingStopThrough)
{
    struct Case {
        int type;
        bool checked, playing, passes;
    } cases[] = {
        {kSubCapture, false, false, true}, {kSubRecord, false, false, true}, {kSubRecord, true, false, false},
        {kSubTalk, true, false, false},    {16, false, false, false},        {kSubRecord, true, true, true},
        {16, false, true, true},           {kSubCapture, true, true, true},
    };
    // Worked against SubToolPasses(type, checked, playing): on an idle window, capture and an
    // unchecked record pass, while a checked record, a checked talk and type 16 are stopped. Every
    // case with playing true passes.
    for (const Case &c : cases)
        EXPECT_EQ(c.passes, SubToolPasses(c.type, c.checked, c.playing))
            << "type " << c.type << " checked " << c.checked << " playing " << c.playing;
}

TEST(PlayWndRules, MenuUsageEventsByModeAndOrder)
{
    struct Case {
        int type, mode, id;
        bool first;
    } cases[] = {
        {1, 0, 15, false},
        {2, 1, 47, false},
        {3, 0, 16, false},
        {3, 1, 48, false},
        {5, 1, 18, true},
        {6, 0, 18, true},
        {8, 1, 50, false},
        {9, 0, 19, false},
        {10, 1, 20, false},
        {11, 0, 21, false},
        {16, 1, 52, true},
        {17, 1, 52, true},
        {18, 1, 53, true},
        {19, 0, 17, true},
        {20, 1, 49, true},
        {21, 0, 22, false},
        {22, 0, 95, true},
        {23, 0, 95, true},
        {24, 0, 23, true},
        {24, 1, 51, true},
        {27, 0, 24, true},
        {28, 0, 24, true},
        {29, 0, 25, true},
        {30, 0, 25, true},
        {31, 1, 54, false},
        // The compact live view (2) records only the events of one id.
        {1, 2, 0, false},
        {24, 2, 0, true},
        {10, 2, 20, false},
        {18, 2, 53, true},
        // Types without an event.
        {4, 0, 0, false},
        {26, 1, 0, false},
        {99, 0, 0, false},
    };
    // MenuPickOf(type, mode) gives the usage event id and the first flag. Modes 0 and 1 give
    // different ids for one type (3 gives 16 and 48), some types share an id (16 and 17 give 52),
    // and id 0 means no event. Type 24 in mode 2 still has first set despite id 0.
    for (const Case &c : cases) {
        const MenuPick pick = MenuPickOf(c.type, c.mode);
        EXPECT_EQ(c.id, pick.id) << "type " << c.type << " mode " << c.mode;
        EXPECT_EQ(c.first, pick.first) << "type " << c.type << " mode " << c.mode;
    }
}

TEST(PlayWndRules, ZoomRectangleGoesByTheTypeListsAsText)
{
    // Both lists are plain comma-separated text, and matching works on that text, so a type that
    // is only part of an entry still matches.
    const QString direct = "10240,10222,10221,10224,10225,10226,10227,20200";
    const QString proxy = "10242,10251";
    struct Case {
        const char *type;
        ZoomPath path;
    } cases[] = {
        {"10240", ZoomPath::kDirect}, {"20200", ZoomPath::kDirect}, {"10251", ZoomPath::kProxy},
        {"1024", ZoomPath::kDirect}, // a part of an entry matches, the direct list first
        {"1025", ZoomPath::kProxy},   {"", ZoomPath::kPage},        {"30000", ZoomPath::kPage},
    };
    // Worked: "1024" is part of "10240" and so goes direct, even though it is no full entry.
    // "1025" is part of no direct entry but of "10251", so it goes by proxy. An empty or unlisted
    // type falls to kPage.
    for (const Case &c : cases)
        EXPECT_EQ(c.path, Choose3DZoomPath(direct, proxy, c.type)) << c.type;
}

TEST(PlayWndRules, PtzKindsAndTheRestMove)
{
    struct Case {
        int kind;
        PtzKind expected;
    } cases[] = {
        {1, PtzKind::kAddPreset},    {2, PtzKind::kDelPreset},    {3, PtzKind::kModPreset},
        {4, PtzKind::kInvokePreset}, {5, PtzKind::kSwitch3DZoom}, {6, PtzKind::kSetKeepWatch},
        {7, PtzKind::kDelKeepWatch}, {0, PtzKind::kMove},         {8, PtzKind::kMove},
        {-1, PtzKind::kMove},
    };
    // Kinds 1 to 7 each map to their own PtzKind; 0, 8 and -1 all fall back to kMove.
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, PtzKindOf(c.kind)) << c.kind;
}

TEST(PlayWndRules, RetrySourceAndTalkModeTips)
{
    // RetryRecordSource(text, current): "1" gives 1 from current 2 and "0" gives 2 from current 1,
    // while "-1" and the unreadable "x" give back the current source.
    EXPECT_EQ(1, RetryRecordSource("1", 2));
    EXPECT_EQ(2, RetryRecordSource("0", 1));
    EXPECT_EQ(1, RetryRecordSource("-1", 1));
    EXPECT_EQ(2, RetryRecordSource("x", 2));
    // 0 gives the success text, 2 the failure text and 1 an empty string.
    EXPECT_EQ(QStringLiteral("对讲模式切换成功"), TalkModeTip(0));
    EXPECT_EQ(QString(), TalkModeTip(1));
    EXPECT_EQ(QStringLiteral("对讲模式切换失败"), TalkModeTip(2));
}

namespace {
// Kept in static storage because the QCoreApplication built from them keeps using argc and argv
// for as long as it lives.
int g_argc = 1;
char g_arg0[] = "play_wnd_rules_tests";
char *g_argv[] = {g_arg0, nullptr};

// Creates one QCoreApplication for the process, only when none exists, and never deletes it. The
// pool-task tests need it so that processEvents runs queued deliveries.
void EnsureApp()
{
    // The static initializer runs on the first call only, so later tests reuse the same
    // application or the one that already existed.
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(g_argc, g_argv);
    (void)app;
}
} // namespace

TEST(PoolTaskSet, ResultArrivesQueuedOnTheReceiversThread)
{
    EnsureApp();
    QObject receiver;
    CPoolTaskSet tasks;
    // Atomic because the work lambda writes it on a pool thread while the test thread reads it.
    std::atomic<bool> gatheredOffThread{false};
    QSemaphore gathered;
    QThread *gui = QThread::currentThread();
    // -1 marks that no delivery has happened yet, since 7 is the only value the work returns.
    int delivered = -1;
    QThread *deliveredOn = nullptr;
    tasks.Run<int>(
        &receiver,
        [&] {
            gatheredOffThread = QThread::currentThread() != gui;
            gathered.release();
            return 7;
        },
        [&](const int &value) {
            delivered = value;
            deliveredOn = QThread::currentThread();
        });
    // A task that no pool thread has taken yet is run by the waiting thread
    // itself (an idle pool thread of an earlier test may be slower to wake).
    ASSERT_TRUE(gathered.tryAcquire(1, 30000));
    tasks.WaitAll();
    // The tryAcquire above returns only after the work has run, and before WaitAll could take it
    // over. The work therefore ran on a pool thread, even though WaitAll may run a task no pool
    // thread has taken on the waiting thread.
    EXPECT_TRUE(gatheredOffThread);
    // WaitAll finished the work, but the result is posted to the receiver's thread, so nothing
    // arrives until events are processed.
    EXPECT_EQ(-1, delivered) << "nothing before the event loop runs";
    // Runs the queued delivery here, on the receiver's thread.
    QCoreApplication::processEvents();
    EXPECT_EQ(7, delivered);
    EXPECT_EQ(gui, deliveredOn);
}

TEST(PoolTaskSet, WaitAllWaitsForARunningTaskAndAGoneReceiverGetsNothing)
{
    EnsureApp();
    auto receiver = std::make_unique<QObject>();
    CPoolTaskSet tasks;
    QSemaphore release;
    std::atomic<bool> ended{false};
    bool delivered = false;
    tasks.Run<int>(
        receiver.get(),
        [&] {
            // Holds the task in flight until the test releases it, so Outstanding is read while
            // the task runs.
            release.acquire();
            ended = true;
            return 1;
        },
        [&](const int &) { delivered = true; });
    EXPECT_EQ(1, tasks.Outstanding());
    release.release();
    // Returns only once the held task has ended, which the ended flag then shows.
    tasks.WaitAll();
    EXPECT_TRUE(ended);
    EXPECT_EQ(0, tasks.Outstanding());
    // The receiver is destroyed before the queued result is processed, so the delivery is dropped.
    receiver.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}
