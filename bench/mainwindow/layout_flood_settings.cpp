// A flood of 5,000 layout switches as the settings store takes them: the time
// the caller (the GUI thread) spends in CPublicConfig::SetLayout, the time
// until the file holds the last value, and the longest single call. The
// reference, measured alternately in the same run, is the same 5,000 values
// written at once to the same file, one synced write each (what every switch
// cost the GUI thread before). Columns: "caller_ms", "settled_ms",
// "reference_ms", "ratio" (caller_ms / reference_ms) and "longest_call_us".
#include "CPublicConfig.h"

#include "win32/Process.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr int kSwitches = 5000;

void LayoutFlood(benchmark::State &state)
{
    CPublicConfig *config = CPublicConfig::GetInstance();
    double callerNs = 0;
    double settledNs = 0;
    double referenceNs = 0;
    qint64 longestNs = 0;
    bool referenceFirst = true;
    QElapsedTimer timer;
    QElapsedTimer call;
    auto reference = [&] {
        timer.start();
        for (int i = 0; i < kSwitches; ++i)
            config->WriteConfigFile("Layout", "Preview", QString::number(i % 17));
        referenceNs += double(timer.nsecsElapsed());
    };
    for (auto _ : state) {
        if (referenceFirst)
            reference();
        timer.start();
        for (int i = 0; i < kSwitches; ++i) {
            call.start();
            config->SetLayout(i % 17, false);
            longestNs = std::max(longestNs, call.nsecsElapsed());
        }
        const double caller = double(timer.nsecsElapsed());
        config->FlushPendingWrites();
        const double settled = double(timer.nsecsElapsed());
        callerNs += caller;
        settledNs += settled;
        state.SetIterationTime(caller / 1e9);
        if (!referenceFirst)
            reference();
        referenceFirst = !referenceFirst;
    }
    const double n = double(state.iterations());
    state.counters["caller_ms"] = callerNs / n / 1e6;
    state.counters["settled_ms"] = settledNs / n / 1e6;
    state.counters["reference_ms"] = referenceNs / n / 1e6;
    state.counters["ratio"] = callerNs / referenceNs;
    state.counters["longest_call_us"] = double(longestNs) / 1e3;
}

BENCHMARK(LayoutFlood)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("TRESSIC_CONSOLE", "off");
    QCoreApplication app(argc, argv);
    // "Vorla.ini" in a folder of our own.
    QTemporaryDir appDir;
    win32::SetAppDirForTest(appDir.path().toStdString());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CPublicConfig::GetInstance()->FlushPendingWrites();
    return 0;
}
