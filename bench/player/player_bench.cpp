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
//
// The reference the player competes with is the warm paced floor, measured
// in the same run, in turns with the ports: one thread per stream decodes
// the clip of the channel its port shows at its real pace, converts each
// picture and copies it once, drawing nothing; its CPU time is counted once
// the decoders are open and running, as the ports' is. Each live case prints
// its cost beside the floor's and their ratio per round, then the medians
// (goal: at most 1.1), with the load and the core count, and the GUI
// thread's cores, wake-ups and paints per picture (one: no window is painted
// twice for a picture). The bench's catalogue gives the 640x360 level 25
// pictures a second.
//
// LargeCells shows each stream in a 1920x1080 window beside a floor that
// scales to the cell in its one conversion step, rounds interleaved (goal:
// at most 1.2).
//
// PresentPaths measures the ways a picture reaches a cell of another size:
// converted at its own size and scaled by the painter, converted straight to
// the cell's size and copied, or (the player's, on the port's thread, which
// keeps the GUI thread shared by every window to plain copies) converted at
// its own size, taken by nearest pixel to the cell's size and copied, whole
// or (as the player does) a strip of rows at a time.
#include "halvane/Catalogue.h"
#include "halvane/Halvane.h"
#include "halvane/HalvaneSettings.h"
#include "FrameScaler.h"
#include "NearestEnlarger.h"
#include "Presenter.h"
#include "mavro/Mavro.h"
#include "qtstart/QtStart.h"
#include "streamfmt/PacketParser.h"
#include "streamfmt/PayloadCipher.h"

#include "suite/AvOwners.h"
#include "suite/UniqueFd.h"

#include "../common/BenchCpu.h"
#include "../common/BenchLive.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using bench::LoadAverage;
using bench::PlayerCpu;
using bench::ProcessCpu;

constexpr double kMeasureSeconds = 8.0;
// The most the ports may cost against their floor: in a grid, and in large
// cells, where the floor scales to the cell in its one conversion step.
constexpr double kGridGoal = 1.1;
constexpr double kLargeCellsGoal = 1.2;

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

// One live stream of the simulated cloud into a player port shown in cell.
std::unique_ptr<Stream> StartStream(QWidget *cell, const halvane::ChannelInfo &channel, int level)
{
    auto s = std::make_unique<Stream>();
    s->window = DAVO_HWND(cell->winId());
    s->key = channel.encrypted ? channel.validateCode : "";
    Davo_GetPort(&s->port);
    Davo_SetDisplayCallBackEx(s->port, &Stream::OnDisplay, s.get());
    Tesmar_SetVideoLevel(channel.serial.c_str(), channel.channelNo, level);
    Tesmar_AllocSessionEx(nullptr, nullptr, &s->session, nullptr);
    Tesmar_SetDataCallBack(s->session, &Stream::OnData, s.get());
    Tesmar_StartRealPlayEx(s->session, 0, channel.serial.c_str(), channel.channelNo, s->key.c_str());
    return s;
}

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

// Video access units of a recording of a channel at a level, decrypted,
// with its frame rate, taken from a fast download.
struct ClipUnits {
    std::vector<std::string> units;
    int fps = 15;
};
ClipUnits TakeClip(const halvane::ChannelInfo &channel, int level, int seconds);
std::string LoadLine();

