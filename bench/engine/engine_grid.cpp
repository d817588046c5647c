// Cost of the play engine on a live grid.
//
// Each case plays N catalogue channels at the lowest quality level into the
// cells of a 1920x1080 grid twice in the same run: through PreviewManager
// (front end, engine threads and timers, SDK wrapper, CDavoCtrl), and fed
// straight from the simulated cloud's sessions into player ports. Both runs
// carry the same streams, so the simulated cloud's own cost is the same on
// both sides; the figure is the process's CPU time per wall second. Each case
// prints the engine's cores per stream beside the player-only figure and their
// ratio (goal: at most 1.10, and 36 windows under one core in all).
#include "CDavoCtrl.h"
#include "CNetStreamLogic.h"
#include "CPublicConfig.h"
#include "CTesmarWapper.h"
#include "PreviewManager.h"
#include "stInitParam.h"

#include "halvane/Catalogue.h"
#include "halvane/Halvane.h"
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
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using bench::MeasureCores;
using bench::Pump;

constexpr double kMeasureSeconds = 4.0;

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

double PlayerOnly(const std::vector<const halvane::ChannelInfo *> &channels, bench::NativeGrid &grid)
{
    std::vector<std::unique_ptr<Port>> ports;
    for (size_t i = 0; i < channels.size(); ++i) {
        auto port = std::make_unique<Port>();
        port->davo.SetPlayWnd(HWND(grid.cells[i]->winId()));
        Tesmar_AllocSessionEx(nullptr, nullptr, &port->session, nullptr);
        Tesmar_SetDataCallBack(port->session, &Port::OnData, port.get());
        Tesmar_StartRealPlayEx(port->session, 0, channels[i]->serial.c_str(), channels[i]->channelNo, "");
        ports.push_back(std::move(port));
    }
    Pump(1.5);
    const double cores = MeasureCores(kMeasureSeconds);
    for (auto &port : ports) {
        Tesmar_StopRealPlayEx(port->session);
        Tesmar_SetDataCallBack(port->session, nullptr, nullptr);
        Tesmar_FreeSession(port->session);
        port->davo.StopPlay();
        port->davo.FreePlayPort();
    }
    return cores;
}

double ThroughEngine(const std::vector<const halvane::ChannelInfo *> &channels, int level, bench::NativeGrid &grid)
{
    PreviewManager manager;
    for (size_t i = 0; i < channels.size(); ++i) {
        manager.SetPlayHwnd(int(i), HWND(grid.cells[i]->winId()));
        stCameraInfo camera;
        camera.strDeviceSerial = QString::fromStdString(channels[i]->serial);
        camera.iChannelNo = channels[i]->channelNo;
        camera.iVideoLevel = level;
        manager.StartPreView(int(i), camera, true);
    }
    Pump(1.5);
    const double cores = MeasureCores(kMeasureSeconds);
    manager.DeleteOper(-1);
    return cores;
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
    double engine = 0, player = 0;
    for (auto _ : state) {
        // Alternated, so a drift of the machine's load falls on both.
        player = PlayerOnly(channels, grid) / 2;
        engine = ThroughEngine(channels, level, grid) / 2;
        engine += ThroughEngine(channels, level, grid) / 2;
        player += PlayerOnly(channels, grid) / 2;
        state.SetIterationTime(4 * (kMeasureSeconds + 1.5));
    }
    state.counters["engine_cores_per_stream"] = engine / n;
    state.counters["player_cores_per_stream"] = player / n;
    state.counters["engine_vs_player"] = engine / player;
    state.counters["engine_cores"] = engine;
    std::printf("%d streams: engine %.4f cores/stream vs player alone %.4f = %.2fx (goal <= 1.10); engine %.2f "
                "cores in all; load %.1f on %u cores\n",
                n, engine / n, player / n, engine / player, engine, bench::LoadAverage(),
                std::thread::hardware_concurrency());
}

} // namespace

BENCHMARK(LiveGrid)->Arg(4)->Arg(16)->Arg(36)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return bench::RunLiveBenchmarks(argc, argv, [] {
        stInitParam param;
        param.quvexToken = "token";
        CPublicConfig::GetInstance()->SetInitParam(param);
        CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "bench");
    });
}
