// A page's live start to the first picture on the screen, as a user meets
// it: the installed programs (the test host with the video program embedded)
// on an X server of their own, in a throw-away application folder, driven by
// the host's script as the page would, and the screen read from outside
// through the X server.
//
// Each round times three, in an order that turns from round to round:
// - ours: "StartPreview" of a channel written to the host until the X
//   server's screen shows a picture in the middle of the program's one
//   window (read with GetImage, every half millisecond);
// - the command's round trip: "GetLayout" written to the host until its
//   answer ("FireWndCount") is back on the host's output;
// - the decode of the first key frame, in a warm process of its own
//   (first_key_frame, started once and kept): a fresh decoder, as a new
//   live view opens, given a fresh live session's packets of the same
//   channel at the program's level until its first picture; the decoder's
//   time alone, the session's delivery printed beside it.
// Ours is set beside the sum of the two others' medians (goal: at most 1.5).
// Printed: every round with the load, medians and 90th percentiles, the
// picture sizes of both, the load before and after.
// After each start all live views are stopped and the screen is waited on
// until it shows no picture.
#include "CE2eHarness.h"

#include "../common/BenchCpu.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 30;
constexpr int kGiveUpMs = 20000;
const char kSerial[] = "HLVN00000001";
constexpr int kChannelNo = 1;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The value below which the given share of the values lie.
double Percentile(std::vector<double> v, double share)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(share * double(v.size())))];
}

std::string LoadLine()
{
    std::string line;
    std::getline(std::ifstream("/proc/loadavg"), line);
    return line;
}

QString PageCommand(const QString &funcName, const QJsonObject &arguments = QJsonObject())
{
    QJsonObject command{{"funcName", funcName}};
    if (!arguments.isEmpty())
        command.insert("arguments", arguments);
    return QStringLiteral("request ") + QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact));
}

// The page's live start of the channel; the name differs per round, as the
// window starts a repeated text only every other time.
QString StartPreview(int round)
{
    const QJsonObject data{{"storeName", "S001"},
                           {"storeId", "S001"},
                           {"deviceSerial", kSerial},
                           {"channelNo", kChannelNo},
                           {"channelName", QStringLiteral("cam%1").arg(round)},
                           {"channelId", QStringLiteral("%1-%2").arg(kSerial).arg(kChannelNo)},
                           {"deviceType", "2"}};
    return PageCommand("StartPreview", QJsonObject{{"response", QJsonObject{{"data", data}}}});
}

// The X server the program shows on, read from outside: a patch in the
// middle of the host's window.
class Screen {
public:
    bool Connect(const QProcessEnvironment &env)
    {
        const QByteArray display = env.value("DISPLAY").toUtf8();
        if (display.isEmpty())
            return false;
        // xcb reads the authority file from the environment when it connects.
        qputenv("XAUTHORITY", env.value("XAUTHORITY").toUtf8());
        m_conn.reset(xcb_connect(display.constData(), nullptr));
        if (!m_conn || xcb_connection_has_error(m_conn.get()))
            return false;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn.get())).data->root;
        // The host's window: the largest shown window below the root.
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(m_conn.get(), xcb_query_tree(m_conn.get(), m_root), nullptr), &std::free);
        if (!tree)
            return false;
        QRect host;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(m_conn.get(), xcb_get_window_attributes(m_conn.get(), children[i]),
                                                nullptr),
                &std::free);
            std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
                xcb_get_geometry_reply(m_conn.get(), xcb_get_geometry(m_conn.get(), children[i]), nullptr), &std::free);
            if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            const QRect place(geometry->x, geometry->y, geometry->width, geometry->height);
            if (place.width() * place.height() > host.width() * host.height())
                host = place;
        }
        if (host.width() < 400 || host.height() < 300)
            return false;
        // A band below the middle, clear of the waiting animation; small, so
        // that reading it often keeps the X server busy for little.
        m_patch = QRect(host.center().x() - 80, host.center().y() + 24, 160, 24);
        return true;
    }
    // Live pictures are coloured all over; an idle window is grey with a
    // little text.
    bool ShowsPicture()
    {
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
            xcb_get_image_reply(m_conn.get(),
                                xcb_get_image(m_conn.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(m_patch.x()),
                                              int16_t(m_patch.y()), uint16_t(m_patch.width()),
                                              uint16_t(m_patch.height()), ~0u),
                                nullptr),
            &std::free);
        if (!image || xcb_get_image_data_length(image.get()) < m_patch.width() * m_patch.height() * 4)
            return false;
        const uint8_t *data = xcb_get_image_data(image.get());
        int coloured = 0, samples = 0;
        for (int y = 0; y < m_patch.height(); y += 4)
            for (int x = 0; x < m_patch.width(); x += 4) {
                const uint8_t *p = data + (size_t(y) * size_t(m_patch.width()) + size_t(x)) * 4;
                const int spread = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
                coloured += spread > 40 ? 1 : 0;
                ++samples;
            }
        return samples > 0 && coloured * 2 > samples;
    }
    // The milliseconds from `from` until the screen shows (or no longer
    // shows) a picture; -1 when it gave up.
    double Until(bool picture, Clock::time_point from)
    {
        while (ShowsPicture() != picture) {
            if (Clock::now() - from > std::chrono::milliseconds(kGiveUpMs))
                return -1;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return Ms(Clock::now() - from);
    }
    QRect Patch() const { return m_patch; }

private:
    struct Disconnect {
        void operator()(xcb_connection_t *c) const { xcb_disconnect(c); }
    };
    std::unique_ptr<xcb_connection_t, Disconnect> m_conn;
    xcb_window_t m_root = 0;
    QRect m_patch;
};

