/*
 * Tests the 170x170 observed-area widget through wheel events at its centre (85,85), left-button
 * drags and direct calls. SignalParamChange carries three values: its second argument follows the
 * opening angle and its third the radius. The radius is in units, and kPixelsPerUnit converts it
 * to pixels.
 */
#include "pellix/foundation/CObservedWidget.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

using namespace Pellix;

void DragTo(QWidget* w, const QPoint& pos)
{
    // The move reports the left button as held, which the widget treats as a drag.
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

void Wheel(QWidget* w, int delta)
{
    QWheelEvent wheel(QPointF(85, 85), QPointF(w->mapToGlobal(QPoint(85, 85))), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &wheel);
}

TEST(CObservedWidget, WheelOpensTheSector)
{
    CObservedWidget widget;
    EXPECT_EQ(widget.size(), QSize(170, 170));
    QSignalSpy changed(&widget, &CObservedWidget::SignalParamChange);
    // One 120 notch opens the sector by 5. The 80 further notches would reach 405, but the angle
    // stops at 360, and a large negative delta stops it at 0.
    Wheel(&widget, 120);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    EXPECT_EQ(changed.at(0).at(1).toInt(), 5);
    EXPECT_EQ(changed.at(0).at(2).toDouble(), 0.0);
    for (int i = 0; i < 80; ++i) {
        Wheel(&widget, 120);
    }
    EXPECT_EQ(widget.Angle(), 360);
    Wheel(&widget, -120 * 100);
    EXPECT_EQ(widget.Angle(), 0);
}

TEST(CObservedWidget, DrawAreaEmitsOnChangeOnly)
{
    CObservedWidget widget;
    QSignalSpy changed(&widget, &CObservedWidget::SignalParamChange);
    // A radius of 5 units is 34 pixels, so kPixelsPerUnit is 6.8 here. Repeating the same values
    // emits no second signal.
    widget.OnDrawObservedArea(90, 60, 5);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(widget.Radius() * CObservedWidget::kPixelsPerUnit, 34.0);
    widget.OnDrawObservedArea(90, 60, 5);
    EXPECT_EQ(changed.count(), 1);
}

TEST(CObservedWidget, DragTurnsAndStretches)
{
    CObservedWidget widget;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    widget.OnDrawObservedArea(90, 60, 60 / CObservedWidget::kPixelsPerUnit);
    QSignalSpy changed(&widget, &CObservedWidget::SignalParamChange);

    // Press right of the centre, move straight above it: 90 degrees on.
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(125, 85));
    DragTo(&widget, QPoint(85, 45));
    // Starting from the 90 passed to OnDrawObservedArea, the quarter turn gives 180. The pointer
    // stays 40 pixels from the centre throughout, so the radius does not stretch.
    EXPECT_EQ(widget.Direction(), 180);
    EXPECT_NEAR(widget.Radius() * CObservedWidget::kPixelsPerUnit, 60.0, 1e-9);
    // Outward past the edge: stops at 68 pixels (10 outside).
    DragTo(&widget, QPoint(85, 10));
    DragTo(&widget, QPoint(85, -40));
    // 10 units is 68 pixels, the cap. The release reports that radius, and the cursor returns to
    // an open hand.
    EXPECT_DOUBLE_EQ(widget.Radius(), 10.0);
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(85, -40));
    EXPECT_DOUBLE_EQ(changed.last().at(2).toDouble(), 10.0);
    EXPECT_EQ(widget.cursor().shape(), Qt::OpenHandCursor);

    // Painting a full circle, a pie and the bare frame does not fail.
    Wheel(&widget, 120 * 80);
    EXPECT_FALSE(widget.grab().isNull());
    widget.SetColor(Qt::blue);
    widget.SetCenterIcon(false);
    widget.SetShowFrame(false);
    EXPECT_FALSE(widget.grab().isNull());
}

}  // namespace
