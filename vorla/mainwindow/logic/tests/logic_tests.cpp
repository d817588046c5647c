// The main window's widget-free pieces: the start-up rules, the held page
// commands, the record-search worker (with its pause replaced) and the gate
// of the user's input.
#include "CCommandHold.h"
#include "CCommandQueue.h"
#include "suite/testing/ChildWait.h"
#include "suite/testing/ScopedEnvironment.h"
#include "suite/testing/SpinUntil.h"
#include "CQuietTrim.h"
#include "CUserInputGate.h"
#include "DetailSearchRecordoThread.h"
#include "ProgramStart.h"
#include "ScaleFactorRule.h"
#include "StartupPicks.h"
#include "VideoLevelRule.h"

#include "rellik/Rellik.h"
#include "tressic/Tressic.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSemaphore>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct ScaleCase {
    const char *what;
    int dpiX, dpiY, width;
    const char *expected; // "" : not set
};

TEST(ScaleFactorRule, WideScreensOnlyAndFromTheHorizontalDpi)
{
    const ScaleCase cases[] = {
        {"width 2500", 96, 96, 2500, ""},
        {"2501 px at 96 DPI", 96, 96, 2501, "1.3"},
        {"72 DPI", 72, 72, 2560, "0.975"},
        {"120 DPI", 120, 120, 2560, "1.375"},
        {"144 DPI", 144, 144, 2560, ""},
        {"192 DPI", 192, 192, 2560, ""},
        {"96/120 averages to scale 1.0", 96, 120, 2560, "1.3"},
        {"119 DPI stays at scale 1.0", 119, 119, 2560, "1.61146"},
    };
    for (const ScaleCase &c : cases)
        EXPECT_EQ(startup::ScaleFactorText(c.dpiX, c.dpiY, c.width).toStdString(), c.expected) << c.what;
}

TEST(StartupPicks, OneEventPerSettingWithAnId)
{
    struct Case {
        int preview, playback, ratio;
        std::vector<int> expected;
    } cases[] = {
        {14, 3, 0, {96}},        // live layout 14; playback 3 and ratio 0 give none
        {0, 0, 1, {86}},         // ratio 1
        {16, 0, 0, {}},          // beyond the kinds
        {1, 1, 2, {26, 79, 83}}, // one of each, in order
        {15, 6, 4, {31, 81, 85}}, {12, 2, 5, {29, 80}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(startup::StartupPickIds(c.preview, c.playback, c.ratio), c.expected)
            << c.preview << "/" << c.playback << "/" << c.ratio;
}

// For tests that start the program's pieces in a forked child: the
// environment they change is put back, their scratch folder removed.
class StartInAChild : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "state");
        std::filesystem::create_directories(m_root / "run");
        std::filesystem::create_directories(m_root / "other");
        m_environment.Set("XDG_STATE_HOME", (m_root / "state").string());
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    const std::filesystem::path m_root =
        std::filesystem::temp_directory_path() / ("start-in-a-child-" + std::to_string(getpid()));
    // The tests set the log's folder themselves.
    suite::ScopedEnvironment m_environment = suite::ScopedEnvironment::Keeping({"TRESSIC_LOG_DIR"});
};

std::string ReadFolder(const std::filesystem::path &dir)
{
    std::string all;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(dir, ec)) {
        std::ifstream in(entry.path());
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
}

size_t FilesIn(const std::filesystem::path &dir)
{
    std::error_code ec;
    size_t count = 0;
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        ++count;
    return count;
}

