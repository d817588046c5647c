// Cost of the watermark overlay on live play windows.
//
// Each case starts N live views of the simulated cloud at the lowest quality
// level, each fed through its own CDavoCtrl presenting into a cell of a
// 1920x1080 grid, and measures the CPU time of the GUI thread and of the
// player's port threads (the simulated cloud runs in the same process and is
// left out) with the overlay off and on. The two are measured in the same run
// over the same streams, in the order off, on, on, off, so a drift of the
// machine's load falls on both. Each case prints the on figure beside the off
// figure and their ratio (goal: at most 1.25).
#include "CDavoCtrl.h"
#include "CPublicConfig.h"
#include "stInitParam.h"

#include "halvane/Catalogue.h"
#include "halvane/Halvane.h"
#include "mavro/Mavro.h"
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

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::LoadAverage;
using bench::LowestLevelChannels;
using bench::MeasureCores;
using bench::PlayerCpu;
using bench::Pump;

constexpr double kMeasureSeconds = 4.0;

void SetWatermark(bool on)
{
    stInitParam param;
    param.waterMark = on;
    param.userName = "user01";
    CPublicConfig::GetInstance()->SetInitParam(param);
}

struct Window {
    TESMAR_SESSION session = nullptr;
    CDavoCtrl davo;
    std::atomic<int> blocks{0};

    static int OnData(int type, const char *data, int length, void *user)
    {
        auto *w = static_cast<Window *>(user);
        w->davo.ReceiveStreamData(type, data, length, false, false);
        ++w->blocks;
        return 1;
    }
};

void LivePorts(benchmark::State &state)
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
    SetWatermark(false);
    bench::NativeGrid grid(n);
    const std::vector<QWidget *> &cells = grid.cells;
    std::vector<std::unique_ptr<Window>> windows;
    for (int i = 0; i < n; ++i) {
        auto w = std::make_unique<Window>();
        w->davo.SetPlayWnd(HWND(cells[size_t(i)]->winId()));
        w->davo.SetOverlayText("user01");
        Tesmar_SetVideoLevel(channels[size_t(i)]->serial.c_str(), channels[size_t(i)]->channelNo, level);
        Tesmar_AllocSessionEx(nullptr, nullptr, &w->session, nullptr);
        Tesmar_SetDataCallBack(w->session, &Window::OnData, w.get());
        Tesmar_StartRealPlayEx(w->session, 0, channels[size_t(i)]->serial.c_str(), channels[size_t(i)]->channelNo, "");
        windows.push_back(std::move(w));
    }
    Pump(1.5); // clips encoded or loaded, ports running
    int width = 0, height = 0;
    windows.front()->davo.GetResolution(width, height);
    double off = 0, on = 0;
    for (auto _ : state) {
        off = on = 0;
        for (bool overlay : {false, true, true, false}) {
            SetWatermark(overlay);
            (overlay ? on : off) += MeasureCores(kMeasureSeconds, PlayerCpu) / 2;
        }
        state.SetIterationTime(4 * kMeasureSeconds);
    }
    SetWatermark(false);
    state.counters["off_cores_per_port"] = off / n;
    state.counters["on_cores_per_port"] = on / n;
    state.counters["on_vs_off"] = on / off;
    state.counters["load1"] = LoadAverage();
    std::printf("%d ports at %dx%d: overlay on %.4f cores/port vs off %.4f = %.2fx (goal <= 1.25); "
                "load %.1f on %u cores\n",
                n, width, height, on / n, off / n, on / off, LoadAverage(), std::thread::hardware_concurrency());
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

} // namespace

BENCHMARK(LivePorts)->Arg(4)->Arg(16)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return bench::RunLiveBenchmarks(argc, argv);
}