// CPU cores per stream of the paced floor: n threads, thread k decoding
// clips[k] (the channel its port shows) at its frame rate, converting every
// picture to 32-bit RGB at its own size and copying it once. With a cell
// size each picture is scaled to the cell in the same conversion step
// instead. The floor is measured warm, as the ports are: the threads open
// their decoders and run for warmSeconds first, then their CPU time (read
// from the scheduler) is counted over `seconds` of wall time. *fps gets the
// pictures a second per stream over the counted time.
double PacedFloor(const std::vector<ClipUnits> &clips, double warmSeconds, double seconds, QSize cell = QSize(),
                  double *fps = nullptr)
{
    const int n = int(clips.size());
    std::atomic<bool> stop{false};
    std::atomic<int> started{0};
    std::vector<std::string> tids(static_cast<size_t>(n));
    std::vector<std::atomic<int>> pictures(static_cast<size_t>(n));
    std::vector<std::thread> threads;
    for (int k = 0; k < n; ++k)
        threads.emplace_back([&, k]() {
            pthread_setname_np(pthread_self(), "paced-floor"); // told apart in a profile
            tids[size_t(k)] = std::to_string(long(syscall(SYS_gettid)));
            ++started;
            const ClipUnits &clip = clips[size_t(k)];
            const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
            suite::AvPtr<AVCodecContext> ctx(avcodec_alloc_context3(codec));
            ctx->thread_count = 1;
            ctx->flags2 |= AV_CODEC_FLAG2_FAST;
            avcodec_open2(ctx.get(), codec, nullptr);
            suite::AvPtr<AVPacket> packet(av_packet_alloc());
            suite::AvPtr<AVFrame> frame(av_frame_alloc());
            suite::AvPtr<SwsContext> sws;
            std::vector<uint8_t> converted, shown;
            const auto start = std::chrono::steady_clock::now();
            const auto period = std::chrono::duration<double>(1.0 / clip.fps);
            for (size_t i = 0; !stop; ++i) {
                std::this_thread::sleep_until(
                    start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(period * double(i)));
                const std::string &unit = clip.units[i % clip.units.size()];
                av_new_packet(packet.get(), int(unit.size()));
                std::memcpy(packet->data, unit.data(), unit.size());
                avcodec_send_packet(ctx.get(), packet.get());
                av_packet_unref(packet.get());
                while (avcodec_receive_frame(ctx.get(), frame.get()) == 0) {
                    const int fw = frame->width, fh = frame->height;
                    const int w = cell.isEmpty() ? fw : cell.width(), h = cell.isEmpty() ? fh : cell.height();
                    sws.reset(sws_getCachedContext(sws.release(), fw, fh, AVPixelFormat(frame->format), w, h,
                                                   AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr));
                    converted.resize(size_t(w) * h * 4);
                    shown.resize(converted.size());
                    uint8_t *dst[4] = {converted.data(), nullptr, nullptr, nullptr};
                    int stride[4] = {w * 4, 0, 0, 0};
                    sws_scale(sws.get(), frame->data, frame->linesize, 0, fh, dst, stride);
                    std::memcpy(shown.data(), converted.data(), converted.size());
                    benchmark::DoNotOptimize(shown.data());
                    av_frame_unref(frame.get());
                    ++pictures[size_t(k)];
                }
            }
        });
    while (started < n)
        std::this_thread::yield();
    auto cpu = [&] {
        double total = 0;
        for (const std::string &tid : tids)
            total += bench::ThreadCpu(tid);
        return total;
    };
    auto count = [&] {
        int total = 0;
        for (const auto &p : pictures)
            total += p;
        return total;
    };
    std::this_thread::sleep_for(std::chrono::duration<double>(warmSeconds));
    const double cpu0 = cpu();
    const int pictures0 = count();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double used = cpu() - cpu0;
    const int shown = count() - pictures0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    stop = true;
    for (auto &t : threads)
        t.join();
    if (fps)
        *fps = double(shown) / wall / n;
    return used / wall / n;
}

