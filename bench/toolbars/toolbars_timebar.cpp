// One paint of the playback time line, 1440 x 48 at level 0, with 3,000 POS
// orders, 400 events and 200 segments (the bar regroups its marks on every
// paint, and paints every 30 ms while it glides). The reference, measured
// alternately in the same run, is a bare QPainter loop into a pixmap of the
// same size that fills the same 200 rectangles and draws one 16 x 16 square
// with its text per item. Columns: "bar_us", "reference_us" and "ratio".
#include "CAnimationProgressBar.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <random>

namespace {

constexpr int kWidth = 1440;
constexpr int kOrders = 3000;
constexpr int kEvents = 400;
constexpr int kSegments = 200;
constexpr int64_t kDay = 86400;

struct Data {
    RecordFrameVector frames;
    std::vector<stPosOrderInfo> orders;
    std::vector<stTimeEventInfo> events;
};

// Everything lies within the visible day around `centre`.
Data MakeData(int64_t centre)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int64_t> inDay(centre - kDay / 2, centre + kDay / 2);
    Data data;
    for (int i = 0; i < kSegments; ++i) {
        stRecordFrame frame;
        frame.tStartTime = centre - kDay / 2 + i * (kDay / kSegments);
        frame.tEndTime = frame.tStartTime + kDay / kSegments / 2;
        data.frames.push_back(frame);
    }
    for (int i = 0; i < kOrders; ++i) {
        stPosOrderInfo order;
        order.rowKey = QString::number(i);
        order.tradeNo = QStringLiteral("NO%1").arg(i, 10, 10, QLatin1Char('0'));
        order.dateTime = QString::number(inDay(random) * 1000);
        data.orders.push_back(order);
    }
    for (int i = 0; i < kEvents; ++i) {
        stTimeEventInfo event;
        event.name = QStringLiteral("event");
        event.time = QString::number(inDay(random) * 1000);
        data.events.push_back(event);
    }
    return data;
}

void ReferencePaint(QPixmap &pixmap, const Data &data, int64_t centre)
{
    const double pps = double(kWidth) / kDay;
    QPainter painter(&pixmap);
    painter.fillRect(pixmap.rect(), QColor(51, 51, 51));
    for (const stRecordFrame &frame : data.frames)
        painter.fillRect(QRectF(kWidth / 2.0 + double(frame.tStartTime - centre) * pps, 28,
                                double(frame.tEndTime - frame.tStartTime) * pps, 16),
                         QColor(78, 111, 174));
    painter.setPen(Qt::white);
    painter.setBrush(QColor(255, 91, 0));
    const auto square = [&](const QString &ms) {
        const QRect rect(int(kWidth / 2.0 + double(ms.toLongLong() / 1000 - centre) * pps) - 8, 28, 16, 16);
        painter.drawRect(rect);
        painter.drawText(rect, Qt::AlignCenter, QStringLiteral("1"));
    };
    for (const stPosOrderInfo &order : data.orders)
        square(order.dateTime);
    for (const stTimeEventInfo &event : data.events)
        square(event.time);
}

void TimeBarPaint(benchmark::State &state)
{
    CAnimationProgressBar bar;
    bar.resize(kWidth, CAnimationProgressBar::kBarHeight);
    bar.show();
    QCoreApplication::processEvents();
    const int64_t centre = bar.CurrentTime().toSecsSinceEpoch();
    const Data data = MakeData(centre);
    bar.SetRecordFrames(data.frames);
    bar.SetPosOrders(data.orders);
    bar.SetAlarmEvents(data.events);
    QPixmap target(bar.size());
    QPixmap reference(bar.size());
    double barNs = 0;
    double referenceNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        ReferencePaint(reference, data, centre);
        referenceNs += double(timer.nsecsElapsed());
        timer.start();
        bar.render(&target);
        const double ns = double(timer.nsecsElapsed());
        barNs += ns;
        state.SetIterationTime(ns / 1e9);
    }
    const double n = double(state.iterations());
    state.counters["bar_us"] = barNs / n / 1e3;
    state.counters["reference_us"] = referenceNs / n / 1e3;
    state.counters["ratio"] = barNs / referenceNs;
    state.counters["pos_groups"] = double(bar.PosGroups().size());
}

BENCHMARK(TimeBarPaint)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
