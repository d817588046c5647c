/*
 * Decides, for each synchronised window, whether its play time is within kDriftSeconds of the
 * shared time. If it is not, it decides whether a seek on the same local day is enough or the
 * shared day must be played again.
 */
#include "CSyncDriftCheck.h"

#include "PlaybackTimes.h"

#include <cstdlib>

CSyncDriftCheck::Move CSyncDriftCheck::MoveOf(time_t shared, time_t playTime)
{
    // Strictly below the limit stays put: 4 seconds apart gives kNone and 5 seconds apart means a
    // move. A stopped window's time of 0 is moved for any shared time of 5 or more.
    if (std::llabs(static_cast<long long>(playTime) - static_cast<long long>(shared)) < kDriftSeconds)
        return Move::kNone;
    return SameLocalDay(shared, playTime) ? Move::kSeek : Move::kNewDay;
}

std::vector<CSyncDriftCheck::Step> CSyncDriftCheck::Plan(time_t shared, int reference,
                                                         const std::vector<Window> &windows)
{
    std::vector<Step> steps;
    for (const Window &window : windows) {
        if (window.index == reference)
            continue;
        const Move move = MoveOf(shared, window.playTime);
        if (move != Move::kNone)
            steps.push_back(Step{window.index, move});
    }
    return steps;
}

bool CSyncDriftCheck::SameLocalDay(time_t a, time_t b)
{
    return playback::SameDay(a, b);
}

void CSyncDriftCheck::WholeDayTexts(time_t t, QString &start, QString &end)
{
    start = playback::TimeText(playback::DayStart(t));
    end = playback::TimeText(playback::DayEnd(t));
}

QString CSyncDriftCheck::PlayingText(int index)
{
    // The index counts from 0 but the text counts from 1, so window 0 is shown as 1.
    return QStringLiteral("在第 ") + QString::number(index + 1) + QStringLiteral(" 个窗口上播放视频");
}
