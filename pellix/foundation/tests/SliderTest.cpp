/*
 * Checks slider widgets against geometry taken from the current style rather than fixed pixels.
 * The Slider helper exposes the style's groove and handle rectangles, from which the
 * click-to-position expectations are computed with QStyle::sliderValueFromPosition. CRankSlider is
 * checked for snapping to evenly spaced ranks on release and on direct value changes, for its
 * signals and nearest-position table, and for where its tick labels are painted, found by scanning
 * grabbed pixels for red. CSliderLineEdit is checked for keeping its field and slider in step, and
 * CSpinBox and CCheckBox for clamping and sub-control sizes.
 */
#include "pellix/dialogs/CToolTip.h"
#include "pellix/foundation/CCheckBox.h"
#include "pellix/foundation/CLineEdit.h"
#include "pellix/foundation/CRankSlider.h"
#include "pellix/foundation/CSlider.h"
#include "pellix/foundation/CSliderLineEdit.h"
#include "pellix/foundation/CSpinBox.h"
#include "suite/testing/SpinUntil.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QStyleOptionSpinBox>
#include <QTest>

namespace {

using namespace Pellix;

// A visible 200 by 30 horizontal slider with range 0 to 100.
class Slider : public CSlider {
public:
    Slider() : CSlider(Qt::Horizontal)
    {
        setRange(0, 100);
        resize(200, 30);
        show();
    }
    // Asks the style for a sub-control's rectangle using the same option the slider paints with.
    QRect Rect(QStyle::SubControl control)
    {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        return style()->subControlRect(QStyle::CC_Slider, &opt, control, this);
    }
};

TEST(CSlider, ClickOnGroovePutsHandleCentreUnderPointer)
{
    Slider slider;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    const QRect groove = slider.Rect(QStyle::SC_SliderGroove);
    const QRect handle = slider.Rect(QStyle::SC_SliderHandle);
    // Offset from the handle's left edge to its centre; the click places the handle's centre under
    // the pointer, so its left edge sits at x - half.
    const int half = handle.center().x() - handle.left();
    // Pixels over which the handle's left edge can travel; for example, a groove from 0 to 199
    // with a 10-pixel handle gives a span of 190.
    const int span = groove.right() - handle.width() + 1 - groove.x();
    // Near both ends and in the middle, away from the handle itself.
    for (const int x : {groove.right() - 1, groove.left() + groove.width() / 2, groove.left() + 1}) {
        // Starting at the far end keeps the press off the handle and makes it change the value.
        slider.setValue(x < groove.center().x() ? 100 : 0);
        // Maps the handle's left edge offset within the span onto 0 to 100; with span 190, an
        // offset of 95 gives 50.
        const int expected = QStyle::sliderValueFromPosition(0, 100, x - half - groove.x(), span, false);
        QSignalSpy changedReleased(&slider, &CSlider::SignalValueChangedReleased);
        QSignalSpy released(&slider, &CSlider::SignalReleased);
        QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, groove.center().y()));
        EXPECT_EQ(slider.value(), expected) << x;
        QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, groove.center().y()));
        ASSERT_EQ(changedReleased.count(), 1) << x;
        EXPECT_EQ(changedReleased.at(0).at(0).toInt(), expected);
        EXPECT_EQ(released.count(), 1);
        // Only the middle press is checked for centring, since near the ends the handle stops at
        // the groove edges.
        if (x == groove.left() + groove.width() / 2) {  // the handle centre lies under the pointer
            EXPECT_LE(std::abs(slider.Rect(QStyle::SC_SliderHandle).center().x() - x), 1);
        }
    }
    // The two ends of the span map to the range's minimum and maximum.
    EXPECT_EQ(slider.PixelPosToRangeValue(groove.x()), 0);
    EXPECT_EQ(slider.PixelPosToRangeValue(groove.x() + span), 100);

    // A right press is ignored; a press that changes nothing only reports the release.
    const int before = slider.value();
    QTest::mousePress(&slider, Qt::RightButton, Qt::NoModifier, QPoint(groove.left() + 2, groove.center().y()));
    EXPECT_EQ(slider.value(), before);
    QSignalSpy changedReleased(&slider, &CSlider::SignalValueChangedReleased);
    QSignalSpy pressed(&slider, &CSlider::SignalPressed);
    const QPoint onHandle = slider.Rect(QStyle::SC_SliderHandle).center();
    // Pressing on the handle itself sends SignalPressed but moves nothing, so no
    // SignalValueChangedReleased follows.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, onHandle);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, onHandle);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(changedReleased.count(), 0);

    // With an empty range, a press on the groove sends no further SignalPressed.
    slider.setRange(5, 5);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(groove.left() + 2, groove.center().y()));
    EXPECT_EQ(pressed.count(), 1);
}