// Times the GUI thread (this process's main thread) went to sleep so far.
long GuiWakeUps()
{
    std::ifstream status("/proc/self/task/" + std::to_string(getpid()) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    return 0;
}

// The clip of each channel, in order; empty when one has none.
std::vector<ClipUnits> TakeClips(const std::vector<const halvane::ChannelInfo *> &channels, int level, int seconds)
{
    std::vector<ClipUnits> clips;
    for (const auto *ch : channels) {
        clips.push_back(TakeClip(*ch, level, seconds));
        if (clips.back().units.empty())
            return {};
    }
    return clips;
}

void StopStreams(std::vector<std::unique_ptr<Stream>> &streams)
{
    for (auto &s : streams) {
        Tesmar_StopRealPlayEx(s->session);
        Tesmar_SetDataCallBack(s->session, nullptr, nullptr);
        Tesmar_FreeSession(s->session);
        Davo_Stop(s->port);
        Davo_CloseStream(s->port);
        Davo_FreePort(s->port);
    }
    streams.clear();
}

// N live views of a level in a grid of play windows on a 1920x1080 screen,
// beside the warm paced floor of the same channels: floor and ports take
// turns for kRounds rounds, in an order that turns from round to round (the
// ports are started afresh each round and measured once running), so a
// change of load falls on both. Every round's figures and the median ratio
// are printed with the load.
void RunPorts(benchmark::State &state)
{
    const int n = int(state.range(0));
    const int level = int(state.range(1));
    constexpr int kRounds = 5;
    constexpr double kWarmSeconds = 1.5;
    constexpr double kSeconds = 4.0;
    auto channels = PickChannels(n, level);
    if (int(channels.size()) < n) {
        state.SkipWithError("not enough channels in the catalogue");
        return;
    }
    const std::vector<ClipUnits> clips = TakeClips(channels, level, 12);
    if (clips.empty()) {
        state.SkipWithError("no clip");
        return;
    }
    Tesmar_InitLib("a", "b", "bench");
    Tesmar_SetAccessToken("token");
    bench::NativeGrid grid(n);
    const std::string loadBefore = LoadLine();
    std::vector<double> ours, floors, ratios;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            double floor = 0, floorFps = 0, cores = 0, fps = 0, process = 0, wakeUps = 0, gui = 0, paints = 0;
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn == 0) == (round % 2 == 0)) {
                    floor = PacedFloor(clips, kWarmSeconds, kSeconds, QSize(), &floorFps);
                    continue;
                }
                std::vector<std::unique_ptr<Stream>> streams;
                for (int i = 0; i < n; ++i)
                    streams.push_back(StartStream(grid.cells[size_t(i)], *channels[size_t(i)], level));
                // The GUI thread runs its event loop as a program's would, without polling.
                bench::Pump(kWarmSeconds);
                // Paints of all windows: one a picture when none is painted twice.
                auto paintCount = [&] {
                    quint64 total = 0;
                    for (auto &s : streams)
                        total += mavro::Presenter::Instance()->PaintCount(s->window);
                    return total;
                };
                int framesBefore = 0;
                for (auto &s : streams)
                    framesBefore += s->frames;
                const quint64 paints0 = paintCount();
                const double cpu0 = PlayerCpu();
                const double process0 = ProcessCpu();
                const double gui0 = bench::ThreadCpu(std::to_string(getpid()));
                const long wakeUps0 = GuiWakeUps();
                const auto t0 = std::chrono::steady_clock::now();
                bench::Pump(kSeconds);
                const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                cores = (PlayerCpu() - cpu0) / wall / n;
                process = (ProcessCpu() - process0) / wall;
                gui = (bench::ThreadCpu(std::to_string(getpid())) - gui0) / wall;
                wakeUps = double(GuiWakeUps() - wakeUps0) / wall;
                int frames = 0;
                for (auto &s : streams)
                    frames += s->frames;
                fps = double(frames - framesBefore) / wall / n;
                paints = double(paintCount() - paints0) / std::max(1, frames - framesBefore);
                StopStreams(streams);
                bench::Pump(0.2);
                state.SetIterationTime(wall);
            }
            ours.push_back(cores);
            floors.push_back(floor);
            ratios.push_back(cores / floor);
            std::printf(
                "%d windows at level %d, round %d: %.4f cores/stream (%.1f fps) vs warm paced floor %.4f "
                "(%.1f fps) = %.2fx; whole process %.2f cores; GUI thread %.4f cores, woken %.0f/s, %.2f paints a "
                "picture; load %.1f\n",
                n, level, round + 1, cores, fps, floor, floorFps, cores / floor, process, gui, wakeUps, paints,
                LoadAverage());
        }
    }
    state.counters["cores_per_stream"] = bench::Median(ours);
    state.counters["floor_cores_per_stream"] = bench::Median(floors);
    state.counters["ratio_to_floor"] = bench::Median(ratios);
    state.counters["load1"] = LoadAverage();
    std::printf("%d windows at level %d, median of %zu rounds: %.4f cores/stream vs warm paced floor %.4f = %.2fx "
                "(goal <= %.1f); load before: %s; after: %s; %u cores\n",
                n, level, ratios.size(), bench::Median(ours), bench::Median(floors), bench::Median(ratios), kGridGoal,
                loadBefore.c_str(), LoadLine().c_str(), std::thread::hardware_concurrency());
    for (auto *ch : channels)
        Tesmar_SetVideoLevel(ch->serial.c_str(), ch->channelNo, ch->levels.front().videoLevel);
}