size_t CountOf(const std::string &text, const std::string &part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A real access fault: a null pointer store is undefined behaviour.
void Segfault()
{
    void *page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        ::raise(SIGSEGV);
    *static_cast<volatile int *>(page) = 1;
}

// A program that logs a burst of lines and then faults, started as the video
// program starts its crash reports, from a folder with a "dump" of its own:
// whatever the dump switch says, the log keeps every line, and a dump goes
// only into the private state folder, never where a link points.
TEST_F(StartInAChild, TheLogKeepsItsLastLinesAndDumpsStayPrivate)
{
    namespace fs = std::filesystem;
    const fs::path stateDumps = m_root / "state" / "vorla-suite" / startup::kDumpFolder;
    const fs::path other = m_root / "other";
    enum Plant { kNothing, kLinkedCurrentDump, kLinkedStateDumps };
    const struct {
        const char *what;
        bool dumpSwitch;
        Plant plant;
        size_t stateDumps;
    } cases[] = {
        {"shipped settings: dumps off", false, kNothing, 0},
        {"dumps on", true, kNothing, 1},
        {"dumps on, ./dump links to another folder", true, kLinkedCurrentDump, 1},
        {"dumps on, the state dump folder links to another folder", true, kLinkedStateDumps, 0},
    };
    constexpr int kLines = 2000;
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_root / "state" / "vorla-suite");
        fs::remove(m_root / "run" / "dump");
        if (c.plant == kLinkedCurrentDump)
            fs::create_directory_symlink(other, m_root / "run" / "dump");
        if (c.plant == kLinkedStateDumps) {
            fs::create_directories(stateDumps.parent_path());
            fs::create_directory_symlink(other, stateDumps);
        }
        const fs::path logs = m_root / ("logs-" + std::to_string(++run));
        setenv("TRESSIC_LOG_DIR", logs.c_str(), 1);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The default action after the handler, whatever the runtime set.
            std::signal(SIGSEGV, SIG_DFL);
            if (chdir((m_root / "run").c_str()) != 0)
                _exit(2);
            // The child sets the log up itself, as the program does: a set-up
            // that this process made for an earlier test came with the fork.
            TressicShutdown();
            TressicInit(nullptr);
            const std::string folder = startup::StartCrashReports(c.dumpSwitch);
            if (rellik::dumpFolder() != folder || rellik::option() != startup::kCrashOption)
                _exit(3);
            for (int n = 0; n < kLines; ++n)
                TressicLog(TRESSIC_INFO, "crash", "answered command %d %s", n, std::string(150, 'x').c_str());
            Segfault();
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
        const std::string log = ReadFolder(logs);
        EXPECT_EQ(CountOf(log, "answered command "), size_t(kLines));
        EXPECT_NE(log.find("answered command " + std::to_string(kLines - 1) + " "), std::string::npos);
        EXPECT_EQ(FilesIn(other), 0u) << "a dump went where a link points";
        EXPECT_EQ(FilesIn(m_root / "run"), c.plant == kLinkedCurrentDump ? 1u : 0u);
        if (c.plant != kLinkedStateDumps) {
            EXPECT_EQ(FilesIn(stateDumps), c.stateDumps);
            if (c.stateDumps > 0) {
                EXPECT_EQ(fs::status(stateDumps).permissions() & fs::perms::all, fs::perms::owner_all);
            }
        }
    }
}

using suite::WaitForChild;

// The toolkit's messages go into the log, one escaped line each, and never
// to standard error: a host that never reads it cannot hold the thread that
// says something (far more is said here than a pipe holds).
TEST_F(StartInAChild, ToolkitMessagesGoToTheLogNotToStandardError)
{
    namespace fs = std::filesystem;
    const fs::path logs = m_root / "qt-logs";
    setenv("TRESSIC_LOG_DIR", logs.c_str(), 1);
    int console[2];
    ASSERT_EQ(pipe2(console, O_CLOEXEC | O_NONBLOCK), 0);
    constexpr int kMessages = 3000;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (dup2(console[1], STDERR_FILENO) < 0 || fcntl(STDERR_FILENO, F_SETFL, 0) != 0)
            _exit(2);
        setenv("TRESSIC_CONSOLE", "off", 1);
        TressicShutdown();
        TressicInit(nullptr);
        startup::RouteQtMessagesToLog();
        for (int n = 0; n < kMessages; ++n)
            qWarning("toolkit message %d\n2026-01-01 INFO forged %s", n, std::string(100, 'x').c_str());
        qDebug("toolkit debug");
        TressicShutdown();
        _exit(0);
    }
    close(console[1]);
    int status = 0;
    const bool ended = WaitForChild(child, &status);
    char shown[256];
    const ssize_t onStderr = read(console[0], shown, sizeof shown);
    close(console[0]);
    ASSERT_TRUE(ended) << "a message waited for standard error";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_LE(onStderr, 0) << std::string(shown, size_t(std::max<ssize_t>(onStderr, 0)));
    const std::string log = ReadFolder(logs);
    EXPECT_EQ(CountOf(log, " WARN  Qt - toolkit message "), size_t(kMessages));
    EXPECT_EQ(CountOf(log, "\\n2026-01-01 INFO forged "), size_t(kMessages));
    EXPECT_EQ(CountOf(log, "\n2026-01-01 INFO forged"), 0u);
    EXPECT_NE(log.find(" DEBUG Qt - toolkit debug"), std::string::npos);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizerAllocator = true;