// The reference's own process, asked for one decode at a time.
class ReferenceDecoder {
public:
    ~ReferenceDecoder()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Starts it and waits until it is warm; level "" keeps the simulator's default.
    bool Start(const QString &level)
    {
        QStringList args{QString::fromLatin1(kSerial), QString::number(kChannelNo)};
        if (!level.isEmpty())
            args << level;
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/first_key_frame"), args);
        return m_process.waitForStarted() && ReadLine() == "ready";
    }
    // The decoder's milliseconds (-1 when no picture came), the packets'
    // delivery and the picture's size.
    double Decode(double *arrivalMs, QSize *size)
    {
        m_process.write("decode\n");
        const QList<QByteArray> fields = ReadLine().split(' ');
        if (fields.size() != 4)
            return -1;
        *arrivalMs = fields[1].toDouble();
        *size = QSize(fields[2].toInt(), fields[3].toInt());
        return fields[0].toDouble();
    }

private:
    QByteArray ReadLine()
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_process.canReadLine() && timer.elapsed() < kGiveUpMs && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(100);
        return m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray();
    }

    QProcess m_process;
};

// Writes "GetLayout" to the host until its answer is on the host's output.
double RoundTrip(CE2eHarness &run)
{
    const int from = run.LineCount();
    const Clock::time_point start = Clock::now();
    run.Send(PageCommand("GetLayout"));
    return run.WaitForEvent("FireWndCount", kGiveUpMs, from) ? Ms(Clock::now() - start) : -1;
}

double CommandToPicture(CE2eHarness &run, Screen &screen, int round)
{
    const Clock::time_point start = Clock::now();
    run.Send(StartPreview(round));
    const double ms = screen.Until(true, start);
    run.Send("stoppreview");
    screen.Until(false, Clock::now());
    // What the stop leaves to do runs before the next measurement.
    run.WaitFor([](const QJsonObject &) { return false; }, 300, run.LineCount());
    return ms;
}

// The video level the program last set for the channel, from its log
// ("" when it set none: the simulator's default, as here).
QString ProgramLevel(const CE2eHarness &run)
{
    static const QRegularExpression level(QStringLiteral("Tesmar_SetVideoLevel_SDK chName.*iLevel=(\\d+)"));
    QString last;
    auto it = level.globalMatch(run.VorlaLog());
    while (it.hasNext())
        last = it.next().captured(1);
    return last;
}

