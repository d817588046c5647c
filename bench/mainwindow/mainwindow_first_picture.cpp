// A page's live start to the first picture on screen, against its parts in
// the same run.
//
// The main window runs in this process, linked over a real pipe to the
// in-process host fixture (the host control's own pipe service). Each round
// times the three, in an order that turns from round to round:
// - ours: "StartPreview" sent by the host until window 0 shows a decoded
//   picture;
// - the command's round trip: "GetLayout" sent by the host until its answer
//   ("FireWndCount") is back through the pipe, passing the GUI thread;
// - the simulator's first key frame and its decode: a fresh session of the
//   same channel fed straight into a player port until its cell, of the same
//   size as window 0's picture, shows a picture.
// Both starts open a fresh session, which begins with a key frame. "Shows"
// means painted and flushed to the screen: the screen's copy of the native
// window is read, so the check itself paints nothing.
// Printed: medians and 90th percentiles, the sum of the parts' medians and
// ours against it (goal: at most 1.5), with the load.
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
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

using bench::Median;

constexpr int kRounds = 30;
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

// The value below which the given share of the values lie.
double Percentile(std::vector<double> v, double share)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(share * double(v.size())))];
}

// What the screen holds for the native window: a picture has many colours on
// a coarse grid, a cleared window one.
bool ScreenShowsPicture(QWidget *surface)
{
    QScreen *screen = surface->screen();
    if (!screen)
        return false;
    const QImage image = screen->grabWindow(surface->winId()).toImage();
    std::set<QRgb> colours;
    for (int y = 5; y < image.height(); y += 17)
        for (int x = 5; x < image.width(); x += 23)
            colours.insert(image.pixel(x, y));
    return colours.size() > 16;
}

// Notes each paint of one widget, seen before the widget's own filters: the
// screen's copy is read only after a paint, so waiting costs the GUI thread
// nothing, and the picture counts from the paint that put it there, not from
// the end of the event loop's turn that ran it.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget *widget, const QElapsedTimer &clock) : m_widget(widget), m_clock(clock)
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    // Whether the widget shows a picture on screen, read after each paint.
    bool ShowsPicture() { return std::exchange(m_painted, false) && ScreenShowsPicture(m_widget); }
    // The milliseconds on the clock when the widget's newest paint began.
    double LastPaintMs() const { return double(m_lastPaintNs) / 1e6; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint) {
            m_painted = true;
            m_lastPaintNs = m_clock.nsecsElapsed();
        }
        return false;
    }

private:
    QWidget *m_widget;
    const QElapsedTimer &m_clock;
    bool m_painted = false;
    qint64 m_lastPaintNs = 0;
};

// Runs the event loop until done holds: the milliseconds since clock started,
// or -1 when it gave up.
double Until(const std::function<bool()> &done, const QElapsedTimer &clock)
{
    return bench::RunUntil(done, clock, kGiveUpMs);
}

// The milliseconds from clock's start to the paint that showed a picture,
// or -1 when none came.
double FirstPicture(PaintWatch &watch, const QElapsedTimer &clock)
{
    return Until([&] { return watch.ShowsPicture(); }, clock) < 0 ? -1 : watch.LastPaintMs();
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
    PaintWatch watch(&cell, clock);
    DirectPort port;
    port.davo.SetPlayWnd(HWND(cell.winId()));
    Tesmar_AllocSessionEx(nullptr, nullptr, &port.session, nullptr);
    Tesmar_SetDataCallBack(port.session, &DirectPort::OnData, &port);
    Tesmar_StartRealPlayEx(port.session, 0, Serial().c_str(), ChannelNo(), "");
    const double ms = FirstPicture(watch, clock);
    Tesmar_StopRealPlayEx(port.session);
    Tesmar_SetDataCallBack(port.session, nullptr, nullptr);
    Tesmar_FreeSession(port.session);
    port.davo.StopPlay();
    port.davo.FreePlayPort();
    Until([&] { return !ScreenShowsPicture(&cell); });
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
    PaintWatch watch(surface, clock);
    host.SendPage("StartPreview", PreviewArguments(round));
    const double ms = FirstPicture(watch, clock);
    host.Send(ocx::kCmdStopAllPreview);
    Until([&] { return !ScreenShowsPicture(surface); });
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
    // The reference paints the same picture size as window 0.
    cell.resize(surface->size());
    const double loadBefore = bench::LoadAverage();
    std::vector<double> ours, trips, direct;
    // Every order of the three, in turn: none always runs first or last.
    static const int kOrders[6][3] = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {2, 0, 1}, {0, 2, 1}, {1, 2, 0}};
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            for (int which : kOrders[round % 6]) {
                if (which == 0)
                    ours.push_back(CommandToPicture(host, surface, round));
                else if (which == 1)
                    trips.push_back(RoundTrip(host));
                else
                    direct.push_back(DirectFirstPicture(cell));
            }
        }
        state.SetIterationTime(1);
    }
    const auto failed = [](const std::vector<double> &v) { return std::count(v.begin(), v.end(), -1.0); };
    if (failed(ours) || failed(trips) || failed(direct)) {
        state.SkipWithError("a round gave up waiting");
        return;
    }
    const double o = Median(ours), t = Median(trips), d = Median(direct);
    state.counters["command_to_picture_ms"] = o;
    state.counters["round_trip_ms"] = t;
    state.counters["first_key_frame_decode_ms"] = d;
    state.counters["ratio"] = t + d > 0 ? o / (t + d) : 0;
    std::printf("page command -> first picture %.2f ms vs round trip %.2f ms + first key frame and decode %.2f ms "
                "= %.2f ms: %.2fx (goal <= 1.5)\n"
                "90th percentiles: %.2f ms vs %.2f + %.2f = %.2f ms: %.2fx\n"
                "%d rounds of %dx%d pictures; load %.1f -> %.1f on %u cores\n",
                o, t, d, t + d, t + d > 0 ? o / (t + d) : 0, Percentile(ours, 0.9), Percentile(trips, 0.9),
                Percentile(direct, 0.9), Percentile(trips, 0.9) + Percentile(direct, 0.9),
                Percentile(ours, 0.9) / std::max(1e-9, Percentile(trips, 0.9) + Percentile(direct, 0.9)), kRounds,
                surface->width(), surface->height(), loadBefore, bench::LoadAverage(),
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
