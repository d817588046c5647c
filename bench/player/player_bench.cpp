// Decode-and-present cost of simultaneous live ports, as CPU cores used per
// stream, beside bare FFmpeg decoding the same clip single-threaded.
//
// Each case starts N live views of the simulated cloud, each feeding a player
// port that presents into its own widget of a grid, lets them run, and
// measures the CPU time of the ports' decoding threads and of the GUI thread
// that paints (the simulated cloud runs in the same process: its threads are
// left out; cores_process counts them too). The FFmpeg cases run
// `ffmpeg -threads 1` on the same clip to the null muxer and measure the
// child's CPU time per second of video, less what a run of one frame costs
// (start-up and probing, which otherwise outweigh decoding small pictures).
#include "halvane/Catalogue.h"
#include "halvane/Halvane.h"
#include "halvane/HalvaneSettings.h"
#include "mavro/Mavro.h"
#include "streamfmt/PacketParser.h"

#include "qtstart/QtStart.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace {

constexpr double kMeasureSeconds = 8.0;

double ProcessCpu()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// CPU seconds of one thread, from the scheduler's nanosecond count.
double ThreadCpu(const std::string &tid)
{
    std::ifstream in("/proc/self/task/" + tid + "/schedstat");
    unsigned long long ns = 0;
    in >> ns;
    return double(ns) / 1e9;
}

// CPU time of the GUI thread and of every player port thread.
double PlayerCpu()
{
    double total = 0;
    const std::string self = std::to_string(getpid());
    DIR *dir = opendir("/proc/self/task");
    if (!dir)
        return 0;
    while (dirent *e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        const std::string tid = e->d_name;
        std::string comm;
        std::ifstream("/proc/self/task/" + tid + "/comm") >> comm;
        if (tid == self || comm == "davo-port")
            total += ThreadCpu(tid);
    }
    closedir(dir);
    return total;
}

struct Stream {
    TESMAR_SESSION session = nullptr;
    int port = -1;
    DAVO_HWND window = 0;
    std::string key;
    std::atomic<int> frames{0};

    static int OnData(int type, const char *data, int length, void *user)
    {
        auto *s = static_cast<Stream *>(user);
        if (type == TESMAR_DATA_HEADER) {
            if (!s->key.empty()) {
                char key[128] = {};
                std::strncpy(key, s->key.c_str(), 127);
                Davo_SetSecretKey(s->port, 1, key, 128);
            }
            Davo_SetStreamOpenMode(s->port, 1);
            Davo_OpenStream(s->port, data, length, 8388608);
            Davo_Play(s->port, s->window);
        } else {
            Davo_InputData(s->port, data, length);
        }
        return 1;
    }
    static void OnDisplay(DAVO_FRAME_INFO *info) { ++static_cast<Stream *>(info->pUser)->frames; }
};

std::vector<const halvane::ChannelInfo *> PickChannels(int count, int level)
{
    std::vector<const halvane::ChannelInfo *> out;
    auto cat = halvane::Catalogue::Current();
    for (const auto &ch : cat->Channels()) {
        if (!ch.online || int(out.size()) >= count)
            continue;
        bool has = false;
        for (const auto &l : ch.levels)
            has = has || l.videoLevel == level;
        if (has)
            out.push_back(&ch);
    }
    return out;
}

