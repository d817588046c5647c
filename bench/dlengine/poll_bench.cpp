// Poll cost: one GetTaskInfo of the task layer with five running jobs whose
// plain copies hold 1 MB, beside the same jobs with copies of 1 GB, in the
// same run. The jobs download for real until their copies have a few
// seconds of stream; then the streams stall and each copy is given its size
// as a sparse file: a hole, then the copy's own last packets, so that the
// end time lies near the end of the file as in a long download.
#include "BenchCloud.h"

#include "download/engine/CDlTaskLayer.h"
#include "download/engine/DownloadClass.h"
#include "halvane/HalvaneFaults.h"
#include "win32/Clock.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kJobs = 5;
constexpr int kPolls = 20;
constexpr qint64 kTail = 256 * 1024;
constexpr qint64 kSmall = qint64(1) << 20;
constexpr qint64 kLarge = qint64(1) << 30;

void Pump(CDlTaskLayer &layer, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        layer.GetTaskInfo();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }
}

// The copy becomes `size` bytes: a hole, then its last packets.
bool Shape(const QString &path, const QByteArray &tail, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.resize(size - tail.size()) || !f.seek(size - tail.size()))
        return false;
    return f.write(tail) == tail.size();
}

double MeanPollUs(CDlTaskLayer &layer)
{
    layer.GetTaskInfo(); // takes the new size once
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPolls; ++i)
        layer.GetTaskInfo();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kPolls;
}

void BM_PollFiveJobs1MBvs1GB(benchmark::State &state)
{
    auto setting = std::make_unique<bench::Setting>();
    // A still clock: the silence rules never end the stalled jobs.
    win32::SetTickSourceForTest([] { return uint64_t(1000000); });
    halvane::SetDownloadPace(32);
    auto layer = std::make_unique<CDlTaskLayer>();
    const QDateTime start = bench::RecordedStart();
    std::vector<std::string> indexes;
    for (int i = 0; i < kJobs; ++i) {
        quol_downloader::DL_TASKINFO task;
        indexes.push_back("poll" + std::to_string(i));
        task.SetTaskIndex(indexes.back());
        task.strStartTime = start.addSecs(i * 3600).toString("yyyy-MM-dd hh:mm:ss");
        task.strEndTime = start.addSecs(i * 3600 + 3000).toString("yyyy-MM-dd hh:mm:ss");
        task.strDeviceSerial = bench::kSerial;
        task.iChannelNo = 1;
        task.strChannelName = QStringLiteral("ch%1").arg(i);
        task.strStoreName = "store";
        task.AccessToken = "token";
        task.AppKey = "key";
        task.strDownloadPath = setting->dir.path();
        layer->AddTask(&task);
    }
    // A few seconds of stream in every copy, then the streams stall.
    QStringList copies;
    for (int waited = 0; waited < 30000 && copies.size() < kJobs; waited += 200) {
        Pump(*layer, 200);
        copies.clear();
        for (const std::string &index : indexes) {
            DownloadClass *job = layer->JobOf(index);
            const QString copy = job ? job->GetTempFilePath() : QString();
            if (!copy.isEmpty() && QFileInfo(copy).size() > 2 * kTail)
                copies << copy;
        }
    }
    halvane::faults::SetStreamFault(bench::kSerial, -1, halvane::faults::StreamFault::Stall);
    Pump(*layer, 1000);
    std::vector<QByteArray> tails;
    for (const QString &copy : copies) {
        QFile f(copy);
        f.open(QIODevice::ReadOnly);
        f.seek(f.size() - kTail);
        tails.push_back(f.read(kTail));
    }
    if (copies.size() != kJobs || layer->RunningCount() != kJobs) {
        state.SkipWithError("the five jobs did not start");
    } else {
        double small = 0, large = 0;
        for (auto _ : state) {
            for (int i = 0; i < kJobs; ++i)
                Shape(copies[i], tails[size_t(i)], kSmall);
            small += MeanPollUs(*layer);
            for (int i = 0; i < kJobs; ++i)
                Shape(copies[i], tails[size_t(i)], kLarge);
            large += MeanPollUs(*layer);
        }
        const double n = double(state.iterations());
        state.counters["poll_1MB_us"] = small / n;
        state.counters["poll_1GB_us"] = large / n;
        state.counters["ratio_1GB_to_1MB"] = small > 0 ? large / small : 0;
        state.counters["running"] = layer->RunningCount();
    }
    layer->StopAllTask();
    layer->WaitForPendingStops(60000);
    layer.reset();
    halvane::faults::Reset();
    win32::SetTickSourceForTest(nullptr);
    setting.reset();
}

} // namespace

BENCHMARK(BM_PollFiveJobs1MBvs1GB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
