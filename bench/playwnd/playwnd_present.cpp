// Presentation cost of video surfaces: N surfaces in a grid, each fed by a
// player port playing the lowest-quality live stream of the simulated cloud.
// The figure is the process CPU time per presented picture; the reference,
// in the same run, is the same ports presenting into plain QWidgets. Whole
// play windows in the grid (16 and 25) are measured against the same
// reference, and a layout switch 15 -> 1 -> 15 with playing windows against
// the same switch with idle ones.
#include "CMultiPlayWndManger.h"
#include "CPlayWidget.h"

#include "halvane/Catalogue.h"
#include "halvane/Halvane.h"
#include "mavro/Mavro.h"

#include "../common/BenchCpu.h"
#include "../common/BenchLive.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr double kMeasureSeconds = 5.0;
constexpr int kLowestLevel = 0;

// Reference figures of this run by grid size; each surface case runs after
// the reference case of its size.
std::map<int, double> g_reference;

using bench::ProcessCpu;
using bench::Pump;

struct Feed {
    TESMAR_SESSION session = nullptr;
    int port = -1;
    DAVO_HWND window = 0;
    std::string key;
    std::atomic<long> presented{0};

    static int OnData(int type, const char *data, int length, void *user)
    {
        auto *f = static_cast<Feed *>(user);
        if (type == TESMAR_DATA_HEADER) {
            if (!f->key.empty()) {
                char key[128] = {};
                std::strncpy(key, f->key.c_str(), 127);
                Davo_SetSecretKey(f->port, 1, key, 128);
            }
            Davo_SetStreamOpenMode(f->port, 1);
            Davo_OpenStream(f->port, data, length, 8388608);
            Davo_Play(f->port, f->window);
        } else {
            Davo_InputData(f->port, data, length);
        }
        return 1;
    }
    // Runs once per picture painted into the window.
    static void OnDraw(int, QPainter *, void *user) { ++static_cast<Feed *>(user)->presented; }
};

std::vector<const halvane::ChannelInfo *> PickChannels(int count)
{
    std::vector<const halvane::ChannelInfo *> out;
    auto cat = halvane::Catalogue::Current();
    for (const auto &ch : cat->Channels()) {
        if (!ch.online || int(out.size()) >= count)
            continue;
        for (const auto &l : ch.levels) {
            if (l.videoLevel == kLowestLevel) {
                out.push_back(&ch);
                break;
            }
        }
    }
    return out;
}

std::vector<std::unique_ptr<Feed>> StartFeeds(const std::vector<DAVO_HWND> &windows,
                                              const std::vector<const halvane::ChannelInfo *> &channels)
{
    std::vector<std::unique_ptr<Feed>> feeds;
    for (size_t i = 0; i < windows.size(); ++i) {
        auto f = std::make_unique<Feed>();
        const halvane::ChannelInfo *ch = channels[i];
        f->window = windows[i];
        f->key = ch->encrypted ? ch->validateCode : "";
        Davo_GetPort(&f->port);
        Davo_RegisterDrawFun(f->port, &Feed::OnDraw, f.get());
        Tesmar_SetVideoLevel(ch->serial.c_str(), ch->channelNo, kLowestLevel);
        Tesmar_AllocSessionEx(nullptr, nullptr, &f->session, nullptr);
        Tesmar_SetDataCallBack(f->session, &Feed::OnData, f.get());
        Tesmar_StartRealPlayEx(f->session, 0, ch->serial.c_str(), ch->channelNo, f->key.c_str());
        feeds.push_back(std::move(f));
    }
    return feeds;
}

void StopFeeds(std::vector<std::unique_ptr<Feed>> &feeds)
{
    for (auto &f : feeds) {
        Tesmar_StopRealPlayEx(f->session);
        Tesmar_SetDataCallBack(f->session, nullptr, nullptr);
        Tesmar_FreeSession(f->session);
        Davo_Stop(f->port);
        Davo_CloseStream(f->port);
        Davo_FreePort(f->port);
    }
    feeds.clear();
}

long Presented(const std::vector<std::unique_ptr<Feed>> &feeds)
{
    long total = 0;
    for (const auto &f : feeds)
        total += f->presented;
    return total;
}

// Runs the measured iterations; the result is CPU microseconds per picture.
double MeasurePerFrame(benchmark::State &state, const std::vector<std::unique_ptr<Feed>> &feeds)
{
    double cpu = 0;
    long frames = 0;
    for (auto _ : state) {
        const long before = Presented(feeds);
        const double c0 = ProcessCpu();
        Pump(kMeasureSeconds);
        cpu += ProcessCpu() - c0;
        frames += Presented(feeds) - before;
    }
    state.counters["frames"] = double(frames);
    return frames > 0 ? cpu / double(frames) * 1e6 : 0.0;
}

void ReportAgainstReference(benchmark::State &state, int n, double perFrameUs)
{
    state.counters["cpu_us_per_frame"] = perFrameUs;
    if (g_reference.count(n) && g_reference[n] > 0) {
        state.counters["reference_us_per_frame"] = g_reference[n];
        state.counters["ratio_to_reference"] = perFrameUs / g_reference[n];
    }
}

