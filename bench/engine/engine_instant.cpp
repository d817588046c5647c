// Cost of instant replay's buffering on live play windows, and the ring's
// memory against the stream it holds.
//
// Buffering: 16 live views of the simulated cloud at the lowest quality
// level, each fed to its own CDavoCtrl as the engine does, and to an instant
// replay with the default keep time (buffering on) or one with keep time 0
// (buffering off), as the engine's data step feeds it. Both are measured in
// the same run over the same streams, in the order off, on, on, off, as the
// CPU time of the whole process per second (the simulated cloud's share is
// the same in both), three rounds of it. Goal: on at most 1.15 times off.
//
// Memory: one replay with a keep time of 10 s fed a recording with an
// injected clock that moves one second per second of stream, until the
// second table is full and a few seconds more; the ring's capacity against
// the bytes of the table's seconds (keep time + 65). Goal: at most 1.3.
#include "CDavoCtrl.h"
#include "CInstancePlay.h"
#include "CPublicConfig.h"

#include "halvane/Catalogue.h"
#include "halvane/Halvane.h"
#include "halvane/testing/CloudStreamCapture.h"
#include "qtstart/QtStart.h"
#include "win32/Process.h"

#include "../common/BenchCpu.h"
#include "../common/BenchLive.h"
#include "../common/LiveBenchMain.h"
#include "EngineCores.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGridLayout>
#include <QTemporaryDir>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using bench::LowestLevelChannels;
using bench::MeasureCores;
using bench::Pump;

constexpr double kMeasureSeconds = 3.0;
constexpr int kRounds = 3;
constexpr int kHeader = 1;
// Longer together than the converter's batch time.
constexpr int kLookMs = 20;
constexpr int kStillLooks = 15;

void SetKeepSecond(int seconds)
{
    CPublicConfig::GetInstance()->WriteConfigFile("InstantPlay", "KeepSecond", QString::number(seconds));
}

struct Window {
    TESMAR_SESSION session = nullptr;
    CDavoCtrl davo;
    std::unique_ptr<CInstancePlay> on;
    std::unique_ptr<CInstancePlay> off;
    static std::atomic<bool> buffering;

    static int OnData(int type, const char *data, int length, void *user)
    {
        auto *w = static_cast<Window *>(user);
        w->davo.ReceiveStreamData(type, data, length, false, false);
        CInstancePlay *replay = buffering ? w->on.get() : w->off.get();
        if (type == kHeader) {
            for (CInstancePlay *each : {w->on.get(), w->off.get()}) {
                each->SetConvertHeader(std::string(data, size_t(length)), "");
                each->ClearBuffer();
            }
        } else {
            replay->InputData(data, length);
        }
        return 1;
    }
};
std::atomic<bool> Window::buffering{false};

