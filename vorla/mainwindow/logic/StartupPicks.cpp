/*
 * Maps each start-up setting to a usage event id through fixed lookups, with 0 meaning no event,
 * then collects only the non-zero ids.
 */
#include "StartupPicks.h"

namespace startup {

int PreviewLayoutPick(int layout)
{
    static const int kIds[] = {26, 27, 32, 33, 34, 28, 36, 35, 37, 38, 39, 29, 40, 96, 31};
    // Layouts 1 to 15 index the table from 1, so 14 gives 96; zero, negatives and 16 upward give
    // 0.
    if (layout < 1 || layout > int(sizeof kIds / sizeof kIds[0]))
        return 0;
    return kIds[layout - 1];
}

int PlaybackLayoutPick(int layout)
{
    // Only playback layouts 1, 2 and 6 have an event; every other value gives 0.
    switch (layout) {
    case 1:
        return 79;
    case 2:
        return 80;
    case 6:
        return 81;
    default:
        return 0;
    }
}

int RatioPick(int ratio)
{
    static const int kIds[] = {86, 83, 84, 85};
    if (ratio < 1 || ratio > 4)
        return 0;
    return kIds[ratio - 1];
}

std::vector<int> StartupPickIds(int previewLayout, int playbackLayout, int ratio)
{
    std::vector<int> ids;
    // The order is preview, playback, ratio, and zeros are dropped, so (12, 2, 5) gives {29, 80}.
    for (int id : {PreviewLayoutPick(previewLayout), PlaybackLayoutPick(playbackLayout), RatioPick(ratio)})
        if (id)
            ids.push_back(id);
    return ids;
}

} // namespace startup
