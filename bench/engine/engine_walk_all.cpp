// Capturing every live window, and pausing every playback window, at once.
//
// 25 cells of a 1920x1080 grid play catalogue channels at the lowest level
// through PreviewManager, live or recorded (a search of today, then the last
// recorded minute). Each round times, in the same run:
// - snap all (CaptureAll) until every window reported its saved picture,
//   against one window's capture while the others play, and the time the
//   GUI thread spends in the CaptureAll call;
// - pause all of the playback tool bar until every window reported its
//   pause, against one window's pause, then resumes them.
// The medians of the rounds are printed with their ratios (goal: the walk of
// 25 windows about as long as one window's command).
#include "ManagedGrid.h"

#include "../common/BenchCpu.h"
#include "../common/BenchLive.h"
#include "../common/LiveBenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

using bench::GridMode;
using bench::Median;
using bench::RecordedChannels;
using bench::ShowsPicture;

constexpr int kWindows = 25;
constexpr int kRounds = 5;
constexpr qint64 kGiveUpMs = 20000;

class WalkBench {
public:
    WalkBench(const std::vector<const halvane::ChannelInfo *> &channels, int level, GridMode mode)
        : m_counts(kWindows, 0), m_grid(
                                     channels, level, mode, kWindows,
                                     [this](const stPlayResultParam &param) {
                                         if (param.enMsgType == m_counted)
                                             ++m_counts[size_t(param.iWndIndex)];
                                         if (param.enMsgType == PLAYRESULT_CAPTURE_SAVED)
                                             m_files.push_back(param.stFileInfo.strFile);
                                     },
                                     kGiveUpMs)
    {}
    ~WalkBench()
    {
        for (const QString &file : m_files)
            QFile::remove(file);
    }

    // Every window playing with a picture.
    bool StartGrid()
    {
        for (int i = 0; i < kWindows; ++i)
            m_grid.Start(i);
        return m_grid.Until([&] {
            for (int i = 0; i < kWindows; ++i) {
                stPlayOperStatus status;
                Manager().GetPlayOper(i)->GetPlayOperStatus(status);
                if (status.iPlayState != 1 || !ShowsPicture(m_grid.Cell(i)))
                    return false;
            }
            return true;
        }) >= 0;
    }

    // One window's command until it reported code.
    double One(int code, const std::function<void()> &command)
    {
        Count(code);
        QElapsedTimer clock;
        clock.start();
        command();
        return m_grid.Until([&] { return m_counts[0] > 0; }, clock);
    }

    // The walk until every window reported code; the GUI thread's time in
    // the call in *callMs.
    double All(int code, const std::function<void()> &walk, double *callMs)
    {
        Count(code);
        QElapsedTimer clock;
        clock.start();
        walk();
        *callMs = double(clock.nsecsElapsed()) / 1e6;
        return m_grid.Until([&] { return std::all_of(m_counts.begin(), m_counts.end(), [](int n) { return n > 0; }); },
                            clock);
    }

    PreviewManager &Manager() { return m_grid.Manager(); }

private:
    void Count(int code)
    {
        m_counted = code;
        std::fill(m_counts.begin(), m_counts.end(), 0);
    }

    int m_counted = -1;
    std::vector<int> m_counts;
    std::vector<QString> m_files;
    bench::ManagedGrid m_grid;
};

void Report(benchmark::State &state, const char *what, const std::vector<double> &all, const std::vector<double> &one,
            const std::vector<double> &call, double loadBefore)
{
    const double a = Median(all), o = Median(one), c = Median(call);
    state.counters["all_ms"] = a;
    state.counters["one_ms"] = o;
    state.counters["gui_call_ms"] = c;
    std::printf("%s over %d windows: %.1f ms vs one window's %.1f ms = %.2fx; the GUI thread in the call %.1f ms\n"
                "medians of %d rounds; load %.1f -> %.1f on %u cores\n",
                what, kWindows, a, o, o > 0 ? a / o : 0, c, kRounds, loadBefore, bench::LoadAverage(),
                std::thread::hardware_concurrency());
}

void CaptureAll(benchmark::State &state)
{
    int level = 0;
    const auto channels = bench::PlainChannels(kWindows, &level);
    if (int(channels.size()) < kWindows) {
        state.SkipWithError("no plain channel with the lowest level");
        return;
    }
    const double loadBefore = bench::LoadAverage();
    std::vector<double> all, one, call;
    for (auto _ : state) {
        WalkBench bench(channels, level, GridMode::Live);
        if (!bench.StartGrid()) {
            state.SkipWithError("the grid did not start");
            return;
        }
        for (int round = 0; round < kRounds; ++round) {
            const auto single = [&] {
                one.push_back(bench.One(PLAYRESULT_CAPTURE_SAVED,
                                        [&] { bench.Manager().GetPlayOper(0)->StartCapture(CAPTURE_TO_FILE, 0); }));
            };
            // The reference runs in the same round, in alternating order.
            if (round % 2 == 0)
                single();
            double callMs = 0;
            all.push_back(bench.All(
                PLAYRESULT_CAPTURE_SAVED, [&] { bench.Manager().CaptureAll(); }, &callMs));
            call.push_back(callMs);
            if (round % 2 == 1)
                single();
        }
        state.SetIterationTime(1);
    }
    Report(state, "snap all", all, one, call, loadBefore);
}

void PauseAll(benchmark::State &state)
{
    int level = 0;
    const auto channels = RecordedChannels(kWindows, &level);
    if (int(channels.size()) < kWindows) {
        state.SkipWithError("no plain channel with recordings at the lowest level");
        return;
    }
    const double loadBefore = bench::LoadAverage();
    std::vector<double> all, one, call;
    for (auto _ : state) {
        WalkBench bench(channels, level, GridMode::Playback);
        if (!bench.StartGrid()) {
            state.SkipWithError("the grid did not start");
            return;
        }
        PreviewManager &manager = bench.Manager();
        for (int round = 0; round < kRounds; ++round) {
            const auto single = [&] {
                one.push_back(bench.One(PLAYRESULT_PLAYBACK_PAUSED, [&] { manager.GetPlayOper(0)->PlayBackPause(); }));
                bench.One(PLAYRESULT_PLAYBACK_RESUMED, [&] { manager.GetPlayOper(0)->PlayBackResume(); });
            };
            if (round % 2 == 0)
                single();
            double callMs = 0;
            all.push_back(bench.All(
                PLAYRESULT_PLAYBACK_PAUSED, [&] { manager.PlaybackToolFunction(0, 0, true, 1); }, &callMs));
            call.push_back(callMs);
            double resumeMs = 0;
            bench.All(
                PLAYRESULT_PLAYBACK_RESUMED, [&] { manager.PlaybackToolFunction(0, 0, false, 1); }, &resumeMs);
            if (round % 2 == 1)
                single();
        }
        state.SetIterationTime(1);
    }
    Report(state, "pause all", all, one, call, loadBefore);
}

} // namespace

BENCHMARK(CaptureAll)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PauseAll)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench::RunLiveBenchmarks(argc, argv, bench::SignInEngine);
}
