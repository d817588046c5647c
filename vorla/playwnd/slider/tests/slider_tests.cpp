// The click-to-position slider, offscreen with QTest's input events.
#include "CSlider.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One row of the table: slider geometry, a point, and the value that point must give.
struct PositionCase {
    Qt::Orientation orientation;
    quint16 handle;
    QSize size;
    QPoint point;
    int expected;
};

TEST(SliderTest, PositionFromPointTable)
{
    // Range 0..100. Vertical 40 x 144, handle 0 -> h = 20, groove 124.
    // Horizontal 160 x 20, handle 0 -> h = 10, groove 150; handle 16 -> 144.
    const PositionCase cases[] = {
        {Qt::Vertical, 0, QSize(40, 144), QPoint(20, 0), 100},
        {Qt::Vertical, 0, QSize(40, 144), QPoint(20, 10), 100},
        {Qt::Vertical, 0, QSize(40, 144), QPoint(20, 72), 50}, // 100 - 100 * 62 / 124
        {Qt::Vertical, 0, QSize(40, 144), QPoint(20, 144), 0},
        {Qt::Vertical, 0, QSize(40, 144), QPoint(20, -30), 100}, // above the groove
        {Qt::Vertical, 0, QSize(40, 144), QPoint(20, 500), 0},   // below it
        {Qt::Horizontal, 0, QSize(160, 20), QPoint(0, 10), 0},
        {Qt::Horizontal, 0, QSize(160, 20), QPoint(80, 10), 50},
        {Qt::Horizontal, 0, QSize(160, 20), QPoint(160, 10), 100},
        {Qt::Horizontal, 0, QSize(160, 20), QPoint(-40, 10), 0},
        {Qt::Horizontal, 16, QSize(160, 20), QPoint(80, 10), 50},
        {Qt::Horizontal, 16, QSize(160, 20), QPoint(44, 10), 25},
    };
    for (const PositionCase &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.orientation == Qt::Vertical ? "vertical " : "horizontal ") << c.handle
                                        << " at " << c.point.x() << "," << c.point.y());
        CSlider slider(nullptr, c.handle);
        slider.setOrientation(c.orientation);
        slider.setRange(0, 100);
        slider.resize(c.size);
        // Recomputed separately, so a change to PositionFromPoint fails against both the formula
        // and the table.
        const int h = c.handle ? c.handle : (c.orientation == Qt::Vertical ? c.size.width() : c.size.height()) / 2;
        const int length = (c.orientation == Qt::Vertical ? c.size.height() : c.size.width()) - h;
        const int along = c.orientation == Qt::Vertical ? c.point.y() : c.point.x();
        const int f = std::clamp(along - h / 2, 0, length);
        // Truncated like the slider itself: handle 16 at x 44 gives f 36 of 144, exactly 25.
        const int byFormula = c.orientation == Qt::Vertical ? int(100.0 - 100.0 * f / length) : int(100.0 * f / length);
        EXPECT_EQ(slider.PositionFromPoint(c.point), byFormula);
        EXPECT_EQ(byFormula, c.expected);
    }
}

// With h 10 and a groove of 150, the starting value 50 sits at x 80.
class SliderInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        slider.setOrientation(Qt::Horizontal);
        slider.setRange(0, 100);
        slider.resize(160, 20);
        slider.setValue(50);
        slider.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    }
    CSlider slider;
};

TEST_F(SliderInputTest, AClickMovesToThePointAndNeverPages)
{
    QSignalSpy pressed(&slider, &QAbstractSlider::sliderPressed);
    QSignalSpy moved(&slider, &QAbstractSlider::sliderMoved);
    QSignalSpy released(&slider, &QAbstractSlider::sliderReleased);
    // At x 20, f is 15 of 150, which gives 10, away from 50, so the release must move the slider.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(pressed.count(), 1);
    // The press only sets the slider down and emits sliderPressed.
    EXPECT_EQ(slider.value(), 50); // no paging on press
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(released.count(), 1);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), slider.PositionFromPoint(QPoint(20, 10)));
    EXPECT_EQ(slider.value(), moved.at(0).at(0).toInt());
}

TEST_F(SliderInputTest, AClickOnTheCurrentValueEmitsNothing)
{
    QSignalSpy moved(&slider, &QAbstractSlider::sliderMoved);
    QSignalSpy changed(&slider, &QAbstractSlider::valueChanged);
    // x 80 maps to 50, the current value, so nothing is emitted.
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(80, 10));
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(SliderInputTest, ADragFollowsThePointerAndEndsThroughTheSlidersRelease)
{
    QSignalSpy moved(&slider, &QAbstractSlider::sliderMoved);
    QSignalSpy released(&slider, &QAbstractSlider::sliderReleased);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(80, 10));
    // Moves to x 100, 120 and 140 give 63, 76 and 90. With the slider down, each emits one
    // sliderMoved from setSliderPosition.
    for (int x : {100, 120, 140}) {
        QMouseEvent move(QEvent::MouseMove, QPoint(x, 10), slider.mapToGlobal(QPoint(x, 10)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&slider, &move);
    }
    ASSERT_EQ(moved.count(), 3);
    const int last = moved.last().at(0).toInt();
    // A move happened, so the release goes through QSlider's handler and does not jump again.
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(140, 10));
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(moved.count(), 3); // the release does not move again
    EXPECT_EQ(slider.value(), last);
    EXPECT_FALSE(slider.isSliderDown());
}

TEST_F(SliderInputTest, TheWheelChangesNothing)
{
    // One notch of vertical wheel movement (120) over the middle of the slider.
    QWheelEvent wheel(QPointF(80, 10), QPointF(slider.mapToGlobal(QPoint(80, 10))), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&slider, &wheel);
    EXPECT_EQ(slider.value(), 50);
}

} // namespace

// A QApplication must exist before any widget is built, so it is created before the tests run.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
