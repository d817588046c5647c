// Cost of the play engine on a live grid.
//
// Each case plays N catalogue channels at the lowest quality level into the
// cells of a 1920x1080 grid twice in the same run: through PreviewManager
// (front end, engine threads and timers, SDK wrapper, CDavoCtrl), and fed
// straight from the simulated cloud's sessions into player ports. Both runs
// carry the same streams at the same quality level, so the simulated cloud's
// own cost is the same on both sides; the figure is the process's CPU time per
// wall second. The two sides alternate for several rounds (player, engine,
// engine, player, ...) and the ratio is the median of the rounds' ratios, so a
// change of the machine's load falls on both. Each case prints the engine's
// cores per stream beside the player-only figure and their ratio (goal: at
// most 1.10, and 36 windows under one core in all), and the context switches
// and page faults per stream and second of each side.
//
// Both sides start their streams spread evenly over one picture interval, as
// the cameras of a real grid are; streams started in one burst deliver their
// pictures together and share the player's display ticks, which made the
// player-only side wake the GUI thread a third as often as the engine's
// (whose starts spread by themselves).
//
// Profiling switches (environment): ENGINE_GRID_THREADS=1 prints CPU,
// context switches and page faults per thread kind of each side;
// ENGINE_GRID_ONLY=engine|player runs one side; ENGINE_GRID_SECONDS=n measures
// n seconds per round; ENGINE_GRID_BURST=1 starts all streams at once.
#include "CDavoCtrl.h"
#include "CNetStreamLogic.h"
#include "PreviewManager.h"

#include "halvane/Catalogue.h"
#include "halvane/Halvane.h"
#include "qtstart/QtStart.h"
#include "win32/Process.h"

#include "../common/BenchCpu.h"
#include "../common/BenchLive.h"
#include "../common/LiveBenchMain.h"
#include "../common/ThreadKinds.h"
#include "EngineCores.h"
#include "ManagedGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGridLayout>
#include <QTemporaryDir>
#include <QWidget>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using bench::MeasureCores;
using bench::Pump;

constexpr double kMeasureSeconds = 3.0;
constexpr double kSettleSeconds = 1.5;
constexpr int kRounds = 9;

// One side's measuring window: cores, and context switches and minor page
// faults per second.
struct Sample {
    double cores = 0;
    double switches = 0;
    double faults = 0;
};

// ENGINE_GRID_THREADS=1 prints each side's CPU and context switches per
// thread kind.
bool ShowThreadKinds()
{
    static const bool show = qEnvironmentVariableIntValue("ENGINE_GRID_THREADS") != 0;
    return show;
}

// ENGINE_GRID_SECONDS=n measures for n seconds (a profiler's window).
double MeasureSeconds()
{
    static const double seconds = qEnvironmentVariable("ENGINE_GRID_SECONDS").toDouble();
    return seconds > 0 ? seconds : kMeasureSeconds;
}

// ENGINE_GRID_ONLY=engine or =player runs that side alone, for profiling.
QString OnlySide()
{
    static const QString side = qEnvironmentVariable("ENGINE_GRID_ONLY");
    return side;
}

Sample Measure(const char *side, int streams)
{
    rusage before{}, after{};
    const bench::ThreadSnapshot threadsBefore = ShowThreadKinds() ? bench::SnapshotThreads() : bench::ThreadSnapshot();
    getrusage(RUSAGE_SELF, &before);
    const auto t0 = std::chrono::steady_clock::now();
    const double cores = MeasureCores(MeasureSeconds());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    getrusage(RUSAGE_SELF, &after);
    Sample sample;
    sample.cores = cores;
    sample.switches = double(after.ru_nvcsw + after.ru_nivcsw - before.ru_nvcsw - before.ru_nivcsw) / wall;
    sample.faults = double(after.ru_minflt - before.ru_minflt) / wall;
    if (ShowThreadKinds())
        bench::PrintThreadKinds(side, threadsBefore, bench::SnapshotThreads(), streams, wall);
    return sample;
}

// Starts are spread over one picture interval, so the streams' pictures
// arrive in the same spread of phases on both sides (a display tick serves
// every window whose picture came since the last one: streams started in
// one burst share ticks that streams of a real grid do not).
class StartSpread {
public:
    StartSpread(int streams, int frameRate)
        : m_step(std::chrono::microseconds(1000000 / std::max(1, frameRate) / std::max(1, streams))),
          m_start(std::chrono::steady_clock::now())
    {}
    void WaitFor(int index) const
    {
        static const bool burst = qEnvironmentVariableIntValue("ENGINE_GRID_BURST") != 0;
        if (burst)
            return;
        std::this_thread::sleep_until(m_start + m_step * index);
    }

private:
    std::chrono::microseconds m_step;
    std::chrono::steady_clock::time_point m_start;
};

int FrameRate(const halvane::ChannelInfo &channel, int level)
{
    for (const auto &l : channel.levels)
        if (l.videoLevel == level)
            return l.frameRate;
    return 25;
}

// The player alone: each session's data callback feeds its own port.
struct Port {
    TESMAR_SESSION session = nullptr;
    CDavoCtrl davo;
    static int OnData(int type, const char *data, int length, void *user)
    {
        static_cast<Port *>(user)->davo.ReceiveStreamData(type, data, length, false, false);
        return 1;
    }
};