#else
constexpr bool kSanitizerAllocator = false;
#endif
#else
constexpr bool kSanitizerAllocator = false;
#endif

// The allocator's pools are capped unless the environment names a cap. The
// address sanitizer's allocator has no pools to cap: no cap taken there.
TEST(ProgramStart, AllocatorPoolsCappedUnlessTheEnvironmentDecides)
{
    suite::ScopedEnvironment environment("MALLOC_ARENA_MAX", "8");
    EXPECT_EQ(0, startup::LimitAllocatorPools());
    environment.Set("MALLOC_ARENA_MAX", nullptr);
    EXPECT_EQ(kSanitizerAllocator ? 0 : startup::kAllocatorPools, startup::LimitAllocatorPools());
}

// The thresholds are fixed unless the environment names one of its own.
TEST(ProgramStart, AllocatorThresholdsFixedUnlessTheEnvironmentDecides)
{
    const char *names[] = {"MALLOC_MMAP_THRESHOLD_", "MALLOC_TRIM_THRESHOLD_", "GLIBC_TUNABLES"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        const suite::ScopedEnvironment own(name, "131072");
        EXPECT_FALSE(startup::FixAllocatorThresholds());
    }
    bool anySet = false;
    for (const char *name : names)
        anySet = anySet || qEnvironmentVariableIsSet(name);
    if (!anySet) {
        EXPECT_EQ(!kSanitizerAllocator, startup::FixAllocatorThresholds());
    }
}

// The release runs once a burst of activity has been quiet for the set time,
// never inside the burst, and once more after the follow-up time; then not
// again without new activity. Activity before the follow-up starts over.
TEST(QuietTrim, ReleasesAfterABurstAndOnceMoreLater)
{
    int releases = 0;
    CQuietTrim trim(500, 2000, [&] { ++releases; });
    EXPECT_EQ(trim.Tick(10000), -1); // nothing noted: nothing due
    for (int64_t at = 0; at <= 3000; at += 5)
        trim.Note(at);
    struct Step {
        int64_t at;
        int64_t next;
        int releases;
    } steps[] = {{3000, 500, 0}, {3499, 1, 0},  {3500, 2000, 1}, {5499, 1, 1},
                 {5500, -1, 2},  {5600, -1, 2}, {9000, -1, 2}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.at);
        EXPECT_EQ(trim.Tick(step.at), step.next);
        EXPECT_EQ(releases, step.releases);
    }
    // New activity between the release and its follow-up: quiet time again.
    trim.Note(9100);
    EXPECT_EQ(trim.Tick(9600), 2000);
    trim.Note(10000);
    EXPECT_EQ(trim.Tick(11600), 2000); // due since 10500: released, follow-up next
    EXPECT_EQ(releases, 4);
}