void RunPorts(benchmark::State &state)
{
    const int n = int(state.range(0));
    const int level = int(state.range(1));
    auto channels = PickChannels(n, level);
    if (int(channels.size()) < n) {
        state.SkipWithError("not enough channels in the catalogue");
        return;
    }
    Tesmar_InitLib("a", "b", "bench");
    Tesmar_SetAccessToken("token");
    // A grid of play windows on a 1920x1080 screen.
    const int cols = int(std::ceil(std::sqrt(double(n))));
    QWidget grid;
    grid.resize(1920, 1080);
    auto *layout = new QGridLayout(&grid);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    std::vector<std::unique_ptr<Stream>> streams;
    std::vector<QWidget *> cells;
    for (int i = 0; i < n; ++i) {
        auto *cell = new QWidget(&grid);
        cell->setAttribute(Qt::WA_NativeWindow);
        layout->addWidget(cell, i / cols, i % cols);
        cells.push_back(cell);
    }
    grid.show();
    QApplication::processEvents();
    for (int i = 0; i < n; ++i) {
        auto s = std::make_unique<Stream>();
        s->window = DAVO_HWND(cells[size_t(i)]->winId());
        s->key = channels[size_t(i)]->encrypted ? channels[size_t(i)]->validateCode : "";
        Davo_GetPort(&s->port);
        Davo_SetDisplayCallBackEx(s->port, &Stream::OnDisplay, s.get());
        Tesmar_SetVideoLevel(channels[size_t(i)]->serial.c_str(), channels[size_t(i)]->channelNo, level);
        Tesmar_AllocSessionEx(nullptr, nullptr, &s->session, nullptr);
        Tesmar_SetDataCallBack(s->session, &Stream::OnData, s.get());
        Tesmar_StartRealPlayEx(s->session, 0, channels[size_t(i)]->serial.c_str(), channels[size_t(i)]->channelNo,
                               s->key.c_str());
        streams.push_back(std::move(s));
    }
    // The GUI thread runs its event loop as a program's would, without polling.
    auto pump = [](double seconds) {
        QEventLoop loop;
        QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
        loop.exec();
    };
    pump(1.5); // clips encoded or loaded, ports running
    for (auto _ : state) {
        int framesBefore = 0;
        for (auto &s : streams)
            framesBefore += s->frames;
        const double cpu0 = PlayerCpu();
        const double process0 = ProcessCpu();
        const auto t0 = std::chrono::steady_clock::now();
        pump(kMeasureSeconds);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = PlayerCpu() - cpu0;
        const double process = ProcessCpu() - process0;
        int frames = 0;
        for (auto &s : streams)
            frames += s->frames;
        state.SetIterationTime(wall);
        state.counters["cores_total"] = cpu / wall;
        state.counters["cores_per_stream"] = cpu / wall / n;
        state.counters["cores_process"] = process / wall;
        state.counters["fps_per_stream"] = double(frames - framesBefore) / wall / n;
    }
    for (auto &s : streams) {
        Tesmar_StopRealPlayEx(s->session);
        Tesmar_SetDataCallBack(s->session, nullptr, nullptr);
        Tesmar_FreeSession(s->session);
        Davo_Stop(s->port);
        Davo_CloseStream(s->port);
        Davo_FreePort(s->port);
    }
    for (auto *ch : channels)
        Tesmar_SetVideoLevel(ch->serial.c_str(), ch->channelNo, ch->levels.front().videoLevel);
}

