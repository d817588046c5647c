// Presentation cost of video surfaces: N surfaces in a grid, each fed by a
// player port playing the lowest-quality live stream of the simulated cloud.
// The figure is the process CPU time per presented picture; the reference,
// in the same run, is the same ports presenting into plain QWidgets.
#include "CPlayWidget.h"

#include "halvane/Catalogue.h"
#include "halvane/Halvane.h"
#include "mavro/Mavro.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QTimer>
#include <QWidget>

#include <atomic>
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

double ProcessCpu()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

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

void Pump(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// range(0): surfaces; range(1): 1 video surfaces, 0 plain widgets.
void Present(benchmark::State &state)
{
    const int n = int(state.range(0));
    const bool surfaces = state.range(1) != 0;
    auto channels = PickChannels(n);
    if (int(channels.size()) < n) {
        state.SkipWithError("not enough channels in the catalogue");
        return;
    }
    Tesmar_InitLib("a", "b", "bench");
    Tesmar_SetAccessToken("token");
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
    std::vector<std::unique_ptr<Feed>> feeds;
    for (int i = 0; i < n; ++i) {
        auto f = std::make_unique<Feed>();
        const halvane::ChannelInfo *ch = channels[size_t(i)];
        f->window = DAVO_HWND(cells[size_t(i)]->winId());
        f->key = ch->encrypted ? ch->validateCode : "";
        Davo_GetPort(&f->port);
        Davo_RegisterDrawFun(f->port, &Feed::OnDraw, f.get());
        Tesmar_SetVideoLevel(ch->serial.c_str(), ch->channelNo, kLowestLevel);
        Tesmar_AllocSessionEx(nullptr, nullptr, &f->session, nullptr);
        Tesmar_SetDataCallBack(f->session, &Feed::OnData, f.get());
        Tesmar_StartRealPlayEx(f->session, 0, ch->serial.c_str(), ch->channelNo, f->key.c_str());
        feeds.push_back(std::move(f));
    }
    Pump(1.5); // streams running
    double cpu = 0;
    long frames = 0;
    for (auto _ : state) {
        long before = 0;
        for (auto &f : feeds)
            before += f->presented;
        const double c0 = ProcessCpu();
        Pump(kMeasureSeconds);
        cpu += ProcessCpu() - c0;
        long after = 0;
        for (auto &f : feeds)
            after += f->presented;
        frames += after - before;
    }
    for (auto &f : feeds) {
        Tesmar_StopRealPlayEx(f->session);
        Tesmar_SetDataCallBack(f->session, nullptr, nullptr);
        Tesmar_FreeSession(f->session);
        Davo_Stop(f->port);
        Davo_CloseStream(f->port);
        Davo_FreePort(f->port);
    }
    const double perFrameUs = frames > 0 ? cpu / double(frames) * 1e6 : 0.0;
    state.counters["cpu_us_per_frame"] = perFrameUs;
    state.counters["frames"] = double(frames);
    if (!surfaces)
        g_reference[n] = perFrameUs;
    else if (g_reference.count(n) && g_reference[n] > 0)
        state.counters["ratio_to_reference"] = perFrameUs / g_reference[n];
    state.SetLabel(surfaces ? "CPlayWidget" : "plain QWidget (reference)");
}

} // namespace

BENCHMARK(Present)->ArgsProduct({{4, 16, 25}, {0, 1}})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
