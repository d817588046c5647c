// A shown 1440 x 48 time line with an injected clock and cursor, its timers
// held so the tests drive every step, and a log of its signals in order.
#pragma once

#include "CAnimationProgressBar.h"
#include "ToolbarsTestEnv.h"

#include "win32/Clock.h"

#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

// Each test starts with the log empty, the bar's time at kNoon and the fake tick count at m_nowMs.
class TimeBarFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 1440;
    // 2024-05-15 12:00 in the pinned +8 h zone.
    static constexpr int64_t kNoon = 1715745600;

    void SetUp() override
    {
        // The clock and cursor sources are installed and the timers held before the bar is shown
        // or given a time.
        win32::SetTickSourceForTest([this] { return m_nowMs; });
        bar.SetCursorSource([this] { return QPoint(m_cursorX, 300); });
        bar.HoldTimersForTest();
        bar.resize(kWidth, CAnimationProgressBar::kBarHeight);
        bar.move(0, 400);
        bar.show();
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        bar.SetCurrentTime(QDateTime::fromSecsSinceEpoch(kNoon));
        // Connected only after SetCurrentTime, so the signals of the set-up itself never reach the
        // log.
        Record();
    }
    // The tick source lambda captures this; resetting it to empty keeps later tests from calling
    // into a destroyed fixture.
    void TearDown() override { win32::SetTickSourceForTest({}); }

    // Logs every signal of the bar from now on, as "Name" or "Name:value".
    void Record()
    {
        log.clear();
        // Each conversion turns the signal's argument into a number for the log: a click at kNoon
        // is logged as "Clicked:1715745600".
        connect(&CAnimationProgressBar::SignalClickedAtTime, "Clicked", [](time_t t) { return qint64(t); });
        connect(&CAnimationProgressBar::SignalDragAtTime, "Drag", [](uint t) { return qint64(t); });
        connect(&CAnimationProgressBar::SignalMovingAtAtTime, "Moving", [](uint t) { return qint64(t); });
        // The stop time is logged as seconds since the epoch, like the other time signals.
        connect(&CAnimationProgressBar::SignalStopAtTime, "Stop",
                [](const QDateTime &t) { return t.toSecsSinceEpoch(); });
        connect(&CAnimationProgressBar::SignalLevelChanged, "Level",
                [](CAnimationProgressBar::TotalValue l) { return qint64(l); });
        // The string and argument-free signals are appended directly, without the conversion
        // helper.
        QObject::connect(&bar, &CAnimationProgressBar::SignalPosInfo, &bar,
                         [this](const QString &id) { log << QStringLiteral("Pos:") + id; });
        QObject::connect(&bar, &CAnimationProgressBar::SignalScalingStarted, &bar,
                         [this] { log << QStringLiteral("ScalingStarted"); });
        QObject::connect(&bar, &CAnimationProgressBar::SignalScalingEnded, &bar,
                         [this] { log << QStringLiteral("ScalingEnded"); });
    }

    // Press, moves and release at bar x positions, each at its clock time.
    void Press(int x) { SendMouse(&bar, QEvent::MouseButtonPress, QPoint(x, 24), Qt::LeftButton); }
    // The left button stays down by default, so a move is a drag; pass Qt::NoButton for a plain
    // hover.
    void Move(int x, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        SendMouse(&bar, QEvent::MouseMove, QPoint(x, 24), buttons);
    }
    // SendMouse's default of no buttons is the button state after the release.
    void Release(int x) { SendMouse(&bar, QEvent::MouseButtonRelease, QPoint(x, 24)); }
    void Check() const
    {
        // EXPECT rather than ASSERT, so the test goes on and reports every later fault as well.
        const QString faults = bar.CheckInvariants();
        EXPECT_TRUE(faults.isEmpty()) << faults.toStdString();
    }

    // Tests advance this value to move the bar's notion of time; the injected tick source reads it
    // on each call.
    uint64_t m_nowMs = 1000000;
    int m_cursorX = 0;
    QStringList log;
    CAnimationProgressBar bar;

private:
    // The fixture is no QObject, so this private template is what unqualified connect means inside
    // it, and every Qt connection is spelled QObject::connect; name must outlive the bar, as a
    // string literal does.
    template <typename Signal, typename Value> void connect(Signal signal, const char *name, Value value)
    {
        QObject::connect(&bar, signal, &bar, [this, name, value](auto arg) {
            log << QStringLiteral("%1:%2").arg(QLatin1String(name)).arg(value(arg));
        });
    }
};

inline stPosOrderInfo Order(int64_t seconds, const QString &tradeNo = QStringLiteral("T1"),
                            const QString &id = QStringLiteral("P1"))
{
    stPosOrderInfo order;
    order.rowKey = QStringLiteral("row-") + tradeNo;
    order.tradeNo = tradeNo;
    // Times are stored as millisecond strings: Order(kNoon) holds "1715745600000" and rowKey
    // "row-T1".
    order.dateTime = QString::number(seconds * 1000);
    order.posResultId = id;
    return order;
}

inline stTimeEventInfo Event(int64_t seconds, const QString &name = QStringLiteral("移动侦测"))
{
    stTimeEventInfo event;
    event.name = name;
    // The same millisecond string form as Order, so both kinds of mark take their times from equal
    // text.
    event.time = QString::number(seconds * 1000);
    return event;
}
