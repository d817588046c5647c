#include "LineQueue.h"

#include "suite/testing/SpinUntil.h"

#include <log4cxx/logger.h>
#include <log4cxx/spi/location/locationinfo.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the writer has written, and a gate that holds it before each line.
struct Written {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = true;
    size_t entered = 0; // lines the writer has begun
    std::vector<std::string> lines;
};
Written g_written;

void WriteHeld(tressic::QueuedLine &line)
{
    std::unique_lock<std::mutex> lock(g_written.mutex);
    ++g_written.entered;
    g_written.opened.wait(lock, [] { return g_written.open; });
    g_written.lines.push_back(line.event->getMessage());
}

void SetOpen(bool open)
{
    {
        std::lock_guard<std::mutex> lock(g_written.mutex);
        g_written.open = open;
    }
    g_written.opened.notify_all();
}

size_t EnteredCount()
{
    std::lock_guard<std::mutex> lock(g_written.mutex);
    return g_written.entered;
}

size_t WrittenCount()
{
    std::lock_guard<std::mutex> lock(g_written.mutex);
    return g_written.lines.size();
}

tressic::QueuedLine Line(const std::string &text, size_t bytes = 1)
{
    tressic::QueuedLine line;
    line.logger = log4cxx::Logger::getLogger("queue");
    line.event = std::make_shared<log4cxx::spi::LoggingEvent>(line.logger->getName(), log4cxx::Level::getInfo(), text,
                                                              log4cxx::spi::LocationInfo::getLocationUnavailable());
    line.bytes = bytes;
    return line;
}

// A writer that cannot keep up: the queue holds what its bound allows, the
// next caller waits for room instead of dropping its line, and everything
// comes out in order once the writer goes on; a stop writes what is queued
// and the next line starts a writer again, until the queue is closed.
TEST(LineQueue, FullQueueMakesTheCallerWaitAndNothingIsLostOrReordered)
{
    g_written.lines.clear();
    const struct {
        const char *what;
        size_t maxLines;
        size_t maxBytes;
        size_t lineBytes;
    } bounds[] = {{"by lines", 4, 1000, 1}, {"by bytes", 100, 40, 10}};
    for (const auto &bound : bounds) {
        SCOPED_TRACE(bound.what);
        tressic::LineQueue queue(&WriteHeld, bound.maxLines, bound.maxBytes);
        SetOpen(false);
        g_written.entered = 0;
        ASSERT_TRUE(queue.Push(Line("first"), false));
        // The writer holds "first"; four more fill the queue.
        ASSERT_TRUE(suite::SpinUntil([&] { return EnteredCount() == 1; }));
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(queue.Push(Line("queued " + std::to_string(i), bound.lineBytes), false));
        std::thread late([&] { EXPECT_TRUE(queue.Push(Line("late", bound.lineBytes), false)); });
        EXPECT_TRUE(suite::SpinUntil([&] { return queue.FullWaits() == 1; })) << "the late line did not wait";
        SetOpen(true);
        late.join();
        queue.Flush();
        const std::vector<std::string> expected{"first", "queued 0", "queued 1", "queued 2", "queued 3", "late"};
        EXPECT_EQ(g_written.lines, expected);
        g_written.lines.clear();

        // A stop writes what is queued; the next line starts another writer.
        SetOpen(false);
        ASSERT_TRUE(queue.Push(Line("before the stop"), false));
        std::thread stopper([&] { queue.Stop(false); });
        SetOpen(true);
        stopper.join();
        EXPECT_EQ(WrittenCount(), 1u);
        ASSERT_TRUE(queue.Push(Line("after the stop"), true));
        EXPECT_EQ(WrittenCount(), 2u) << "a line pushed to be written was not written on return";
        queue.Stop(true);
        EXPECT_FALSE(queue.Push(Line("after closing"), false)) << "a closed queue takes lines";
        EXPECT_EQ(WrittenCount(), 2u);
        g_written.lines.clear();
    }
}

} // namespace

namespace {

std::atomic<size_t> g_slowWritten{0};

// A disk that takes a while for every line (a loaded machine).
void WriteSlowly(tressic::QueuedLine &)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    g_slowWritten.fetch_add(1);
}

} // namespace

// A crash waits for the queued lines while the writer gets on with them,
// however long the whole queue takes, and gives up only on a writer that
// writes nothing for the given time.
TEST(LineQueue, CrashWaitLastsWhileLinesAreWrittenAndEndsOnAStuckWriter)
{
    {
        g_slowWritten = 0;
        tressic::LineQueue queue(&WriteSlowly, 10000, 1 << 20);
        // ~600 ms of writing, four times the wait without progress; the
        // wait is long enough that a loaded machine's scheduling pauses of
        // the writer are not taken for a stuck writer.
        constexpr size_t kLines = 150;
        for (size_t n = 0; n < kLines; ++n)
            ASSERT_TRUE(queue.Push(Line("slow " + std::to_string(n)), false));
        ASSERT_TRUE(suite::SpinUntil([] { return g_slowWritten.load() > 0; })); // the writer runs
        EXPECT_TRUE(queue.WaitWrittenOnCrash(150));
        EXPECT_EQ(kLines, g_slowWritten.load());
        queue.Stop(true);
    }
    {
        SetOpen(false);
        const size_t before = WrittenCount();
        const size_t entered = EnteredCount();
        tressic::LineQueue queue(&WriteHeld, 100, 1 << 20);
        ASSERT_TRUE(queue.Push(Line("held"), false));
        ASSERT_TRUE(suite::SpinUntil([&] { return EnteredCount() > entered; }));
        EXPECT_FALSE(queue.WaitWrittenOnCrash(30));
        EXPECT_EQ(before, WrittenCount());
        SetOpen(true);
        queue.Stop(true);
        EXPECT_EQ(before + 1, WrittenCount());
    }
}

namespace {

std::atomic<size_t> g_busyWritten{0};

// A writer that runs without getting a line out for a while, as one that a
// loaded machine keeps waiting for the processor looks from outside.
void WriteAfterRunningAWhile(tressic::QueuedLine &)
{
    if (g_busyWritten.load() == 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        while (std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    }
    g_busyWritten.fetch_add(1);
}

} // namespace

// A writer that waits to run is starved, not stuck: the crash waits for it
// beyond the time a sleeping writer is given.
TEST(LineQueue, CrashWaitsForAWriterThatWaitsToRun)
{
    g_busyWritten = 0;
    tressic::LineQueue queue(&WriteAfterRunningAWhile, 100, 1 << 20);
    constexpr size_t kLines = 20;
    for (size_t n = 0; n < kLines; ++n)
        ASSERT_TRUE(queue.Push(Line("busy " + std::to_string(n)), false));
    EXPECT_TRUE(queue.WaitWrittenOnCrash(50));
    EXPECT_EQ(kLines, g_busyWritten.load());
    queue.Stop(true);
}
