// The finishing step of an MP4 download beside the download itself: a
// 30-minute recording of the simulated cloud, as fast as the receiver takes
// it, through one MP4 writer into a file (the download's own time, without
// any network pacing, so the least it can be), then FinishMp4File on that
// file, which makes the fragmented file a plain fast-start MP4. Counters:
// download_ms, finish_ms, ratio (finish / download; goal well below 1: the
// close must not double the download's time), and the file's size.
#include "BenchCloud.h"
#include "StraightDownload.h"

#include "ferrow/CFerrow.h"
#include "quennel/Mp4Finish.h"

#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr int kSeconds = 30 * 60;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Downloads the range into path; the seconds it took.
double RunDownload(const QString &path)
{
    const QDateTime start = bench::RecordedStart();
    const std::string from = start.toString("yyyy-MM-dd hh:mm:ss").toStdString();
    const std::string to = start.addSecs(kSeconds).toString("yyyy-MM-dd hh:mm:ss").toStdString();
    return StraightDownload::Run(path, bench::kSerial, from, to);
}

void BM_FinishBesideTheDownload(benchmark::State &state)
{
    double download = 0, finish = 0, megabytes = 0;
    bool finished = true;
    for (auto _ : state) {
        auto setting = std::make_unique<bench::Setting>();
        const QString path = setting->dir.path() + "/download.mp4";
        download += RunDownload(path);
        megabytes += double(QFileInfo(path).size()) / 1e6;
        const auto began = std::chrono::steady_clock::now();
        finished =
            quennel::FinishMp4File(QFile::encodeName(path).toStdString()) == quennel::Mp4FinishResult::Finished &&
            finished;
        const double f = Seconds(began);
        state.SetIterationTime(f);
        finish += f;
    }
    if (!finished)
        state.SkipWithError("a file was not finished");
    const double n = double(state.iterations());
    state.counters["download_ms"] = download * 1000 / n;
    state.counters["finish_ms"] = finish * 1000 / n;
    state.counters["ratio"] = download > 0 ? finish / download : 0;
    state.counters["file_MB"] = megabytes / n;
    state.counters["recorded_s"] = kSeconds;
}

} // namespace

BENCHMARK(BM_FinishBesideTheDownload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
