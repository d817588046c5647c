// A page of 40 picture labels from 1920 x 1080 JPEG files, beside decoding the
// same files at full size with QImageReader and scaling them to the label,
// measured in the same run ("full_decode_ms" and "ratio" columns). The pixmap
// bytes each label holds are reported beside 100 x 100 x 4.
#include "pellix/media/pictures/CPicLabel.h"
#include "pellix/media/pictures/CPicLabelList.h"
#include "qtstart/QtStart.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

const int kPictures = 40;
const QSize kPicture(1920, 1080);

// Files with some detail, so the encoder does real work.
const QStringList &Files()
{
    static QTemporaryDir dir;
    static QStringList files;
    if (files.isEmpty()) {
        for (int i = 0; i < kPictures; ++i) {
            QImage image(kPicture, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 9, 180, 200));
            QPainter painter(&image);
            for (int k = 0; k < 60; ++k) {
                painter.fillRect(QRect((k * 97 + i * 13) % 1800, (k * 53) % 1000, 120, 80),
                                 QColor::fromHsv((k * 31) % 360, 200, 150));
            }
            painter.end();
            const QString file = dir.path() + QStringLiteral("/shot %1.jpg").arg(i);
            image.save(file, "jpg", 85);
            files << file;
        }
    }
    return files;
}

// Milliseconds to decode every file at full size and scale it to 100 x 100.
double FullDecodeMs()
{
    static double s_ms = -1;
    if (s_ms >= 0) {
        return s_ms;
    }
    const int runs = 3;
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < runs; ++r) {
        for (const QString &file : Files()) {
            QImageReader reader(file);
            const QPixmap pixmap = QPixmap::fromImage(reader.read().scaled(100, 100));
            benchmark::DoNotOptimize(pixmap.cacheKey());
        }
    }
    s_ms = double(timer.nsecsElapsed()) / 1e6 / runs;
    return s_ms;
}

void LabelListPageOf40(benchmark::State &state)
{
    Pellix::CPicLabelList list(100, 100);
    list.resize(1050, 420); // 10 per row, 4 rows
    list.AddPics(Files());
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        list.ShowPage(1);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        totalMs += ms;
        state.SetIterationTime(ms / 1e3);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QList<Pellix::CPicBaseLabel *> labels;
    list.GetPicLabels(&labels);
    double bytes = 0;
    for (Pellix::CPicBaseLabel *label : labels) {
        const QPixmap pixmap = static_cast<Pellix::CPicLabel *>(label)->GetPixmap();
        bytes += double(pixmap.width()) * pixmap.height() * pixmap.depth() / 8;
    }
    state.counters["labels"] = labels.size();
    state.counters["full_decode_ms"] = FullDecodeMs();
    state.counters["ratio"] = totalMs / double(state.iterations()) / FullDecodeMs();
    state.counters["bytes_per_label"] = labels.isEmpty() ? 0 : bytes / labels.size();
    state.counters["ref_bytes_per_label"] = 100 * 100 * 4;
}

} // namespace

BENCHMARK(LabelListPageOf40)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qtstart::WithoutGl();
    if (!getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
