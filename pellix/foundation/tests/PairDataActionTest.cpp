/*
 * Tests the pair-data store and the toolkit's point, action, menu and menu bar classes.
 * CMultiPairData is a keyed store of QVariant values whose copies change independently. CAction
 * mirrors its text, tooltip, enabled, visible and checked state onto one linked button and
 * triggers on that button's clicks. CMenu actions carry their payload in the same pair data, and
 * CMenuBar passes presses on its empty area up to the parent window.
 */
#include "pellix/foundation/CAction.h"
#include "pellix/foundation/CMenu.h"
#include "pellix/foundation/CMenuBar.h"
#include "pellix/foundation/CMultiPairData.h"
#include "pellix/foundation/CPoint.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace Pellix;

TEST(CMultiPairData, InsertReplacesRemovesAndAppends)
{
    // An existing key is replaced, even by an invalid QVariant. An absent or removed key also
    // reads back as invalid, so GetPairData cannot tell the two apart. Removing an unknown key
    // (42) leaves the rest untouched.
    CMultiPairData data;
    data.InsertPairData(1, QStringLiteral("one"));
    data.InsertPairData(1, QStringLiteral("uno"));
    EXPECT_EQ(data.GetPairData(1).toString(), QStringLiteral("uno"));
    data.InsertPairData(1, QVariant());
    EXPECT_FALSE(data.GetPairData(1).isValid());

    // A new key with an invalid value is stored all the same and can be removed.
    data.InsertPairData(2, QVariant());
    data.InsertPairData(3, QStringLiteral("three"));
    EXPECT_FALSE(data.GetPairData(2).isValid());
    data.InsertPairData(2, QStringLiteral("two"));
    EXPECT_EQ(data.GetPairData(2).toString(), QStringLiteral("two"));
    data.RemovePairData(2);
    EXPECT_FALSE(data.GetPairData(2).isValid());
    data.RemovePairData(42);
    EXPECT_EQ(data.GetPairData(3).toString(), QStringLiteral("three"));

    // After copying, changes to the copy and to the original do not reach each other.
    CMultiPairData copy = data;
    copy.InsertPairData(3, QStringLiteral("drei"));
    data.InsertPairData(4, 4);
    EXPECT_EQ(data.GetPairData(3).toString(), QStringLiteral("three"));
    EXPECT_FALSE(copy.GetPairData(4).isValid());

    // Pairs that differ only in the second argument compare unequal.
    EXPECT_TRUE(CPairData(1, 2) == CPairData(1, 2));
    EXPECT_FALSE(CPairData(1, 2) == CPairData(1, 3));
}

TEST(CPoint, SignTests)
{
    const struct {
        int x, y;
        bool plus, minus;
    } cases[] = {{0, 5, false, false}, {-1, -1, false, true}, {1, 1, true, false}, {-1, 3, false, false}};
    for (const auto& c : cases) {
        CPoint p(c.x, c.y);
        EXPECT_EQ(p.IsPlusPoint(), c.plus) << c.x << "," << c.y;
        EXPECT_EQ(p.IsMinusPoint(), c.minus) << c.x << "," << c.y;
    }
    CPoint p;
    p = QPoint(3, 4);
    EXPECT_TRUE(p.IsPlusPoint());
}