// Pictures of 640x360 at 25 a second, each stream shown in its own window of
// 1920x1080, beside a paced floor that decodes and scales each picture to
// the cell in one conversion step and copies it once. Floor and ports take
// turns for several rounds (the ports are started afresh each round and
// measured once running), so a change of load falls on both; every round's
// figures and the median ratio are printed with the load.
void LargeCells(benchmark::State &state)
{
    const int n = int(state.range(0));
    const int level = 1;
    const QSize cellSize(1920, 1080);
    constexpr int kRounds = 5;
    constexpr double kSeconds = 3.0;
    auto channels = PickChannels(n, level);
    const std::vector<ClipUnits> clips = TakeClips(channels, level, 12);
    if (int(channels.size()) < n || clips.empty()) {
        state.SkipWithError("not enough channels or no clip");
        return;
    }
    Tesmar_InitLib("a", "b", "bench");
    Tesmar_SetAccessToken("token");
    std::vector<std::unique_ptr<QWidget>> cells;
    for (int i = 0; i < n; ++i) {
        auto cell = std::make_unique<QWidget>();
        cell->setAttribute(Qt::WA_NativeWindow);
        cell->resize(cellSize);
        cell->show();
        cells.push_back(std::move(cell));
    }
    QApplication::processEvents();
    auto pump = [](double seconds) {
        QEventLoop loop;
        QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
        loop.exec();
    };
    const std::string loadBefore = LoadLine();
    std::vector<double> ours, floors, ratios;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const double floor = PacedFloor(clips, 1.0, kSeconds, cellSize);
            std::vector<std::unique_ptr<Stream>> streams;
            for (int i = 0; i < n; ++i) {
                streams.push_back(StartStream(cells[size_t(i)].get(), *channels[size_t(i)], level));
            }
            pump(1.0);
            int framesBefore = 0;
            for (auto &s : streams)
                framesBefore += s->frames;
            const double cpu0 = PlayerCpu();
            const auto t0 = std::chrono::steady_clock::now();
            pump(kSeconds);
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            const double cores = (PlayerCpu() - cpu0) / wall / n;
            int frames = 0;
            for (auto &s : streams)
                frames += s->frames;
            StopStreams(streams);
            pump(0.2);
            ours.push_back(cores);
            floors.push_back(floor);
            ratios.push_back(cores / floor);
            std::printf("%d window(s) of 1920x1080, round %d: %.4f cores/stream vs floor %.4f = %.2fx; %.1f fps; load "
                        "%.1f\n",
                        n, round + 1, cores, floor, cores / floor, double(frames - framesBefore) / wall / n,
                        LoadAverage());
            state.SetIterationTime(wall);
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["cores_per_stream"] = median(ours);
    state.counters["floor_cores_per_stream"] = median(floors);
    state.counters["ratio_to_floor"] = median(ratios);
    std::printf("%d window(s) of 1920x1080, median of %zu rounds: %.4f cores/stream vs floor %.4f, ratio %.2fx "
                "(goal <= %.1f); load before: %s; after: %s; %u cores\n",
                n, ratios.size(), median(ours), median(floors), median(ratios), kLargeCellsGoal, loadBefore.c_str(),
                LoadLine().c_str(), std::thread::hardware_concurrency());
    for (auto *ch : channels)
        Tesmar_SetVideoLevel(ch->serial.c_str(), ch->channelNo, ch->levels.front().videoLevel);
}

std::string LoadLine()
{
    std::string line;
    std::getline(std::ifstream("/proc/loadavg"), line);
    return line;
}

ClipUnits TakeClip(const halvane::ChannelInfo &channel, int level, int seconds)
{
    ClipUnits clip;
    const halvane::ChannelInfo *ch = &channel;
    Tesmar_InitLib("a", "b", "bench");
    Tesmar_SetAccessToken("token");
    Tesmar_SetVideoLevel(ch->serial.c_str(), ch->channelNo, level);
    struct Sink {
        std::mutex m;
        ClipUnits *clip;
        bool ended = false;
        streamfmt::PacketParser parser;
        streamfmt::PayloadCipher cipher;
    } sink;
    sink.clip = &clip;
    if (channel.encrypted)
        sink.cipher.SetKey(channel.validateCode.data(), channel.validateCode.size());
    TESMAR_SESSION session = nullptr;
    Tesmar_AllocSessionEx(
        [](const char *, int type, int, const char *, void *u) {
            if (type == TESMAR_MSG_PLAY_ARCHIVE_END) {
                auto *k = static_cast<Sink *>(u);
                std::lock_guard<std::mutex> lock(k->m);
                k->ended = true;
            }
        },
        &sink, &session, nullptr);
    Tesmar_SetSessionConfig(session, TESMAR_SESSION_DOWNLOAD, 1);
    Tesmar_SetDataCallBack(
        session,
        [](int type, const char *data, int length, void *u) {
            auto *k = static_cast<Sink *>(u);
            std::lock_guard<std::mutex> lock(k->m);
            k->parser.Push(data, size_t(length));
            streamfmt::StreamHeader h;
            streamfmt::StreamPacket p;
            for (;;) {
                const auto item = k->parser.Next(&h, &p);
                if (item == streamfmt::PacketParser::Item::None)
                    break;
                if (item == streamfmt::PacketParser::Item::Header && h.frameRate > 0)
                    k->clip->fps = h.frameRate;
                else if (item == streamfmt::PacketParser::Item::Packet && p.IsVideo()) {
                    // Pictures only, in the clear (the ports decrypt theirs: a
                    // few microseconds a picture).
                    if (p.IsEncrypted())
                        k->cipher.Apply(&p);
                    k->clip->units.push_back(p.payload);
                }
            }
            return 1;
        },
        &sink);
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
    std::lock_guard<std::mutex> lock(sink.m);
    return clip;
}