TEST(CSlider, ValueTipWhileHovered)
{
    Slider slider;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    slider.SetToolTipVisible(true);
    QTest::mouseMove(&slider, QPoint(100, 15));
    // Without a real hover the tip never appears, so the check is skipped rather than failed.
    if (!suite::SpinUntil([&] { return slider.underMouse(); })) {
        GTEST_SKIP() << "no hover on this platform";
    }
    for (const int value : {0, 50, 100}) {
        slider.setValue(value);
        QCoreApplication::processEvents();  // the tip follows by queued call
        EXPECT_TRUE(CToolTip::IsVisible()) << value;
        EXPECT_EQ(CToolTip::Text(), QString::number(value));
    }
    CToolTip::HideTipImmediately();

    // A rank slider tips the tick string of the rank the value snaps to.
    CRankSlider rank(Qt::Horizontal);
    rank.setRange(0, 100);
    rank.resize(200, 30);
    // Three ticks over 0 to 100 place the ranks at 0, 50 and 100, with switch points at 25 and 75.
    rank.SetTickStrings({"Low", "Mid", "High"});
    rank.move(slider.geometry().bottomLeft() + QPoint(0, 40));  // clear of the slider's window
    rank.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rank));
    rank.SetToolTipVisible(true);
    QTest::mouseMove(&rank, QPoint(100, 15));
    ASSERT_TRUE(suite::SpinUntil([&] { return rank.underMouse(); }));
    const struct {
        int value;
        const char* tip;
    } tips[] = {{20, "Low"}, {30, "Mid"}, {70, "Mid"}, {80, "High"}};
    for (const auto& t : tips) {
        // Called directly, so the tip is shown for the value without moving the slider.
        rank.OnShowToolTip(t.value);
        EXPECT_EQ(CToolTip::Text(), QString::fromLatin1(t.tip)) << t.value;
    }
    CToolTip::HideTipImmediately();
    // With tips off, a value change must not bring the tip back.
    slider.SetToolTipVisible(false);
    slider.setValue(20);
    QCoreApplication::processEvents();
    EXPECT_FALSE(CToolTip::IsVisible());
}

