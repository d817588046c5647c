/*
 * Test helpers for the time bar. TimeZoneScope sets TZ through a ScopedEnvironment and calls tzset
 * on entry and exit. RecordingDelegate counts draws, logs offered click points, answers each click
 * by its flag, and bumps an outside counter when destroyed, so a test can see when the bar frees
 * it. BarFixture drives a shown CAnimationProgressBar with synthetic events while the bar's clock
 * reads the fixture's own counter, so tests move time by adding to clock.
 */
#pragma once

#include "pellix/media/timebar/CAbstractDelegate.h"
#include "pellix/media/timebar/CAnimationProgressBar.h"
#include "suite/testing/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <ctime>
#include <memory>
#include <optional>

namespace TimeBarTest {

// Pins the process time zone for one test and restores it afterwards.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone) : m_zone(std::in_place, "TZ", zone) { tzset(); }
    ~TimeZoneScope()
    {
        // Restore TZ before tzset rereads it; in the other order the C library would keep the
        // test's zone.
        m_zone.reset();
        tzset();
    }

private:
    std::optional<suite::ScopedEnvironment> m_zone;
};

// Delegate that records the clicks it is offered and takes them on request.
class RecordingDelegate : public Pellix::CAbstractDelegate {
public:
    explicit RecordingDelegate(bool take, int* deaths = nullptr) : m_take(take), m_deaths(deaths) {}
    ~RecordingDelegate() override
    {
        if (m_deaths)
            ++*m_deaths;
    }
    void Draw(QPainter&) override { ++draws; }
    bool ClickedAt(QPoint pos) override
    {
        clicks.append(pos);
        return m_take;
    }
    int draws = 0;
    QList<QPoint> clicks;

private:
    bool m_take;
    int* m_deaths;
};

// A shown 1200 x 48 bar on a fake monotonic clock, checked after each step.
struct BarFixture {
    BarFixture()
    {
        // Captures this, so the bar reads clock live; bar is declared after clock and so is
        // destroyed first.
        bar.SetClock([this] { return clock; });
        bar.resize(1200, 48);
        bar.show();
    }
    // ASSERT_EQ returns only from Check, so a failing test keeps running unless it checks
    // HasFatalFailure.
    void Check() const { ASSERT_EQ(bar.CheckInvariants(), QString()); }

    void Press(int x)
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, 10), QPointF(x + 1000, 500), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&bar, &e);
    }
    void Move(int x)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, 10), QPointF(x + 1000, 500), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&bar, &e);
    }
    void Release(int x, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(x, 10), QPointF(x + 1000, 500), button, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&bar, &e);
    }
    // A quick drag from 100 to 400 whose velocity was sampled.
    void Flick()
    {
        Press(100);
        // Each move is 10 clock units after the one before: 50 pixels, then 250, so the samples
        // have distinct times.
        clock += 10;
        Move(150);
        clock += 10;
        Move(400);
        bar.FireSampleStep();
    }
    void Wheel(int delta)
    {
        QWheelEvent e(QPointF(600, 10), QPointF(1600, 500), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&bar, &e);
    }

    qint64 clock = 1000;
    Pellix::CAnimationProgressBar bar;
};

}  // namespace TimeBarTest
