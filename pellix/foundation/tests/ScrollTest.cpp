/*
 * Tests for the custom scroll bars and the scroll area with touch and inertia handling. The bar
 * tests check where the page buttons sit and that each click steps by one page. The scroll area
 * tests run on a 5000x5000 content widget scrolled to 2000,2000 in both directions. They feed
 * inertial flicks, touch drags, two-finger pans and wheel events, then read the scroll bar values
 * and the signals the area emits.
 */
#include "pellix/foundation/CHorScrollBar.h"
#include "pellix/foundation/CScrollArea.h"
#include "pellix/foundation/CToolButton.h"
#include "pellix/foundation/CVerScrollBar.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

using namespace Pellix;

TEST(CScrollBars, PageButtonsSitAtTheFarEnd)
{
    CVerScrollBar vertical;
    vertical.resize(14, 200);
    auto* pre = vertical.findChild<CToolButton*>("m_pPreToolButton");
    auto* next = vertical.findChild<CToolButton*>("m_pNextToolButton");
    ASSERT_TRUE(pre && next);
    vertical.show();
    // The two 14 px page buttons are stacked at the far end: 200 - 28 = 172 and 200 - 14 = 186.
    EXPECT_EQ(pre->y(), 172);
    EXPECT_EQ(next->y(), 186);
    // The previous-page button starts hidden, with the value at the start of the range.
    EXPECT_TRUE(pre->isHidden());
    EXPECT_FALSE(vertical.styleSheet().isEmpty());

    CHorScrollBar horizontal;
    horizontal.resize(300, 14);
    horizontal.show();
    auto* left = horizontal.findChild<CToolButton*>("m_pLeftToolButton");
    auto* right = horizontal.findChild<CToolButton*>("m_pRightToolButton");
    ASSERT_TRUE(left && right);
    // The horizontal bar places its buttons the same way along x: 300 - 28 = 272 and 300 - 14 =
    // 286.
    EXPECT_EQ(left->x(), 272);
    EXPECT_EQ(right->x(), 286);
}

TEST(CScrollBars, PageButtonsStepByPage)
{
    CVerScrollBar bar;
    bar.setRange(0, 1000);
    bar.setPageStep(100);
    bar.resize(14, 200);
    bar.show();
    auto* next = bar.findChild<CToolButton*>("m_pNextToolButton");
    auto* pre = bar.findChild<CToolButton*>("m_pPreToolButton");
    // Both buttons are shown by hand, so the clicks reach them whatever the bar's own visibility
    // rules are.
    next->show();
    pre->show();
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(bar.value(), 100);
    QTest::mouseClick(pre, Qt::LeftButton);
    EXPECT_EQ(bar.value(), 0);
}

class Area : public CScrollArea {
public:
    // The content is far larger than the 300 px viewport, and it starts at 2000 on both axes, so
    // scrolling either way has room and is not clamped.
    Area()
    {
        auto* content = new QWidget;
        content->setFixedSize(5000, 5000);
        setWidget(content);
        resize(300, 300);
        show();
        verticalScrollBar()->setValue(2000);
        horizontalScrollBar()->setValue(2000);
    }
    using CScrollArea::InertiaSliding;
};

TEST(CScrollArea, InertialJumpTable)
{
    const struct {
        int dy, t;
        double acceleration;
        int distance, speed, time;
    } cases[] = {
        {200, 100, -0.004, 500, 20, 500},    // 2 px/ms down
        {300, 100, -0.004, 1125, 30, 750},   // 3 px/ms
        {200, 100, -0.008, 250, 20, 250},    // twice the deceleration halves both
        {-200, 100, -0.004, -500, 20, 500},  // upward flick moves the other way
    };
    for (const auto& c : cases) {
        Area area;
        area.SetAcceleration(c.acceleration);
        QSignalSpy distance(&area, &CScrollArea::SignalDistance);
        area.InertiaSliding(0, c.dy, c.t);
        ASSERT_EQ(distance.count(), 1) << c.dy;
        // The signal reports distance without sign; the direction is seen only in the scroll bar
        // value.
        EXPECT_EQ(distance.at(0).at(0).toInt(), std::abs(c.distance));
        EXPECT_EQ(distance.at(0).at(1).toInt(), c.speed);
        EXPECT_EQ(distance.at(0).at(2).toInt(), c.time);
        // A downward flick, with positive dy, lowers the value by the distance, to 1500. The
        // upward case raises it to 2500.
        EXPECT_EQ(area.verticalScrollBar()->value(), 2000 - c.distance);
    }
}

