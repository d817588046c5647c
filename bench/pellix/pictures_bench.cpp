// A page of 40 picture labels from 1920 x 1080 JPEG files, and the first view
// of a buffered list of 100 such files, each beside decoding the same files at
// full size with QImageReader and scaling them to the label, measured in the
// same run ("full_decode_ms" and "ratio" columns). The pixmap bytes each label
// holds are reported beside 100 x 100 x 4.
#include "pellix/media/pictures/CPicLabel.h"
#include "pellix/media/pictures/CPicLabelBufferList.h"
#include "pellix/media/pictures/CPicLabelList.h"
#include "qtstart/QtStart.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

const int kPagePictures = 40;
const int kPictures = 100;
const QSize kPicture(1920, 1080);

// Files with some detail, so the encoder does real work.
const QStringList &Files()
{
    static QTemporaryDir dir;
    static QStringList files;
    if (files.isEmpty()) {
        for (int i = 0; i < kPictures; ++i) {
            QImage image(kPicture, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 9) % 360, 180, 200));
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

// Milliseconds to decode the first `count` files at full size and scale them
// to 100 x 100.
double FullDecodeMs(int count)
{
    static QMap<int, double> s_ms;
    if (s_ms.contains(count)) {
        return s_ms.value(count);
    }
    const int runs = 3;
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < runs; ++r) {
        for (const QString &file : Files().mid(0, count)) {
            QImageReader reader(file);
            const QPixmap pixmap = QPixmap::fromImage(reader.read().scaled(100, 100));
            benchmark::DoNotOptimize(pixmap.cacheKey());
        }
    }
    s_ms.insert(count, double(timer.nsecsElapsed()) / 1e6 / runs);
    return s_ms.value(count);
}

// Pixmap bytes the labels hold, per label.
double BytesPerLabel(const QList<Pellix::CPicBaseLabel *> &labels)
{
    double bytes = 0;
    for (Pellix::CPicBaseLabel *label : labels) {
        const QPixmap pixmap = static_cast<Pellix::CPicLabel *>(label)->GetPixmap();
        bytes += double(pixmap.width()) * pixmap.height() * pixmap.depth() / 8;
    }
    return labels.isEmpty() ? 0 : bytes / labels.size();
}

// The reference of the same run beside the figure, and the bytes per label
// beside 100 x 100 x 4.
void ReportBesideReference(benchmark::State &state, double totalMs, int pictures, int labels, double bytesPerLabel)
{
    state.counters["labels"] = labels;
    state.counters["full_decode_ms"] = FullDecodeMs(pictures);
    state.counters["ratio"] = totalMs / double(state.iterations()) / FullDecodeMs(pictures);
    state.counters["bytes_per_label"] = bytesPerLabel;
    state.counters["ref_bytes_per_label"] = 100 * 100 * 4;
}

void LabelListPageOf40(benchmark::State &state)
{
    Pellix::CPicLabelList list(100, 100);
    list.resize(1050, 420); // 10 per row, 4 rows
    list.AddPics(Files().mid(0, kPagePictures));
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
    ReportBesideReference(state, totalMs, kPagePictures, labels.size(), BytesPerLabel(labels));
}

// A fresh buffered list whose view holds all 100 pictures (10 rows of 10).
void BufferedListFirstViewOf100(benchmark::State &state)
{
    double totalMs = 0;
    int labelCount = 0;
    double bytesPerLabel = 0;
    for (auto _ : state) {
        auto *list = new Pellix::CPicLabelBufferList(1050, 1050, 100, 100);
        QElapsedTimer timer;
        timer.start();
        list->AddAndShowPics(Files());
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        totalMs += ms;
        state.SetIterationTime(ms / 1e3);
        QList<Pellix::CPicBaseLabel *> labels;
        list->GetPicLabels(&labels);
        labelCount = labels.size();
        bytesPerLabel = BytesPerLabel(labels);
        delete list;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ReportBesideReference(state, totalMs, kPictures, labelCount, bytesPerLabel);
}

} // namespace

BENCHMARK(LabelListPageOf40)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BufferedListFirstViewOf100)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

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
