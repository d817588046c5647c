// Cost of local recording on live play windows.
//
// Sixteen play windows (front end and engine, as the program makes them) play
// live views of the simulated cloud at the lowest quality level into cells of
// a 1920x1080 grid. The process's CPU time is measured with every window
// recording (our container, no watermark) and with none recording, in the
// order off, on, on, off over the same streams, so a drift of the machine's
// load falls on both. The simulated cloud runs in the same process and counts
// in both figures. Prints the recording figure beside the not-recording one and
// their ratio (goal: at most 1.2).
#include "CNetStreamLogic.h"
#include "CPlayOper.h"
#include "CPublicConfig.h"
#include "stInitParam.h"

#include "halvane/Halvane.h"
#include "qtstart/QtStart.h"
#include "win32/Process.h"

#include "../common/BenchCpu.h"
#include "../common/BenchLive.h"
#include "../common/LiveBenchMain.h"
#include "EngineCores.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr double kMeasureSeconds = 4.0;

using bench::MeasureCores;

void RecordingWindows(benchmark::State &state)
{
    const int n = int(state.range(0));
    int level = 0;
    auto channels = bench::LowestLevelChannels(n, &level);
    if (int(channels.size()) < n) {
        state.SkipWithError("not enough channels with the lowest level");
        return;
    }
    Tesmar_InitLib("a", "b", "bench");
    stInitParam param;
    param.quvexToken = "token";
    param.userName = "user01";
    CPublicConfig::GetInstance()->SetInitParam(param);
    CPublicConfig::GetInstance()->SetStandardMp4(false);
    const int cols = int(std::ceil(std::sqrt(double(n))));
    QWidget grid;
    grid.resize(1920, 1080);
    auto *layout = new QGridLayout(&grid);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    std::vector<std::unique_ptr<CPlayOper>> windows;
    for (int i = 0; i < n; ++i) {
        auto *cell = new QWidget(&grid);
        cell->setAttribute(Qt::WA_NativeWindow);
        layout->addWidget(cell, i / cols, i % cols);
        stCameraInfo camera;
        camera.strDeviceSerial = QString::fromStdString(channels[size_t(i)]->serial);
        camera.iChannelNo = channels[size_t(i)]->channelNo;
        camera.iDeviceClass = VEL_DEV;
        camera.iVideoLevel = level;
        camera.strStoreName = "bench";
        camera.strChannelName = QString("ch%1").arg(i);
        camera.hPlayWnd = HWND(cell->winId());
        windows.push_back(std::make_unique<CPlayOper>(i));
        windows.back()->StartPreView(camera, false);
    }
    grid.show();
    bench::Pump(2.0); // clips encoded or loaded, ports running
    double off = 0, on = 0;
    for (auto _ : state) {
        off = on = 0;
        for (bool recording : {false, true, true, false}) {
            for (auto &w : windows)
                recording ? w->StartRecord() : w->StopRecord();
            bench::Pump(0.5);
            (recording ? on : off) += MeasureCores(kMeasureSeconds) / 2;
        }
        state.SetIterationTime(4 * (kMeasureSeconds + 0.5));
    }
    int recorded = 0;
    for (auto &w : windows)
        recorded += QFileInfo(w->GetEngine()->GetRecordFilePath()).size() > 0 ? 1 : 0;
    state.counters["off_cores"] = off;
    state.counters["on_cores"] = on;
    state.counters["on_vs_off"] = on / off;
    std::printf("%d windows (%d recorded): recording %.3f cores vs not recording %.3f = %.2fx (goal <= 1.2); "
                "load %.1f on %u cores\n",
                n, recorded, on, off, on / off, bench::LoadAverage(), std::thread::hardware_concurrency());
    for (auto &w : windows)
        w->StopPreView();
    bench::Pump(0.5);
    windows.clear();
}

} // namespace

BENCHMARK(RecordingWindows)->Arg(16)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return bench::RunLiveBenchmarks(argc, argv);
}