void PageStartToFirstPicture(benchmark::State &state)
{
    CE2eHarness run;
    if (!run.IsValid() || !run.Start()) {
        state.SkipWithError(("the host did not start: " + run.Why()).toUtf8().constData());
        return;
    }
    run.Send("init");
    if (!run.WaitForEvent("FireOcxVersion")) {
        state.SkipWithError("the program did not start and link");
        return;
    }
    // The page's start-up parameters, one window: without an access token
    // every live start fails at once.
    const QJsonObject initData{{"quvexToken", "token"}, {"appKey", "bench"}, {"userName", "bench"}};
    run.Send(PageCommand("Init", QJsonObject{{"layout", 1}, {"response", QJsonObject{{"data", initData}}}}));
    run.WaitFor([](const QJsonObject &) { return false; }, 1000, run.LineCount());
    Screen screen;
    if (!screen.Connect(run.VorlaEnvironment())) {
        state.SkipWithError("cannot read the program's screen");
        return;
    }
    // Once untimed: the simulator encodes each camera's clip on its first
    // start, and the libraries load.
    if (CommandToPicture(run, screen, 0) < 0 || RoundTrip(run) < 0) {
        state.SkipWithError("no picture on the screen or no answer");
        return;
    }
    // The reference decodes the pictures of the level the program chose.
    const QString level = ProgramLevel(run);
    ReferenceDecoder reference;
    if (!reference.Start(level)) {
        state.SkipWithError("the reference's decoding process did not start");
        return;
    }
    const std::string loadBefore = LoadLine();
    QSize decodedSize;
    std::vector<double> ours, trips, decodes, arrivals;
    static const int kOrders[6][3] = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {2, 0, 1}, {0, 2, 1}, {1, 2, 0}};
    for (auto _ : state) {
        for (int round = 1; round <= kRounds; ++round) {
            for (int which : kOrders[round % 6]) {
                if (which == 0) {
                    ours.push_back(CommandToPicture(run, screen, round));
                } else if (which == 1) {
                    trips.push_back(RoundTrip(run));
                } else {
                    double arrival = -1;
                    decodes.push_back(reference.Decode(&arrival, &decodedSize));
                    arrivals.push_back(arrival);
                }
            }
            std::printf("round %d: %.2f ms vs round trip %.2f ms + decode %.2f ms = %.2f ms: %.2fx (the key frame "
                        "came %.2f ms after the session's start); load %.2f\n",
                        round, ours.back(), trips.back(), decodes.back(), trips.back() + decodes.back(),
                        ours.back() / std::max(1e-9, trips.back() + decodes.back()), arrivals.back(),
                        bench::LoadAverage());
            std::fflush(stdout);
        }
        state.SetIterationTime(1);
    }
    // FIRST_PICTURE_LOG names a file that keeps the program's log.
    if (!qEnvironmentVariableIsEmpty("FIRST_PICTURE_LOG")) {
        QFile keep(qEnvironmentVariable("FIRST_PICTURE_LOG"));
        if (keep.open(QIODevice::WriteOnly))
            keep.write(run.VorlaLog().toUtf8() + run.HostStderr().toUtf8());
    }
    run.Finish();
    const auto failed = [](const std::vector<double> &v) { return std::count(v.begin(), v.end(), -1.0); };
    if (failed(ours) || failed(trips) || failed(decodes)) {
        state.SkipWithError("a round gave up waiting");
        return;
    }
    const double o = Median(ours), t = Median(trips), d = Median(decodes);
    state.counters["command_to_screen_ms"] = o;
    state.counters["round_trip_ms"] = t;
    state.counters["first_key_frame_decode_ms"] = d;
    state.counters["key_frame_arrival_ms"] = Median(arrivals);
    state.counters["ratio"] = t + d > 0 ? o / (t + d) : 0;
    state.counters["load1"] = bench::LoadAverage();
    std::printf("page command -> first picture on the screen %.2f ms vs round trip %.2f ms + first key frame's "
                "decode %.2f ms = %.2f ms: %.2fx (goal <= 1.5)\n"
                "90th percentiles: %.2f ms vs %.2f + %.2f = %.2f ms: %.2fx\n"
                "the key frame came %.2f ms after the session's start (median, not in the reference)\n",
                o, t, d, t + d, t + d > 0 ? o / (t + d) : 0, Percentile(ours, 0.9), Percentile(trips, 0.9),
                Percentile(decodes, 0.9), Percentile(trips, 0.9) + Percentile(decodes, 0.9),
                Percentile(ours, 0.9) / std::max(1e-9, Percentile(trips, 0.9) + Percentile(decodes, 0.9)),
                Median(arrivals));
    std::printf("%d rounds; reference decoded %dx%d pictures, the program's level: %s; screen patch %dx%d; "
                "load before: %s; after: %s; %u cores\n",
                kRounds, decodedSize.width(), decodedSize.height(),
                level.isEmpty() ? "the simulator's default" : qPrintable(level), screen.Patch().width(),
                screen.Patch().height(), loadBefore.c_str(), LoadLine().c_str(), std::thread::hardware_concurrency());
}

} // namespace

BENCHMARK(PageStartToFirstPicture)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The harness places the programs of this folder in its application folder.
    if (qEnvironmentVariableIsEmpty("SUITE_BIN_DIR"))
        qputenv("SUITE_BIN_DIR", QCoreApplication::applicationDirPath().toUtf8());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