bool InitCloud(benchmark::State &state, int n, std::vector<const halvane::ChannelInfo *> &channels)
{
    channels = PickChannels(n);
    if (int(channels.size()) < n) {
        state.SkipWithError("not enough channels in the catalogue");
        return false;
    }
    Tesmar_InitLib("a", "b", "bench");
    Tesmar_SetAccessToken("token");
    return true;
}

// range(0): surfaces; range(1): 1 video surfaces, 0 plain widgets.
void Present(benchmark::State &state)
{
    const int n = int(state.range(0));
    const bool surfaces = state.range(1) != 0;
    std::vector<const halvane::ChannelInfo *> channels;
    if (!InitCloud(state, n, channels))
        return;
    const int cols = int(std::ceil(std::sqrt(double(n))));
    QWidget grid;
    grid.resize(1920, 1080);
    auto *layout = new QGridLayout(&grid);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    std::vector<QWidget *> cells;
    for (int i = 0; i < n; ++i) {
        QWidget *cell;
        if (surfaces) {
            auto *surface = new CPlayWidget(&grid);
            surface->SetShowText(QString(), true);
            cell = surface;
        } else {
            cell = new QWidget(&grid);
        }
        layout->addWidget(cell, i / cols, i % cols);
        cells.push_back(cell);
    }
    grid.show();
    QApplication::processEvents();
    std::vector<DAVO_HWND> windows;
    for (QWidget *cell : cells)
        windows.push_back(DAVO_HWND(cell->winId()));
    auto feeds = StartFeeds(windows, channels);
    Pump(1.5); // streams running
    const double perFrameUs = MeasurePerFrame(state, feeds);
    StopFeeds(feeds);
    if (!surfaces) {
        g_reference[n] = perFrameUs;
        state.counters["cpu_us_per_frame"] = perFrameUs;
    } else {
        ReportAgainstReference(state, n, perFrameUs);
    }
    state.SetLabel(surfaces ? "CPlayWidget" : "plain QWidget (reference)");
}

// Shows the grid in `kind` at full-HD size.
void ShowGrid(CMultiPlayWndManger &grid, int kind)
{
    grid.resize(1920, 1080);
    grid.SetLayout(kind);
    grid.show();
    QApplication::processEvents();
}

// Marks the first `n` windows playing and starts a live stream into each.
std::vector<std::unique_ptr<Feed>> PlayInGrid(CMultiPlayWndManger &grid, int n,
                                              const std::vector<const halvane::ChannelInfo *> &channels)
{
    std::vector<DAVO_HWND> windows;
    for (int i = 0; i < n; ++i) {
        grid.SetWndStatusText(i, QString(), true, false, CMultiPlayWndManger::kPlaying);
        windows.push_back(DAVO_HWND(grid.GetPlayHwnd(i)));
    }
    auto feeds = StartFeeds(windows, channels);
    Pump(1.5);
    return feeds;
}

// Whole play windows in the grid: range(0) is the layout kind.
void GridPresent(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const int n = LayoutManager::GetWndCount(kind);
    std::vector<const halvane::ChannelInfo *> channels;
    if (!InitCloud(state, n, channels))
        return;
    CMultiPlayWndManger grid;
    ShowGrid(grid, kind);
    auto feeds = PlayInGrid(grid, n, channels);
    const double perFrameUs = MeasurePerFrame(state, feeds);
    StopFeeds(feeds);
    ReportAgainstReference(state, n, perFrameUs);
    state.SetLabel("CSinglePlayWnd in the grid");
}

// A switch from 25 windows to one and back; range(0): 1 with every window
// playing, 0 idle windows (reference).
void LayoutSwitch(benchmark::State &state)
{
    static double idleReference = 0;
    const bool playing = state.range(0) != 0;
    constexpr int kind = 15;
    const int n = LayoutManager::GetWndCount(kind);
    std::vector<const halvane::ChannelInfo *> channels;
    if (!InitCloud(state, n, channels))
        return;
    CMultiPlayWndManger grid;
    ShowGrid(grid, kind);
    std::vector<std::unique_ptr<Feed>> feeds;
    if (playing)
        feeds = PlayInGrid(grid, n, channels);
    double wall = 0;
    long switches = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        grid.SetLayout(1, 0);
        QApplication::processEvents();
        grid.SetLayout(kind);
        QApplication::processEvents();
        wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++switches;
    }
    StopFeeds(feeds);
    const double perSwitchMs = switches ? wall / double(switches) : 0;
    state.counters["ms_per_switch"] = perSwitchMs;
    if (!playing) {
        idleReference = perSwitchMs;
    } else if (idleReference > 0) {
        state.counters["reference_ms_per_switch"] = idleReference;
        state.counters["ratio_to_reference"] = perSwitchMs / idleReference;
    }
    state.SetLabel(playing ? "25 playing windows" : "25 idle windows (reference)");
}

} // namespace

BENCHMARK(Present)->ArgsProduct({{4, 16, 25}, {0, 1}})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// After Present, whose plain-widget cases are the reference of 16 and 25.
BENCHMARK(GridPresent)->Arg(12)->Arg(15)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LayoutSwitch)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
