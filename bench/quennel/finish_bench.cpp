// The finishing step of an MP4 download beside the download itself: a
// 30-minute recording of the simulated cloud, as fast as the receiver takes
// it, through one MP4 writer into a file (the download's own time, without
// any network pacing, so the least it can be), then FinishMp4File on that
// file, which makes the fragmented file a plain fast-start MP4. Counters:
// download_ms, finish_ms, ratio (finish / download; goal well below 1: the
// close must not double the download's time), and the file's size.
#include "BenchCloud.h"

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

// The stream of the simulated cloud into one MP4 writer, output to a file.
struct Download {
    QFile out;
    std::mutex mutex;
    std::condition_variable cv;
    bool ended = false;
    bool started = false;
    CFerrow writer; // destroyed first: its drain still writes to out

    static int OnData(int type, const char *data, int length, void *user)
    {
        auto *self = static_cast<Download *>(user);
        if (type == 1 && !self->started) {
            ST_FERROW_PARS pars;
            std::memcpy(pars.szHeader, data, size_t(std::min(length, 40)));
            pars.nHeaderLen = std::min(length, 40);
            pars.nTargetType = 5;
            self->writer.Start(pars);
            self->started = true;
        } else if (type == 2) {
            self->writer.InputData(type, data, unsigned(length));
        }
        return 1;
    }
    static void OnMessage(const char *, int type, int, const char *, void *user)
    {
        auto *self = static_cast<Download *>(user);
        if (type != TESMAR_MSG_PLAY_ARCHIVE_END)
            return;
        std::lock_guard<std::mutex> lock(self->mutex);
        self->ended = true;
        self->cv.notify_all();
    }
    static void OnOutput(unsigned int, unsigned int, unsigned char *data, unsigned int length, void *user)
    {
        static_cast<Download *>(user)->out.write(reinterpret_cast<const char *>(data), length);
    }
};

// Downloads the range into path; the seconds it took.
double RunDownload(const QString &path)
{
    const QDateTime start = bench::RecordedStart();
    const std::string from = start.toString("yyyy-MM-dd hh:mm:ss").toStdString();
    const std::string to = start.addSecs(kSeconds).toString("yyyy-MM-dd hh:mm:ss").toStdString();
    auto download = std::make_unique<Download>();
    download->out.setFileName(path);
    download->out.open(QIODevice::WriteOnly);
    download->writer.SetProcType(CFerrow::EN_PROC_QUEUED);
    download->writer.SetDataCallBack(&Download::OnOutput, download.get());
    CTesmarWapper sdk;
    sdk.Tesmar_SetAccessToken_SDK("token");
    sdk.Tesmar_AllocSessionEx_SDK(&Download::OnMessage, download.get());
    sdk.Tesmar_SetDataCallBack_SDK(&Download::OnData, download.get());
    const auto began = std::chrono::steady_clock::now();
    sdk.Tesmar_StartPlayBackEx_SDK(0, bench::kSerial, 1, "", from.c_str(), to.c_str());
    {
        std::unique_lock<std::mutex> lock(download->mutex);
        download->cv.wait(lock, [&] { return download->ended; });
    }
    sdk.Tesmar_StopPlayBackEx_SDK();
    sdk.Tesmar_FreeSession_SDK();
    download->writer.Stop();
    download.reset(); // drains the writer and closes the file
    return Seconds(began);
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