TEST(CRankSlider, SnapsToRanks)
{
    CRankSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setValue(40);
    QSignalSpy rank(&slider, QOverload<int>::of(&CRankSlider::SignalRankChanged));
    QSignalSpy text(&slider, QOverload<const QString&>::of(&CRankSlider::SignalRankChanged));
    QSignalSpy valueChanged(&slider, &QSlider::valueChanged);
    // A single tick string gives no tick marks; five give marks below.
    slider.SetTickStrings({"A"});
    EXPECT_EQ(slider.tickPosition(), QSlider::NoTicks);
    slider.SetTickStrings({"A", "B", "C", "D", "E"});
    // With five ranks at 0, 25, 50, 75 and 100, 40 is not a rank position, yet the first list does
    // not snap it.
    EXPECT_EQ(slider.value(), 40);  // the first list leaves the value alone
    EXPECT_EQ(rank.count(), 0);
    EXPECT_EQ(slider.tickPosition(), QSlider::TicksBelow);

    // A drag snaps on release.
    const struct {
        int dragTo, value, rank;
    } drags[] = {{37, 25, 1}, {38, 50, 2}, {62, 50, 2}, {63, 75, 3}, {100, 100, 4}};
    for (const auto& d : drags) {
        // While the slider is down the raw position is kept; snapping happens only when it is
        // released.
        slider.setSliderDown(true);
        slider.setSliderPosition(d.dragTo);
        EXPECT_EQ(slider.value(), d.dragTo);
        slider.setSliderDown(false);
        EXPECT_EQ(slider.value(), d.value) << d.dragTo;
        EXPECT_EQ(slider.GetCurRank(), d.rank);
    }
    EXPECT_EQ(slider.GetCurTickString(), QStringLiteral("E"));
    EXPECT_EQ(text.last().at(0).toString(), QStringLiteral("E"));

    // Keyboard-like changes snap at once, without a valueChanged of the snap.
    valueChanged.clear();
    // 12 is below the 12.5 switch point and snaps to 0, rank 0.
    slider.setValue(12);
    EXPECT_EQ(slider.value(), 0);
    EXPECT_EQ(valueChanged.count(), 1);
    EXPECT_EQ(rank.last().at(0).toInt(), 0);

    // Rank 3 of five over 0 to 100 is 3 * 25 = 75.
    slider.OnSetRankValue(3);
    EXPECT_EQ(slider.value(), 75);
    const int emitted = rank.count();
    // Setting the current rank again, or ranks 5 and -1 outside 0 to 4, sends no rank signal.
    slider.OnSetRankValue(3);
    slider.OnSetRankValue(5);
    slider.OnSetRankValue(-1);
    EXPECT_EQ(rank.count(), emitted);

    // A later list from another rank goes back to the minimum.
    slider.SetTickStrings({"x", "y", "z"});
    // Replacing a list that has a different length resets to the minimum and reports rank 0 and
    // the first string.
    EXPECT_EQ(slider.value(), 0);
    EXPECT_EQ(rank.last().at(0).toInt(), 0);
    EXPECT_EQ(text.last().at(0).toString(), QStringLiteral("x"));
}

