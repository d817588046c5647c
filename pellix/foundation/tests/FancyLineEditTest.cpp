/*
 * Checks CFancyLineEdit's side buttons, and CFilterLineEdit built on it, by reading text margins,
 * finding the CIconButton children and clicking them. A side reserves a margin only while its
 * button is visible and has a pixmap, and auto-hide makes that depend on the text being non-empty.
 * Right-to-left layout mirrors the sides, and a button with a menu opens the menu instead of
 * signalling. The filter edit fades its clear button's icon opacity in and out as the text fills
 * and empties.
 */
#include "pellix/foundation/CFancyLineEdit.h"
#include "pellix/foundation/CIconButton.h"
#include "suite/testing/SpinUntil.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QCommonStyle>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using namespace Pellix;

QPixmap Square(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::darkGray);
    return pixmap;
}

// Returns hidden buttons as well, so the tests pick one by visibility.
QList<CIconButton*> Buttons(CFancyLineEdit& edit) { return edit.findChildren<CIconButton*>(); }

// Stands in for a style of that family.
class OxygenStyle : public QCommonStyle {
    Q_OBJECT
};

// A 16-pixel icon gives a 24-pixel right margin while the button shows. The button itself is 28
// wide and spans the full 30-pixel height at the right edge, starting at x = 200 - 28 = 172.
TEST(CFancyLineEdit, AutoHideRightMarginAndStrip)
{
    CFancyLineEdit edit;
    edit.resize(200, 30);
    edit.SetButtonPixmap(CFancyLineEdit::Right, Square(16));
    EXPECT_EQ(edit.ButtonPixmap(CFancyLineEdit::Right).size(), QSize(16, 16));
    EXPECT_EQ(edit.textMargins().right(), 0);  // hidden side takes no margin
    edit.SetButtonVisible(CFancyLineEdit::Right, true);
    EXPECT_EQ(edit.textMargins().right(), 24);
    edit.SetAutoHideButton(CFancyLineEdit::Right, true);
    EXPECT_EQ(edit.textMargins().right(), 0);
    edit.setText("x");
    EXPECT_EQ(edit.textMargins().right(), 24);
    CIconButton* right = nullptr;
    for (CIconButton* b : Buttons(edit)) {
        // Uses isVisibleTo because the edit is never shown, so isVisible would be false for every
        // button.
        if (b->isVisibleTo(&edit)) {
            right = b;
        }
    }
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->geometry(), QRect(200 - 28, 0, 28, 30));
    edit.clear();
    EXPECT_EQ(edit.textMargins().right(), 0);
}

// Under this QCommonStyle subclass, even an 8-pixel icon reserves a 24-pixel margin.
TEST(CFancyLineEdit, OxygenStyleKeepsAtLeast24)
{
    OxygenStyle style;
    CFancyLineEdit edit;
    edit.setStyle(&style);
    edit.SetButtonPixmap(CFancyLineEdit::Left, Square(8));
    edit.SetButtonVisible(CFancyLineEdit::Left, true);
    EXPECT_EQ(edit.textMargins().left(), 24);
}

// In right-to-left layout, the Left side's button takes its margin on the right.
TEST(CFancyLineEdit, RightToLeftSwapsSides)
{
    CFancyLineEdit edit;
    edit.setLayoutDirection(Qt::RightToLeft);
    edit.resize(200, 30);
    edit.SetButtonPixmap(CFancyLineEdit::Left, Square(16));
    edit.SetButtonVisible(CFancyLineEdit::Left, true);
    EXPECT_EQ(edit.textMargins().right(), 24);
    EXPECT_EQ(edit.textMargins().left(), 0);
}

// A plain click emits both the signal carrying the side and the Left-only signal. Once a menu is
// set, a click opens the menu and the side signal count stays at 1.
TEST(CFancyLineEdit, ClicksSignalUnlessMenu)
{
    CFancyLineEdit edit;
    edit.resize(200, 30);
    edit.show();
    edit.SetButtonPixmap(CFancyLineEdit::Left, Square(16));
    edit.SetButtonVisible(CFancyLineEdit::Left, true);
    QSignalSpy side(&edit, &CFancyLineEdit::SignalButtonClicked);
    QSignalSpy left(&edit, &CFancyLineEdit::SignalLeftButtonClicked);
    CIconButton* button = nullptr;
    for (CIconButton* b : Buttons(edit)) {
        if (b->isVisible()) {
            button = b;
        }
    }
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(side.count(), 1);
    EXPECT_EQ(side.at(0).at(0).value<CFancyLineEdit::Side>(), CFancyLineEdit::Left);
    EXPECT_EQ(left.count(), 1);

    QMenu menu;
    menu.addAction("Recent");
    edit.SetButtonMenu(CFancyLineEdit::Left, &menu);
    bool opened = false;
    // The zero-delay timer can run before the check only if the click spins an event loop while
    // the menu is open. The timer records that the menu showed and closes it.
    QTimer::singleShot(0, &menu, [&] {
        opened = menu.isVisible();
        menu.close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(opened);
    EXPECT_EQ(side.count(), 1);
}

// Starts with the "Filter" placeholder and an auto-hide clear button on the right, whose icon
// opacity begins at 0.
TEST(CFilterLineEdit, ClearButtonAndFilterSignal)
{
    CFilterLineEdit edit;
    edit.resize(200, 30);
    edit.show();
    QSignalSpy filter(&edit, &CFilterLineEdit::SignalFilterChanged);
    EXPECT_EQ(edit.placeholderText(), "Filter");
    EXPECT_TRUE(edit.IsButtonVisible(CFancyLineEdit::Right));
    EXPECT_TRUE(edit.HasAutoHideButton(CFancyLineEdit::Right));
    CIconButton* clear = nullptr;
    for (CIconButton* b : Buttons(edit)) {
        if (b->isVisible()) {
            clear = b;
        }
    }
    ASSERT_NE(clear, nullptr);
    EXPECT_FLOAT_EQ(clear->GetIconOpacity(), 0.0f);

    // Each key emits SignalFilterChanged once, three in all. The opacity animates toward 1, so the
    // test spins the event loop until it gets there.
    QTest::keyClicks(&edit, "cam");
    EXPECT_EQ(filter.count(), 3);
    ASSERT_TRUE(suite::SpinUntil([&] { return std::abs(clear->GetIconOpacity() - 1.0f) < 1e-4f; }))
        << "clear->GetIconOpacity() never became 1.0f";
    EXPECT_EQ(clear->toolTip(), "Clear Text");

    // Clicking clear empties the text and signals once more with an empty filter. The icon then
    // fades back to 0 and the tooltip goes away.
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(edit.text().isEmpty());
    ASSERT_EQ(filter.count(), 4);
    EXPECT_TRUE(filter.last().at(0).toString().isEmpty());
    ASSERT_TRUE(suite::SpinUntil([&] { return std::abs(clear->GetIconOpacity() - 0.0f) < 1e-4f; }))
        << "clear->GetIconOpacity() never became 0.0f";
    EXPECT_TRUE(clear->toolTip().isEmpty());

    // Setting the same text twice signals only once, so the count goes from 4 to 5.
    edit.setText("door");
    edit.setText("door");
    EXPECT_EQ(filter.count(), 5);
}

}  // namespace

#include "FancyLineEditTest.moc"
