// The deferred profile writer as a program meets it on a slow disk (each
// sync of a settings file's next content takes 100 ms, as on a network
// home): a round of values is one write, so a flow of values keeps up with
// the disk, values set together land together, and a value the file cannot
// take is refused alone.
#include "ProfileFixture.h"
#include "win32/DeferredProfileWriter.h"
#include "win32/Profile.h"
#include "suite/testing/BusyMachine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace win32;
using namespace profiletest;

namespace {

constexpr auto kSlowSync = std::chrono::milliseconds(100);
std::atomic<int> g_syncs{0};

void SlowSync()
{
    ++g_syncs;
    std::this_thread::sleep_for(kSlowSync);
}

// Every settings write syncs slowly, and is counted, while this lives.
class SlowDisk {
public:
    SlowDisk()
    {
        g_syncs = 0;
        SetProfileSyncHookForTest(SlowSync);
    }
    ~SlowDisk() { SetProfileSyncHookForTest(nullptr); }
    SlowDisk(const SlowDisk &) = delete;
    SlowDisk &operator=(const SlowDisk &) = delete;
    int Writes() const { return g_syncs.load(); }
};

// Holds the writer before its writes until opened.
class Gate {
public:
    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

std::string Key(int i)
{
    return "k" + std::to_string(i);
}

} // namespace

// A flow of 50 values a second, each of a key of its own, on the slow disk:
// written one by one they would take five seconds and fall ever further
// behind; a round at a time, all are in the file within two writes' time
// after the last was set.
TEST_F(ProfileFile, AFlowOfValuesKeepsUpWithASlowDisk)
{
    constexpr int kValues = 50;
    constexpr auto kEvery = std::chrono::milliseconds(20);
    // Two writes of 100 ms (the one under way when the last value came,
    // then its own) and the work around them.
    constexpr long kBoundMs = 300;
    const SlowDisk disk;
    DeferredProfileWriter writer;
    for (int i = 0; i < kValues; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(kEvery);
        writer.Write({m_file, "Flow", Key(i)}, std::to_string(i));
    }
    const auto lastSet = std::chrono::steady_clock::now();
    writer.Flush();
    const long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lastSet).count());
    EXPECT_LE(ms, kBoundMs + suite::kBusyMachineLateness.count())
        << "ms from the last value set until all were in the file, in " << disk.Writes() << " writes";
    for (int i = 0; i < kValues; ++i)
        EXPECT_EQ(read("Flow", Key(i).c_str()), std::to_string(i)) << Key(i);
}

// Values set while the writer is busy with its first write are its next
// write, all of them: fifty values cost two writes, not fifty. A value that
// would break the file's lines is refused alone and told alone; two values
// set together (the page's two addresses) are one write, so they reach the
// file together.
TEST_F(ProfileFile, ARoundOfValuesIsOneWrite)
{
    constexpr int kValues = 50;
    constexpr int kBroken = 7;
    struct Row {
        const char *name;
        bool broken; // the value of kBroken breaks the lines
        bool together;
        int values;
        int mostWrites;
    } rows[] = {
        {"fifty values at once", false, false, kValues, 2},
        {"fifty values, one that would break the lines", true, false, kValues, 2},
        {"two values set together", false, true, 2, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(m_file);
        const SlowDisk disk;
        Gate gate;
        std::mutex toldMutex;
        std::vector<std::string> told;
        const auto tell = [&](const std::string &key) {
            return [&, key](const ProfileRefusal &refusal) {
                std::lock_guard<std::mutex> lock(toldMutex);
                told.push_back(key +
                               (refusal.kind == ProfileRefusalKind::Failed ? " refused: " : " refused otherwise: ") +
                               refusal.why);
            };
        };
        const auto valueOf = [&](int i) { return row.broken && i == kBroken ? std::string("x\n[Evil]\ny=1") : Key(i); };
        DeferredProfileWriter writer;
        writer.SetHookForTest([&] { gate.Pass(); });
        if (row.together) {
            std::vector<DeferredProfileWriter::Entry> entries;
            for (int i = 0; i < row.values; ++i)
                entries.push_back({{m_file, "Quvex", Key(i)}, valueOf(i), tell(Key(i))});
            writer.Write(std::move(entries));
        } else {
            for (int i = 0; i < row.values; ++i)
                writer.Write({m_file, "Quvex", Key(i)}, valueOf(i), tell(Key(i)));
        }
        gate.Open();
        writer.Flush();
        EXPECT_LE(disk.Writes(), row.mostWrites);
        EXPECT_GE(disk.Writes(), 1);
        for (int i = 0; i < row.values; ++i)
            EXPECT_EQ(read("Quvex", Key(i).c_str(), "<none>"), row.broken && i == kBroken ? "<none>" : Key(i))
                << Key(i);
        EXPECT_EQ(read("Evil", "y", "<none>"), "<none>");
        std::lock_guard<std::mutex> lock(toldMutex);
        if (row.broken) {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0], Key(kBroken) + " refused: a name or value would break its lines");
        } else {
            EXPECT_TRUE(told.empty()) << told.front();
        }
    }
}
