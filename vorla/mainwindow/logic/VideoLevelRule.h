// Which stream level the playing windows get for the number of windows on
// screen: more than four windows take the lowest level 0, four or fewer the
// level the page asked for at Init. Only windows of device class 0 that play
// or have a device bound change, and only when their level differs. A change
// of the hovered window in a one-window layout ends the pass.
#pragma once

#include <utility>
#include <vector>

namespace videolevel {

struct Entry {
    int index = 0;
    bool playing = false;
    bool hasDevice = false;
    int deviceClass = 0;
    int currentLevel = 0;
};

constexpr int kManyWindows = 4;

int WantedLevel(int windows, int initLevel);
// The changes to make, in the entries' order: (window index, level).
std::vector<std::pair<int, int>> LevelChanges(int windows, int initLevel, int hoveredIndex,
                                              const std::vector<Entry> &entries);

} // namespace videolevel
