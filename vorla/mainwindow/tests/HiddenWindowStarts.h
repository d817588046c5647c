// The cases of the rule live view and playback share: a smaller layout hides
// the windows beyond it, which go on playing; a start of a channel a hidden
// window plays plays in view, in one window, and the hidden window gives it
// up (the page hears it close); a selection left on a hidden window sends a
// start to the first free window in view, or to the first window when every
// window in view is busy. Each mode's test runs every case with its own start.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace hidden_window {

struct Case {
    const char *what;
    int before; // windows of the layout the starts filled
    int starts; // channels A, B, ... in windows 0, 1, ...
    int closed; // a window the user closed then, or -1
    int after;  // windows of the smaller layout
    const char *start;
    std::map<int, std::string> playing; // window: channel
    std::vector<int> closeEvents;
    int startedIn;
};

// The channels of the first starts, in windows 0, 1, ...
inline const char *const kSerials[] = {"A", "B", "C", "D", "E"};

inline const std::vector<Case> &Cases()
{
    static const std::vector<Case> cases = {
        {"channel of a hidden window, four of nine shown",
         9,
         5,
         2,
         4,
         "E",
         {{0, "A"}, {1, "B"}, {2, "E"}, {3, "D"}},
         {4},
         2},
        {"channel of a hidden window, one of four shown", 4, 2, -1, 1, "A", {{1, "B"}, {2, "A"}}, {0}, 2},
        {"another channel while the selection is hidden",
         9,
         5,
         2,
         4,
         "F",
         {{0, "A"}, {1, "B"}, {2, "F"}, {3, "D"}, {4, "E"}},
         {},
         2},
        {"another channel while the selection is hidden, all in view busy",
         9,
         5,
         -1,
         4,
         "F",
         {{0, "F"}, {1, "B"}, {2, "C"}, {3, "D"}, {4, "E"}},
         {},
         0},
    };
    return cases;
}

} // namespace hidden_window