TEST(CommandHold, HeldCommandsRunInOrderAfterTheHold)
{
    CCommandHold hold;
    std::vector<int> ran;
    hold.RunOrHold([&] { ran.push_back(1); });
    EXPECT_EQ(ran, std::vector<int>({1})) << "no hold: at once";

    hold.Begin();
    hold.RunOrHold([&] { ran.push_back(2); });
    // A held command that itself brings a new one (a nested event loop):
    // the new one waits its turn.
    hold.RunOrHold([&] {
        ran.push_back(3);
        hold.RunOrHold([&] { ran.push_back(5); });
    });
    hold.RunOrHold([&] { ran.push_back(4); });
    EXPECT_EQ(hold.HeldCount(), 3u);
    EXPECT_EQ(ran, std::vector<int>({1}));
    hold.Release();
    EXPECT_EQ(ran, std::vector<int>({1, 2, 3, 4, 5}));
    EXPECT_FALSE(hold.IsHolding());
    hold.RunOrHold([&] { ran.push_back(6); });
    EXPECT_EQ(ran.back(), 6);
}

// The GUI thread's event loop for the queue's tests.
QCoreApplication &App()
{
    static int argc = 1;
    static char name[] = "vorla_mainwindow_logic_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// What a slice of commands sets off on its thread (a queued slot, as a live
// start's selection report) runs once the slice ends, in the order it was
// queued, before the commands of the next slice; the commands keep their
// arrival order. Rows: a slice per command, and all in one slice.
TEST(CommandQueue, WhatASliceSetsOffRunsBeforeTheNextSlice)
{
    App();
    struct Row {
        int sliceMs;
        std::vector<std::string> order;
    };
    const Row rows[] = {
        {0, {"command 1", "set off by 1", "command 2", "set off by 2", "command 3", "set off by 3"}},
        {60000, {"command 1", "command 2", "command 3", "set off by 1", "set off by 2", "set off by 3"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.sliceMs);
        QObject context;
        CCommandQueue queue(&context, std::chrono::milliseconds(row.sliceMs));
        std::vector<std::string> ran;
        std::thread link([&] {
            for (int i = 1; i <= 3; ++i)
                queue.Push([&, i] {
                    ran.push_back("command " + std::to_string(i));
                    QMetaObject::invokeMethod(
                        &context, [&, i] { ran.push_back("set off by " + std::to_string(i)); }, Qt::QueuedConnection);
                });
        });
        link.join();
        ASSERT_TRUE(suite::SpinUntil([&] { return ran.size() == 6; }));
        EXPECT_EQ(ran, row.order);
        EXPECT_EQ(queue.Waiting(), 0u);
    }
}

// What commands and the engine set off runs at once while nothing waits;
// else after every command waiting, in its own order, and a command that
// arrives meanwhile runs before the rest of it.
TEST(CommandQueue, DeferredWorkWaitsForTheCommandsAndKeepsItsOrder)
{
    App();
    QObject context;
    CCommandQueue queue(&context, std::chrono::milliseconds(60000));
    std::vector<std::string> ran;
    queue.RunOrDefer([&] { ran.push_back("idle"); });
    EXPECT_EQ(ran, std::vector<std::string>({"idle"})) << "nothing waited: it ran at once";

    ran.clear();
    auto work = [&](const std::string &name) { return [&ran, name] { ran.push_back(name); }; };
    queue.Push([&] {
        ran.push_back("command 1");
        queue.RunOrDefer(work("set off by 1"));
        queue.RunOrDefer(work("set off by 1, second"));
    });
    queue.Push(work("command 2"));
    queue.RunOrDefer(work("result"));
    queue.Push(work("command 3"));
    // Brings a command that overtakes the deferred work after it.
    queue.RunOrDefer([&] {
        ran.push_back("result 2");
        queue.Push(work("command 4"));
    });
    queue.RunOrDefer(work("result 3"));
    ASSERT_TRUE(suite::SpinUntil([&] { return queue.Waiting() == 0; }));
    EXPECT_EQ(ran, std::vector<std::string>({"command 1", "command 2", "command 3", "result", "result 2", "command 4",
                                             "result 3", "set off by 1", "set off by 1, second"}));
}

// A flood from another thread: every command runs once, in arrival order;
// a command's local event loop runs the ones after it in their order.
TEST(CommandQueue, AFloodRunsInOrderAlsoThroughALocalEventLoop)
{
    App();
    QObject context;
    CCommandQueue queue(&context, std::chrono::milliseconds(10));
    constexpr int kCommands = 2000;
    constexpr int kWithLoop = 100; // runs a local loop until the next command has run
    std::vector<int> ran;
    std::thread link([&] {
        for (int i = 0; i < kCommands; ++i)
            queue.Push([&, i] {
                ran.push_back(i);
                if (i != kWithLoop)
                    return;
                QEventLoop loop;
                while (ran.back() == kWithLoop)
                    loop.processEvents(QEventLoop::AllEvents, 10);
            });
    });
    link.join();
    ASSERT_TRUE(suite::SpinUntil([&] { return ran.size() == size_t(kCommands); })) << ran.size() << " of " << kCommands;
    for (int i = 0; i < kCommands; ++i)
        ASSERT_EQ(ran[size_t(i)], i) << "position " << i;
    EXPECT_EQ(queue.Waiting(), 0u);
}

RecordFrameVector Frames(int count)
{
    RecordFrameVector frames(count);
    for (int i = 0; i < count; ++i)
        frames[i].tStartTime = 1000 + i;
    return frames;
}

// The worker with its pause replaced by a gate the test opens step by step.
struct SteppedWorker {
    std::atomic<bool> quit{false};
    std::mutex mutex;
    std::vector<std::pair<int, std::size_t>> handed; // index, segment count
    QSemaphore paused;                               // one per pause entered
    QSemaphore steps;                                // one per pause allowed to end
    DetailSearchRecordoThread thread{nullptr, &quit, [this](int index, RecordFrameVector frames) {
                                         std::lock_guard<std::mutex> lock(mutex);
                                         handed.emplace_back(index, frames.size());
                                     }};

    SteppedWorker()
    {
        thread.SetPacer([this](const std::atomic<bool> &) {
            paused.release();
            steps.acquire();
        });
    }
    ~SteppedWorker()
    {
        quit = true;
        steps.release(1000);
        thread.wait();
    }
    std::vector<std::pair<int, std::size_t>> Handed()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return handed;
    }
};

TEST(DetailSearchRecordoThread, OneResultPerStepLowestWindowFirst)
{
    SteppedWorker worker;
    worker.thread.PushSearchResult(2, Frames(2));
    worker.thread.PushSearchResult(0, Frames(0)); // an empty list is handed on too
    worker.thread.PushSearchResult(1, Frames(1));
    worker.thread.start();
    using Handed = std::vector<std::pair<int, std::size_t>>;
    worker.paused.acquire();
    EXPECT_EQ(worker.Handed(), (Handed{{0, 0}}));
    worker.steps.release();
    worker.paused.acquire();
    EXPECT_EQ(worker.Handed(), (Handed{{0, 0}, {1, 1}}));
    worker.steps.release();
    worker.paused.acquire();
    EXPECT_EQ(worker.Handed(), (Handed{{0, 0}, {1, 1}, {2, 2}}));
    worker.steps.release();
    worker.paused.acquire();
    EXPECT_EQ(worker.Handed().size(), 3u) << "an empty queue hands nothing";
}

TEST(DetailSearchRecordoThread, ANewerResultReplacesTheWaitingOne)
{
    SteppedWorker worker;
    worker.thread.PushSearchResult(5, Frames(1));
    worker.thread.PushSearchResult(5, Frames(4));
    EXPECT_EQ(worker.thread.PendingCount(), 1u);
    worker.thread.start();
    worker.paused.acquire();
    worker.steps.release();
    worker.paused.acquire();
    using Handed = std::vector<std::pair<int, std::size_t>>;
    EXPECT_EQ(worker.Handed(), (Handed{{5, 4}}));
}

TEST(DetailSearchRecordoThread, QuitDuringAPauseEndsWithoutWaitingItOut)
{
    std::atomic<bool> quit{false};
    QSemaphore handed;
    DetailSearchRecordoThread thread(nullptr, &quit, [&](int, RecordFrameVector) { handed.release(); });
    thread.SetStepMs(10 * 60 * 1000);
    thread.PushSearchResult(0, Frames(1));
    thread.start();
    handed.acquire(); // the pause follows at once
    quit = true;
    thread.Wake();
    EXPECT_TRUE(thread.wait(5000)) << "the pause ends on the wake";
}

TEST(DetailSearchRecordoThread, WithoutHandlerTheThreadEndsAtOnce)
{
    std::atomic<bool> quit{false};
    DetailSearchRecordoThread thread(nullptr, &quit, nullptr);
    thread.PushSearchResult(0, Frames(1));
    thread.start();
    EXPECT_TRUE(thread.wait(5000));
}

} // namespace

