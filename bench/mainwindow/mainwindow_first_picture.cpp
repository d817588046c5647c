// A page's live start to the first picture on screen, against its parts in
// the same run.
//
// The main window runs in this process, linked over a real pipe to the
// in-process host fixture (the host control's own pipe service). Each round
// times, alternately:
// - ours: "StartPreview" sent by the host until window 0 shows a decoded
//   picture;
// - the command's round trip: "GetLayout" sent by the host until its answer
//   ("FireWndCount") is back through the pipe, passing the GUI thread;
// - the simulator's first key frame and its decode: a session of the same
//   channel fed straight into a player port until its cell shows a picture.
// Printed: the medians, their sum and ours against the sum (goal: at most
// 1.5).
#include "CInProcessHost.h"
#include "CMainWindow.h"
#include "CMultiPlayWndManger.h"
#include "CPlayWidget.h"
#include "CDavoCtrl.h"
#include "CPublicConfig.h"
#include "CSinglePlayWnd.h"
#include "CTesmarWapper.h"
#include "stInitParam.h"

#include "halvane/Halvane.h"
#include "proto/Commands.h"
#include "qtstart/QtStart.h"
#include "win32/Process.h"
#include "win32/Profile.h"

#include "../common/BenchCpu.h"
#include "../common/BenchLive.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

using bench::Median;
using bench::ShowsPicture;

constexpr int kRounds = 15;
constexpr qint64 kGiveUpMs = 20000;
// The first plain channel of the catalogue, at its lowest level.
const halvane::ChannelInfo &Channel()
{
    static const halvane::ChannelInfo *const channel = [] {
        int level = 0;
        const auto channels = bench::PlainChannels(1, &level);
        return channels.empty() ? nullptr : channels.front();
    }();
    return *channel;
}
std::string Serial()
{
    return Channel().serial;
}
int ChannelNo()
{
    return Channel().channelNo;
}

