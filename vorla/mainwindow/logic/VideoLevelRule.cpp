/*
 * Picks one target stream level from the window count, then lists the windows that must move to
 * it.
 */
#include "VideoLevelRule.h"

namespace videolevel {

int WantedLevel(int windows, int initLevel)
{
    // Strictly above kManyWindows: 5 windows give 0, while 4 keep initLevel.
    return windows > kManyWindows ? 0 : initLevel;
}

std::vector<std::pair<int, int>> LevelChanges(int windows, int initLevel, int hoveredIndex,
                                              const std::vector<Entry> &entries)
{
    std::vector<std::pair<int, int>> changes;
    const int level = WantedLevel(windows, initLevel);
    for (const Entry &entry : entries) {
        if (!entry.playing && !entry.hasDevice)
            continue;
        if (entry.deviceClass != 0 || entry.currentLevel == level)
            continue;
        changes.emplace_back(entry.index, level);
        // Stops once the hovered window's change is recorded in a one-window layout. A hovered
        // entry skipped above does not stop the pass.
        if (entry.index == hoveredIndex && windows == 1)
            break;
    }
    return changes;
}

} // namespace videolevel
