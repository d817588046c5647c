// Stopping every live window, or every playback window, at once.
//
// 25 cells of a 1920x1080 grid play catalogue channels at the lowest level
// through PreviewManager, live or recorded (a search of today, then the
// last recorded minute). Each round times, in the same run:
// - stopping all 25 (StopAllPreview, or StopAllPlayBack clearing the
//   windows, until every window reported its stop and freed its session)
//   against one window's stop while the others play;
// - a start for the free 26th cell sent together with the stop-all (its clock
//   starts before the stop-all is called) to its first picture, against the
//   same start while nothing stops.
// Each round is printed as it ends, so that rounds of two kinds show; then
// the medians with their ratios (goal: all 25 stopped within 300 ms, the
// start not delayed).
#include "ManagedGrid.h"

#include "halvane/HalvaneFaults.h"

#include "../common/BenchCpu.h"
#include "../common/BenchLive.h"
#include "../common/LiveBenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using bench::GridMode;
using bench::Median;
using bench::RecordedChannels;
using bench::ShowsPicture;

constexpr int kWindows = 25;
constexpr int kFree = kWindows;
constexpr int kRounds = 5;
constexpr qint64 kGiveUpMs = 20000;

class StopBench {
public:
    StopBench(const std::vector<const halvane::ChannelInfo *> &channels, int level, GridMode mode)
        : m_stopped(kWindows + 1, 0), m_grid(
                                          channels, level, mode, kWindows + 1,
                                          [this](const stPlayResultParam &param) {
                                              if (param.enMsgType == PLAYRESULT_ALL_STOPPED)
                                                  ++m_stopped[size_t(param.iWndIndex)];
                                          },
                                          kGiveUpMs)
    {}

    // Every window but the free one playing, with a picture; the free one cleared.
    bool StartGrid()
    {
        const int sessions = halvane::faults::OpenSessionCount();
        for (int i = 0; i < kWindows; ++i)
            m_grid.Start(i);
        return m_grid.Until([&] {
            return halvane::faults::OpenSessionCount() == sessions + kWindows && !ShowsPicture(m_grid.Cell(kFree));
        }) >= 0 &&
               m_grid.Until([&] {
                   for (int i = 0; i < kWindows; ++i)
                       if (!ShowsPicture(m_grid.Cell(i)))
                           return false;
                   return true;
               }) >= 0;
    }

    // One window's stop while the others play, then that window again.
    double OneStop()
    {
        const int sessions = halvane::faults::OpenSessionCount();
        ClearStops();
        QElapsedTimer clock;
        clock.start();
        StopOne(0);
        const double ms = m_grid.Until(
            [&] { return m_stopped[0] > 0 && halvane::faults::OpenSessionCount() == sessions - 1; }, clock);
        // Its session too: the stopped picture may still show while the
        // start runs, and the stop-all counts the sessions it ends.
        m_grid.Start(0);
        m_grid.Until([&] { return ShowsPicture(m_grid.Cell(0)) && halvane::faults::OpenSessionCount() == sessions; });
        return ms;
    }

    // The stop-all with a start for the free cell sent together: the time
    // until all are stopped and the start's time to its first picture.
    void StopAll(double *stopMs, double *startMs)
    {
        const int sessions = halvane::faults::OpenSessionCount();
        ClearStops();
        QElapsedTimer clock;
        clock.start();
        if (m_grid.Mode() == GridMode::Live)
            m_grid.Manager().StopAllPreview();
        else
            m_grid.Manager().StopAllPlayBack(true);
        m_grid.Start(kFree);
        bool pictured = false;
        bool stopped = false;
        *stopMs = *startMs = -1;
        m_grid.Until([&] {
            if (!pictured && ShowsPicture(m_grid.Cell(kFree))) {
                pictured = true;
                *startMs = double(clock.nsecsElapsed()) / 1e6;
            }
            if (!stopped && AllStopped() && halvane::faults::OpenSessionCount() == sessions - kWindows + 1) {
                stopped = true;
                *stopMs = double(clock.nsecsElapsed()) / 1e6;
            }
            return pictured && stopped;
        });
        StopFree();
    }