// Runs the event loop until done holds: the milliseconds since clock started,
// or -1 when it gave up.
double Until(const std::function<bool()> &done, const QElapsedTimer &clock)
{
    while (!done()) {
        if (clock.elapsed() > kGiveUpMs)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::this_thread::yield();
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

double Until(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    return Until(done, clock);
}

// The page's live start of the channel; the name differs per round, as the
// window starts a repeated text only every other time.
QJsonObject PreviewArguments(int round)
{
    const QJsonObject data{
        {"storeName", "S"},
        {"storeId", "S001"},
        {"deviceSerial", QString::fromStdString(Serial())},
        {"channelNo", ChannelNo()},
        {"channelName", QStringLiteral("cam%1").arg(round)},
        {"channelId", QStringLiteral("%1-%2").arg(QString::fromStdString(Serial())).arg(ChannelNo())}};
    return QJsonObject{{"response", QJsonObject{{"data", data}}}};
}

// The simulator's stream straight into a player port.
struct DirectPort {
    TESMAR_SESSION session = nullptr;
    CDavoCtrl davo;
    static int OnData(int type, const char *data, int length, void *user)
    {
        static_cast<DirectPort *>(user)->davo.ReceiveStreamData(type, data, length, false, false);
        return 1;
    }
};

double DirectFirstPicture(QWidget &cell)
{
    QElapsedTimer clock;
    clock.start();
    DirectPort port;
    port.davo.SetPlayWnd(HWND(cell.winId()));
    Tesmar_AllocSessionEx(nullptr, nullptr, &port.session, nullptr);
    Tesmar_SetDataCallBack(port.session, &DirectPort::OnData, &port);
    Tesmar_StartRealPlayEx(port.session, 0, Serial().c_str(), ChannelNo(), "");
    const double ms = Until([&] { return ShowsPicture(&cell); }, clock);
    Tesmar_StopRealPlayEx(port.session);
    Tesmar_SetDataCallBack(port.session, nullptr, nullptr);
    Tesmar_FreeSession(port.session);
    port.davo.StopPlay();
    port.davo.FreePlayPort();
    Until([&] { return !ShowsPicture(&cell); });
    return ms;
}

double RoundTrip(CInProcessHost &host)
{
    // Polled as the picture is, so both sides see the answer as soon.
    const size_t answers = host.Events("FireWndCount").size();
    QElapsedTimer clock;
    clock.start();
    host.SendPage("GetLayout", QJsonObject());
    return Until([&] { return host.Events("FireWndCount").size() > answers; }, clock);
}

double CommandToPicture(CInProcessHost &host, QWidget *surface, int round)
{
    QElapsedTimer clock;
    clock.start();
    host.SendPage("StartPreview", PreviewArguments(round));
    const double ms = Until([&] { return ShowsPicture(surface); }, clock);
    host.Send(ocx::kCmdStopAllPreview);
    Until([&] { return !ShowsPicture(surface); });
    return ms;
}

void PageStartToFirstPicture(benchmark::State &state)
{
    CInProcessHost host;
    auto window = std::make_unique<CMainWindow>();
    if (!host.WaitConnected()) {
        state.SkipWithError("the window did not link to the pipe");
        return;
    }
    host.Send(ocx::kCmdShowWindow);
    if (host.WaitForEvent("FireInitResult").isEmpty()) {
        state.SkipWithError("no start-up report");
        return;
    }
    window->resize(1280, 720);
    window->show();
    // Lets the shown window lay out its grid.
    QElapsedTimer settle;
    settle.start();
    Until([&] { return settle.elapsed() > 300; });
    QWidget cell;
    cell.setAttribute(Qt::WA_NativeWindow);
    cell.resize(640, 360);
    cell.show();
    CMultiPlayWndManger *grid = window->Grid();
    if (!grid || !grid->Wnd(0)) {
        state.SkipWithError("no play window");
        return;
    }
    QWidget *surface = grid->Wnd(0)->VideoSurface();
    int level = 0;
    if (bench::PlainChannels(1, &level).empty()) {
        state.SkipWithError("no plain channel in the catalogue");
        return;
    }
    const double loadBefore = bench::LoadAverage();
    std::vector<double> ours, trips, direct;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            if (round % 2 == 0) {
                ours.push_back(CommandToPicture(host, surface, round));
                trips.push_back(RoundTrip(host));
                direct.push_back(DirectFirstPicture(cell));
            } else {
                direct.push_back(DirectFirstPicture(cell));
                trips.push_back(RoundTrip(host));
                ours.push_back(CommandToPicture(host, surface, round));
            }
        }
        state.SetIterationTime(1);
    }
    const double o = Median(ours), t = Median(trips), d = Median(direct);
    state.counters["command_to_picture_ms"] = o;
    state.counters["round_trip_ms"] = t;
    state.counters["first_key_frame_decode_ms"] = d;
    state.counters["ratio"] = t + d > 0 ? o / (t + d) : 0;
    std::printf("page command -> first picture %.2f ms vs round trip %.2f ms + first key frame and decode %.2f ms "
                "= %.2f ms: %.2fx (goal <= 1.5)\nmedians of %d rounds; load %.1f -> %.1f on %u cores\n",
                o, t, d, t + d, t + d > 0 ? o / (t + d) : 0, kRounds, loadBefore, bench::LoadAverage(),
                std::thread::hardware_concurrency());
    host.ReleaseHeldNotices();
}

} // namespace

BENCHMARK(PageStartToFirstPicture)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qtstart::WithoutGl();
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The window reads the fixture's pipe id from the application's arguments.
    char **args = CInProcessHost::ApplicationArguments(argc, argv);
    QApplication app(argc, args);
    QTemporaryDir appDir;
    win32::SetAppDirForTest(appDir.path().toStdString());
    // Answered before, so the start-up sound question waits for no click.
    win32::WritePrivateProfileString("Ability", "openSound", "1", (appDir.path() + "/Vorla.ini").toUtf8().constData());
    stInitParam param;
    param.quvexToken = "token";
    CPublicConfig::GetInstance()->SetInitParam(param);
    CTesmarWapper::Tesmar_InitLib_SDK("auth", "plat", "bench");
    Tesmar_SetAccessToken("token");
    benchmark::Initialize(&argc, args);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