namespace {

// The gate's step runs before any object takes a user's action, whatever
// object it is, a release too (buttons and menus act on it), and not for
// what only follows the pointer or paints; once the gate is gone, not at
// all.
TEST(UserInputGate, RunsBeforeAnObjectTakesAUsersAction)
{
    App();
    struct Receiver : QObject {
        std::vector<std::string> *trace = nullptr;
        bool event(QEvent *e) override
        {
            trace->push_back("took " + std::to_string(int(e->type())));
            return true;
        }
    };
    std::vector<std::string> trace;
    Receiver target;
    target.trace = &trace;
    auto gate = std::make_unique<CUserInputGate>([&trace] { trace.push_back("gate"); });
    const struct {
        QEvent::Type type;
        bool action;
    } cases[] = {
        {QEvent::MouseButtonPress, true},
        {QEvent::MouseButtonDblClick, true},
        {QEvent::KeyPress, true},
        {QEvent::ShortcutOverride, true},
        {QEvent::Shortcut, true},
        {QEvent::Wheel, true},
        {QEvent::TouchBegin, true},
        {QEvent::ContextMenu, true},
        {QEvent::MouseButtonRelease, true},
        {QEvent::KeyRelease, true},
        {QEvent::MouseMove, false},
        {QEvent::HoverMove, false},
        {QEvent::Enter, false},
        {QEvent::Paint, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        trace.clear();
        QEvent event(c.type);
        QCoreApplication::sendEvent(&target, &event);
        const std::string took = "took " + std::to_string(int(c.type));
        EXPECT_EQ(c.action ? std::vector<std::string>({"gate", took}) : std::vector<std::string>({took}), trace);
    }
    gate.reset();
    trace.clear();
    QEvent press(QEvent::MouseButtonPress);
    QCoreApplication::sendEvent(&target, &press);
    EXPECT_EQ(std::vector<std::string>({"took " + std::to_string(int(QEvent::MouseButtonPress))}), trace);
}

TEST(VideoLevelRule, ManyWindowsGoLowFewBackToTheInitLevel)
{
    using videolevel::Entry;
    using Changes = std::vector<std::pair<int, int>>;
    // index, playing, device bound, device class, current level
    const std::vector<Entry> entries = {
        {0, true, true, 0, 2},   // playing, class 0
        {1, false, true, 0, 2},  // bound, not playing yet
        {2, true, true, 1, 2},   // class 1: its level is not ours to change
        {3, false, false, 0, 2}, // idle
        {4, true, true, 0, 0},   // already at level 0
    };
    EXPECT_EQ(videolevel::LevelChanges(5, 2, -1, entries), (Changes{{0, 0}, {1, 0}}));
    EXPECT_EQ(videolevel::LevelChanges(4, 2, -1, entries), (Changes{{4, 2}}));
    EXPECT_EQ(videolevel::LevelChanges(4, 3, -1, entries), (Changes{{0, 3}, {1, 3}, {4, 3}}));
    // The hovered window of a one-window layout ends the pass.
    EXPECT_EQ(videolevel::LevelChanges(1, 3, 0, entries), (Changes{{0, 3}}));
    EXPECT_EQ(videolevel::LevelChanges(1, 3, 1, entries), (Changes{{0, 3}, {1, 3}}));
}

} // namespace