    // The free cell's start while nothing stops.
    double LoneStart()
    {
        QElapsedTimer clock;
        clock.start();
        m_grid.Start(kFree);
        const double ms = m_grid.Until([&] { return ShowsPicture(m_grid.Cell(kFree)); }, clock);
        StopFree();
        return ms;
    }

private:
    void StopOne(int index)
    {
        if (m_grid.Mode() == GridMode::Live)
            m_grid.Manager().GetPlayOper(index)->StopPreView();
        else
            m_grid.Manager().GetPlayOper(index)->StopPlayBack(true, 0);
    }
    void StopFree()
    {
        const int sessions = halvane::faults::OpenSessionCount();
        StopOne(kFree);
        m_grid.Until(
            [&] { return halvane::faults::OpenSessionCount() == sessions - 1 && !ShowsPicture(m_grid.Cell(kFree)); });
    }
    void ClearStops() { std::fill(m_stopped.begin(), m_stopped.end(), 0); }
    bool AllStopped() const
    {
        return std::all_of(m_stopped.begin(), m_stopped.begin() + kWindows, [](int n) { return n > 0; });
    }

    std::vector<int> m_stopped;
    bench::ManagedGrid m_grid;
};

void RunStopAll(benchmark::State &state, GridMode mode)
{
    const char *what = mode == GridMode::Live ? "live" : "playback";
    int level = 0;
    const auto channels =
        mode == GridMode::Live ? bench::PlainChannels(kWindows + 1, &level) : RecordedChannels(kWindows + 1, &level);
    if (int(channels.size()) <= kWindows) {
        state.SkipWithError("no plain channel with the lowest level");
        return;
    }
    const double loadBefore = bench::LoadAverage();
    std::vector<double> all, one, startDuring, startAlone;
    for (auto _ : state) {
        StopBench bench(channels, level, mode);
        for (int round = 0; round < kRounds; ++round) {
            if (!bench.StartGrid()) {
                state.SkipWithError("the grid did not start");
                return;
            }
            // The references run in the same round, in alternating order.
            if (round % 2 == 0) {
                one.push_back(bench.OneStop());
                startAlone.push_back(bench.LoneStart());
            } else {
                startAlone.push_back(bench.LoneStart());
                one.push_back(bench.OneStop());
            }
            double stopMs = 0, startMs = 0;
            bench.StopAll(&stopMs, &startMs);
            all.push_back(stopMs);
            startDuring.push_back(startMs);
            std::printf("%s round %d: stop all %.1f ms, one stop %.1f ms; free start %.1f ms with the stop-all, "
                        "%.1f ms alone\n",
                        what, round + 1, stopMs, one.back(), startMs, startAlone.back());
            std::fflush(stdout);
        }
        state.SetIterationTime(1);
    }
    const double a = Median(all), o = Median(one), d = Median(startDuring), s = Median(startAlone);
    state.counters["stop_all_ms"] = a;
    state.counters["one_stop_ms"] = o;
    state.counters["start_during_stops_ms"] = d;
    state.counters["start_alone_ms"] = s;
    std::printf("stop all %d %s windows: %.1f ms vs one window's stop %.1f ms = %.2fx (goal: all within 300 ms)\n"
                "start of a free window sent with the stop-all: first picture after %.1f ms vs %.1f ms with "
                "nothing stopping = %.2fx\n"
                "medians of %d rounds; load %.1f -> %.1f on %u cores\n",
                kWindows, what, a, o, o > 0 ? a / o : 0, d, s, s > 0 ? d / s : 0, kRounds, loadBefore,
                bench::LoadAverage(), std::thread::hardware_concurrency());
}

void StopAllLive(benchmark::State &state)
{
    RunStopAll(state, GridMode::Live);
}

void StopAllPlayback(benchmark::State &state)
{
    RunStopAll(state, GridMode::Playback);
}

} // namespace

BENCHMARK(StopAllLive)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StopAllPlayback)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench::RunLiveBenchmarks(argc, argv, bench::SignInEngine);
}