void LiveBuffering(benchmark::State &state)
{
    const int n = int(state.range(0));
    int level = 0;
    auto channels = LowestLevelChannels(n, &level);
    if (int(channels.size()) < n) {
        state.SkipWithError("not enough channels with the lowest level");
        return;
    }
    Tesmar_InitLib("a", "b", "bench");
    Tesmar_SetAccessToken("token");
    bench::NativeGrid grid(n);
    const std::vector<QWidget *> &cells = grid.cells;
    std::vector<std::unique_ptr<Window>> windows;
    for (int i = 0; i < n; ++i) {
        auto w = std::make_unique<Window>();
        SetKeepSecond(60);
        w->on = std::make_unique<CInstancePlay>();
        SetKeepSecond(0);
        w->off = std::make_unique<CInstancePlay>();
        w->davo.SetPlayWnd(HWND(cells[size_t(i)]->winId()));
        Tesmar_SetVideoLevel(channels[size_t(i)]->serial.c_str(), channels[size_t(i)]->channelNo, level);
        Tesmar_AllocSessionEx(nullptr, nullptr, &w->session, nullptr);
        Tesmar_SetDataCallBack(w->session, &Window::OnData, w.get());
        Tesmar_StartRealPlayEx(w->session, 0, channels[size_t(i)]->serial.c_str(), channels[size_t(i)]->channelNo, "");
        windows.push_back(std::move(w));
    }
    Pump(1.5);
    double off = 0, on = 0;
    for (auto _ : state) {
        off = on = 0;
        for (int round = 0; round < kRounds; ++round)
            for (bool buffering : {false, true, true, false}) {
                Window::buffering = buffering;
                (buffering ? on : off) += MeasureCores(kMeasureSeconds) / (2 * kRounds);
            }
        state.SetIterationTime(4 * kRounds * kMeasureSeconds);
    }
    state.counters["off_cores"] = off;
    state.counters["on_cores"] = on;
    state.counters["on_vs_off"] = on / off;
    std::printf("%d live windows: buffering on %.3f cores vs off %.3f = %.3fx (goal <= 1.15); load %.1f on %u cores\n",
                n, on, off, on / off, bench::LoadAverage(), std::thread::hardware_concurrency());
    for (auto &w : windows) {
        Tesmar_StopRealPlayEx(w->session);
        Tesmar_SetDataCallBack(w->session, nullptr, nullptr);
        Tesmar_FreeSession(w->session);
        w->davo.StopPlay();
        w->davo.FreePlayPort();
    }
    for (auto *ch : channels)
        Tesmar_SetVideoLevel(ch->serial.c_str(), ch->channelNo, ch->levels.front().videoLevel);
}

void RingMemory(benchmark::State &state)
{
    int level = 0;
    const auto channels = LowestLevelChannels(1, &level);
    if (channels.empty()) {
        state.SkipWithError("no channel");
        return;
    }
    const auto rec = halvane::testing::CaptureRecording(channels[0]->serial.c_str(), channels[0]->channelNo, 4);
    if (rec.blocks.empty()) {
        state.SkipWithError("no recording");
        return;
    }
    const int keep = 10;
    SetKeepSecond(keep);
    std::atomic<time_t> second{1700000000};
    CInstancePlay::SetSecondSourceForTest([&] { return second.load(); });
    double ratio = 0;
    int64_t capacity = 0, held = 0;
    for (auto _ : state) {
        CInstancePlay replay;
        replay.SetConvertHeader(rec.header, "");
        // A quarter of the recording per second of stream.
        const size_t perSecond = std::max<size_t>(1, rec.blocks.size() / 4);
        size_t next = 0;
        for (int s = 0; s < keep + 65 + 10; ++s) {
            for (size_t i = 0; i < perSecond; ++i, ++next)
                replay.InputData(rec.blocks[next % rec.blocks.size()].data(),
                                 int(rec.blocks[next % rec.blocks.size()].size()));
            // Let the converter catch up before the clock moves on: its worker
            // takes a flowing stream's blocks in batches, so the table must
            // stay still for longer than one batch time.
            int64_t before = -1;
            for (int still = 0; still < kStillLooks;) {
                const int64_t now = replay.GetTableBytes();
                still = now == before ? still + 1 : 0;
                before = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
            }
            ++second;
        }
        capacity = replay.GetRingCapacity();
        held = replay.GetTableBytes();
        ratio = double(capacity) / double(held);
    }
    CInstancePlay::SetSecondSourceForTest({});
    SetKeepSecond(60);
    state.counters["capacity_bytes"] = double(capacity);
    state.counters["table_bytes"] = double(held);
    state.counters["capacity_vs_table"] = ratio;
    std::printf("ring capacity %lld bytes vs %lld bytes of the last %d s = %.3fx (goal <= 1.3)\n",
                static_cast<long long>(capacity), static_cast<long long>(held), keep + 65, ratio);
}

} // namespace

BENCHMARK(LiveBuffering)->Arg(16)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(RingMemory)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return bench::RunLiveBenchmarks(argc, argv);
}