TEST(CRankSlider, NearestPositionTable)
{
    CRankSlider slider(Qt::Horizontal);
    slider.setRange(0, 10);
    slider.SetTickStrings({"low", "mid", "high"});
    // Range 0 to 10 with three ticks gives positions 0, 5 and 10, split at 2.5 and 7.5.
    const int cases[][2] = {{0, 0}, {2, 0}, {3, 5}, {5, 5}, {7, 5}, {8, 10}, {10, 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(slider.NearestPosition(c[0]), c[1]) << c[0];
    }
    // A direct setValue snaps as well: 8 goes to 10.
    slider.setValue(8);
    EXPECT_EQ(slider.value(), 10);
    EXPECT_EQ(slider.GetCurTickString(), QStringLiteral("high"));
}

// The box around the pixels painted in (antialiased) pure red.
QRect RedInk(const QImage& image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Loose thresholds also catch the partly blended edge pixels of antialiased red text.
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) {
                // The union grows the box around every red pixel; it stays empty when none are
                // found.
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

// Each label is painted at its own tick: across, the first at the left end
// below the groove and the last at the right end; upright, beside the groove
// on the right, the first at the bottom and the last at the top.
TEST(CRankSlider, PaintsLabelsBothWays)
{
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        for (const int index : {0, 3}) {
            SCOPED_TRACE(QStringLiteral("%1, label %2")
                             .arg(orientation == Qt::Horizontal ? "across" : "upright")
                             .arg(index)
                             .toStdString());
            CRankSlider slider(orientation);
            slider.SetTextPosition(CRankSlider::TextBelow);
            slider.SetTextColor(Qt::red);
            // Only one label has text, so any red ink belongs to that tick.
            QStringList ticks{"", "", "", ""};
            ticks[index] = QStringLiteral("MM");
            slider.SetTickStrings(ticks);
            const QSize size = orientation == Qt::Horizontal ? QSize(200, 50) : QSize(60, 200);
            slider.resize(size);
            const QRect ink = RedInk(slider.grab().toImage());
            ASSERT_FALSE(ink.isEmpty()) << "no label painted";
            if (orientation == Qt::Horizontal) {
                // Across, the label lies in the lower half, below the groove.
                EXPECT_GT(ink.top(), size.height() / 2);
                if (index == 0) {
                    EXPECT_LT(ink.right(), size.width() / 3);
                } else {
                    EXPECT_GT(ink.left(), size.width() * 2 / 3);
                }
            } else {
                // Upright, the label starts past the first third of the width, to the right of the
                // groove.
                EXPECT_GT(ink.left(), size.width() / 3);
                if (index == 0) {
                    EXPECT_GT(ink.top(), size.height() * 2 / 3);
                } else {
                    EXPECT_LT(ink.bottom(), size.height() / 3);
                }
            }
        }
    }
}

TEST(CSliderLineEdit, FieldAndSliderStayInStep)
{
    CSliderLineEdit edit;
    edit.SetRange(10, 50);
    CLineEdit* line = edit.LineEdit();
    // The field gets a fixed width of 35 pixels.
    EXPECT_EQ(line->width(), 35);
    int pos = 0;
    QString typed = QStringLiteral("99");
    // 99 is above the 10 to 50 range, so the validator rejects it outright.
    EXPECT_EQ(line->validator()->validate(typed, pos), QValidator::Invalid);

    edit.Slider()->setValue(30);
    EXPECT_EQ(line->text(), QStringLiteral("30"));
    line->clear();
    // An emptied field sends the slider to the minimum 10 and writes 10 back into the field.
    edit.OnTextEditChanged(QString());
    EXPECT_EQ(edit.Slider()->value(), 10);
    EXPECT_EQ(line->text(), QStringLiteral("10"));
    line->setText(QStringLiteral("25"));
    edit.OnTextEditChanged(QStringLiteral("25"));
    EXPECT_EQ(edit.Slider()->value(), 25);

    // With the minimum at 0, an empty field sets 0 but the field is left empty.
    edit.SetMinimum(0);
    line->clear();
    edit.OnTextEditChanged(QString());
    EXPECT_EQ(edit.Slider()->value(), 0);
    EXPECT_TRUE(line->text().isEmpty());

    edit.SetEditEnable(false);
    EXPECT_TRUE(line->isReadOnly());
}

TEST(CSpinBox, BoundsAndButtonRules)
{
    CSpinBox spin;
    spin.setRange(1, 16);
    spin.setValue(40);
    // Values outside 1 to 16 are clamped, and stepping down at the minimum stays at 1.
    EXPECT_EQ(spin.value(), 16);
    spin.setValue(-3);
    EXPECT_EQ(spin.value(), 1);
    spin.stepDown();
    EXPECT_EQ(spin.value(), 1);
    spin.resize(120, 40);
    spin.show();
    QStyleOptionSpinBox spinOption;
    spinOption.initFrom(&spin);
    spinOption.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    for (const QStyle::SubControl control : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
        // Both arrow buttons are 18 by 12 in the style.
        EXPECT_EQ(spin.style()->subControlRect(QStyle::CC_SpinBox, &spinOption, control, &spin).size(), QSize(18, 12));
    }

    for (const QString& text : {QString(), QStringLiteral("Do not show again")}) {
        CCheckBox box(text);
        box.show();
        QStyleOptionButton option;
        option.initFrom(&box);
        option.text = text;
        // The check indicator is 24 by 24 with or without text.
        EXPECT_EQ(box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box).size(), QSize(24, 24));
    }
}

}  // namespace
