// One paged POS answer of 3,000 rows as the main window handles it: parse,
// append to what the day already holds, build the request for the next page
// and hand every row held to the playback time line. The reference,
// measured alternately in the same run, is the codec's parse of the same
// answer alone. Run for the first page and for the twentieth (19 pages taken,
// 57,000 rows held by the sequence and the time line, as after 19 answers),
// so a day that grows quadratically would show.
// Columns: "page_us", "reference_us" and "ratio" (goal: at most 1.5), and
// "timeline_us", the part of page_us the time line takes to copy the rows.
#include "CAnimationProgressBar.h"
#include "CParamParse.h"
#include "CPosOrderSequence.h"

#include "win32/Process.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

constexpr int kRows = 3000;

QString MakeAnswer(int rowCount = kRows)
{
    QJsonArray rows;
    for (int i = 0; i < rowCount; ++i)
        rows.append(QJsonObject{{"rowKey", QStringLiteral("row-%1-0c8f3a").arg(i)},
                                {"tradeNo", QStringLiteral("T2024050100%1").arg(i, 6, 10, QLatin1Char('0'))},
                                {"dateTime", QString::number(1714521600000LL + i * 28000LL)},
                                {"posResultId", QStringLiteral("pos-%1").arg(i)},
                                {"ticketType", i % 3}});
    const QJsonObject pages{{"lastPage", false}, {"totalPage", 0}, {"pageSize", rowCount}, {"rows", rows}};
    const QJsonObject top{{"code", 0}, {"success", true}, {"message", "ok"}, {"data", QJsonObject{{"pages", pages}}}};
    return QString::fromUtf8(QJsonDocument(top).toJson(QJsonDocument::Compact));
}

void PosPage(benchmark::State &state)
{
    const int heldPages = static_cast<int>(state.range(0));
    const QString answer = MakeAnswer();
    // The earlier pages are taken through the sequence as small answers, and
    // what they hold is then swapped for full pages: set-up stays cheap.
    const QString smallAnswer = MakeAnswer(1);
    stPosOrderPage parsedOnce;
    stTransResponseBase result;
    CParamParse::ParsePagedTimeOrders(answer, parsedOnce, result, QString());
    std::vector<stPosOrderInfo> held;
    for (int p = 0; p < heldPages; ++p)
        held.insert(held.end(), parsedOnce.rows.begin(), parsedOnce.rows.end());

    CAnimationProgressBar bar;
    stTimeOrdersParam query;
    stPosOrderPage page;
    CPosOrderSequence sequence(query, page, 1000);
    double pageNs = 0;
    double referenceNs = 0;
    double timelineNs = 0;
    bool referenceFirst = true;
    QElapsedTimer timer;
    for (auto _ : state) {
        sequence.Start(QStringLiteral("ch1"), QStringLiteral("2024-05-01"), 1);
        for (int p = 0; p < heldPages; ++p)
            sequence.OnAnswer(smallAnswer);
        page.rows.reserve(held.size() + kRows); // as a growing day's vector has room
        page.rows = held;
        bar.UpdatePosOrders(sequence.Rows(), false);

        auto reference = [&] {
            timer.start();
            stPosOrderPage fresh;
            stTransResponseBase r;
            CParamParse::ParsePagedTimeOrders(answer, fresh, r, query.key);
            benchmark::DoNotOptimize(fresh.rows.size());
            referenceNs += double(timer.nsecsElapsed());
        };
        if (referenceFirst)
            reference();
        timer.start();
        const auto step = sequence.OnAnswer(answer);
        const qint64 answered = timer.nsecsElapsed();
        bar.UpdatePosOrders(sequence.Rows(), sequence.PagesTaken() > 1);
        const double ns = double(timer.nsecsElapsed());
        timelineNs += ns - double(answered);
        pageNs += ns;
        state.SetIterationTime(ns / 1e9);
        benchmark::DoNotOptimize(step.nextRequest.size());
        if (!referenceFirst)
            reference();
        referenceFirst = !referenceFirst;
    }
    const double n = double(state.iterations());
    state.counters["page_us"] = pageNs / n / 1e3;
    state.counters["reference_us"] = referenceNs / n / 1e3;
    state.counters["ratio"] = pageNs / referenceNs;
    state.counters["timeline_us"] = timelineNs / n / 1e3;
    state.counters["rows_held"] = double(page.rows.size());
}

BENCHMARK(PosPage)->Arg(0)->Arg(19)->Iterations(60)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TRESSIC_CONSOLE", "off");
    QApplication app(argc, argv);
    // The settings the request builder reads live in a folder of our own.
    QTemporaryDir appDir;
    win32::SetAppDirForTest(appDir.path().toStdString());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
