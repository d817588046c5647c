// The drift check of synchronised playback.
#include "CSyncDriftCheck.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <vector>

namespace {
// Parses the text as local time in the given format and gives its seconds since the epoch, so each
// case can name a wall-clock moment on the shared day or next to it.
time_t At(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm:ss")).toSecsSinceEpoch();
}
using Move = CSyncDriftCheck::Move;
} // namespace

// Table of play times measured against one shared moment. Up to 4 s either way needs no move, and
// 5 s either way needs a seek. One second after midnight of the same day is about twelve hours off
// but still only a seek, while one second before that midnight is a new day. A time of 0 counts as
// a new day too.
TEST(SyncDriftCheck, MoveByDistanceAndDay)
{
    const time_t shared = At("2026-03-10 12:00:00");
    struct Case {
        const char *what;
        time_t playTime;
        Move move;
    } cases[] = {
        {"in step", shared, Move::kNone},
        {"4 s behind", shared - 4, Move::kNone},
        {"4 s ahead", shared + 4, Move::kNone},
        {"5 s behind", shared - 5, Move::kSeek},
        {"5 s ahead", shared + 5, Move::kSeek},
        {"hours away, same day", At("2026-03-10 00:00:01"), Move::kSeek},
        {"the day before", At("2026-03-09 23:59:59"), Move::kNewDay},
        {"the next day", At("2026-03-11 12:00:00"), Move::kNewDay},
        {"stopped (time 0)", 0, Move::kNewDay},
    };
    for (const Case &c : cases) {
        // Names the row in any failure message, since every row checks the same expression.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.move, CSyncDriftCheck::MoveOf(shared, c.playTime));
    }
}

// Window 0 is 100 s off but gives no step, and window 1 at 4 s needs no move. The steps left keep
// the windows' own order: 2 (time 0, new day), then 3 (30 s ahead, seek).
TEST(SyncDriftCheck, PlanSkipsTheReferenceAndKeepsTheOrder)
{
    const time_t shared = At("2026-03-10 12:00:00");
    const std::vector<CSyncDriftCheck::Window> windows = {
        {0, shared - 100}, // the reference: never moved
        {1, shared - 4},
        {2, 0},
        {3, shared + 30},
    };
    // The 0 passed here is window 0, the one the case list marks as the reference.
    const std::vector<CSyncDriftCheck::Step> steps = CSyncDriftCheck::Plan(shared, 0, windows);
    ASSERT_EQ(2u, steps.size());
    EXPECT_EQ(2, steps[0].index);
    EXPECT_EQ(Move::kNewDay, steps[0].move);
    EXPECT_EQ(3, steps[1].index);
    EXPECT_EQ(Move::kSeek, steps[1].move);
    EXPECT_TRUE(CSyncDriftCheck::Plan(shared, 0, {}).empty());
}

// Any time inside a day gives that day's first and last second. The window text turns the 0-based
// index into a 1-based number, so 15 is shown as 16.
TEST(SyncDriftCheck, WholeDayAndWindowTexts)
{
    QString start;
    QString end;
    CSyncDriftCheck::WholeDayTexts(At("2026-03-10 00:00:00"), start, end);
    EXPECT_EQ("2026-03-10 00:00:00", start);
    EXPECT_EQ("2026-03-10 23:59:59", end);
    CSyncDriftCheck::WholeDayTexts(At("2026-03-10 23:59:59"), start, end);
    EXPECT_EQ("2026-03-10 00:00:00", start);
    EXPECT_EQ(QStringLiteral("在第 1 个窗口上播放视频"), CSyncDriftCheck::PlayingText(0));
    EXPECT_EQ(QStringLiteral("在第 16 个窗口上播放视频"), CSyncDriftCheck::PlayingText(15));
}
