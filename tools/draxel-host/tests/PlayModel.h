// The steps of the play-model sequences and the small model of what plays
// where that they are checked against (play_model_tests.cpp).
//
// A step is a page command, a pipe command or a user's click. Most steps
// wait for the window to settle before the next one goes; about one in five
// is followed at once by the next, as a page sends its commands, so the
// next command meets a restore or a page of the pool still starting. Some
// pairs are sent so on purpose: a start with a stop of all of the other
// kind of play, a playback with the switch to the compact live view, a
// restore with an instant replay; after them the windows the page was told
// play show a moving picture. The model states what the user and the page
// rely on: whatever arrives while a chain of starts runs is handled as if
// the chain had already finished.
#pragma once

#include "LayoutManager.h"

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace playmodel {

constexpr int kLiveMode = 0;
constexpr int kPlaybackMode = 1;
// Live views with the page's compact bars; only the page's "ChangeModel"
// reaches it, and it takes the live view's layout.
constexpr int kCompactMode = 2;
// Random single starts pick among the first channels; the pool pages through
// all of the store's.
constexpr int kRandomChannels = 6;
// Kinds of several windows each: the one-window kind plays by rules of its own.
const int kKinds[] = {2, 3, 6, 12};

// One step. Its numbers are read against the state it meets (the k-th
// playing window, the k-th window in view), so any part of a sequence is a
// sequence too.
struct Step {
    enum Kind {
        LiveStart,      // a: channel
        PlaybackStart,  // a: channel, b: days ago (0: today's normal playback)
        MultiStart,     // the store's next page of channels, in the mode's windows
        CloseOne,       // a: which playing window in view
        StopAllPreview, // pipe: the control's call, else the page's command
        StopAllPlayback,
        CloseAllBar, // the current bar's close-all button
        Mode,        // a: the mode
        Layout,      // a: the kind
        FullScreen,
        Select, // a: which window in view
        GetLayout,
        StartShown,    // a start of the kind of play shown: a: channel, b: days ago in playback
        StopAllOther,  // the stop of all of the kind of play not shown
        InstantReplay, // a: which playing live window in view; its replay shows a moving picture
    } kind = GetLayout;
    int a = 0;
    int b = 0;
    bool pipe = false;
    bool noWait = false;  // the next step goes at once, the window unsettled
    bool picture = false; // once settled, the windows the group's events said play show moving pictures
    // A busy machine: a playback's search is answered before the window takes the next command.
    bool engineAhead = false;

    // A click or button of the user, not a command through the pipe.
    bool Direct() const
    {
        return kind == CloseOne || kind == CloseAllBar || kind == FullScreen || kind == Select || kind == InstantReplay;
    }

    std::string Describe() const
    {
        const char *by = pipe ? " (pipe)" : " (page)";
        std::ostringstream out;
        switch (kind) {
        case LiveStart:
            out << "live start of channel " << a << by;
            break;
        case PlaybackStart:
            out << "playback of channel " << a << ", days ago: " << b << by;
            break;
        case MultiStart:
            out << "StartMultiPreview of the store";
            break;
        case CloseOne:
            out << "close of playing window #" << a;
            break;
        case StopAllPreview:
            out << "stop all live views" << by;
            break;
        case StopAllPlayback:
            out << "stop all playbacks" << by;
            break;
        case CloseAllBar:
            out << "the bar's close-all";
            break;
        case Mode:
            out << "mode " << a << by;
            break;
        case Layout:
            out << "layout " << a;
            break;
        case FullScreen:
            out << "full screen toggled";
            break;
        case Select:
            out << "click on window #" << a;
            break;
        case GetLayout:
            out << "GetLayout";
            break;
        case StartShown:
            out << "start of channel " << a << " in the mode shown (playback: days ago " << b << ")" << by;
            break;
        case StopAllOther:
            out << "stop all of the mode not shown" << by;
            break;
        case InstantReplay:
            out << "instant replay in playing window #" << a;
            break;
        }
        if (noWait)
            out << ", the next sent at once";
        if (engineAhead)
            out << ", its search answered before the next is taken";
        if (picture)
            out << ", pictures checked";
        return out.str();
    }
};

// The pairs sent at once on purpose (see the top). A restore is a return to
// a live mode from playback; the compact view is reached by the page only.
inline void AddPair(std::vector<Step> &steps, const std::function<int(int)> &pick)
{
    Step first;
    Step second;
    first.noWait = true;
    second.picture = true;
    switch (pick(3)) {
    case 0:
        first.kind = Step::StartShown;
        first.a = 1 + pick(kRandomChannels);
        first.b = pick(3);
        first.pipe = pick(2) == 1;
        second.kind = Step::StopAllOther;
        second.pipe = pick(2) == 1;
        break;
    case 1:
        steps.push_back(Step{Step::Mode, kPlaybackMode});
        first.kind = Step::PlaybackStart;
        first.a = 1 + pick(kRandomChannels);
        first.b = pick(3);
        first.pipe = pick(2) == 1;
        first.engineAhead = true;
        second.kind = Step::Mode;
        second.a = kCompactMode;
        break;
    default:
        steps.push_back(Step{Step::Mode, kPlaybackMode});
        first.kind = Step::Mode;
        first.a = pick(2) == 0 ? kLiveMode : kCompactMode;
        second.kind = Step::InstantReplay;
        second.a = pick(4);
        break;
    }
    steps.push_back(first);
    steps.push_back(second);
}

inline std::vector<Step> MakeSequence(unsigned seed, int length)
{
    std::mt19937 random(seed);
    auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    std::vector<Step> steps;
    while (int(steps.size()) < length) {
        Step s;
        const int roll = pick(100);
        s.pipe = pick(2) == 1;
        if (roll < 4) {
            AddPair(steps, pick);
            continue;
        }
        if (roll < 20) {
            s.kind = Step::LiveStart;
            s.a = 1 + pick(kRandomChannels);
        } else if (roll < 38) {
            s.kind = Step::PlaybackStart;
            s.a = 1 + pick(kRandomChannels);
            s.b = pick(3);
        } else if (roll < 44) {
            s.kind = Step::MultiStart;
        } else if (roll < 51) {
            s.kind = Step::CloseOne;
            s.a = pick(16);
        } else if (roll < 56) {
            s.kind = Step::StopAllPreview;
        } else if (roll < 61) {
            s.kind = Step::StopAllPlayback;
        } else if (roll < 65) {
            s.kind = Step::CloseAllBar;
        } else if (roll < 77) {
            s.kind = Step::Mode;
            s.a = pick(2);
        } else if (roll < 85) {
            s.kind = Step::Layout;
            s.a = kKinds[pick(4)];
        } else if (roll < 88) {
            s.kind = Step::FullScreen;
        } else if (roll < 95) {
            s.kind = Step::Select;
            s.a = pick(16);
        } else {
            s.kind = Step::GetLayout;
        }
        // What follows a mode switch or a pool start meets its chain of
        // starts half the time; any other step is followed at once now and then.
        const bool chain = s.kind == Step::Mode || s.kind == Step::MultiStart;
        s.noWait = chain ? pick(2) == 0 : pick(8) == 0;
        steps.push_back(s);
    }
    steps.resize(size_t(length));
    steps.back().noWait = false;
    return steps;
}

inline std::string Describe(const std::vector<Step> &steps, size_t count)
{
    std::ostringstream out;
    for (size_t i = 0; i < steps.size() && i < count; ++i)
        out << "  " << i << ": " << steps[i].Describe() << "\n";
    return out.str();
}

// What plays where, by the rules the page and the user rely on.
struct Model {
    struct Playback {
        int channel = 0;
        int daysAgo = 0;
        bool operator==(const Playback &o) const { return channel == o.channel && daysAgo == o.daysAgo; }
    };
    int mode = kLiveMode;
    std::map<int, int> kind; // the layout kind of each mode, once known (the compact view's is live view's)
    int windows = 0;         // windows the grid has made
    int selected = 0;
    bool awaitingIdle = false; // the selection stayed on a busy window
    std::map<int, int> live;   // window -> channel
    std::map<int, Playback> playbacks;
    // Windows whose selection the page was told of since the last check.
    std::set<int> announced;

    static int LayoutOf(int m) { return m == kCompactMode ? kLiveMode : m; }
    bool LiveShown() const { return mode != kPlaybackMode; }
    bool KindKnown() const { return kind.count(LayoutOf(mode)) > 0; }
    int Kind() const { return kind.at(LayoutOf(mode)); }
    int Count() const { return LayoutManager::GetWndCount(Kind()); }
    bool Shown(int w) const { return w >= 0 && w < Count(); }
    bool Busy(int w) const { return LiveShown() ? live.count(w) > 0 : playbacks.count(w) > 0; }
    bool Idle(int w) const { return Shown(w) && !Busy(w); }
    void Choose(int w, bool announce)
    {
        selected = w;
        awaitingIdle = false;
        if (announce)
            announced.insert(w);
    }
    void SelectNextIdle(bool announce)
    {
        for (int step = 1; step < windows; ++step) {
            const int w = (selected + step) % windows;
            if (Idle(w)) {
                Choose(w, announce);
                return;
            }
        }
        awaitingIdle = true;
    }
    // The window a start fills; the page hears nothing of this choice.
    int StartWnd()
    {
        if (awaitingIdle && !Idle(selected))
            SelectNextIdle(false);
        if (Shown(selected))
            return selected;
        int first = -1;
        for (int w = 0; w < windows && first < 0; ++w)
            first = Idle(w) ? w : -1;
        Choose(first < 0 ? 0 : first, false);
        return selected;
    }
    void ApplyLayout(int k)
    {
        kind[LayoutOf(mode)] = k;
        windows = std::max(windows, LayoutManager::GetWndCount(k));
    }
    int LiveWndOf(int channel) const
    {
        for (const auto &entry : live)
            if (entry.second == channel)
                return entry.first;
        return -1;
    }
    int PlaybackWndOf(int channel) const
    {
        for (const auto &entry : playbacks)
            if (entry.second.channel == channel)
                return entry.first;
        return -1;
    }
    // A page of the pool: everything of the mode stops, the rows fill the
    // windows from the first on, and the first is selected at the end.
    void StartPool(const std::vector<int> &rows)
    {
        if (LiveShown())
            live.clear();
        else
            playbacks.clear();
        Choose(0, false);
        for (const int channel : rows) {
            const int w = selected;
            if (LiveShown())
                live[w] = channel;
            else
                playbacks[w] = {channel, 0};
            if (rows.size() >= 2)
                SelectNextIdle(false);
        }
        Choose(0, true);
    }
};

// What played where at a moment the window could have reported it.
struct Snapshot {
    int mode = kLiveMode; // the kind of play shown: the compact view shows live views
    std::map<int, int> live;
    std::map<int, Model::Playback> playbacks;
};

} // namespace playmodel
