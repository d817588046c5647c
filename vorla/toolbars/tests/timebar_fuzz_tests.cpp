// A seeded random run of pointer, wheel, zoom, time, level, size and data
// operations on the time line, with its invariants checked after each one.
#include "TimeBarFixture.h"
#include "suite/testing/TestSeed.h"

#include <QPushButton>

#include <random>

namespace {

class TimeBarFuzzTest : public TimeBarFixture {
protected:
    // Draws uniformly from the closed range [low, high], so both ends can come up. It uses
    // m_random, so the same seed replays the same run.
    template <typename T> T Pick(T low, T high) { return std::uniform_int_distribution<T>(low, high)(m_random); }

    std::vector<stPosOrderInfo> RandomOrders()
    {
        // The list may be empty (0 to 40 orders). Each order falls within 200000 s either side of
        // kNoon, which spreads them well past the widest visible span.
        std::vector<stPosOrderInfo> orders(Pick(0, 40));
        for (auto &order : orders)
            order = Order(kNoon + Pick<int64_t>(-200000, 200000), QString::number(Pick(0, 1 << 20)));
        return orders;
    }
    std::vector<stTimeEventInfo> RandomEvents()
    {
        // Gives 0 to 20 events on the same spread as the orders, so empty and crowded lists both
        // occur.
        std::vector<stTimeEventInfo> events(Pick(0, 20));
        for (auto &event : events)
            event = Event(kNoon + Pick<int64_t>(-200000, 200000));
        return events;
    }
    RecordFrameVector RandomFrames()
    {
        RecordFrameVector frames(Pick(0, 10));
        for (auto &frame : frames) {
            frame.tStartTime = kNoon + Pick<int64_t>(-200000, 200000);
            // Each end comes 1 to 20000 s after its start, so every frame has a positive length.
            frame.tEndTime = frame.tStartTime + Pick(1, 20000);
        }
        return frames;
    }

    // Runs one random operation and returns its number.
    int Step()
    {
        // The position reaches 50 px past each edge of the bar, so presses, moves and releases off
        // the bar are exercised too.
        const int x = Pick(-50, bar.width() + 50);
        // Values 0 to 12 pick a named case and 13 falls to the default repaint, so a repaint is as
        // likely as any other operation.
        const int op = Pick(0, 13);
        switch (op) {
        case 0:
            m_cursorX = x;
            Press(x);
            break;
        case 1:
            m_cursorX = x;
            // The left button is reported held only while the bar has a press. Moves without a
            // press come as plain hovers.
            Move(x, bar.IsPressed() ? Qt::LeftButton : Qt::NoButton);
            break;
        case 2:
            // A release can come with no press before it, and the invariants must survive that.
            Release(x);
            break;
        case 3:
            // The wheel position is clamped to x >= 0. The delta is -240, -120, 0, 120 or 240,
            // which covers single notches, double notches and an empty wheel event.
            SendWheel(&bar, QPoint(qMax(0, x), 20), 120 * Pick(-2, 2));
            break;
        case 4:
            bar.ZoomStep(Pick(0, 1) == 1);
            break;
        case 5:
            // Targets up to 4e9 s either side of kNoon fall well outside the bar's range in both
            // directions. The animation flag and a duration of up to 2 s are random too.
            bar.SetCurrentTime(QDateTime::fromSecsSinceEpoch(kNoon + Pick<int64_t>(-4000000000, 4000000000)),
                               Pick(0, 1) == 1, Pick(0, 2000), Pick(0, 1));
            break;
        case 6:
            // Values -1 and 6 lie outside the level table and must be ignored.
            bar.SetScaleLevel(Pick(-1, 6));
            break;
        case 7:
            bar.resize(Pick(200, 1800), CAnimationProgressBar::kBarHeight);
            break;
        case 8:
            bar.SetPosOrders(RandomOrders());
            break;
        case 9:
            bar.SetAlarmEvents(RandomEvents());
            break;
        case 10:
            bar.SetRecordFrames(RandomFrames());
            break;
        case 11:
            bar.GlideStep();
            break;
        case 12:
            bar.MoveAnimationStep();
            bar.SampleVelocity();
            break;
        default:
            bar.repaint();
            break;
        }
        // The fixture clock advances 0 to 120 ms per step, zero included, so velocity sampling and
        // gliding see both elapsed and unchanged time.
        m_nowMs += uint64_t(Pick(0, 120));
        return op;
    }

    std::mt19937 m_random;
};

TEST_F(TimeBarFuzzTest, InvariantsHoldAfterEveryOperation)
{
    const unsigned seed = suite::TestSeed();
    // The trace prints the seed with any failure, so the exact run can be repeated.
    SCOPED_TRACE(suite::SeedNote(seed));
    m_random.seed(seed);
    for (int i = 0; i < 5000; ++i) {
        const int op = Step();
        // An empty string means every invariant held. The assert stops at the first broken step
        // and names its index and operation.
        const QString faults = bar.CheckInvariants();
        ASSERT_TRUE(faults.isEmpty()) << "step " << i << " (operation " << op << "): " << faults.toStdString();
    }
}

} // namespace