TEST(CScrollArea, SlowOrInstantReleaseDoesNotJump)
{
    Area area;
    QSignalSpy distance(&area, &CScrollArea::SignalDistance);
    // 80 px in 100 ms is a flick too slow to trigger inertia. A duration of 0 must be rejected
    // before any division by time.
    area.InertiaSliding(50, 80, 100);
    area.InertiaSliding(50, 80, 0);
    EXPECT_EQ(distance.count(), 0);
    EXPECT_EQ(area.verticalScrollBar()->value(), 2000);
    EXPECT_EQ(area.horizontalScrollBar()->value(), 2000);
}

TEST(CScrollArea, OneFingerDragScrollsTwoFingersDoNot)
{
    QTouchDevice* device = QTest::createTouchDevice();
    Area area;
    QSignalSpy start(&area, &CScrollArea::SignalStart);
    QWidget* viewport = area.viewport();
    QTest::touchEvent(viewport, device).press(0, QPoint(100, 200), viewport);
    QTest::touchEvent(viewport, device).move(0, QPoint(90, 150), viewport);
    // The finger moves by (-10, -50), so the content follows it and the values rise by 50 and 10.
    EXPECT_EQ(area.verticalScrollBar()->value(), 2050);
    EXPECT_EQ(area.horizontalScrollBar()->value(), 2010);
    ASSERT_EQ(start.count(), 1);
    // The start signal carries the vertical value from before the drag.
    EXPECT_EQ(start.at(0).at(0).toInt(), 2000);
    QTest::touchEvent(viewport, device).release(0, QPoint(90, 150), viewport);
    // The release may add inertia in the drag direction, but it never scrolls back.
    EXPECT_GE(area.verticalScrollBar()->value(), 2050);
}

// Two fingers drive the pan gesture, which must not scroll, also on a
// viewport set later. Start mid-range: at the end a stray pan is clamped away.
TEST(CScrollArea, TwoFingerPanDoesNotScroll)
{
    QTouchDevice* device = QTest::createTouchDevice();
    for (const bool replaceViewport : {false, true}) {
        Area area;
        if (replaceViewport) {
            // A viewport set after construction must get the same two-finger handling as the first
            // one.
            area.setViewport(new QWidget);
            area.verticalScrollBar()->setValue(2000);
        }
        QWidget* viewport = area.viewport();
        QTest::touchEvent(viewport, device).press(0, QPoint(100, 200), viewport).press(1, QPoint(150, 200), viewport);
        QTest::touchEvent(viewport, device).move(0, QPoint(100, 100), viewport).move(1, QPoint(150, 100), viewport);
        QTest::touchEvent(viewport, device)
            .release(0, QPoint(100, 100), viewport)
            .release(1, QPoint(150, 100), viewport);
        EXPECT_EQ(area.verticalScrollBar()->value(), 2000) << replaceViewport;
        EXPECT_EQ(area.horizontalScrollBar()->value(), 2000) << replaceViewport;
    }
}

TEST(CScrollArea, WheelScrollsAndEventsAreForwarded)
{
    Area area;
    QSignalSpy events(&area, &CScrollArea::SignalEvent);
    const int before = area.verticalScrollBar()->value();
    // A negative angle delta of one wheel notch scrolls down, so the vertical value rises.
    QWheelEvent wheel(QPointF(50, 50), QPointF(area.viewport()->mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(area.viewport(), &wheel);
    EXPECT_GT(area.verticalScrollBar()->value(), before);
    // Resizing makes events that the area is expected to forward through its event signal.
    area.resize(310, 310);
    EXPECT_GT(events.count(), 0);
}

}  // namespace
