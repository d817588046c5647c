// Pieces the live-window benchmarks share: the catalogue's channels at the
// lowest quality level, and pumping the GUI's events for a while.
#pragma once

#include "halvane/Catalogue.h"

#include <QEventLoop>
#include <QTimer>

#include <vector>

namespace bench {

// The lowest quality level of the catalogue (smallest picture) and up to
// count online, unencrypted, not fisheye channels that have it.
inline std::vector<const halvane::ChannelInfo *> LowestLevelChannels(int count, int *level)
{
    auto cat = halvane::Catalogue::Current();
    int bestArea = 0;
    for (const auto &ch : cat->Channels())
        for (const auto &l : ch.levels)
            if (bestArea == 0 || l.width * l.height < bestArea) {
                bestArea = l.width * l.height;
                *level = l.videoLevel;
            }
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

inline void Pump(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace bench
