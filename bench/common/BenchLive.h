// Live views of the simulated cloud that the engine benchmarks share: the
// channels of the lowest quality level and a pause that runs the event loop.
#pragma once

#include "halvane/Catalogue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace bench {

// The catalogue's smallest picture: its area, its quality level in *level.
inline int LowestLevel(const halvane::Catalogue &cat, int *level)
{
    int bestArea = 0;
    for (const auto &ch : cat.Channels())
        for (const auto &l : ch.levels)
            if (bestArea == 0 || l.width * l.height < bestArea) {
                bestArea = l.width * l.height;
                *level = l.videoLevel;
            }
    return bestArea;
}

// The lowest quality level of the catalogue (smallest picture) and the online,
// unencrypted channels that have it.
inline std::vector<const halvane::ChannelInfo *> LowestLevelChannels(int count, int *level)
{
    auto cat = halvane::Catalogue::Current();
    const int bestArea = LowestLevel(*cat, level);
    std::vector<const halvane::ChannelInfo *> out;
    for (const auto &ch : cat->Channels()) {
        if (!ch.online || ch.encrypted || ch.fisheye || int(out.size()) >= count)
            continue;
        for (const auto &l : ch.levels)
            if (l.videoLevel == *level && l.width * l.height == bestArea) {
                out.push_back(&ch);
                break;
            }
    }
    return out;
}

// Online, unencrypted, plain channels at the catalogue's lowest level, as many
// as asked; the same channel repeats when the catalogue has fewer.
inline std::vector<const halvane::ChannelInfo *> PlainChannels(int count, int *level)
{
    auto cat = halvane::Catalogue::Current();
    LowestLevel(*cat, level);
    std::vector<const halvane::ChannelInfo *> plain;
    for (const auto &ch : cat->Channels()) {
        if (!ch.online || ch.encrypted || ch.fisheye || ch.overlay || ch.deviceClass != 0)
            continue;
        for (const auto &l : ch.levels)
            if (l.videoLevel == *level)
                plain.push_back(&ch);
    }
    std::vector<const halvane::ChannelInfo *> out;
    for (int i = 0; !plain.empty() && i < count; ++i)
        out.push_back(plain[size_t(i) % plain.size()]);
    return out;
}

// The middle of the values (0 for none).
inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A decoded picture has many colours on a coarse grid, a cleared surface one.
inline bool ShowsPicture(QWidget *surface)
{
    const QImage image = surface->grab().toImage();
    std::set<QRgb> colours;
    for (int y = 5; y < image.height(); y += 17)
        for (int x = 5; x < image.width(); x += 23)
            colours.insert(image.pixel(x, y));
    return colours.size() > 16;
}

// Plain channels with recordings in the last hour, so a playback finds
// today's; repeated when there are fewer than count.
inline std::vector<const halvane::ChannelInfo *> RecordedChannels(int count, int *level)
{
    const auto cat = halvane::Catalogue::Current();
    const time_t now = time(nullptr);
    std::vector<const halvane::ChannelInfo *> recorded;
    for (const auto *ch : PlainChannels(count, level))
        if (cat->HasRecordingOn(*ch, now) && !cat->Recordings(*ch, now - 3600, now).empty())
            recorded.push_back(ch);
    std::vector<const halvane::ChannelInfo *> out;
    for (int i = 0; !recorded.empty() && i < count; ++i)
        out.push_back(recorded[size_t(i) % recorded.size()]);
    return out;
}

// Runs the event loop until done holds: the milliseconds since clock
// started, or -1 when giveUpMs passed first.
inline double RunUntil(const std::function<bool()> &done, const QElapsedTimer &clock, qint64 giveUpMs)
{
    while (!done()) {
        if (clock.elapsed() > giveUpMs)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::this_thread::yield();
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

inline void Pump(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// A shown 1920 x 1080 window of n native cells in a square-ish grid: the
// play surfaces of the live benchmarks.
struct NativeGrid {
    explicit NativeGrid(int n)
    {
        const int cols = int(std::ceil(std::sqrt(double(n))));
        widget.resize(1920, 1080);
        auto *layout = new QGridLayout(&widget);
        layout->setSpacing(1);
        layout->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < n; ++i) {
            auto *cell = new QWidget(&widget);
            cell->setAttribute(Qt::WA_NativeWindow);
            layout->addWidget(cell, i / cols, i % cols);
            cells.push_back(cell);
        }
        widget.show();
        QApplication::processEvents();
    }
    QWidget widget;
    std::vector<QWidget *> cells;
};

} // namespace bench