// Raw H.264 of the clip that the first picked channel streams at a level,
// written `repeat` times over (raw H.264 cannot be looped by ffmpeg's input)
// so that decoding, not start-up, dominates a run.
std::string WriteClip(int level, int seconds, int repeat, double *videoSeconds, int *fps)
{
    const auto channels = PickChannels(1, level);
    const ClipUnits clip = channels.empty() ? ClipUnits() : TakeClip(*channels.front(), level, seconds);
    std::string raw;
    for (const std::string &unit : clip.units)
        raw += unit;
    const char *tmpRoot = std::getenv("TMPDIR");
    std::string name = std::string(tmpRoot && *tmpRoot ? tmpRoot : "/tmp") + "/player-bench-XXXXXX";
    char *path = name.data();
    suite::UniqueFd fd(mkstemp(path));
    if (!fd.IsValid())
        return {};
    for (int i = 0; i < repeat; ++i)
        if (raw.empty() || write(fd.Get(), raw.data(), raw.size()) != ssize_t(raw.size())) {
            fd.Reset();
            std::remove(path);
            return {};
        }
    if (!fd.Close()) {
        std::remove(path);
        return {};
    }
    *fps = clip.fps;
    *videoSeconds = double(clip.units.size()) * repeat / clip.fps;
    return path;
}

