/*
 * Tests for the composite widget that shows a radio button, a line edit and a label in turn. Its
 * show option decides which child is visible. Text set on the composite is copied to all three
 * children. Pressing Return in the line edit writes the edited text back. Selection and mouse
 * signals depend on which child is shown, and destroying the widget while it has focus must emit
 * nothing.
 */
#include "pellix/foundation/CLabel.h"
#include "pellix/foundation/CRadioButton.h"
#include "pellix/foundation/CRadioEditComb.h"
#include "pellix/foundation/CValidateLineEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace Pellix;

TEST(CRadioEditComb, ShowsOneChildAtATime)
{
    CRadioEditComb comb(QStringLiteral("Weekdays"));
    comb.resize(300, 30);
    comb.show();
    EXPECT_TRUE(comb.RadioButton()->isVisible());
    EXPECT_TRUE(comb.LineEdit()->isVisible());
    EXPECT_TRUE(comb.Label()->isVisible());
    // ShowNone leaves the layout as it is, so the label stays visible.
    comb.SetShowOption(CRadioEditComb::ShowNone);
    EXPECT_TRUE(comb.Label()->isVisible());

    comb.SetShowOption(CRadioEditComb::ShowLineEdit);
    EXPECT_FALSE(comb.RadioButton()->isVisible());
    EXPECT_FALSE(comb.Label()->isVisible());
    EXPECT_TRUE(comb.LineEdit()->isVisible());
    // In line-edit mode the edit fills the width less a 10 px default margin: 300 - 10 = 290. With
    // margins of 10 and 20 it becomes 300 - 30 = 270.
    EXPECT_EQ(comb.LineEdit()->minimumWidth(), 290);
    comb.SetLRMargins(10, 20);
    EXPECT_EQ(comb.LineEdit()->minimumWidth(), 270);
}

TEST(CRadioEditComb, TextSelectionAndSignals)
{
    CRadioEditComb comb;
    comb.resize(300, 30);
    comb.SetId(7);
    comb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&comb));
    comb.SetText(QStringLiteral("Night"));
    EXPECT_EQ(comb.GetText(), QStringLiteral("Night"));
    EXPECT_EQ(comb.RadioButton()->text(), QStringLiteral("Night"));
    EXPECT_EQ(comb.Label()->text(), QStringLiteral("Night"));
    EXPECT_EQ(comb.LineEdit()->text(), QStringLiteral("Night"));

    comb.SetShowOption(CRadioEditComb::ShowRadioButton);
    QSignalSpy selected(&comb, &CRadioEditComb::SignalSelected);
    comb.RadioButton()->click();
    ASSERT_EQ(selected.count(), 1);
    // The selection signal carries the id set with SetId, here 7.
    EXPECT_EQ(selected.at(0).at(0).toInt(), 7);
    // Clicking checks the radio button but does not set the selected state; only SetSelected
    // changes that.
    EXPECT_FALSE(comb.IsSelected());
    EXPECT_TRUE(comb.RadioButton()->isChecked());

    comb.SetSelected(true, true);
    EXPECT_EQ(comb.objectName(), QStringLiteral("SelectRadioEditComb"));
    comb.SetSelected(false, false);
    EXPECT_FALSE(comb.RadioButton()->isChecked());
    // Deselecting clears the check but leaves the object name that selection set.
    EXPECT_EQ(comb.objectName(), QStringLiteral("SelectRadioEditComb"));

    // Return in the line edit stores its text; the line edit still gets the key.
    comb.SetShowOption(CRadioEditComb::ShowLineEdit);
    QSignalSpy finished(&comb, &CRadioEditComb::SignalEditingFinished);
    comb.LineEdit()->setFocus();
    comb.LineEdit()->setText(QStringLiteral("Weekend"));
    QTest::keyClick(comb.LineEdit(), Qt::Key_Return);
    EXPECT_EQ(comb.GetText(), QStringLiteral("Weekend"));
    EXPECT_EQ(comb.Label()->text(), QStringLiteral("Weekend"));
    // Focus handling may emit editing-finished more than once, so only a lower bound is checked.
    EXPECT_GE(finished.count(), 1);

    QSignalSpy pressed(&comb, &CRadioEditComb::SignalMousePressLabel);
    QTest::mouseClick(&comb, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    // A press on the label area emits nothing while the label is hidden. It emits only in
    // ShowLabel mode.
    EXPECT_EQ(pressed.count(), 0);
    comb.SetShowOption(CRadioEditComb::ShowLabel);
    QTest::mouseClick(&comb, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(pressed.count(), 1);
}

TEST(CRadioEditComb, DestroyingWithFocusInTheLineEditEmitsNothing)
{
    auto* comb = new CRadioEditComb;
    comb->SetShowOption(CRadioEditComb::ShowLineEdit);
    comb->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(comb));
    // The window must be active, otherwise setFocus does nothing and the test would pass without a
    // focused edit.
    QApplication::setActiveWindow(comb);
    ASSERT_TRUE(QTest::qWaitForWindowActive(comb));
    comb->LineEdit()->setFocus();
    ASSERT_TRUE(comb->LineEdit()->hasFocus());
    comb->LineEdit()->setText(QStringLiteral("Weekend"));
    int finished = 0;
    QObject::connect(comb, &CRadioEditComb::SignalEditingFinished, [&finished] { ++finished; });
    // Losing focus during deletion must not emit editing-finished on a half-destroyed object.
    delete comb;
    EXPECT_EQ(finished, 0);
}

}  // namespace
