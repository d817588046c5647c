// Paged item views over 100,000 rows, each beside a plain QSortFilterProxyModel
// with a fixed-string filter over a QStandardItemModel of the same rows,
// measured in the same run ("plain_ms" and "ratio" columns).
#include "pellix/itemviews/CFilterTreeView.h"
#include "pellix/itemviews/CMultiPageTreeView.h"
#include "pellix/itemviews/CTreeViewItem.h"
#include "pellix/itemviews/CTreeViewModel.h"
#include "qtstart/QtStart.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <cstdlib>
#include <memory>

namespace {

// Each benchmark builds models of this many rows with five text columns, filled by Cell so the
// view's model and the plain reference hold the same strings.
const int kRows = 100000;
const int kColumns = 5;

// Column 0 is zero-padded to six digits, so the fixed string "Camera 0012" is found in exactly
// rows 1200 to 1299, which is 100 rows.
QString Cell(int row, int column)
{
    switch (column) {
    case 0:
        return QStringLiteral("Camera %1").arg(row, 6, 10, QLatin1Char('0'));
    case 1:
        return row % 3 ? QStringLiteral("North gate") : QStringLiteral("Lobby");
    case 2:
        return row % 7 ? QStringLiteral("Online") : QStringLiteral("Offline");
    case 3:
        return QString::number(row % 16 + 1);
    default:
        return QStringLiteral("10.%1.%2.%3").arg(row / 65536).arg(row / 256 % 256).arg(row % 256);
    }
}

std::unique_ptr<Pellix::CTreeViewModel> ToolkitRows()
{
    auto model = std::make_unique<Pellix::CTreeViewModel>();
    for (int c = 0; c < kColumns; ++c) {
        model->setHeaderData(c, Qt::Horizontal, QStringLiteral("C%1").arg(c));
    }
    // All rows are built first and handed over in one insertRows call.
    QList<Pellix::CTreeViewItem *> items;
    items.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        auto *item = new Pellix::CTreeViewItem;
        for (int c = 0; c < kColumns; ++c) {
            item->SetText(c, Cell(r, c));
        }
        items << item;
    }
    model->insertRows(0, items);
    return model;
}

std::unique_ptr<QStandardItemModel> PlainRows()
{
    // The model is created at its full size, so setItem fills cells that already exist.
    auto model = std::make_unique<QStandardItemModel>(kRows, kColumns);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            model->setItem(r, c, new QStandardItem(Cell(r, c)));
        }
    }
    return model;
}

// Milliseconds of one plain fixed-string filter over all columns, averaged.
double PlainFilterMs()
{
    // Cached at -1 until the first call, so the plain reference is measured once per process and
    // both benchmarks' ratios share it.
    static double s_ms = -1;
    if (s_ms >= 0) {
        return s_ms;
    }
    auto source = PlainRows();
    QSortFilterProxyModel proxy;
    // A key column of -1 makes the proxy match the string against every column.
    proxy.setFilterKeyColumn(-1);
    proxy.setSourceModel(source.get());
    const int runs = 10;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i) {
        // Alternating between two strings means each run sets a filter that differs from the one
        // before.
        proxy.setFilterFixedString(i % 2 ? QStringLiteral("Camera 0012") : QStringLiteral("Camera 0013"));
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    // Nanoseconds over all runs, turned into milliseconds for a single filter.
    s_ms = double(timer.nsecsElapsed()) / 1e6 / runs;
    return s_ms;
}

void Report(benchmark::State &state, double totalMs)
{
    // Mean milliseconds per timed iteration; for example, 30 ms against a plain 15 ms gives a
    // ratio of 2.
    const double viewMs = totalMs / double(state.iterations());
    state.counters["plain_ms"] = PlainFilterMs();
    state.counters["ratio"] = viewMs / PlainFilterMs();
}

void FilterTreeViewTextFilter(benchmark::State &state)
{
    auto source = ToolkitRows();
    Pellix::CFilterTreeView view;
    view.resize(800, 600);
    view.SetSourceModel(source.get());
    view.EndSearch();
    double totalMs = 0;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Same alternation as the plain reference, so every iteration changes the filter.
        view.StartFilterByCustomStr(i++ % 2 ? QStringLiteral("camera 0012") : QStringLiteral("camera 0013"));
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        totalMs += ms;
        // UseManualTime takes this figure in seconds.
        state.SetIterationTime(ms / 1e3);
    }
    Report(state, totalMs);
}

void MultiPageTreeViewResize(benchmark::State &state)
{
    auto source = ToolkitRows();
    Pellix::CMultiPageTreeView view;
    view.resize(800, 600);
    view.SetModel(source.get());
    // Shown and pumped once before timing, so only the resizes are measured.
    view.show();
    QApplication::processEvents();
    double totalMs = 0;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The height alternates between 600 and 500, so each iteration really changes the size.
        view.resize(800, i++ % 2 ? 600 : 500);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        totalMs += ms;
        state.SetIterationTime(ms / 1e3);
    }
    Report(state, totalMs);
}

} // namespace

BENCHMARK(FilterTreeViewTextFilter)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MultiPageTreeViewResize)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qtstart::WithoutGl();
    // An offscreen platform is used only when the caller has not chosen one.
    if (!getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