// One picture of a size, converted and painted into a cell of another size
// three ways (painter scales; conversion scales; the player's way, a
// conversion at the picture's size and the nearest-pixel pass, then a copy);
// microseconds per picture of each and their ratios, all on one thread.
void PresentPaths(benchmark::State &state)
{
    const QSize picture(int(state.range(0)), int(state.range(1)));
    const QSize cell(int(state.range(2)), int(state.range(3)));
    suite::AvPtr<AVFrame> frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = picture.width();
    frame->height = picture.height();
    av_frame_get_buffer(frame.get(), 32);
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < (p ? picture.height() / 2 : picture.height()); ++y)
            for (int x = 0; x < (p ? picture.width() / 2 : picture.width()); ++x)
                frame->data[p][y * frame->linesize[p] + x] = uint8_t((x * 3 + y * 5 + p * 40) & 0xff);
    QImage own(picture, QImage::Format_RGB32), scaled(cell, QImage::Format_RGB32), target(cell, QImage::Format_RGB32);
    const suite::AvPtr<SwsContext> ownSws(sws_getContext(picture.width(), picture.height(), AV_PIX_FMT_YUV420P,
                                                         picture.width(), picture.height(), AV_PIX_FMT_BGRA,
                                                         SWS_FAST_BILINEAR, nullptr, nullptr, nullptr));
    const suite::AvPtr<SwsContext> cellSws(sws_getContext(picture.width(), picture.height(), AV_PIX_FMT_YUV420P,
                                                          cell.width(), cell.height(), AV_PIX_FMT_BGRA,
                                                          SWS_FAST_BILINEAR, nullptr, nullptr, nullptr));
    auto convert = [&](SwsContext *sws, QImage &into) {
        uint8_t *dst[4] = {into.bits(), nullptr, nullptr, nullptr};
        int stride[4] = {int(into.bytesPerLine()), 0, 0, 0};
        sws_scale(sws, frame->data, frame->linesize, 0, picture.height(), dst, stride);
    };
    constexpr int kRounds = 200;
    double painterUs = 0, cellUs = 0, nearestUs = 0, stripUs = 0;
    mavro::NearestEnlarger resampler;
    mavro::FrameScaler stripScaler, tailScaler;
    const auto convertStrip = [&](int firstRow, int rows, uchar *bits, int stride) {
        mavro::FrameScaler &scaler = rows == mavro::NearestEnlarger::kStripRows ? stripScaler : tailScaler;
        return scaler.Scale(frame.get(), 0, firstRow, picture.width(), rows, picture.width(), rows, bits, stride);
    };
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            convert(ownSws.get(), own);
            QPainter painter(&target);
            painter.drawImage(target.rect(), own);
        }
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            convert(cellSws.get(), scaled);
            QPainter painter(&target);
            painter.drawImage(QPoint(0, 0), scaled);
        }
        auto t2 = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            convert(ownSws.get(), own);
            resampler.Enlarge(own, scaled.bits(), int(scaled.bytesPerLine()), cell);
            QPainter painter(&target);
            painter.drawImage(QPoint(0, 0), scaled);
        }
        auto t3 = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            resampler.Resample(picture, convertStrip, scaled.bits(), int(scaled.bytesPerLine()), cell);
            QPainter painter(&target);
            painter.drawImage(QPoint(0, 0), scaled);
        }
        auto t4 = std::chrono::steady_clock::now();
        painterUs = std::chrono::duration<double, std::micro>(t1 - t0).count() / kRounds;
        cellUs = std::chrono::duration<double, std::micro>(t2 - t1).count() / kRounds;
        nearestUs = std::chrono::duration<double, std::micro>(t3 - t2).count() / kRounds;
        stripUs = std::chrono::duration<double, std::micro>(t4 - t3).count() / kRounds;
        state.SetIterationTime(std::chrono::duration<double>(t4 - t0).count());
    }
    state.counters["painter_scale_us"] = painterUs;
    state.counters["convert_to_cell_us"] = cellUs;
    state.counters["nearest_pass_us"] = nearestUs;
    state.counters["strip_pass_us"] = stripUs;
    state.counters["cell_vs_painter"] = cellUs / painterUs;
    std::printf("%dx%d into %dx%d: convert + nearest pass + copy %.1f us; the same strip by strip %.1f us (%.2fx); "
                "convert to cell + copy %.1f us (%.2fx); painter scale %.1f us (%.2fx)\n",
                picture.width(), picture.height(), cell.width(), cell.height(), nearestUs, stripUs, stripUs / nearestUs,
                cellUs, cellUs / nearestUs, painterUs, painterUs / nearestUs);
}

// The simulated catalogue with the 640x360 level at 25 pictures a second.
void UseBenchCatalogue()
{
    QJsonObject root =
        QJsonDocument::fromJson(QByteArray::fromStdString(halvane::Catalogue::Current()->ToJson())).object();
    QJsonArray levels = root.value("qualityLevels").toArray();
    for (int i = 0; i < levels.size(); ++i) {
        QJsonObject level = levels[i].toObject();
        if (level.value("width").toInt() == 640)
            level.insert("frameRate", 25);
        levels[i] = level;
    }
    root.insert("qualityLevels", levels);
    std::string error;
    if (!halvane::Catalogue::LoadJson(QJsonDocument(root).toJson().toStdString(), &error))
        std::fprintf(stderr, "bench catalogue not taken: %s\n", error.c_str());
}

void BareFFmpeg(benchmark::State &state)
{
    const int level = int(state.range(0));
    double video = 0;
    int fps = 15;
    const std::string clip = WriteClip(level, 40, 16, &video, &fps);
    const std::string rate = std::to_string(fps);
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
                       rate.c_str(), "-i", clip.c_str(), "-frames:v", "1", "-f", "null", "-",
                       static_cast<char *>(nullptr));
            else
                execlp("ffmpeg", "ffmpeg", "-hide_banner", "-loglevel", "error", "-threads", "1", "-f", "h264", "-r",
                       rate.c_str(), "-i", clip.c_str(), "-f", "null", "-", static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        struct rusage ru;
        std::memset(&ru, 0, sizeof ru);
        wait4(pid, &status, 0, &ru);
        *cpu =
            double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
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

BENCHMARK(PresentPaths)
    ->Args({640, 360, 319, 179})
    ->Args({640, 360, 479, 269})
    ->Args({320, 180, 479, 269})
    ->Args({320, 180, 600, 340})
    ->Args({640, 360, 1920, 1080})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BareFFmpeg)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LargeCells)->Arg(1)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunPorts)->Args({36, 0})->Args({16, 1})->Args({4, 3})->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qtstart::WithoutGl();
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    UseBenchCatalogue();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