// Raw H.264 of the clip that the first picked channel streams at a level,
// taken from a fast download of `seconds` of its recording.
// The recording is written `repeat` times over (raw H.264 cannot be looped
// by ffmpeg's input) so that decoding, not start-up, dominates a run.
std::string WriteClip(int level, int seconds, int repeat, double *videoSeconds)
{
    auto channels = PickChannels(1, level);
    const halvane::ChannelInfo *ch = channels.front();
    Tesmar_InitLib("a", "b", "bench");
    Tesmar_SetAccessToken("token");
    Tesmar_SetVideoLevel(ch->serial.c_str(), ch->channelNo, level);
    struct Sink {
        std::mutex m;
        std::string raw;
        int frames = 0;
        bool ended = false;
        streamfmt::PacketParser parser;
    } sink;
    TESMAR_SESSION session = nullptr;
    Tesmar_AllocSessionEx([](const char *, int type, int, const char *, void *u) {
            if (type == TESMAR_MSG_PLAY_ARCHIVE_END) {
                auto *k = static_cast<Sink *>(u);
                std::lock_guard<std::mutex> lock(k->m);
                k->ended = true;
            }
        }, &sink, &session, nullptr);
    Tesmar_SetSessionConfig(session, TESMAR_SESSION_DOWNLOAD, 1);
    Tesmar_SetDataCallBack(session, [](int type, const char *data, int length, void *u) {
            auto *k = static_cast<Sink *>(u);
            if (type != TESMAR_DATA_STREAM)
                return 1;
            std::lock_guard<std::mutex> lock(k->m);
            k->parser.Push(data, size_t(length));
            streamfmt::StreamHeader h;
            streamfmt::StreamPacket p;
            while (k->parser.Next(&h, &p) == streamfmt::PacketParser::Item::Packet) {
                k->raw += p.payload;
                ++k->frames;
            }
            return 1;
        }, &sink);
    halvane::SetDownloadPace(0);
    for (int d = 1; d < 30; ++d) {
        time_t day = time(nullptr) - time_t(d) * 86400;
        struct tm tm;
        localtime_r(&day, &tm);
        char a[64], b[64];
        std::snprintf(a, sizeof a, "%04d-%02d-%02d 12:00:00", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
        std::snprintf(b, sizeof b, "%04d-%02d-%02d 12:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                      seconds / 60, seconds % 60);
        if (Tesmar_StartPlayBackEx(session, 0, ch->serial.c_str(), ch->channelNo, "", a, b) == 0)
            break;
    }
    for (int i = 0; i < 3000; ++i) {
        {
            std::lock_guard<std::mutex> lock(sink.m);
            if (sink.ended)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Tesmar_SetDataCallBack(session, nullptr, nullptr);
    Tesmar_FreeSession(session);
    halvane::SetDownloadPace(32);
    Tesmar_SetVideoLevel(ch->serial.c_str(), ch->channelNo, ch->levels.front().videoLevel);
    char path[] = "/tmp/player-bench-XXXXXX";
    const int fd = mkstemp(path);
    std::lock_guard<std::mutex> lock(sink.m);
    if (fd < 0)
        return {};
    for (int i = 0; i < repeat; ++i)
        if (sink.raw.empty() || write(fd, sink.raw.data(), sink.raw.size()) != ssize_t(sink.raw.size())) {
            close(fd);
            std::remove(path);
            return {};
        }
    close(fd);
    *videoSeconds = sink.frames * repeat / 15.0;
    return path;
}

void BareFFmpeg(benchmark::State &state)
{
    const int level = int(state.range(0));
    double video = 0;
    const std::string clip = WriteClip(level, 40, 16, &video);
    if (clip.empty() || video <= 0) {
        state.SkipWithError("no clip");
        return;
    }
    // CPU seconds of one ffmpeg run over the clip, or of its first frame only.
    auto run = [&](bool oneFrame, double *cpu) {
        const pid_t pid = fork();
        if (pid == 0) {
            if (oneFrame)
                execlp("ffmpeg", "ffmpeg", "-hide_banner", "-loglevel", "error", "-threads", "1", "-f", "h264", "-r",
                       "15", "-i", clip.c_str(), "-frames:v", "1", "-f", "null", "-", static_cast<char *>(nullptr));
            else
                execlp("ffmpeg", "ffmpeg", "-hide_banner", "-loglevel", "error", "-threads", "1", "-f", "h264", "-r",
                       "15", "-i", clip.c_str(), "-f", "null", "-", static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        struct rusage ru;
        std::memset(&ru, 0, sizeof ru);
        wait4(pid, &status, 0, &ru);
        *cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
               double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    double sum = 0, startSum = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        double cpu = 0, start = 0;
        if (!run(false, &cpu) || !run(true, &start)) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        sum += cpu;
        startSum += start;
        ++runs;
        // Cores needed to decode one stream in real time.
        state.counters["cores_per_stream"] = std::max(0.0, sum - startSum) / runs / video;
        state.counters["startup_cpu_ms"] = startSum / runs * 1000.0;
        state.counters["video_seconds"] = video;
    }
    std::remove(clip.c_str());
}

} // namespace

BENCHMARK(BareFFmpeg)->Arg(0)->Arg(3)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunPorts)->Args({4, 0})->Args({16, 0})->Args({36, 0})->Args({4, 3})->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qtstart::WithoutGl();
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
