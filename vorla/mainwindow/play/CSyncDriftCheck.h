// The drift check of synchronised playback: which windows have moved away
// from the shared playback time, and how each one is brought back (a seek
// within its day, or a new playback of the shared time's day).
//
// Thread contract: none (no shared state).
#pragma once

#include <QString>

#include <ctime>
#include <vector>

class CSyncDriftCheck {
public:
    // A window this far from the shared time, or further, is moved.
    static constexpr int kDriftSeconds = 5;

    enum class Move { kNone, kSeek, kNewDay };
    struct Window {
        int index = -1;
        time_t playTime = 0; // 0 for a stopped window
    };
    struct Step {
        int index = -1;
        Move move = Move::kNone;
    };

    // How one window playing at playTime follows the shared time.
    static Move MoveOf(time_t shared, time_t playTime);
    // The windows to move, in the given order; the reference window and the
    // windows close enough are left out.
    static std::vector<Step> Plan(time_t shared, int reference, const std::vector<Window> &windows);
    // Same local calendar day.
    static bool SameLocalDay(time_t a, time_t b);
    // t's local day as "yyyy-MM-dd 00:00:00" and "yyyy-MM-dd 23:59:59".
    static void WholeDayTexts(time_t t, QString &start, QString &end);
    // "在第 n 个窗口上播放视频", n counted from 1.
    static QString PlayingText(int index);
};