TEST(CAction, LinkedButtonFollowsStateAndTriggersAction)
{
    QWidget host;
    auto* first = new QToolButton(&host);
    auto* second = new QToolButton(&host);
    host.show();
    CAction action(QStringLiteral("Record"), nullptr);
    action.setToolTip(QStringLiteral("Start recording"));
    // Linking copies the text and tooltip to the button at once. The later enabled, visible and
    // checkable changes follow it as well.
    action.SetLinkButton(first);
    EXPECT_EQ(first->text(), QStringLiteral("Record"));
    EXPECT_EQ(first->toolTip(), QStringLiteral("Start recording"));

    action.setEnabled(false);
    EXPECT_FALSE(first->isEnabled());
    action.setEnabled(true);
    EXPECT_TRUE(first->isEnabled());
    action.setVisible(false);
    EXPECT_TRUE(first->isHidden());
    action.setVisible(true);
    EXPECT_FALSE(first->isHidden());

    QSignalSpy triggered(&action, &QAction::triggered);
    action.setCheckable(true);
    EXPECT_TRUE(first->isCheckable());
    // Clicking the linked checkable button triggers the action once and leaves both the action and
    // the button checked.
    first->click();
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_TRUE(action.isChecked());
    EXPECT_TRUE(first->isChecked());

    // A second button takes over: the first one neither triggers nor follows.
    action.SetLinkButton(second);
    EXPECT_EQ(action.GetLinkButton(), second);
    action.setChecked(false);
    first->setCheckable(false);
    // After relinking, the first button's click does not trigger, and text changes reach only the
    // second button.
    first->click();
    EXPECT_EQ(triggered.count(), 1);
    action.setText(QStringLiteral("Stop"));
    EXPECT_EQ(first->text(), QStringLiteral("Record"));
    EXPECT_EQ(second->text(), QStringLiteral("Stop"));

    // The button is removed: the action forgets it and keeps working.
    delete second;
    EXPECT_EQ(action.GetLinkButton(), nullptr);
    action.setText(QStringLiteral("Again"));
    action.setEnabled(false);
    // ClearLinkButton is also accepted when no button is linked any more.
    action.ClearLinkButton();
}

TEST(CAction, DisablingHidesItsMenu)
{
    CMenu popup;
    popup.addAction(QStringLiteral("Item"));
    CAction action(QStringLiteral("Menu"), nullptr);
    action.setMenu(&popup);
    popup.show();
    ASSERT_TRUE(popup.isVisible());
    // Disabling the action hides the menu that is open on it.
    action.setEnabled(false);
    EXPECT_FALSE(popup.isVisible());
}

TEST(CMenu, BuiltFromPairDataOfActions)
{
    // Menus of the toolkit keep their payload on the actions.
    CMenu menu(QStringLiteral("Layouts"));
    const QList<QPair<QString, int>> layouts = {{QStringLiteral("1 x 1"), 1}, {QStringLiteral("2 x 2"), 4}};
    for (const auto& layout : layouts) {
        // Each action is parented to the menu and stores its window count under "windows". Reading
        // back from the second action gives 4.
        auto* action = new CAction(layout.first, &menu);
        action->InsertPairData(QStringLiteral("windows"), layout.second);
        menu.addAction(action);
    }
    ASSERT_EQ(menu.actions().size(), 2);
    auto* second = qobject_cast<CAction*>(menu.actions().at(1));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text(), QStringLiteral("2 x 2"));
    EXPECT_EQ(second->GetPairData(QStringLiteral("windows")).toInt(), 4);
    EXPECT_EQ(menu.title(), QStringLiteral("Layouts"));
}

// Counts the mouse events that reach the window, to show which menu bar presses are passed up.
class PressRecorder : public QWidget {
public:
    int presses = 0, moves = 0, releases = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

TEST(CMenuBar, EmptyAreaPassesMouseToParent)
{
    PressRecorder window;
    window.resize(400, 100);
    auto* bar = new CMenuBar(&window);
    // A non-native bar keeps the presses on this widget.
    bar->setNativeMenuBar(false);
    auto* file = new CMenu(QStringLiteral("File"), bar);
    file->addAction(QStringLiteral("Quit"));
    bar->addMenu(file);
    bar->setGeometry(0, 0, 400, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // (350,15) lies right of the only title in the 400-wide bar. A press and release there reach
    // the window once each. A press on the File title opens the menu instead and does not reach
    // the window.
    const QPoint empty(350, 15);
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, empty);
    QTest::mouseMove(bar, empty + QPoint(5, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, empty + QPoint(5, 0));
    EXPECT_EQ(window.presses, 1);
    EXPECT_EQ(window.releases, 1);

    const QRect title = bar->actionGeometry(file->menuAction());
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, title.center());
    EXPECT_EQ(window.presses, 1);
    EXPECT_TRUE(file->isVisible());
    // Closes the opened popup before the widgets go out of scope.
    file->close();
}

}  // namespace