Sample PlayerOnly(const std::vector<const halvane::ChannelInfo *> &channels, int level, bench::NativeGrid &grid)
{
    std::vector<std::unique_ptr<Port>> ports;
    const StartSpread spread(int(channels.size()), FrameRate(*channels[0], level));
    for (size_t i = 0; i < channels.size(); ++i) {
        // The level the engine asks for, so both sides carry the same stream.
        Tesmar_SetVideoLevel(channels[i]->serial.c_str(), channels[i]->channelNo, level);
        auto port = std::make_unique<Port>();
        port->davo.SetPlayWnd(HWND(grid.cells[i]->winId()));
        Tesmar_AllocSessionEx(nullptr, nullptr, &port->session, nullptr);
        Tesmar_SetDataCallBack(port->session, &Port::OnData, port.get());
        spread.WaitFor(int(i));
        Tesmar_StartRealPlayEx(port->session, 0, channels[i]->serial.c_str(), channels[i]->channelNo, "");
        ports.push_back(std::move(port));
    }
    Pump(kSettleSeconds);
    const Sample sample = Measure("player", int(channels.size()));
    for (auto &port : ports) {
        Tesmar_StopRealPlayEx(port->session);
        Tesmar_SetDataCallBack(port->session, nullptr, nullptr);
        Tesmar_FreeSession(port->session);
        port->davo.StopPlay();
        port->davo.FreePlayPort();
    }
    return sample;
}

Sample ThroughEngine(const std::vector<const halvane::ChannelInfo *> &channels, int level, bench::NativeGrid &grid)
{
    PreviewManager manager;
    const StartSpread spread(int(channels.size()), FrameRate(*channels[0], level));
    for (size_t i = 0; i < channels.size(); ++i) {
        manager.SetPlayHwnd(int(i), HWND(grid.cells[i]->winId()));
        stCameraInfo camera;
        camera.strDeviceSerial = QString::fromStdString(channels[i]->serial);
        camera.iChannelNo = channels[i]->channelNo;
        camera.iVideoLevel = level;
        spread.WaitFor(int(i));
        manager.StartPreView(int(i), camera, true);
    }
    Pump(kSettleSeconds);
    const Sample sample = Measure("engine", int(channels.size()));
    manager.DeleteOper(-1);
    return sample;
}

void LiveGrid(benchmark::State &state)
{
    const int n = int(state.range(0));
    int level = 0;
    const auto channels = bench::PlainChannels(n, &level);
    if (int(channels.size()) < n) {
        state.SkipWithError("no plain channel with the lowest level");
        return;
    }
    Tesmar_InitLib("a", "b", "bench");
    Tesmar_SetAccessToken("token");
    bench::NativeGrid grid(n);
    std::vector<double> engine, player, ratios;
    std::vector<double> engineSwitches, playerSwitches, engineFaults, playerFaults;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            // Alternated, so a drift of the machine's load falls on both.
            Sample ours, theirs;
            if (!OnlySide().isEmpty()) {
                // Profiling one side: the other is not run and the ratio means nothing.
                if (OnlySide() == "engine")
                    ours = ThroughEngine(channels, level, grid);
                else
                    theirs = PlayerOnly(channels, level, grid);
            } else if (round % 2 == 0) {
                theirs = PlayerOnly(channels, level, grid);
                ours = ThroughEngine(channels, level, grid);
            } else {
                ours = ThroughEngine(channels, level, grid);
                theirs = PlayerOnly(channels, level, grid);
            }
            engine.push_back(ours.cores);
            player.push_back(theirs.cores);
            ratios.push_back(ours.cores / theirs.cores);
            engineSwitches.push_back(ours.switches / n);
            playerSwitches.push_back(theirs.switches / n);
            engineFaults.push_back(ours.faults / n);
            playerFaults.push_back(theirs.faults / n);
        }
        state.SetIterationTime(2 * kRounds * (MeasureSeconds() + kSettleSeconds));
    }
    using bench::Median;
    const double ratio = Median(ratios);
    state.counters["engine_cores_per_stream"] = Median(engine) / n;
    state.counters["player_cores_per_stream"] = Median(player) / n;
    state.counters["engine_vs_player"] = ratio;
    state.counters["engine_cores"] = Median(engine);
    std::printf("%d streams: engine %.4f cores/stream vs player alone %.4f = %.2fx (median of %d rounds; goal <= "
                "1.10); engine %.2f cores in all; load %.1f on %u cores\n",
                n, Median(engine) / n, Median(player) / n, ratio, kRounds, Median(engine), bench::LoadAverage(),
                std::thread::hardware_concurrency());
    std::printf(
        "%d streams: per stream and second, engine %.1f context switches and %.1f pages faulted in, player alone "
        "%.1f and %.1f; rounds:",
        n, Median(engineSwitches), Median(engineFaults), Median(playerSwitches), Median(playerFaults));
    for (double r : ratios)
        std::printf(" %.2f", r);
    std::printf("\n");
}

} // namespace

BENCHMARK(LiveGrid)->Arg(4)->Arg(16)->Arg(36)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return bench::RunLiveBenchmarks(argc, argv, bench::SignInEngine);
}
