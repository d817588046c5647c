// The watermark pass of a download beside ffmpeg doing the same: a 30-minute
// recording of the simulated cloud, unpaced, through one MP4 writer with the
// download's watermark (six texts), against ffmpeg re-encoding the same
// recording (written plainly first, outside the timing) with the same six
// texts drawn by drawtext, libx264 ultrafast, one thread for decoding,
// filtering and encoding as ours. Rounds alternate which runs first.
// Counters (medians): ours_s / ffmpeg_s wall seconds, ours_cpu_s /
// ffmpeg_cpu_s CPU seconds, wall_ratio, cpu_ratio; plain_s is the download
// without a watermark (the cloud and the writer alone), and the load before
// and after. BENCH_ROUNDS sets the rounds (default 5).
#include "BenchCloud.h"
#include "StraightDownload.h"

#include "../common/BenchCpu.h"

#include "ferrow/CFerrow.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kSeconds = 30 * 60;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Downloads the range into path, watermarked when text is not empty.
double RunDownload(const QString &path, const std::string &text, int width, int height)
{
    const QDateTime start = bench::RecordedStart();
    const std::string from = start.toString("yyyy-MM-dd hh:mm:ss").toStdString();
    const std::string to = start.addSecs(kSeconds).toString("yyyy-MM-dd hh:mm:ss").toStdString();
    return StraightDownload::Run(path, bench::kSerial, from, to, text, unsigned(width), unsigned(height));
}

struct VideoInfo {
    int width = 0, height = 0, fps = 0;
};

VideoInfo Probe(const QString &path)
{
    VideoInfo info;
    AVFormatContext *fmt = nullptr;
    if (avformat_open_input(&fmt, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return info;
    if (avformat_find_stream_info(fmt, nullptr) >= 0) {
        for (unsigned i = 0; i < fmt->nb_streams; ++i) {
            const AVStream *s = fmt->streams[i];
            if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                info.width = s->codecpar->width;
                info.height = s->codecpar->height;
                info.fps = s->avg_frame_rate.den ? int(av_q2d(s->avg_frame_rate) + 0.5) : 0;
                break;
            }
        }
    }
    avformat_close_input(&fmt);
    return info;
}

// The download's layout of the text: as many columns as fit (here two),
// three rows, the middle one shifted by half a column; positions are the
// texts' baselines, 20 px white at 60 % opacity.
std::vector<std::pair<int, int>> Layout(const std::string &text, int width, int height)
{
    const int cell = int(text.size()) * 11;
    const int columns = std::clamp(width / (2 * cell), 1, 4);
    const int cellWidth = width / columns, rowHeight = height / 3;
    std::vector<std::pair<int, int>> at;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < 3; ++r)
            at.emplace_back(c * cellWidth + (r == 1 ? cellWidth / 2 : 0), r * rowHeight + rowHeight / 2);
    return at;
}

// Runs ffmpeg; wall seconds, and its CPU seconds in cpu. Negative on failure.
double RunFfmpeg(const QStringList &args, double *cpu)
{
    std::vector<QByteArray> bytes;
    for (const QString &a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const auto began = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const double wall = Seconds(began);
    *cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return wall;
}

void BM_WatermarkedDownloadBesideFfmpeg(benchmark::State &state)
{
    const char *env = std::getenv("BENCH_ROUNDS");
    const int rounds = env && std::atoi(env) > 0 ? std::atoi(env) : 5;
    auto setting = std::make_unique<bench::Setting>();
    const QString plainPath = setting->dir.path() + "/plain.mp4";
    const double loadBefore = bench::LoadAverage();
    const double plainSeconds = RunDownload(plainPath, std::string(), 0, 0);
    const VideoInfo video = Probe(plainPath);
    if (video.width <= 0) {
        state.SkipWithError("the plain download has no picture");
        return;
    }
    // A text of the length that makes two columns: six texts.
    const std::string text = std::string("bench-watermark-user-0123456789abcdefghijklmnopqrstuvwxyz")
                                 .substr(0, size_t(std::max(4, video.width / 50)));
    const auto at = Layout(text, video.width, video.height);
    QStringList filters;
    for (const auto &[x, y] : at)
        filters << QStringLiteral("drawtext=font=Sans:fontsize=20:fontcolor=white@0.6:text='%1':x=%2:y=%3-ascent")
                       .arg(QString::fromStdString(text))
                       .arg(x)
                       .arg(y);
    const QString marked = setting->dir.path() + "/ffmpeg.mp4";
    const QStringList ffmpeg = {"ffmpeg",
                                "-nostdin",
                                "-v",
                                "error",
                                "-threads",
                                "1",
                                "-i",
                                plainPath,
                                "-filter_threads",
                                "1",
                                "-vf",
                                filters.join(','),
                                "-c:a",
                                "copy",
                                "-c:v",
                                "libx264",
                                "-preset",
                                "ultrafast",
                                "-tune",
                                "zerolatency",
                                "-crf",
                                "23",
                                "-g",
                                QString::number(std::max(1, video.fps)),
                                "-x264-params",
                                "bframes=0",
                                "-threads",
                                "1",
                                "-y",
                                marked};
    std::vector<double> ours, oursCpu, theirs, theirsCpu, wallRatios, cpuRatios;
    bool ok = true;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            double o = 0, oc = 0, f = 0, fc = 0;
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn == 0) == (round % 2 == 0)) {
                    const QString path = setting->dir.path() + "/ours.mp4";
                    const double cpu = bench::ProcessCpu();
                    o = RunDownload(path, text, video.width, video.height);
                    oc = bench::ProcessCpu() - cpu;
                    ok = ok && QFileInfo(path).size() > 0;
                    QFile::remove(path);
                } else {
                    f = RunFfmpeg(ffmpeg, &fc);
                    ok = ok && f > 0;
                    QFile::remove(marked);
                }
            }
            ours.push_back(o);
            oursCpu.push_back(oc);
            theirs.push_back(f);
            theirsCpu.push_back(fc);
            wallRatios.push_back(f > 0 ? o / f : 0);
            cpuRatios.push_back(fc > 0 ? oc / fc : 0);
        }
        state.SetIterationTime(Median(ours));
    }
    if (!ok)
        state.SkipWithError("a run failed");
    state.counters["texts"] = double(at.size());
    state.counters["width"] = video.width;
    state.counters["height"] = video.height;
    state.counters["plain_s"] = plainSeconds;
    state.counters["ours_s"] = Median(ours);
    state.counters["ffmpeg_s"] = Median(theirs);
    state.counters["wall_ratio"] = Median(wallRatios);
    state.counters["ours_cpu_s"] = Median(oursCpu);
    state.counters["ffmpeg_cpu_s"] = Median(theirsCpu);
    state.counters["cpu_ratio"] = Median(cpuRatios);
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = bench::LoadAverage();
}

} // namespace

BENCHMARK(BM_WatermarkedDownloadBesideFfmpeg)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
