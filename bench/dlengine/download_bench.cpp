// Download throughput: a 30-minute recording of the simulated cloud, as fast
// as the receiver takes it, through one download job (task layer, two
// writers, the poll every 100 ms, until the finished file is reported)
// beside the same stream fed straight into one MP4 writer, in the same
// iteration (their order alternates). Both include the writers' stop, which
// waits a second before it ends the conversion. One line: job_ms,
// straight_ms and ratio (straight / job: the job's throughput as a fraction
// of the straight writer's; goal at least 0.7).
#include "BenchCloud.h"
#include "StraightDownload.h"

#include "download/engine/Appfun.h"
#include "download/engine/CDlTaskLayer.h"
#include "download/engine/CTesmarWapper.h"
#include "download/engine/SqlMgr.h"
#include "ferrow/CFerrow.h"
#include "halvane/Catalogue.h"
#include "halvane/HalvaneSettings.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>

#include <cstring>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

constexpr int kSeconds = 30 * 60;
using bench::kSerial;

// 30 minutes from 10:00 of a day with recordings.
std::pair<QString, QString> Range()
{
    const QDateTime start = bench::RecordedStart();
    return {start.toString("yyyy-MM-dd hh:mm:ss"), start.addSecs(kSeconds).toString("yyyy-MM-dd hh:mm:ss")};
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One task through the task layer until it is reported finished (or failed).
double RunJob(const std::pair<QString, QString> &range)
{
    auto setting = std::make_unique<bench::Setting>();
    auto layer = std::make_unique<CDlTaskLayer>();
    bool done = false;
    QObject::connect(layer.get(), &CDlTaskLayer::signalUpdateTaskProc,
                     [&](quol_downloader::UPDATE_RUNNINGINFO &info, std::string &) {
                         // Finished: the file is complete and the window told.
                         done = done || info.iDlstatus == quol_downloader::DL_STATUS_FINISHED ||
                                info.iDlstatus == quol_downloader::DL_STATUS_FAILED;
                     });
    quol_downloader::DL_TASKINFO task;
    task.SetTaskIndex("bench");
    task.strStartTime = range.first;
    task.strEndTime = range.second;
    task.strDeviceSerial = kSerial;
    task.iChannelNo = 1;
    task.strChannelName = "ch";
    task.strStoreName = "store";
    task.AccessToken = "token";
    task.AppKey = "key";
    task.strDownloadPath = setting->dir.path();
    const auto start = std::chrono::steady_clock::now();
    layer->AddTask(&task);
    // The poll on a timer, as the window runs it; the loop sleeps between.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        layer->GetTaskInfo();
        if (done)
            loop.quit();
    });
    poll.start(100);
    loop.exec();
    return Seconds(start);
}

// The same range fed straight into one MP4 writer.
double RunStraight(const std::pair<QString, QString> &range)
{
    auto setting = std::make_unique<bench::Setting>();
    return StraightDownload::Run(setting->dir.path() + "/straight.mp4", kSerial, range.first.toStdString(),
                                 range.second.toStdString());
}

void BM_DownloadJobBesideOneWriter(benchmark::State &state)
{
    const auto range = Range();
    double job = 0, straight = 0;
    bool jobFirst = false;
    for (auto _ : state) {
        double j, s;
        jobFirst = !jobFirst;
        if (jobFirst) {
            j = RunJob(range);
            s = RunStraight(range);
        } else {
            s = RunStraight(range);
            j = RunJob(range);
        }
        state.SetIterationTime(j);
        job += j;
        straight += s;
    }
    const double n = double(state.iterations());
    state.counters["job_ms"] = job * 1000 / n;
    state.counters["straight_ms"] = straight * 1000 / n;
    state.counters["ratio"] = job > 0 ? straight / job : 0;
    state.counters["recorded_s"] = kSeconds;
}

} // namespace

BENCHMARK(BM_DownloadJobBesideOneWriter)->Unit(benchmark::kMillisecond)->Iterations(4)->UseManualTime();
