// A round of values stored through win32::DeferredProfileWriter against the
// same values written one by one with WritePrivateProfileString (one lock,
// read, temporary, sync and rename each: what every value cost before), both
// into one settings file on the disk of the temporary folder. Rounds of 5, 50
// and 500 values, each of a key of its own, set all at once. Columns:
// "round_ms" (from the first value set until the file holds them all),
// "per_key_ms" (the reference, measured alternately in the same run),
// "ratio" (round_ms / per_key_ms) and "writes" (rewrites of the file per
// round: syncs counted through the test seam).
#include "win32/DeferredProfileWriter.h"
#include "win32/Profile.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::atomic<long> g_syncs{0};

void CountSync()
{
    ++g_syncs;
}

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string FileOfThisRun()
{
    static const fs::path dir = [] {
        fs::path made = fs::temp_directory_path() / ("settings_rounds_" + std::to_string(::getpid()));
        fs::create_directories(made);
        return made;
    }();
    return (dir / "Vorla.ini").string();
}

void RoundOfValues(benchmark::State &state)
{
    const int values = static_cast<int>(state.range(0));
    const std::string file = FileOfThisRun();
    win32::SetProfileSyncHookForTest(CountSync);
    double roundMs = 0;
    double perKeyMs = 0;
    long roundSyncs = 0;
    int generation = 0;
    bool referenceFirst = true;
    const auto reference = [&] {
        const std::string text = std::to_string(++generation);
        const auto start = Clock::now();
        for (int i = 0; i < values; ++i)
            win32::WritePrivateProfileString("Round", ("k" + std::to_string(i)).c_str(), text.c_str(), file.c_str());
        perKeyMs += MsSince(start);
    };
    for (auto _ : state) {
        if (referenceFirst)
            reference();
        const std::string text = std::to_string(++generation);
        win32::DeferredProfileWriter writer;
        const long syncsBefore = g_syncs.load();
        const auto start = Clock::now();
        for (int i = 0; i < values; ++i)
            writer.Write({file, "Round", "k" + std::to_string(i)}, text);
        writer.Flush();
        const double ms = MsSince(start);
        roundSyncs += g_syncs.load() - syncsBefore;
        roundMs += ms;
        state.SetIterationTime(ms / 1e3);
        if (!referenceFirst)
            reference();
        referenceFirst = !referenceFirst;
    }
    win32::SetProfileSyncHookForTest(nullptr);
    const double n = double(state.iterations());
    state.counters["round_ms"] = roundMs / n;
    state.counters["per_key_ms"] = perKeyMs / n;
    state.counters["ratio"] = roundMs / perKeyMs;
    state.counters["writes"] = double(roundSyncs) / n;
}

BENCHMARK(RoundOfValues)->Arg(5)->Arg(50)->Arg(500)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    ::setenv("TRESSIC_CONSOLE", "off", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(fs::path(FileOfThisRun()).parent_path());
    return 0;
}
